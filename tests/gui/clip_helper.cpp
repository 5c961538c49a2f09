// A second program for the clipboard and drag-and-drop tests, acting as another application would:
//   clip_helper put <effect> <path>...          puts CF_HDROP (wide names) and "Preferred DropEffect"
//   clip_helper get <out-file>                  writes the clipboard's effect and paths, one a line
//   clip_helper post <hwnd> <x> <y> <path>...   sends WM_DROPFILES to a window of another process
//   clip_helper drag <x> <y> <path>...          drags the paths with OLE onto the screen point
//   clip_helper target <x> <y> <effect> <out>   a window there takes one drop with that effect (1 copy,
//                                               2 move) and writes the dropped paths
// Exit code: 0 done (drag: the effect the target chose, + 16), 2 nothing on the clipboard or no
// drop, 1 error.
#include <windows.h>

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A file-drop block with wide names; the drop point in client coordinates of the target.
std::string DropBlock(const std::vector<std::wstring>& paths, POINT at) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.pt = at;
  header.fWide = TRUE;
  std::string block(reinterpret_cast<const char*>(&header), sizeof header);
  for (const std::wstring& p : paths) block.append(reinterpret_cast<const char*>(p.c_str()), (p.size() + 1) * 2);
  block.append(2, '\0');
  return block;
}

HGLOBAL Global(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!h) return nullptr;
  memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

bool OpenClipboardSoon() {
  for (int i = 0; i < 100; ++i) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(50);
  }
  return false;
}

int Put(DWORD effect, const std::vector<std::wstring>& paths) {
  if (!OpenClipboardSoon()) return 1;
  EmptyClipboard();
  SetClipboardData(CF_HDROP, Global(DropBlock(paths, POINT{})));
  std::string value(reinterpret_cast<const char*>(&effect), sizeof effect);
  SetClipboardData(RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT), Global(value));
  CloseClipboard();
  return 0;
}

int Get(const wchar_t* out_path) {
  if (!OpenClipboardSoon()) return 1;
  auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  if (!drop) {
    CloseClipboard();
    return 2;
  }
  std::string text;
  DWORD effect = 0;
  if (HGLOBAL h = GetClipboardData(RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT))) {
    if (GlobalSize(h) >= sizeof effect) memcpy(&effect, GlobalLock(h), sizeof effect);
    GlobalUnlock(h);
  }
  text = std::to_string(effect) + "\n";
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    wchar_t name[4096];
    DragQueryFileW(drop, i, name, 4096);
    char utf8[16384];
    WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr);
    text += std::string(utf8) + "\n";
  }
  CloseClipboard();
  HANDLE f = CreateFileW(out_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(f);
  return 0;
}

