// The main window as a drop target: which list is under the cursor, the drop row it rests on, the
// effect of the keys, and the drop handed to the window once the drag has ended.
#include <windows.h>

#include <ole2.h>

#include <string>
#include <vector>

#include "app/dragdrop/dragdrop.h"
#include "app/dragdrop/dragdrop_internal.h"
#include "app/jobs/jobs.h"
#include "app/listing/listing.h"
#include "app/model/shell_model.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/listing_rules.h"
#include "core/text.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

int g_drop_row[2] = {-1, -1};  // file list, zip list

int& DropRowSlot(int list_id) {
  return g_drop_row[list_id == IDC_FILELIST ? 0 : 1];
}

void InvalidateRow(HWND list, int row) {
  RECT r;
  if (row >= 0 && SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r)) != LB_ERR) InvalidateRect(list, &r, TRUE);
}

void SetDropRow(HWND hwnd, int list_id, int row) {
  for (int id : {IDC_FILELIST, IDC_ZIPLIST}) {
    int want = id == list_id ? row : -1;
    int& slot = DropRowSlot(id);
    if (slot == want) continue;
    HWND list = GetDlgItem(hwnd, id);
    InvalidateRow(list, slot);
    slot = want;
    InvalidateRow(list, slot);
  }
}

// The list of the main window under screen point `at` (0 for none).
int ListUnder(HWND hwnd, POINT at) {
  HWND under = WindowFromPoint(at);
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST})
    if (under && under == GetDlgItem(hwnd, id) && IsWindowVisible(under)) return id;
  return 0;
}

// The row of a side list under `at` that takes drops: a folder, drive or desktop row, or in the
// zip list a zip while the mode is zip and the drag does not come from the content list.
int DropRowUnder(HWND hwnd, int list_id, POINT at) {
  if (list_id != IDC_FILELIST && list_id != IDC_ZIPLIST) return -1;
  HWND list = GetDlgItem(hwnd, list_id);
  POINT client = at;
  ScreenToClient(list, &client);
  int row = DropRowAt(list_id, client);
  if (row < 0 || row >= int(SendMessageA(list, LB_GETCOUNT, 0, 0))) return -1;
  RECT r;
  if (SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r)) == LB_ERR || !PtInRect(&r, client)) return -1;
  const panes::PaneRow* shown = SideRowAt(list, row);
  if (!shown) return -1;
  switch (shown->kind) {
    case panes::RowKind::Folder:
    case panes::RowKind::Drive:
    case panes::RowKind::Special:
      return row;
    case panes::RowKind::File:
      if (list_id == IDC_ZIPLIST && IsZipName(shown->name) && Main().mode == Mode::Zip &&
          DragSourceList() != IDC_CONTENTLIST)
        return row;
      return -1;
    default:
      return -1;
  }
}

// The drop row's folder or zip, "" when the drop is onto no row.
std::string DropRowTarget(HWND hwnd, int list_id, int row) {
  if (row < 0) return {};
  const panes::PaneRow* shown = SideRowAt(GetDlgItem(hwnd, list_id), row);
  if (!shown) return {};
  const std::string& folder = list_id == IDC_FILELIST ? Main().files.folder : Main().zips.folder;
  return DropTargetPath(*shown, folder);
}

// A drop waiting for the drag to end: the window carries it out after DoDragDrop has returned.
struct PendingDrop {
  std::vector<std::string> paths;
  POINT at{};
  int target_list = 0;
  std::string row_target;
  bool move = false, link = false;
  bool unzip = false;  // rows of the content list onto the file list: an unzip job
};
PendingDrop& Pending() {
  static PendingDrop pending;
  return pending;
}

