#pragma once
// Where the profile files live.  Resolved once per process:
//   1. the environment variable VELOPAK_PROFILE_DIR (a Windows path), when set;
//   2. else the Windows folder, when it can be written;
//   3. else the user's application-data folder "Velopak" (created when missing).
// Record files (vpwbase.ini, vpwdirs.ini) stay in the program folder unless VELOPAK_PROFILE_DIR is
// set or the program folder cannot be written; then they live in the profile folder too.
#include <string>
#include <string_view>

namespace vp {

const std::string& ProfileFolder();
// Full path of a profile file such as "vpwin.ini".
std::string ProfilePath(std::string_view file_name);
// Full path of a record file such as "vpwbase.ini".
std::string RecordFilePath(std::string_view file_name);
// Folder of the running program (no trailing backslash).
const std::string& ProgramFolder();
// The platform's temporary folder, with a trailing backslash.
const std::string& TempFolder();

// Forget the cached folders (tests change the environment).
void ResetProfileFolderCache();

}  // namespace vp
