#pragma once
// Shared pieces of the job commands (app/jobs/*.cpp).
#include <windows.h>

#include <string>
#include <vector>

#include "app/zip_jobs.h"
#include "platform/win32/handles.h"

namespace vp::jobs {

// The folder that holds zip.exe and unzip.exe.
std::string CompanionFolder();
// Full path of the zip the jobs work on.
std::string ZipPath();

// Starts a job on the zip shown, in the working folder of this moment (or the job's own working
// folder when it names one: dropped files keep theirs), through vpwin.arg and "+":
// the busy state, the argument text, the keys of vpwin.ini, the start and its check; then the
// program is watched until it ends.  `command` is what asked for it: after a removal by drag (179)
// the zip is read in the plain style, after the sync's removal (250) the lists stay as they are.
// False when the job was dropped (after its message).
bool StartJob(HWND hwnd, jobs::Job job, int command = 0);
// Entries dragged out of the content list with a move: removes exactly `entries` from the zip
// `zip_path` through command 179 (refused with a message when another zip is shown by then).
void RemoveDraggedEntries(HWND hwnd, const std::string& zip_path, const std::vector<std::string>& entries);

// Starts a companion program with `args` on its command line in `folder` and watches it like a
// job (viewing an entry, writing a changed copy back).  False after the start failure's message.
bool StartCompanion(HWND hwnd, jobs::JobKind kind, const std::string& args, const std::string& folder);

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
