// The tip dialog "TipDlg": the tip after [Paths] lasttip, wrapping to tip 1.
#include <windows.h>

#include <string>

#include "app/model/shell_model.h"
#include "app/shell/main_window.h"
#include "app/widgets/hover_help.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

// Per-dialog state passed to the dialog procedure through DialogBoxParamA's LPARAM and kept in
// DWLP_USER. It lives on ShowTipDialog's stack for as long as the modal dialog runs.
struct TipDialog {
  HINSTANCE instance;
};

// Reads string resource `number` into a 1,024-byte buffer. A missing string makes LoadStringA
// return 0, so the result is "", which the callers take to mean there is no such tip.
std::string LoadTip(HINSTANCE instance, int number) {
  char text[1024] = "";
  int n = LoadStringA(instance, UINT(number), text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

void ShowNextTip(HWND dlg, HINSTANCE instance) {
  // NextTip picks the tip after the stored lasttip, and the lambda tells it which numbers exist. A
  // result of 0 means no tip was found, and then both the shown text and the setting stay as they
  // are.
  int tip = NextTip(SettingInt("lasttip"), [&](int n) { return !LoadTip(instance, n).empty(); });
  if (tip == 0) return;
  SetDlgItemTextA(dlg, IDC_TIPTEXT, LoadTip(instance, tip).c_str());
  WriteSettingInt("lasttip", tip);
}

INT_PTR CALLBACK TipDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Until WM_INITDIALOG stores it, DWLP_USER holds nothing, so `data` is only used in the cases
  // reached after it has been set.
  auto* data = reinterpret_cast<TipDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      data = reinterpret_cast<TipDialog*>(lp);
      if (HFONT font = MainFont()) {
        SendDlgItemMessageA(dlg, IDC_TIPTEXT, WM_SETFONT, WPARAM(font), FALSE);
      }
      ShowNextTip(dlg, data->instance);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_NEXTTIP:
          ShowNextTip(dlg, data->instance);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          // Only OK with the box ticked posts IDM_TIPS to the owner; Cancel closes without it. The
          // posted command is handled by the owner's message loop after this handler returns.
          if (LOWORD(wp) == IDOK && IsDlgButtonChecked(dlg, IDC_NOTIPS) == BST_CHECKED)
            PostMessageA(GetParent(dlg), WM_COMMAND, MAKEWPARAM(IDM_TIPS, 0), 0);
          EndDialog(dlg, LOWORD(wp));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

void ShowTipDialog(HINSTANCE instance, HWND owner) {
  // Without tip 1 there is nothing to show, so no dialog opens.
  if (LoadTip(instance, 1).empty()) return;
  TipDialog data{instance};
  DialogBoxParamA(instance, "TipDlg", owner, TipDlgProc, reinterpret_cast<LPARAM>(&data));
}

}  // namespace vp
