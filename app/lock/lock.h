#pragma once
// The file lock (command 183).
#include <windows.h>

namespace vp {

// Locks the selected file into "<name>.zlk", or unlocks a selected ".zlk" file, through KEYDLG.
void OnFileLock(HWND hwnd, int id, int code);

}  // namespace vp
