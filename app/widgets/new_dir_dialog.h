#pragma once
// "New Folder or ZIP File": names a new folder of either side or a new zip of the zip folder.
#include <windows.h>

#include <string>

namespace vp {

enum NewDirResult : int {
  kNewDirCancelled = 0,
  kNewDirFolder = 1,  // the folder exists and is now the folder of its side
  kNewDirZip = 2,     // a zip name of the zip folder was chosen; nothing is created or shown yet
};

// Runs the dialog; `zip_side` starts it with "New ZIP File Archive" chosen.  A non-empty
// `proposed` name is offered instead of the last name typed.  A zip name chosen goes to `zip_name`;
// the caller decides whether the window turns to it.
int RunNewDirDialog(HWND hwnd, bool zip_side, const std::string& proposed = {}, std::string* zip_name = nullptr);

}  // namespace vp
