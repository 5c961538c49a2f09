#pragma once
// Shared pieces of the job commands (app/jobs/*.cpp).
#include <windows.h>

#include <string>
#include <vector>

#include "app/zip_jobs.h"

namespace vp::jobs {

struct JobLaunch {
  std::string program;  // "zip.exe" or "unzip.exe"
  std::string options;
  std::string file_list;
  int command = 0;
};

// The folder that holds zip.exe and unzip.exe.
std::string CompanionFolder();
// Full path of the zip the jobs work on.
std::string ZipPath();

// Starts a job through vpwin.arg and "+": the busy state, the argument text, the keys of
// vpwin.ini, the start and its check.  False when the job was dropped (after its message).
bool StartJob(HWND hwnd, const JobLaunch& launch);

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
void ViewEntry(HWND hwnd, const std::string& entry_row);
void OnViewedFileReady(HWND hwnd);
void WriteBackCheck(HWND hwnd);
void OfferInstallHelper(HWND hwnd);
void OnInstallUnzipDone(HWND hwnd);
void OnUnzipAndRun(HWND hwnd);

}  // namespace vp::jobs
