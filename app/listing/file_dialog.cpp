// The platform's open and save dialogs in the kinds the commands use.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/listing/listing.h"
#include "core/listing_rules.h"
#include "core/text.h"
#include "platform/win32/files.h"

namespace vp {

// Kind 'f' asks for a folder and 's' saves a file; any other kind opens an existing file. Returns
// false when the dialog is cancelled or fails, and then leaves result as it was.
bool CommonFileDialog(char kind, HWND owner, std::string& result, const std::string& start_folder,
                      const std::string& start_name) {
  bool folder = kind == 'f';
  bool save = kind == 's' || folder;
  std::vector<char> buffer(4096, '\0');
  // In folder mode the name box starts with "-", which the unvalidated save dialog accepts as it
  // stands.
  std::string name = folder ? "-" : start_name;
  // The buffer is zero-filled and at most size-1 chars are copied, so the name stays terminated;
  // longer names are cut.
  name.copy(buffer.data(), std::min(name.size(), buffer.size() - 1));
  // Filter strings are pairs of zero-terminated strings; the literal's own terminator adds the
  // final empty string.
  static const char kAllFiles[] = "All Files\0*.*\0";
  static const char kFolders[] = "Folders\0*.-\0";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = folder ? kFolders : kAllFiles;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = DWORD(buffer.size());
  ofn.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (kind == 's') ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (folder) ofn.Flags |= OFN_NOVALIDATE;
  if (!save) ofn.Flags |= OFN_FILEMUSTEXIST;
  // The process's current folder is saved and put back after the dialog, whatever the dialog does
  // to it.
  char current[MAX_PATH * 2] = "";
  GetCurrentDirectoryA(sizeof current, current);
  BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  SetCurrentDirectoryA(current);
  if (!chosen) return false;
  result = buffer.data();
  // The chosen path goes to FolderFromDialogResult together with whether it exists as a file.
  if (folder) result = FolderFromDialogResult(result, FileExists(result));
  return true;
}

}  // namespace vp
