// The program's data object on the clipboard and in drags: CF_HDROP of the group on offer (content
// rows extracted first), the shell's effect formats, and the drop source of a drag.
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "app/dragdrop/dragdrop.h"
#include "app/dragdrop/dragdrop_internal.h"
#include "app/jobs/jobs_internal.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// The shell's effect formats, and the one a paste target reports its success with.
UINT g_preferred = 0, g_performed = 0, g_logical = 0, g_paste_succeeded = 0;

bool IsEffectFormat(UINT cf) {
  // The cf != 0 test keeps any format that failed to register, and so is 0, from matching a
  // request for format 0.
  return cf != 0 && (cf == g_preferred || cf == g_performed || cf == g_logical);
}

// A movable global block holding `bytes`; null when it cannot be had.
HGLOBAL GlobalBlock(const void* bytes, size_t size) {
  // The block is handed out through a STGMEDIUM, which needs a movable HGLOBAL. Ownership passes
  // to whoever receives the medium.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  memcpy(p, bytes, size);
  GlobalUnlock(h);
  return h;
}

DWORD ReadEffect(const STGMEDIUM* medium) {
  // Any medium that is not an HGLOBAL of at least four bytes reads as 0. Otherwise the first DWORD
  // is taken.
  if (!medium || medium->tymed != TYMED_HGLOBAL || !medium->hGlobal) return 0;
  DWORD value = 0;
  if (GlobalSize(medium->hGlobal) >= sizeof value) {
    if (const void* p = GlobalLock(medium->hGlobal)) {
      memcpy(&value, p, sizeof value);
      GlobalUnlock(medium->hGlobal);
    }
  }
  return value;
}

