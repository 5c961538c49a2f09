// Copy, Cut and Paste through the system clipboard, files dropped onto the window, and where a
// drop or paste goes: the copy engine, or a zip job when it lands on a zip.
#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/dragdrop/dragdrop.h"
#include "app/dragdrop/dragdrop_internal.h"
#include "app/files/files.h"
#include "app/jobs/jobs.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/win32/files.h"
#include "platform/win32/text.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

const char kChangeFolderQuestion[] =
    "Do you want to change the working folder to the source of your\nselected files (above)?\n\nIf you meant to "
    "MOVE files to current working folder, click 'No'.\nIf NONE of the above, click 'Cancel'.";

const char kHoldCursor[] =
    "Hold cursor over target window when pasting.\n\nIf you are pasting outside of Velopak, click there first\nto "
    "deselect Velopak window.";

// The id of the list under the mouse pointer, or 0 when the pointer is over anything else. Paste
// uses it as its target when no popup menu is open.
int ListUnderCursor(HWND hwnd) {
  POINT at;
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST})
    if (under && under == GetDlgItem(hwnd, id)) return id;
  return 0;
}

bool DriveOrNetworkPath(const std::string& path) {
  // This accepts "C:\..." and UNC paths beginning with two backslashes. Relative paths and a bare
  // "C:" fail, so HandleDrop switches only to absolute folders.
  return (path.size() >= 3 && path[1] == ':' && path[2] == '\\') || path.starts_with("\\\\");
}

// The items of the selected rows of a side list: files and folders ("<name>").
std::vector<std::string> SideItems(HWND hwnd, int list_id) {
  std::vector<std::string> items;
  for (const panes::PaneRow* row : SelectedSideRows(hwnd, list_id))
    if (row->kind == panes::RowKind::File || row->kind == panes::RowKind::Folder) items.push_back(row->name);
  return items;
}

void CopyOrCut(HWND hwnd, int id) {
  // The list is the popup's list if there is one, else the last clicked list, else the file list.
  // A request on the zip side means the content list when that list is visible and has selected
  // rows, and otherwise the zip list.
  int list = PopupContext() ? PopupContext() : LastClickedList();
  if (list == 0) list = IDC_FILELIST;
  if (list == IDC_CONTENTLIST || list == IDC_ZIPLIST) {
    HWND content = GetDlgItem(hwnd, IDC_CONTENTLIST);
    list = IsWindowVisible(content) && SendMessageA(content, LB_GETSELCOUNT, 0, 0) > 0 ? IDC_CONTENTLIST : IDC_ZIPLIST;
  }
  Offer offer;
  if (!CurrentGroup(hwnd, list, offer)) {
    ShowMessage("Nothing selected!", "Edit Error");
    return;
  }
  // A Cut only puts the group on offer with the move effect. Its sources are removed later, by
  // DeleteCutSources or by the copy engine of a paste in this program.
  PutGroupOnClipboard(hwnd, id == IDM_CUT ? kEffectMove : kEffectCopy, list, offer.folder, offer.items);
}

// The paths of the clipboard's file-drop block; false when it holds none.
bool ClipboardPaths(std::vector<std::string>& paths) {
  IDataObject* data = nullptr;
  // ReportOleError returns nonzero, and shows a message, when the call failed.
  if (ReportOleError(OleGetClipboard(&data), "getting clipboard") || !data) return false;
  FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  bool found = false;
  if (SUCCEEDED(data->GetData(&fmt, &medium))) {
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
      SIZE_T size = GlobalSize(medium.hGlobal);
      if (const char* p = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
        // GlobalSize may report more bytes than the block holds, so ReadDropFiles parses within
        // that view. No value means the block could not be read, and false is returned.
        if (auto read = ReadDropFiles(std::string_view(p, size))) {
          paths = std::move(*read);
          found = true;
        }
        GlobalUnlock(medium.hGlobal);
      }
    }
    ReleaseStgMedium(&medium);
  }
  data->Release();
  return found;
}

void Paste(HWND hwnd) {
  int target = PopupContext() ? PopupContext() : ListUnderCursor(hwnd);
  if (target == 0) {
    ShowMessage(kHoldCursor, "Velopak", kMsgIconExclamation);
    return;
  }
  std::vector<std::string> paths;
  if (!ClipboardPaths(paths) || paths.empty()) {
    ShowMessage("No file group found on clipboard.", "Velopak");
    return;
  }
  // A paste on the zip list while a zip is selected goes into that zip, which HandleDrop turns
  // into a zip job.
  if (target == IDC_ZIPLIST && !SelectedZipName(hwnd).empty()) target = IDC_CONTENTLIST;
  DropRequest r;
  r.paths = std::move(paths);
  r.target_list = target;
  // A Cut in this program or in the shell pastes as a move.
  r.move = (GetPreferredDropEffect() & kEffectMove) != 0;
  HandleDrop(hwnd, std::move(r));
  // ClipboardOffer is empty when another program owns the clipboard, so only this program's own
  // Cut is cleared here. Emptying the clipboard stops a second paste from trying to move files
  // that have already gone.
  if (ClipboardOffer().effect & kEffectMove) {
    // The cut group has moved: it is no longer on offer.
    ClearClipboardOffer();
    OleSetClipboard(nullptr);
    RedrawLists(hwnd);
  }
}

}  // namespace

