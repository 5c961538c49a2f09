#pragma once
// The self-extractor's Win32 side: messages, the extraction dialog, joining the parts of a
// self-assembling first part, and the extraction with its progress window.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/sfx/sfx_core.h"

namespace vp::sfx {

// What the program was started with and has found out so far.
struct Session {
  Options options;
  std::string program;  // this program's own path
};

// Shows a message box with the program's caption; with -y and -q nothing is shown and
// `quiet_answer` is returned.
int Tell(const Session& s, std::string_view text, unsigned flags, int quiet_answer = IDOK);

// The dialog's fields: shown on entry, chosen on return.
struct DialogFields {
  std::string contents;  // one line about the archive
  std::string folder;
  bool overwrite = false;
};
// True when Extract was pressed; the folder then exists.
bool RunExtractDialog(DialogFields& fields);

// Creates `folder` with its parents; false (after telling the user) when it cannot be made.
bool MakeFolder(const Session& s, const std::string& folder);

// Joins the parts beside a self-assembling first part into "<base>.zip" beside them and returns its
// path; nullopt with `code` set when the parts are not all there or the zip could not be written
// (the user has been told, and nothing half-written is left).
std::optional<std::string> AssembleParts(const Session& s, uint64_t image_end, int& code);

// Extracts `zip` into `folder` with a progress window; tells the user how it ended and returns the
// engine's exit code.
int ExtractWithProgress(const Session& s, const std::string& zip, const std::string& folder, bool overwrite,
                        uint64_t files);

}  // namespace vp::sfx