// An enumerator of the formats the data object renders.
class FormatEnumerator final : public IEnumFORMATETC {
 public:
  // The enumerator keeps its own copy of the formats and a cursor into them. Clone copies both, so
  // the clone starts where this one stands.
  explicit FormatEnumerator(std::vector<FORMATETC> formats, size_t at = 0) : formats_(std::move(formats)), at_(at) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC) {
      *out = static_cast<IEnumFORMATETC*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    // Up to count formats are filled in. S_FALSE says fewer were returned than asked for.
    ULONG n = 0;
    while (n < count && at_ < formats_.size()) out[n++] = formats_[at_++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    // Skipping past the end leaves the cursor at the end and returns S_FALSE.
    at_ += count;
    if (at_ <= formats_.size()) return S_OK;
    at_ = formats_.size();
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) FormatEnumerator(formats_, at_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::vector<FORMATETC> formats_;
  size_t at_ = 0;
  // The creator holds the first reference. Objects made by EnumFormatEtc are deleted when their
  // caller releases that reference.
  ULONG refs_ = 1;
};

FORMATETC FormatOf(UINT cf) {
  return FORMATETC{CLIPFORMAT(cf), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The one data object of the program: what it renders depends on whether a drag is running.
class DataObject final : public IDataObject {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // A static object: the counts are kept for form only.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // The count never drops below 1, and the object is never deleted.
  ULONG STDMETHODCALLTYPE Release() override { return refs_ > 1 ? --refs_ : 1; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fmt, STGMEDIUM* medium) override {
    if (!fmt || !medium) return E_INVALIDARG;
    if (!(fmt->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (IsEffectFormat(fmt->cfFormat)) {
      DragState& d = Drag();
      // During a drag no effect is offered, so every effect format answers 0. Otherwise they
      // answer the clipboard offer's effect, which carries the move bit for a Cut.
      DWORD value = d.in_drag ? 0 : d.clipboard.effect;
      return Answer(medium, GlobalBlock(&value, sizeof value));
    }
    if (fmt->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    if (fmt->lindex != -1) return DV_E_LINDEX;
    if (fmt->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    std::vector<std::string> paths;
    POINT at{};
    // The file-drop block packs the rendered paths together with the drop point.
    HRESULT hr = RenderPaths(paths, at);
    if (FAILED(hr)) return hr;
    std::string block = PackDropFiles(paths, at.x, at.y);
    return Answer(medium, GlobalBlock(block.data(), block.size()));
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fmt) override {
    if (!fmt) return E_INVALIDARG;
    if (fmt->cfFormat != CF_HDROP && !IsEffectFormat(fmt->cfFormat)) return DV_E_FORMATETC;
    if (!(fmt->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (fmt->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* fmt, STGMEDIUM* medium, BOOL release) override {
    if (!fmt) return E_INVALIDARG;
    HRESULT hr = E_NOTIMPL;
    DragState& d = Drag();
    UINT cf = fmt->cfFormat;
    // During a drag, the effect a target reports is kept in performed, and StartDrag ORs it into
    // DoDragDrop's effect. Outside a drag, a report of a performed move or a successful paste
    // removes the Cut's sources.
    if (d.in_drag && IsEffectFormat(cf)) {
      DWORD value = ReadEffect(medium);
      d.performed = value;
      hr = S_OK;
    } else if (!d.in_drag && (cf == g_performed || cf == g_paste_succeeded) && cf != 0) {
      // A paste of a Cut in another program: the sources go once the copy is reported done.
      if (ReadEffect(medium) & DROPEFFECT_MOVE) DeleteCutSources();
      hr = S_OK;
    }
    // The medium is released only when the format was accepted and the caller asked for it;
    // otherwise it stays with the caller.
    if (release && medium && SUCCEEDED(hr)) ReleaseStgMedium(medium);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // Asking for settable formats is refused, even though SetData accepts the effect formats.
    if (direction == DATADIR_SET) return E_NOTIMPL;
    if (direction != DATADIR_GET) return E_INVALIDARG;
    std::vector<FORMATETC> formats{FormatOf(CF_HDROP)};
    // Other programs learn from it whether a paste moves.
    if (g_preferred) formats.push_back(FormatOf(g_preferred));
    *out = new (std::nothrow) FormatEnumerator(std::move(formats));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  static HRESULT Answer(STGMEDIUM* medium, HGLOBAL block) {
    if (!block) return STG_E_MEDIUMFULL;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }

  // The full paths of the group: the clipboard's, or the drag's; content rows are extracted into
  // a folder of their own once per drag or offer.
  static HRESULT RenderPaths(std::vector<std::string>& paths, POINT& at) {
    DragState& d = Drag();
    Offer& offer = d.in_drag ? d.drag : d.clipboard;
    RenderState& render = d.in_drag ? d.drag_render : d.clipboard_render;
    // An empty offer, or one whose extraction already failed in this drag, answers E_UNEXPECTED
    // without trying again.
    if (offer.items.empty() || render.failed) return E_UNEXPECTED;
    // The cursor position at the first rendering becomes the drop point for every later rendering.
    // In a drag it also sets dropped_outside, which StartDrag requires before it removes any
    // sources.
    if (!render.rendered) {
      GetCursorPos(&render.drop_point);
      if (d.in_drag && Main().hwnd) {
        RECT r;
        GetWindowRect(Main().hwnd, &r);
        d.dropped_outside = !PtInRect(&r, render.drop_point);
      }
    }
    at = render.drop_point;
    if (offer.list == IDC_CONTENTLIST) {
      // Content rows are extracted again only when nothing has been rendered yet or the last
      // extraction left no paths.
      if (!render.rendered || render.extracted.empty()) {
        if (!ExtractForDragOut(offer, render, render.extracted)) {
          render.extracted.clear();
          // A drag asks again and again while it runs: one failure ends what it hands over.
          if (d.in_drag) render.failed = true;
          return E_UNEXPECTED;
        }
      }
      render.rendered = true;
      paths = render.extracted;
      return S_OK;
    }
    render.rendered = true;
    paths = OfferPaths(offer.folder, offer.items);
    // A paste elsewhere may move the files itself: the lists are read again shortly after.
    if (!d.in_drag && (offer.effect & DROPEFFECT_MOVE) && d.owner) SetTimer(d.owner, IDT_CLIPREFRESH, 1500, nullptr);
    return S_OK;
  }

  ULONG refs_ = 1;
};

DataObject& TheDataObject() {
  // The one instance is handed to OLE both for the clipboard and for drags. GetData chooses
  // between the two offers by in_drag.
  static DataObject object;
  return object;
}

// The drop source of one drag: the left button's release drops, Esc cancels; a move shows the
// program's own drag cursor.
class DropSource final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
      *out = static_cast<IDropSource*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Esc cancels, and releasing the left button drops; while the button stays down, the drag goes
    // on.
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    // The cursor is loaded once, at the first feedback. If it cannot be loaded, every effect uses
    // the default cursors.
    static HCURSOR move_cursor = LoadCursorA(App().instance, "mvcur");
    if ((effect & DROPEFFECT_MOVE) && move_cursor) {
      SetCursor(move_cursor);
      return S_OK;
    }
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }

 private:
  ULONG refs_ = 1;
};

}  // namespace

DragState& Drag() {
  static DragState state;
  return state;
}

UINT PreferredEffectFormat() {
  return g_preferred;
}

bool RegisterDropFormats() {
  // All four formats are registered, but only a failure of the preferred format fails the call.
  // Any other format left at 0 never matches, because of the zero checks in IsEffectFormat and
  // SetData.
  g_preferred = RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT);
  g_performed = RegisterClipboardFormatA(CFSTR_PERFORMEDDROPEFFECT);
  g_logical = RegisterClipboardFormatA(CFSTR_LOGICALPERFORMEDDROPEFFECT);
  g_paste_succeeded = RegisterClipboardFormatA(CFSTR_PASTESUCCEEDED);
  if (g_preferred) return true;
  ShowSystemError("Unable to register ", CFSTR_PREFERREDDROPEFFECT);
  return false;
}

int ReportOleError(HRESULT result, const char* context) {
  // No error text counts as success and gives 0; any text gives 1. The message is shown only when
  // the context is non-empty, so callers use the result as a failure test.
  std::string text = OleErrorText(uint32_t(result));
  if (text.empty()) return 0;
  if (!context || !*context) return 1;
  ShowMessage(text, std::string("OLE Error ") + context + ":");
  return 1;
}

bool PutGroupOnClipboard(HWND hwnd, unsigned effect, int list_id, const std::string& folder,
                         const std::vector<std::string>& items) {
  DragState& d = Drag();
  // The offer is stored before OleSetClipboard, because its rendering reads the offer. If setting
  // the clipboard fails, the offer and its rendering state are undone.
  d.clipboard = Offer{folder, items, effect, list_id};
  d.owner = hwnd;
  ResetRender(d.clipboard_render);
  HRESULT hr = OleSetClipboard(&TheDataObject());
  if (ReportOleError(hr, "setting clipboard data")) {
    d.clipboard = {};
    ResetRender(d.clipboard_render);
    return false;
  }
  RedrawLists(hwnd);
  return true;
}

const Offer& ClipboardOffer() {
  // Another program's copy or cut replaces the group on offer.
  static const Offer kNone;
  // Once the data object no longer owns the clipboard, the empty offer is returned.
  if (Drag().clipboard.items.empty() || OleIsCurrentClipboard(&TheDataObject()) != S_OK) return kNone;
  return Drag().clipboard;
}

void ClearClipboardOffer() {
  Drag().clipboard = {};
  ResetRender(Drag().clipboard_render);
}

void LeaveClipboard() {
  if (OleIsCurrentClipboard(&TheDataObject()) != S_OK) return;
  // Offers of content rows, and empty offers, leave the clipboard empty. Any other offer is
  // flushed, so its data stays on the clipboard after the data object stops owning it.
  if (Drag().clipboard.list == IDC_CONTENTLIST || Drag().clipboard.items.empty())
    OleSetClipboard(nullptr);
  else
    OleFlushClipboard();
  ClearClipboardOffer();
}

unsigned GetPreferredDropEffect() {
  // The result is 0 when the format is not registered, the clipboard cannot be read, or it does
  // not carry the format.
  if (!g_preferred) return 0;
  IDataObject* data = nullptr;
  HRESULT hr = OleGetClipboard(&data);
  if (ReportOleError(hr, "getting clipboard (DE)") || !data) return 0;
  FORMATETC fmt = FormatOf(g_preferred);
  STGMEDIUM medium{};
  DWORD value = 0;
  if (SUCCEEDED(data->GetData(&fmt, &medium))) {
    value = ReadEffect(&medium);
    ReleaseStgMedium(&medium);
  }
  data->Release();
  return value;
}

void DeleteOfferedItems(const Offer& offer) {
  // Content-list offers are entries inside a zip, so nothing is removed from the disk for them.
  if (offer.list == IDC_CONTENTLIST) return;
  std::string failed;
  for (const std::string& path : OfferPaths(offer.folder, offer.items)) {
    bool removed = true;
    // A folder that is not a link goes as a whole tree, and a link is removed as a link without
    // following it. A path that no longer exists counts as removed.
    if (FolderExists(path) && !IsLink(path))
      removed = DeleteTree(path);
    else if (IsLink(path))
      removed = RemoveLink(path);
    else if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      removed = DeleteAnyFile(path);
    if (!removed) failed += path + "\n";
  }
  if (!failed.empty())
    ShowMessage("The files were moved, but these could not be removed here:\n\n" + failed, "Velopak",
                kMsgIconExclamation);
}

void DeleteCutSources() {
  DragState& d = Drag();
  // Only a Cut removes anything. The refresh timer then has the lists read again.
  if (!(d.clipboard.effect & DROPEFFECT_MOVE)) return;
  DeleteOfferedItems(d.clipboard);
  if (d.owner) SetTimer(d.owner, IDT_CLIPREFRESH, 1500, nullptr);
}

int DragSourceList() {
  return Drag().in_drag ? Drag().source_list : 0;
}

bool StartDrag(HWND hwnd, int list_id) {
  DragState& d = Drag();
  Offer offer;
  // The drag state is set before DoDragDrop, which returns only after the drop or the cancel. If
  // the drop source cannot be made, the state is reset and no drag starts.
  if (!CurrentGroup(hwnd, list_id, offer)) return false;
  d.drag = std::move(offer);
  d.owner = hwnd;
  d.in_drag = true;
  d.dropped_outside = false;
  d.dropped_on_self = false;
  d.performed = 0;
  ResetRender(d.drag_render);
  d.source_list = list_id;
  auto* source = new (std::nothrow) DropSource;
  if (!source) {
    d.in_drag = false;
    d.source_list = 0;
    return false;
  }
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(&TheDataObject(), source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  source->Release();
  d.in_drag = false;
  ReportOleError(hr, "performing drag");
  // A target may report its effect only through SetData, so that report is added to DoDragDrop's
  // answer.
  effect |= d.performed;
  // A drop on the program's own window is the copy engine's, which deletes after its copy;
  // only a move to another program of what was really handed over leaves the sources here.
  const RenderState& render = d.drag_render;
  bool moved = !d.dropped_on_self && render.rendered && !render.failed && (effect & DROPEFFECT_MOVE) &&
               d.dropped_outside;
  const Offer dragged = std::move(d.drag);
  d.source_list = 0;
  d.drag = {};
  if (moved && dragged.list == IDC_CONTENTLIST) {
    // Attachments are decoded copies: the mail they came from stays as it is.
    if (!dragged.from_mail) jobs::RemoveDraggedEntries(hwnd, dragged.folder, dragged.items);
  } else if (moved) {
    DeleteOfferedItems(dragged);
    SetTimer(hwnd, IDT_DROPREFRESH, 1500, nullptr);
  }
  // True only when this function removed the sources itself, or asked for the dragged entries to
  // be removed from their zip.
  return moved;
}

}  // namespace vp
