// The extraction dialog: the folder to extract to (typed or browsed for), the overwrite choice,
// Extract and Cancel.
#include <windows.h>
// After windows.h, which they need.
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/messages.h"
#include "platform/win32/message_box.h"
#include "platform/win32/text.h"
#include "tools/sfx/sfx_ids.h"
#include "tools/sfx/sfx_win.h"

namespace vp::sfx {
namespace {

// Sizes the buffer from GetWindowTextLengthW plus one for the terminating null, then shrinks it to
// the count GetWindowTextW actually copied.
std::string ItemText(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  std::wstring text(size_t(GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(item, text.data(), int(text.size()))));
  return Utf8(text);
}

// Strips leading and trailing blanks and tabs. An all-blank string becomes empty:
// find_first_not_of gives npos and erase(0, npos) clears it, then find_last_not_of gives npos and
// npos + 1 is 0.
std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t") + 1);
  return s;
}

std::string FullPath(const std::string& path) {
  std::wstring w = Wide(path);
  // The first call, made with no buffer, returns the size needed including the null. The second
  // returns the length without it, which the resize keeps. If the first call fails, the typed text
  // is used unchanged.
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (!n) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return Utf8(full);
}

void OnInit(HWND dlg, DialogFields* f) {
  // Stores the fields so that later messages reach them. Before WM_INITDIALOG the stored value is
  // null, and SfxDlgProc only reads it for IDOK.
  SetWindowLongPtrW(dlg, DWLP_USER, LONG_PTR(f));
  SetDlgItemTextW(dlg, IDC_SFX_CONTENTS, Wide(f->contents).c_str());
  SetDlgItemTextW(dlg, IDC_SFX_FOLDER, Wide(f->folder).c_str());
  CheckDlgButton(dlg, IDC_SFX_OVERWRITE, f->overwrite ? BST_CHECKED : BST_UNCHECKED);
  SetMessageOwner(dlg);
  SetForegroundWindow(dlg);
}

void OnBrowse(HWND dlg) {
  BROWSEINFOW bi = {};
  bi.hwndOwner = dlg;
  bi.lpszTitle = L"Extract to:";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  // A cancelled browse returns no item list and leaves the typed folder as it was.
  if (!pidl) return;
  wchar_t path[MAX_PATH] = {};
  if (SHGetPathFromIDListW(pidl, path)) SetDlgItemTextW(dlg, IDC_SFX_FOLDER, path);
  CoTaskMemFree(pidl);
}

void OnExtract(HWND dlg, DialogFields* f) {
  std::string folder = Trimmed(ItemText(dlg, IDC_SFX_FOLDER));
  if (folder.empty()) {
    ShowMessage("Please enter the folder to extract to.", "Self-Extracting Zip", kMsgIconExclamation);
    SetFocus(GetDlgItem(dlg, IDC_SFX_FOLDER));
    return;
  }
  // Relative text is made absolute against the current folder before the folder is created and
  // handed back.
  folder = FullPath(folder);
  // A default Session never has -y and -q set, so Tell always shows the failure here; focus goes
  // back to the folder box and the dialog stays open.
  if (!MakeFolder(Session{}, folder)) {
    SetFocus(GetDlgItem(dlg, IDC_SFX_FOLDER));
    return;
  }
  f->folder = folder;
  f->overwrite = IsDlgButtonChecked(dlg, IDC_SFX_OVERWRITE) == BST_CHECKED;
  EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK SfxDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* f = reinterpret_cast<DialogFields*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      OnInit(dlg, reinterpret_cast<DialogFields*>(lp));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_SFX_BROWSE:
          OnBrowse(dlg);
          return TRUE;
        case IDOK:
          OnExtract(dlg, f);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
      }
      break;
  }
  // FALSE lets the dialog manager handle every other message.
  return FALSE;
}

}  // namespace

bool RunExtractDialog(DialogFields& fields) {
  INT_PTR r =
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SFX), nullptr, SfxDlgProc, LPARAM(&fields));
  // The dialog window is gone, so later message boxes must not name it as their owner.
  SetMessageOwner(nullptr);
  return r == IDOK;
}

bool MakeFolder(const Session& s, const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::u8path(folder);
  // Errors from creating are ignored and is_directory decides, so a folder that already exists
  // counts as made.
  std::filesystem::create_directories(p, ec);
  if (std::filesystem::is_directory(p, ec)) return true;
  Tell(s, "Unable to create the folder " + folder + ".", MB_ICONSTOP);
  return false;
}

}  // namespace vp::sfx
