// Opening a folder entry of a side list: special folders, drives, the parent and sub-folders, and
// the walk up when a folder cannot be entered.
#include <windows.h>

#include <string>

#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/widgets/flat_buttons.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/shortcut_resolver.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// Shift selects every entry from the second one to the last.
void SelectMarkedRange(HWND list) {
  // Index 0 is left out of the range.
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 1; i < count; ++i) SendMessageA(list, LB_SETSEL, TRUE, i);
}

// Cuts the last component and keeps the backslash when the cut is at a drive root. So
// "C:\Windows\System32" gives "C:\Windows", "C:\Windows" gives "C:\", and "C:\" gives itself,
// which ends NearestEnterableFolder's climb. A path with no backslash comes back unchanged.
std::string ParentOf(const std::string& folder) {
  std::string path = folder;
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return path;
  return cut <= 2 ? path.substr(0, cut + 1) : path.substr(0, cut);
}

}  // namespace

std::string NearestEnterableFolder(std::string path) {
  while (!path.empty()) {
    // The test is SetCurrentDirectoryA itself, so the folder found also becomes the process's
    // current directory.
    if (SetCurrentDirectoryA(path.c_str())) return path;
    std::string up = ParentOf(path);
    if (up == path) return {};
    path = up;
  }
  return {};
}

std::optional<std::string> OpenEntryTarget(HWND hwnd, int list_id, const std::string& folder) {
  HWND list = GetDlgItem(hwnd, list_id);
  if (!list) return std::nullopt;
  if (GetKeyState(VK_SHIFT) & 0x8000) {
    SelectMarkedRange(list);
    return std::nullopt;
  }
  if (GetKeyState(VK_CONTROL) & 0x8000) return std::nullopt;
  int first = -1;
  // With one slot, LB_GETSELITEMS yields the first selected index; when nothing is selected the
  // caret row is used.
  if (SendMessageA(list, LB_GETSELITEMS, 1, LPARAM(&first)) != 1)
    first = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  if (first < 0) return std::nullopt;
  const panes::PaneRow* row = SideRowAt(list, first);
  if (!row || row->kind == panes::RowKind::File) return std::nullopt;
  if (list_id == IDC_ZIPLIST && App().full_view) ChangeBtn(App().instance, hwnd, IDC_SYNCUPD, "b_syncu");
  // Entering anything from the file list leaves the size mode, which also restores the list's
  // normal column width.
  if (list_id == IDC_FILELIST) SetFolderSizeMode(hwnd, SizeView::Off);
  switch (row->kind) {
    case panes::RowKind::Special:
      return row->name;  // the special folder's path
    case panes::RowKind::Drive: {
      // A drive row with an empty name is taken as drive C.
      char letter = char(toupper(static_cast<unsigned char>(row->name.empty() ? 'C' : row->name[0])));
      InvalidateRect(GetDlgItem(hwnd, IDC_FILELIST), nullptr, TRUE);
      ForgetDriveState(letter);
      return std::string(1, letter) + ":\\";
    }
    case panes::RowKind::Parent:
      return ParentOf(folder);
    case panes::RowKind::Folder:
      return JoinPath(folder, row->name);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> FollowFolderShortcut(const std::string& folder) {
  std::string link = JoinPath(folder, "target.lnk");
  DWORD a = GetFileAttributesA(link.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  int answer = ShowMessage(
      "This appears to be a shorcut folder, containing primarily a link to another folder\nDo you want to continue "
      "following the link to the final destination?\n\nNote: Windows may continue to show the link in both source & "
      "destination.\nIf navigating backward, select NO. For normal link following, select YES.",
      "Folder Shortcut", kMsgYesNo | kMsgIconQuestion);
  if (answer != kAnswerYes) return std::nullopt;
  // After the call the checks read `link` as the resolved target. Only a target ending in a
  // backslash is followed, and that backslash is dropped unless the target is a root such as
  // "D:\".
  if (ResolveShortcut(link, nullptr, true) != 1 || link.empty() || link.back() != '\\') return std::nullopt;
  if (link.size() > 3) link.pop_back();
  return link;
}

}  // namespace vp