// WM_DROPFILES as a program that is not OLE-aware hands files over: the block is written into the
// target's memory (a handle of this process would mean nothing there).
int Post(HWND target, POINT at, const std::vector<std::wstring>& paths) {
  DWORD pid = 0;
  GetWindowThreadProcessId(target, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return 1;
  std::string block = DropBlock(paths, at);
  void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool ok = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  CloseHandle(process);
  if (!ok) return 1;
  return PostMessageW(target, WM_DROPFILES, WPARAM(remote), 0) ? 0 : 1;
}

class DataObject final : public IDataObject {
 public:
  explicit DataObject(std::string block) : block_(std::move(block)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fmt, STGMEDIUM* medium) override {
    if (QueryGetData(fmt) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = Global(block_);
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fmt) override {
    return fmt && fmt->cfFormat == CF_HDROP && (fmt->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return DATA_S_SAMEFORMATETC; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &fmt, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::string block_;
  ULONG refs_ = 1;
};

// Holds the drag over the point for a while (so the target sees it enter and rest), then drops.
class DropSource final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return ++polls_ < 12 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int polls_ = 0;
  ULONG refs_ = 1;
};

int Drag(POINT at, const std::vector<std::wstring>& paths) {
  if (FAILED(OleInitialize(nullptr))) return 1;
  SetCursorPos(at.x, at.y);
  DataObject data(DropBlock(paths, POINT{}));
  DropSource source;
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
  OleUninitialize();
  if (FAILED(hr)) return 1;
  return hr == DRAGDROP_S_DROP ? int(16 + effect) : 15;
}

constexpr UINT_PTR kNoDropTimer = 1, kDroppedTimer = 2;

// A window of this program that takes one OLE drop and writes the dropped paths, one a line.
class Target final : public IDropTarget {
 public:
  Target(std::wstring out, DWORD effect) : out_(std::move(out)), effect_(effect) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect &= effect_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect &= effect_;
    // The dragging program may drop now: the window says the drag rests on it.
    if (window_) SetWindowTextW(window_, L"over");
    return S_OK;
  }
  HWND window_ = nullptr;
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::string text;
    if (SUCCEEDED(data->GetData(&fmt, &medium))) {
      auto drop = static_cast<HDROP>(medium.hGlobal);
      UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        wchar_t name[4096];
        DragQueryFileW(drop, i, name, 4096);
        char utf8[16384];
        WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr);
        text += std::string(utf8) + "\n";
      }
      ReleaseStgMedium(&medium);
    }
    HANDLE f = CreateFileW(out_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (f != INVALID_HANDLE_VALUE) {
      WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr);
      CloseHandle(f);
    }
    *effect &= effect_;
    // The answer to this call still has to reach the dragging program: end a moment later.
    if (window_) SetTimer(window_, kDroppedTimer, 1000, nullptr);
    return S_OK;
  }

 private:
  std::wstring out_;
  DWORD effect_;
  ULONG refs_ = 1;
};

int TakeDrop(POINT at, DWORD effect, const std::wstring& out) {
  if (FAILED(OleInitialize(nullptr))) return 1;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ClipHelperTarget";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  // Shown without taking the activation from the program that will drag onto it.
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, wc.lpszClassName, L"drop here", WS_POPUP | WS_BORDER,
                                at.x, at.y, 160, 120, nullptr, nullptr, wc.hInstance, nullptr);
  if (window) ShowWindow(window, SW_SHOWNA);
  Target target(out, effect);
  target.window_ = window;
  if (!window || FAILED(RegisterDragDrop(window, &target))) return 1;
  SetTimer(window, kNoDropTimer, 60000, nullptr);
  MSG msg;
  int result = 2;  // no drop before the time ran out
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_TIMER && msg.hwnd == window) {
      if (msg.wParam == kDroppedTimer) result = 0;
      break;
    }
    DispatchMessageW(&msg);
  }
  RevokeDragDrop(window);
  DestroyWindow(window);
  OleUninitialize();
  return result;
}

}  // namespace

int main() {
  // Wide arguments: the names may be anything a file system holds.
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 1;
  std::wstring verb = argv[1];
  std::vector<std::wstring> paths;
  auto collect = [&](int from) {
    for (int i = from; i < argc; ++i) paths.push_back(argv[i]);
  };
  auto number = [&](int i) { return int(std::wcstol(argv[i], nullptr, 0)); };
  if (verb == L"put" && argc >= 4) {
    collect(3);
    return Put(DWORD(number(2)), paths);
  }
  if (verb == L"get" && argc == 3) return Get(argv[2]);
  if (verb == L"post" && argc >= 6) {
    collect(5);
    HWND target = reinterpret_cast<HWND>(std::wcstoull(argv[2], nullptr, 0));
    return Post(target, POINT{number(3), number(4)}, paths);
  }
  if (verb == L"target" && argc == 6) return TakeDrop(POINT{number(2), number(3)}, DWORD(number(4)), argv[5]);
  if (verb == L"drag" && argc >= 5) {
    collect(4);
    return Drag(POINT{number(2), number(3)}, paths);
  }
  return 1;
}
