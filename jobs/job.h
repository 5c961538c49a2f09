#pragma once
// A job of the companion programs: what it does, on which zip, and the typed items it works on.
// The '|' argument text is made from the items once, when vpwin.arg is written.
#include <string>
#include <string_view>
#include <vector>

namespace vp::jobs {

enum class JobKind {
  Zip,      // add working files to the zip
  Fix,      // repair the zip
  Unzip,    // extract entries into the working folder
  Remove,   // delete entries from the zip
  View,     // extract one entry into the temporary folder to open it
  Install,  // extract the whole zip into the install helper's folder
  Update,   // write a viewed entry's changed copy back into the zip
};

enum class JobItemKind {
  WorkingFile,    // a file of the working folder, a relative path
  WorkingFolder,  // a folder of the working folder: the job takes everything in it
  Entry,          // an entry path inside the zip
  FolderInZip,    // the folder inside the zip that zipped files go to
};

struct JobItem {
  JobItemKind kind = JobItemKind::WorkingFile;
  std::string name;  // as on disk or as stored in the zip; never quoted, never bracketed
  bool operator==(const JobItem&) const = default;
};

// What follows a job that ended without an error.
enum class FollowUp {
  Refresh,       // both sides and the zip are read again, the zip in the job's listing style
  RefreshPlain,  // the same, the zip in the plain folder view (after a removal by drag)
  Leave,         // the lists stay as they are (the sync's own removal)
  OpenCopy,      // viewing: the extracted copy is opened
  RunInstaller,  // the install helper: its program is started from the extracted folder
  SplitZip,      // the split wizard: the zip just made is split
};

struct Job {
  JobKind kind = JobKind::Zip;
  std::string options;  // as typed: blanks and commas separate them
  std::string zip_path;        // "" for the zip shown
  std::string working_folder;  // file items are relative to it; "" for the working folder
  std::vector<JobItem> items;
  FollowUp follow_up = FollowUp::Refresh;
};

// "zip.exe" or "unzip.exe".
std::string_view ProgramOf(JobKind kind);
// The name of the job in the captions of its messages.
std::string_view JobTitle(JobKind kind);
// The listing style the zip is read with after the job: 'z' after zip.exe, 'u' after unzip.exe.
char ListingStyleAfter(JobKind kind);

// A selection as the memorized jobs store it: files by name, folders as "<name>", the folder in
// the zip as "*name", '|'-separated.
std::string StoredSelection(const std::vector<JobItem>& items);
// The items of a stored selection.  "<..>", drive and special rows stand for nothing.
std::vector<JobItem> ItemsOfStoredSelection(std::string_view text);

// Why a name cannot travel as one item of the '|' list: it holds '|' or a control character
// (a line break would also end a profile line).  "" when it can.
std::string_view UnsafeCharacterIn(std::string_view name);

}  // namespace vp::jobs
