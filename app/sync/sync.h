#pragma once
// Sync of the zip shown (or the zip folder) with the working folder: the start checks, the sync
// dialog with its comparison scan, the folder options, the changed-items dialog and the jobs it
// starts.  The comparison itself is sync/sync_scan.h.
#include <windows.h>

namespace vp {

// Commands 141 (updated), 142 (added) and 143 (both).
void OnSyncCommand(HWND hwnd, int id, int code);
// 0 no sync, 1 the sync dialog is open, 2 a sub-folder sync is shown in the lists.
int SyncStateForQuery();
// The lists are about to be read again: a sub-folder sync display ends, the zip is read in its
// normal style again.
void EndSubfolderSyncDisplay(HWND hwnd);
// A job the window watched has ended and the lists were read again: a sync that chose both
// directions starts its second job.
void OnSyncJobDone(HWND hwnd);
// A job failed or was cancelled: a second job waiting for it is not started.
void DropSyncJobs();

}  // namespace vp
