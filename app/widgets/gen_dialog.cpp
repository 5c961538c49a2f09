// `GenDlg`, the dialog procedure that runs most small dialogs from a few parameters, and the
// input box of the templates "input" and "passdlg".
#include "app/widgets/gen_dialog.h"

#include <commdlg.h>
#include <windows.h>

#include "app/shell/main_window.h"
#include "app/widgets/flat_buttons.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {

// One shared parameter block. Callers fill it before RunGenDialog and read the results from it
// afterwards.
GenDlgParams& GenParams() {
  static GenDlgParams params;
  return params;
}

namespace {

// Bit i of check_bits maps to kCheckIds[i].
constexpr int kCheckIds[4] = {IDC_GEN_CHECK1, IDC_GEN_CHECK2, IDC_GEN_CHECK4, IDC_GEN_CHECK8};

bool Suppressed(const GenDlgParams& p) {
  if (p.suppress_file.empty()) return false;
  // A missing key reads as 1, so the dialog keeps appearing until FinishGen writes the key as 0.
  return ProfileInt(p.suppress_file, p.suppress_section, p.suppress_key, 1) == 0;
}

// Empty when the template lacks the control.
std::string ItemText(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  return item ? WindowText(item) : std::string();
}

// The template decides which controls exist. Each parameter is applied only where its control is
// present, except the title, which falls back to the caption.
void InitGen(HWND dlg) {
  GenDlgParams& p = GenParams();
  if (GetDlgItem(dlg, IDC_GEN_TITLE))
    SetDlgItemTextA(dlg, IDC_GEN_TITLE, p.title.c_str());
  else if (!p.title.empty())
    SetWindowTextA(dlg, p.title.c_str());
  if (GetDlgItem(dlg, p.entry_id)) SetDlgItemTextA(dlg, p.entry_id, p.entry.c_str());
  if (HWND list = GetDlgItem(dlg, IDC_GEN_LIST)) {
    for (const std::string& item : p.list)
      if (!item.empty()) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(item.c_str()));
  }
  // Example: check_bits 5 checks CHECK1 and CHECK4, and because bit 1 is set together with another
  // bit, CHECK1 is then hidden.
  for (int bit = 0; bit < 4; ++bit)
    if (p.check_bits & (1u << bit)) CheckDlgButton(dlg, kCheckIds[bit], BST_CHECKED);
  // A second bit set together with bit 1 hides box 81.
  if ((p.check_bits & 1u) && (p.check_bits & ~1u)) ShowWindow(GetDlgItem(dlg, IDC_GEN_CHECK1), SW_HIDE);
  // The future box starts checked whenever a suppress key is in use.
  if (!p.suppress_file.empty()) CheckDlgButton(dlg, IDC_GEN_FUTURE, BST_CHECKED);
}

// Returns false to keep the dialog open.
bool FinishGen(HWND dlg, int id) {
  GenDlgParams& p = GenParams();
  if (id == IDOK) {
    if (HWND list = GetDlgItem(dlg, IDC_GEN_LIST)) {
      // OK is refused when nothing is selected and nothing is typed. A typed entry alone passes,
      // but leaves `chosen` empty.
      LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
      std::string chosen = sel != LB_ERR ? ListBoxText(list, int(sel)) : std::string();
      std::string typed = ItemText(dlg, p.entry_id);
      if (chosen.empty() && typed.empty()) {
        ShowMessage("Please select an item from the list or make an entry before choosing this option.    ", "Error",
                    kMsgIconExclamation);
        return false;
      }
      p.chosen = chosen;
    }
    // Bits are rebuilt from the boxes on OK only; other buttons leave the values set before the
    // dialog.
    unsigned bits = 0;
    for (int bit = 0; bit < 4; ++bit)
      if (IsDlgButtonChecked(dlg, kCheckIds[bit]) == BST_CHECKED) bits |= 1u << bit;
    p.check_bits = bits;
  }
  // The fields are read back on OK, and with flag 4 on every other button that is not Cancel.
  if (id == IDOK || (id != IDCANCEL && (p.read_back & 4u))) {
    if (p.read_back & 1u) p.title = ItemText(dlg, IDC_GEN_TITLE);
    if (p.read_back & 2u) p.entry = ItemText(dlg, p.entry_id);
  }
  // Unchecking the future box writes 0 under the suppress key for any closing button, Cancel
  // included, so Suppressed skips the dialog from then on.
  if (!p.suppress_file.empty() && GetDlgItem(dlg, IDC_GEN_FUTURE) &&
      IsDlgButtonChecked(dlg, IDC_GEN_FUTURE) != BST_CHECKED)
    WriteProfile(p.suppress_file, p.suppress_section, p.suppress_key, "0");
  return true;
}

// The text of each picture control names a bitmap resource in the executable. It is loaded on
// every paint, drawn at the control's top-left in dialog coordinates and freed by GdiObject; a
// missing control or unknown name is skipped.
void PaintPictures(HWND dlg) {
  PaintDC paint(dlg);
  for (int id : {IDC_GEN_PICTURE1, IDC_GEN_PICTURE2}) {
    HWND item = GetDlgItem(dlg, id);
    if (!item) continue;
    std::string name = ItemText(dlg, id);
    GdiObject bitmap(LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!bitmap) continue;
    RECT r;
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    DrawTransparentBitmap(paint.get(), HBITMAP(bitmap.get()), r.left, r.top);
  }
}