bool CurrentGroup(HWND hwnd, int list_id, Offer& offer) {
  MainWindow& w = Main();
  // The offer is reset first, so a false result leaves no stale folder or items behind. The result
  // is false for an unknown list, for the content list with no zip selected, and for a list with
  // no usable rows.
  offer = {};
  offer.list = list_id;
  switch (list_id) {
    case IDC_FILELIST:
      offer.folder = w.files.folder;
      offer.items = SideItems(hwnd, list_id);
      break;
    case IDC_ZIPLIST:
      offer.folder = w.zips.folder;
      offer.items = SideItems(hwnd, list_id);
      break;
    case IDC_CONTENTLIST: {
      std::string zip = SelectedZipName(hwnd);
      if (zip.empty()) return false;
      offer.folder = JoinPath(w.zips.folder, zip);
      offer.items = SelectedContentEntries(hwnd);
      offer.from_mail = w.mode == Mode::Mime;
      break;
    }
    default:
      ShowMessage("Unidentified listbox ID in GetData.", "Internal Error");
      return false;
  }
  return !offer.items.empty();
}

void RedrawLists(HWND hwnd) {
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST})
    if (HWND list = GetDlgItem(hwnd, id)) InvalidateRect(list, nullptr, FALSE);
}

void OnClipboardCommand(HWND hwnd, int id, int) {
  if (id == IDM_PASTE)
    Paste(hwnd);
  else
    CopyOrCut(hwnd, id);
}

void OnClipboardRefresh(HWND hwnd) {
  // The timer fires only once, because it is killed first. Only a Cut from the side lists is
  // checked: the offer stays as long as any one of its source paths still exists.
  KillTimer(hwnd, IDT_CLIPREFRESH);
  // A reader of the clipboard (a viewer, a paste that copied) leaves a Cut on offer; it is
  // forgotten only once its files have gone.
  const Offer& offer = Drag().clipboard;
  if ((offer.effect & kEffectMove) && offer.list != IDC_CONTENTLIST && !offer.items.empty()) {
    bool any_left = false;
    for (const std::string& path : OfferPaths(offer.folder, offer.items))
      any_left = any_left || GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!any_left) ClearClipboardOffer();
  }
  ListZipSide();
  ListWorkingSide();
  RedrawLists(hwnd);
}

void OnDropFiles(HWND hwnd, HDROP drop) {
  DropRequest r;
  // 0xFFFFFFFF asks for the count. Each name's length is asked for first, then the name is read
  // into a buffer one longer for its terminator, and the buffer is trimmed back.
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(length);
    r.paths.push_back(Utf8(name));
  }
  POINT at{};
  // DragQueryPoint gives client coordinates and is true when the drop was in the client area;
  // otherwise the cursor position stands in. DragFinish frees the handle, so nothing may read from
  // it after this point.
  bool in_client = DragQueryPoint(drop, &at);
  DragFinish(drop);
  if (in_client)
    ClientToScreen(hwnd, &at);
  else
    GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  // When more than one list matches, the last one wins. When none is under the point, the drop
  // goes to the file list.
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST})
    if (under && under == GetDlgItem(hwnd, id)) r.target_list = id;
  if (r.target_list == 0) r.target_list = IDC_FILELIST;
  r.row_target = DropRowTargetAt(hwnd, r.target_list, at);
  if (r.target_list == IDC_FILELIST && DragSourceList() == IDC_CONTENTLIST) {
    ShowMessage("dropfiles on unzipping", "Internal Error");
    return;
  }
  // Files from another program onto the file list: ask whether to go to their folder.
  r.link = r.target_list == IDC_FILELIST;
  HandleDrop(hwnd, std::move(r));
}

void HandleDrop(HWND hwnd, DropRequest r) {
  MainWindow& w = Main();
  DroppedGroup g = GroupOfPaths(r.paths);
  // Refused names are reported, but the remaining names are still handled.
  if (!g.refused.empty()) {
    std::string shown;
    for (const std::string& p : g.refused) shown += p + "\n";
    ShowMessage("These names were left out: each must be a plain name in the folder of the first one.\n\n" + shown,
                "Velopak", kMsgIconExclamation);
  }
  if (g.names.empty() || r.target_list == 0) return;
  // Yes switches the working folder, and only to an absolute folder that exists; nothing is
  // copied. No turns the drop into a move into the working folder.
  if (r.link && r.target_list == IDC_FILELIST) {
    int answer = ShowMessage(kChangeFolderQuestion, g.folder, kMsgYesNoCancel | kMsgIconQuestion);
    if (answer == kAnswerCancel) return;
    if (answer == kAnswerYes) {
      if (DriveOrNetworkPath(g.folder) && FolderExists(g.folder)) SetWorkingFolder(g.folder);
      return;
    }
    r.move = true;
  }
  if (r.target_list == IDC_CONTENTLIST) {
    std::string zip = SelectedZipName(hwnd);
    if (zip.empty()) {
      ShowMessage("Please select a .zip file(2)", "Error", kMsgIconExclamation);
      return;
    }
    StartZipOfFiles(hwnd, w.zips.folder, zip, g.folder, g.names, true);
    return;
  }
  std::string destination = r.row_target;
  // A row under the drop point wins over the list's folder. A zip name that is not a folder means
  // the files are zipped into that zip instead of copied.
  if (destination.empty()) destination = r.target_list == IDC_FILELIST ? w.files.folder : w.zips.folder;
  if (IsZipName(NameOf(destination)) && !FolderExists(destination)) {
    StartZipOfFiles(hwnd, FolderOf(destination), NameOf(destination), g.folder, g.names, false);
    return;
  }
  RunCopyGroup(hwnd, destination, g.folder, r.target_list, r.move, ItemsNamed(g.names));
  ListZipSide();
  ListWorkingSide();
}

}  // namespace vp
