// Keys the main window handles itself, whichever of its controls has the focus: F1-F8 and
// ctrl-V, ctrl-D and ctrl-F.  A hook on the thread's message retrieval sees them before the dialog
// manager does; a key counts once per press (auto-repeat is ignored).  Escape and Enter reach the
// window as commands 2 and 1 through the dialog manager.
#include <windows.h>

#include "app/shell/main_window.h"
#include "app/window/commands.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

HHOOK g_hook = nullptr;

bool InMainWindow(HWND target) {
  HWND main = Main().hwnd;
  return main && target && (target == main || IsChild(main, target));
}

void ToggleDropDown(HWND hwnd, int combo_id) {
  HWND combo = GetDlgItem(hwnd, combo_id);
  if (!combo) return;
  bool open = SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
  if (!open) SetFocus(combo);
  SendMessageA(combo, CB_SHOWDROPDOWN, !open, 0);
}

// The command of a function key, or 0.
int FunctionKeyCommand(WPARAM key) {
  switch (key) {
    case VK_F1:
      return IDM_HELP;
    case VK_F2:
      return IDM_RENAME;
    case VK_F3:
      return IDM_FIND;
    case VK_F5:
      return IDC_REFRESH;
    default:
      return 0;
  }
}

int ControlCharCommand(WPARAM ch) {
  switch (ch) {
    case 0x16:  // ctrl-V
      return IDM_PASTE;
    case 0x03:  // ctrl-C
      return IDM_COPY;
    case 0x18:  // ctrl-X
      return IDM_CUT;
    case 0x04:  // ctrl-D
      return IDM_COPYDATE;
    case 0x06:  // ctrl-F
      return IDM_SETDATE;
    default:
      return 0;
  }
}

// True when the message was taken.
bool HandleKey(MSG& msg) {
  if (!InMainWindow(msg.hwnd)) return false;
  const bool first_press = (msg.lParam & (1L << 30)) == 0;
  HWND hwnd = Main().hwnd;
  if (msg.message == WM_KEYDOWN) {
    int combo = 0;
    switch (msg.wParam) {
      case VK_F4:
        combo = IDC_MODE;
        break;
      case VK_F6:
        combo = IDC_ZIPPATH;
        break;
      case VK_F7:
        combo = IDC_WORKPATH;
        break;
      case VK_F8:
        combo = IDC_FILTER;
        break;
      default:
        break;
    }
    int command = FunctionKeyCommand(msg.wParam);
    if (!combo && !command) return false;
    if (first_press && !Busy().busy) {
      if (combo)
        ToggleDropDown(hwnd, combo);
      else
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    return true;
  }
  if (msg.message == WM_CHAR) {
    // Edit fields keep their own clipboard keys.
    char cls[16] = "";
    GetClassNameA(msg.hwnd, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0) return false;
    int command = ControlCharCommand(msg.wParam);
    if (!command) return false;
    if (first_press && !Busy().busy) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return true;
  }
  return false;
}

LRESULT CALLBACK KeyHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && wp == PM_REMOVE) {
    MSG& msg = *reinterpret_cast<MSG*>(lp);
    if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) && HandleKey(msg)) msg.message = WM_NULL;
  }
  return CallNextHookEx(g_hook, code, wp, lp);
}

}  // namespace

void InstallKeyWatch(HWND) {
  if (!g_hook) g_hook = SetWindowsHookExA(WH_GETMESSAGE, KeyHook, nullptr, GetCurrentThreadId());
}

void RemoveKeyWatch() {
  if (g_hook) UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
}

}  // namespace vp