// Variant 0 opens an existing file and 1 saves with an overwrite prompt. Variant 2 uses a "*."
// filter with validation off. The entry's text seeds the file name, cut to MAX_PATH-1 by
// lstrcpynA, and a cancelled browse leaves the entry unchanged.
void Browse(HWND dlg, int variant) {
  char file[MAX_PATH] = "";
  std::string current = ItemText(dlg, GenParams().entry_id);
  lstrcpynA(file, current.c_str(), MAX_PATH);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = variant == 2 ? "Folders\0*.\0\0" : "All Files\0*.*\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (variant == 1 ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  if (variant == 2) ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NOVALIDATE;
  BOOL ok = variant == 1 ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (ok) SetDlgItemTextA(dlg, GenParams().entry_id, file);
}

}  // namespace

INT_PTR CALLBACK GenDlg(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // Also checked here, so GenDlg ends with IDC_GEN_SUPPRESSED before initialising anything
      // when the suppress key is set.
      if (Suppressed(GenParams())) {
        EndDialog(dlg, IDC_GEN_SUPPRESSED);
        return TRUE;
      }
      InitGen(dlg);
      return TRUE;
    case WM_PAINT:
      // Returns FALSE for templates without pictures so that default painting runs.
      if (GetDlgItem(dlg, IDC_GEN_PICTURE1) || GetDlgItem(dlg, IDC_GEN_PICTURE2)) {
        PaintPictures(dlg);
        return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return INT_PTR(OnDialogColour(HDC(wp), msg));
    case WM_COMMAND: {
      int id = LOWORD(wp);
      switch (id) {
        case IDC_GEN_BROWSE1:
        case IDC_GEN_BROWSE2:
        case IDC_GEN_BROWSE3:
          // The browse buttons map to variants 0, 1 and 2 by their offset from BROWSE1.
          Browse(dlg, id - IDC_GEN_BROWSE1);
          return TRUE;
        case IDOK:
        case IDCANCEL:
        case IDYES:
        case IDNO:
        // Ids 70, 71 and 84 to 90 close the dialog like the standard buttons, each returning its
        // own id once FinishGen accepts.
        case 70:
        case 71:
          if (FinishGen(dlg, id)) EndDialog(dlg, id);
          return TRUE;
        default:
          if (id >= 84 && id <= 90) {
            if (FinishGen(dlg, id)) EndDialog(dlg, id);
            return TRUE;
          }
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

INT_PTR RunGenDialog(HINSTANCE instance, const char* template_name, HWND owner) {
  // A suppressed dialog never appears.
  if (Suppressed(GenParams())) return IDC_GEN_SUPPRESSED;
  // The dialog gets no init parameter; everything passes through GenParams.
  return DialogBoxParamA(instance, template_name, owner, GenDlg, 0);
}

namespace {

// `text` points to the caller's string, which is written only on OK. `owned` is true when the box
// has an owner window.
struct InputData {
  std::string title, prompt;
  std::string* text;
  bool owned;
};

INT_PTR CALLBACK InputDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Zero until WM_INITDIALOG stores the pointer; only messages after that dereference it.
  auto* data = reinterpret_cast<InputData*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      data = reinterpret_cast<InputData*>(lp);
      SetDlgItemTextA(dlg, IDC_INPUT_PROMPT, data->prompt.c_str());
      SetDlgItemTextA(dlg, IDC_INPUT_EDIT, data->text->c_str());
      SetWindowTextA(dlg, data->title.c_str());
      if (!data->owned) {
        RECT r;
        GetWindowRect(dlg, &r);
        // An ownerless box is centred on the screen, then moved 20 right and 50 down. For example,
        // a 400-pixel-wide box on a 1920 screen gets x = 760 + 20 = 780.
        int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 + 20;
        int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2 + 50;
        SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        // The whole text: a long new name is not cut.
        *data->text = WindowText(GetDlgItem(dlg, IDC_INPUT_EDIT));
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, 2);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // Closing the window returns 2, the same as Cancel.
      EndDialog(dlg, 2);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int InputBox(HINSTANCE instance, HWND owner, const std::string& title, const std::string& prompt, std::string& text) {
  InputData data{title, prompt, &text, owner != nullptr};
  // A prompt containing "assword" picks the "passdlg" template; any other prompt picks "input".
  const char* name = prompt.find("assword") != std::string::npos ? "passdlg" : "input";
  INT_PTR r = DialogBoxParamA(instance, name, owner, InputDlgProc, reinterpret_cast<LPARAM>(&data));
  // -1 means the template could not be created; this is reported and treated as Cancel, leaving
  // text unchanged.
  if (r == -1) {
    ShowMessage("Unable to open INPUT dialog.", "ERROR", kMsgIconStop);
    return 2;
  }
  return r == 1 ? 1 : 2;
}

}  // namespace vp
