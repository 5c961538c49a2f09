#pragma once
// zip's work: add or update files in an archive, delete entries, test an archive.
#include <optional>
#include <string>
#include <vector>

#include "zip/descriptions.h"
#include "zip/entry_encryption.h"
#include "zip/job.h"

namespace vp::zip {

struct UpdateOptions {
  std::string zip_path;
  std::vector<std::string> names;  // as given; relative names are taken from base_dir
  std::string base_dir;            // empty: the current folder
  std::string folder_in_zip;       // entries go under this folder
  int level = 6;                   // 0 stores
  bool recurse = false;
  bool junk_paths = false;
  bool no_folder_entries = false;
  bool freshen = false;  // only replace entries whose file is newer
  bool update = false;   // replace newer and add new
  bool test_after = false;
  unsigned threads = 0;  // 0: one per processor
  const Descriptions* descriptions = nullptr;
  // With a password the added files are encrypted (existing entries are copied as they are).
  std::optional<std::string> password;
  Encryption encryption = Encryption::kAes256;
};

JobResult UpdateArchive(const UpdateOptions& o, const JobEvents& ev);
JobResult DeleteEntries(const std::string& zip_path, const std::vector<std::string>& patterns, const JobEvents& ev);
// Checks every entry's data (CRC and sizes); used by -T and by unzip -t.
JobResult TestArchive(const std::string& zip_path, const JobEvents& ev, const std::string* password,
                      const std::vector<std::string>& patterns = {}, unsigned threads = 0);

}  // namespace vp::zip
