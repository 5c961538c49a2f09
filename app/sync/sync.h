#pragma once
// Sync of the zip shown (or the zip folder) with the working folder: the start checks, the sync
// dialog with its comparison scan, the folder options, the changed-items dialog and the jobs it
// starts.  The comparison itself is sync/sync_scan.h.
#include <windows.h>

namespace vp {

// Commands 141 (updated), 142 (added) and 143 (both).
void OnSyncCommand(HWND hwnd, int id, int code);
// 0 no sync, 1 the sync dialog is open, 2 a sub-folder sync is shown in the lists, 3 a run of
// several zips or folders is under way.
int SyncStateForQuery();
// The lists are about to be read again: a sub-folder sync display ends, the zip is read in its
// normal style again.
void EndSubfolderSyncDisplay(HWND hwnd);
// A job the window watched has ended and the lists were read again: a sync that chose both
// directions starts its second job.
void OnSyncJobDone(HWND hwnd);
// 256 (Sync-Now: the pair of this moment) and 257 (continue a run, or start one at the selected zip).
void OnSyncMoreCommand(HWND hwnd, int id, int code);
// 157 (go to the sync folder), 258 (choose it), 278 (multi-folder run) and 267 (the path dialog's
// computer list was double-clicked; lParam is that dialog).
void OnSyncFolderCommand(HWND hwnd, int id, int code);
// The timer that moves a run to its next item; false for other timers.
bool OnSyncTimer(HWND hwnd, UINT_PTR id);
// Cancel: a run of syncs ends.
void StopSyncRun();
// A job failed or was cancelled: a second job waiting for it is not started.
void DropSyncJobs();

}  // namespace vp
