#pragma once
// Shared pieces of the job commands (app/jobs/*.cpp).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/jobs/jobs.h"
#include "platform/win32/handles.h"

namespace vp::jobs {

// The folder that holds zip.exe and unzip.exe.
std::string CompanionFolder();
// Full path of the zip the jobs work on.
std::string ZipPath();

// Starts a job on the zip shown (or the job's own zip), in the working folder of this moment (or
// the job's own folder when it names one: dropped files keep theirs), through vpwin.arg and "+":
// the busy state, the argument text, the keys of vpwin.ini, the start and its check; then the
// program is watched until it ends, and the job's follow-up runs.  Every companion job of the
// window starts here.  False when the job was dropped (after its message).
bool StartJob(HWND hwnd, jobs::Job job);
// The item check and vpwin.arg: checks every item of `job` and writes the argument file (the
// names of a folder item are taken while `poll` is pumped).  False after the reason was shown.
bool WriteJobArguments(jobs::Job& job, const std::function<bool()>& poll = {});
// The reason a job of `kind` that ended with `exit_code` failed, from [Paths] Error; "" when it
// did not.
std::string JobError(jobs::JobKind kind, DWORD exit_code);
// Entries dragged out of the content list with a move: removes exactly `entries` from the zip
// `zip_path` through command 179 (refused with a message when another zip is shown by then).
void RemoveDraggedEntries(HWND hwnd, const std::string& zip_path, const std::vector<std::string>& entries);

// Starts `exe` with `params` in `folder` (shown normally, no error boxes of the shell); the
// platform's start result (32 or less: not started), the process in `process`.
intptr_t StartProgram(HWND hwnd, const std::string& exe, const std::string& params, const std::string& folder,
                      ProcessHandle& process);

// Shows the results of a finished job: both sides listed again, the working files re-selected,
// the zip read again with the job's listing style.
void RefreshAfterJob(HWND hwnd);

// The selected zip of the zip list, or the zip open in the content list; "" when none.
std::string SelectedZip(HWND hwnd);

// The selected rows of the content list as entry paths inside the zip, folder rows expanded to
// every entry below them.
std::vector<std::string> SelectedEntryPaths(HWND hwnd);

// Selects the rows of `list_id` whose texts are in `rows` (exact text, case ignored).
void SelectRows(HWND hwnd, int list_id, const std::vector<std::string>& rows);

// Records the folder pair of the zip and the working folder for later syncs.
void RecordFolderPair();

// Memorized transactions (memorized_menu.cpp).
void MemorizeZipJob(HWND hwnd, const std::string& zip_name, const std::string& file_list);
void OnMemorizedCommand(HWND hwnd, int id);

// Viewing and the install helper (view_entry.cpp).
// Extracts the entry named `entry` (its whole path in the zip) and opens it.
void ViewEntry(HWND hwnd, const std::string& entry);
void OnViewedFileReady(HWND hwnd);
void WriteBackCheck(HWND hwnd);
void OfferInstallHelper(HWND hwnd);
void OnInstallUnzipDone(HWND hwnd);
void OnUnzipAndRun(HWND hwnd);

}  // namespace vp::jobs
