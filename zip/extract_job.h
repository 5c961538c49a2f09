#pragma once
// unzip's work: extract entries into a folder, and list an archive.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zip/job.h"

namespace vp::zip {

enum class OverwriteMode { kAsk, kAlways, kNever };
enum class OverwriteAnswer { kYes, kNo, kAll, kNone, kCancel };

struct ExtractOptions {
  std::string zip_path;
  std::string dest_dir;               // empty: the current folder
  std::vector<std::string> patterns;  // empty: every entry
  bool junk_paths = false;
  bool freshen = false;  // only files that exist and are older
  bool update = false;   // new files and older ones
  bool spaces_to_underscores = false;
  OverwriteMode overwrite = OverwriteMode::kAsk;
  std::optional<std::string> password;
  unsigned threads = 0;
  // Asked for each existing file when overwrite is kAsk; without it existing files are kept.
  std::function<OverwriteAnswer(const std::string& path)> ask;
  // Asked when an encrypted entry needs a password and none was given (again = the last one was
  // wrong); nullopt skips the encrypted entries.  Without it they fail with "password required".
  std::function<std::optional<std::string>(const std::string& entry, bool again)> ask_password;
};

// How often a wrong password is asked again for one entry before it is given up.
inline constexpr int kPasswordTries = 3;

JobResult ExtractArchive(const ExtractOptions& o, const JobEvents& ev);

// Writes the listing of the selected entries (as "unzip -l" lays it out) into out.
// `unzip -l` (length, date, time, name); verbose adds the method, compressed size, ratio and CRC
// (`unzip -v`).
JobResult ListArchive(const std::string& zip_path, const std::vector<std::string>& patterns, std::string& out,
                      bool verbose = false);

}  // namespace vp::zip
