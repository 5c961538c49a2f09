#pragma once
// How the program's command line decides what a start does, and which folders, zip and
// selection the first window shows.
#include <string>
#include <string_view>

namespace vp {

enum class StartKind { Url, Uninstall, PlainFile, Zip, Empty };

// Tested in this order: a web address anywhere, exactly "-uninstall", a non-zip argument (handed
// to a running instance), a zip name (a new window on it), nothing.  Quotes are not stripped here,
// so a quoted zip path counts as a plain file.
StartKind ClassifyCommandLine(std::string_view command_line);

// The web address in a command line: from "http://" or "ftp://" to the next blank, quote or the
// end.  Only the address is handed to the browser, never the rest of the line.
std::string ExtractUrl(std::string_view command_line);

// A command line of 2,048 characters or more is refused.
inline constexpr size_t kMaxCommandLine = 2047;
inline bool CommandLineTooLong(std::string_view command_line) {
  return command_line.size() > kMaxCommandLine;
}

struct StartInputs {
  std::string workdir;     // [Paths] workdir
  std::string zipdir;      // [Paths] zipdir
  std::string drive_root;  // root of the program's drive, "C:\"
  std::string parms;       // [User] parms hand-over
  bool fm_handle = false;  // a live file-manager window handed over through FMhandle
  std::string fm_workdir;  // workdir as re-read for a file-manager start
  std::string command_line;
  std::string alt_cmdline;  // [Paths] alt_cmdline
};

struct StartPlan {
  std::string workdir;
  std::string zipdir;
  std::string selection;    // '|' list of names to select in the file list
  std::string zip_to_open;  // file name in zipdir
  bool mime_mode = false;
  bool split_set = false;  // a ".001" part on a hard drive: the floppy check is skipped
  bool workdir_defaulted = false;
  bool zipdir_defaulted = false;
};

// Steps that need no file system: the command line, the hand-overs and the default folders.
StartPlan PlanStart(const StartInputs& in);

// Floppy-style drives (A:, B:) and network paths need a readiness check before use.
bool NeedsDriveCheck(std::string_view folder, bool network_counts);

// The nearest folder, walking up parent by parent, that `usable` accepts; "C:\" when none.
template <typename Usable>
std::string NearestUsableFolder(std::string folder, Usable usable);

std::string ParentFolder(std::string_view folder);

template <typename Usable>
std::string NearestUsableFolder(std::string folder, Usable usable) {
  while (folder.size() > 2 && !usable(folder)) {
    std::string parent = ParentFolder(folder);
    if (parent == folder) break;
    folder = parent;
  }
  return folder.empty() ? std::string("C:\\") : folder;
}

}  // namespace vp
