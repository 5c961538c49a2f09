#pragma once
// "New Folder or ZIP File": names a new folder of either side or a new zip of the zip folder.
#include <windows.h>

namespace vp {

enum NewDirResult : int {
  kNewDirCancelled = 0,
  kNewDirFolder = 1,  // the folder exists and is now the folder of its side
  kNewDirZip = 2,     // Main().zipfile holds the new zip's name (in the zip folder); not yet created
};

// Runs the dialog; `zip_side` starts it with "New ZIP File Archive" chosen.
int RunNewDirDialog(HWND hwnd, bool zip_side);

}  // namespace vp