class DropTarget final : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return refs_ > 1 ? --refs_ : 1; }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    usable_ = data && data->QueryGetData(&fmt) == S_OK;
    return DragOver(keys, pt, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    *effect = Decide(keys, pt, *effect, true);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    usable_ = false;
    SetDropRow(Main().hwnd, 0, -1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    // The program's own drag ends here: whatever a shell window read during it, nothing is
    // deleted when the drag returns (a move here deletes after its own copy).
    if (Drag().in_drag) Drag().dropped_on_self = true;
    HWND hwnd = Main().hwnd;
    DWORD chosen = Decide(keys, pt, *effect, false);
    SetDropRow(hwnd, 0, -1);
    usable_ = false;
    *effect = chosen;
    if (chosen == DROPEFFECT_NONE || !hwnd || !data) return S_OK;
    PendingDrop drop;
    drop.at = POINT{pt.x, pt.y};
    drop.target_list = ListUnder(hwnd, drop.at);
    drop.row_target = DropRowTarget(hwnd, drop.target_list, DropRowUnder(hwnd, drop.target_list, drop.at));
    drop.move = (chosen & DROPEFFECT_MOVE) != 0;
    drop.link = (chosen & DROPEFFECT_LINK) != 0;
    if (DragSourceList() == IDC_CONTENTLIST && drop.target_list == IDC_FILELIST) {
      // The program's own entries go straight to unzip; nothing is extracted twice.
      drop.unzip = true;
    } else {
      FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      HRESULT hr = data->GetData(&fmt, &medium);
      if (FAILED(hr)) {
        ReportOleError(hr, "getting dropped files");
        *effect = DROPEFFECT_NONE;
        return S_OK;
      }
      if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        SIZE_T size = GlobalSize(medium.hGlobal);
        if (const char* p = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
          if (auto paths = ReadDropFiles(std::string_view(p, size))) drop.paths = std::move(*paths);
          GlobalUnlock(medium.hGlobal);
        }
      }
      ReleaseStgMedium(&medium);
      if (drop.paths.empty()) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
      }
    }
    Pending() = std::move(drop);
    PostMessageA(hwnd, kDropMessage, 0, 0);
    return S_OK;
  }

 private:
  DWORD Decide(DWORD keys, POINTL pt, DWORD allowed, bool highlight) {
    HWND hwnd = Main().hwnd;
    if (!usable_ || !hwnd) return DROPEFFECT_NONE;
    POINT at{pt.x, pt.y};
    DropSituation s;
    s.target_list = ListUnder(hwnd, at);
    int row = DropRowUnder(hwnd, s.target_list, at);
    if (highlight) SetDropRow(hwnd, s.target_list, row);
    s.over_drop_row = row >= 0;
    s.source_list = DragSourceList();
    s.mime_mode = Main().mode == Mode::Mime;
    s.shift = (keys & MK_SHIFT) != 0;
    s.ctrl = (keys & MK_CONTROL) != 0;
    s.allowed = allowed;
    return DecideDropEffect(s);
  }

  bool usable_ = false;
  ULONG refs_ = 1;
};

DropTarget& TheDropTarget() {
  static DropTarget target;
  return target;
}

}  // namespace

std::string DropRowTargetAt(HWND hwnd, int list_id, POINT screen_at) {
  return DropRowTarget(hwnd, list_id, DropRowUnder(hwnd, list_id, screen_at));
}

int DropRowOf(int list_id) {
  if (list_id != IDC_FILELIST && list_id != IDC_ZIPLIST) return -1;
  return DropRowSlot(list_id);
}

void RegisterDropTarget(HWND hwnd) {
  ReportOleError(RegisterDragDrop(hwnd, &TheDropTarget()), "registering the drop target");
}

void RevokeDropTarget(HWND hwnd) {
  RevokeDragDrop(hwnd);
}

void OnPendingDrop(HWND hwnd) {
  PendingDrop drop = std::move(Pending());
  Pending() = {};
  if (drop.unzip) {
    std::string destination = drop.row_target.empty() ? Main().files.folder : drop.row_target;
    StartUnzipInto(hwnd, destination);
    return;
  }
  if (drop.paths.empty()) return;
  DropRequest r;
  r.paths = std::move(drop.paths);
  r.target_list = drop.target_list;
  r.row_target = std::move(drop.row_target);
  r.move = drop.move;
  r.link = drop.link;
  HandleDrop(hwnd, r);
}

}  // namespace vp
