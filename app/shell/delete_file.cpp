// Deleting a file the user chose, with the reason when it cannot go.
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "fileops/copy_fs_win.h"

namespace vp {

bool DeleteChosenFile(const std::string& path) {
  FileSystem& disk = WinDisk();
  if (disk.RemoveFile(path)) return true;
  ShowMessage("The above file could not be deleted; it is left as it was.\n" + disk.LastErrorText(), path,
              kMsgIconExclamation);
  return false;
}

}  // namespace vp
