/*
 * Shows hover help for a window's controls. HoverTick, called repeatedly with a range of control
 * ids, finds the visible control under the cursor and writes its string resource to the info line
 * when the cursor arrives. After the cursor has rested near one spot for two calls, it opens a
 * popup balloon with the same text. The balloon's class must first be registered by
 * RegisterBalloonClass, and BalloonProc paints it from the text and font kept in one shared
 * HoverState. HideBalloon destroys it.
 */
#include "app/widgets/hover_help.h"

#include <windows.h>

#include "app/widgets/flat_buttons.h"
#include "platform/win32/handles.h"
#include "store/settings.h"

namespace vp {

HoverSettings& Hover() {
  static HoverSettings settings;
  return settings;
}

namespace {

constexpr const char* kBalloonClass = "BCLASS";

// last_id, last_point and ticks record the control under the cursor, where the rest started and
// the number of calls since then.
struct HoverState {
  int last_id = 0;
  POINT last_point{};
  int ticks = 0;
  HWND balloon = nullptr;
  HFONT font = nullptr;  // balloon font, height 15, created once
  HBRUSH brush = nullptr;
  std::string text;
};

HoverState& State() {
  static HoverState state;
  return state;
}

// Focus in an edit or combo box blocks balloons, so they do not cover typing.
bool IsEditFocus() {
  HWND focus = GetFocus();
  if (!focus) return false;
  char cls[32] = "";
  GetClassNameA(focus, cls, sizeof cls);
  if (lstrcmpiA(cls, "Edit") == 0) return true;
  // The edit field of a combo box reports the combo as its parent.
  return lstrcmpiA(cls, "ComboBox") == 0;
}

void ShowBalloon(HINSTANCE instance, HWND window, POINT at, const std::string& text) {
  HoverState& s = State();
  HideBalloon();
  if (!s.font)
    s.font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, nullptr);
  s.text = text;
  RECT r{0, 0, 0, 0};
  {
    WindowDC dc(window);
    SelectedObject font(dc.get(), s.font);
    DrawTextA(dc.get(), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Measured with the balloon font. For example, text 200 wide with the cursor at x 1800 on a 1920
  // screen gives w 208 and x 1802, which is clamped to 1712.
  int w = r.right + 8, h = r.bottom + 4;
  int x = at.x + 2, y = at.y + 20;
  int screen_w = GetSystemMetrics(SM_CXSCREEN);
  if (x + w > screen_w) x = screen_w - w;
  HWND focus = GetFocus();
  s.balloon = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kBalloonClass, "", WS_POPUP | WS_BORDER | WS_DISABLED,
                              x, y, w, h, window, nullptr, instance, nullptr);
  if (s.balloon) ShowWindow(s.balloon, SW_SHOWNOACTIVATE);
  // The focus read before creation is set back.
  if (focus) SetFocus(focus);
}

}  // namespace

bool RegisterBalloonClass(HINSTANCE instance) {
  HoverState& s = State();
  if (!s.brush) s.brush = CreateSolidBrush(RGB(250, 240, 220));
  WNDCLASSA wc{};
  // An existing class is kept; either way the brush is created only once.
  if (GetClassInfoA(instance, kBalloonClass, &wc)) return true;
  wc.lpfnWndProc = BalloonProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = s.brush;
  wc.lpszClassName = kBalloonClass;
  return RegisterClassA(&wc) != 0;
}

LRESULT CALLBACK BalloonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    HoverState& s = State();
    PaintDC dc(hwnd);
    SelectedObject font(dc.get(), s.font);
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), RGB(0, 0, 0));
    TextOutA(dc.get(), 3, 1, s.text.c_str(), int(s.text.size()));
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void HideBalloon() {
  HoverState& s = State();
  if (s.balloon) {
    DestroyWindow(s.balloon);
    s.balloon = nullptr;
  }
}

std::string HelpText(HINSTANCE instance, int control_id) {
  char text[513] = "";
  // Loads the string whose resource id equals the control id; a missing string gives an empty
  // result.
  int n = LoadStringA(instance, UINT(control_id), text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

void HoverTick(HINSTANCE instance, HWND window, int first_id, int last_id) {
  HoverState& s = State();
  HoverSettings& h = Hover();
  if (first_id == 0) {
    HideBalloon();
    return;
  }
  // The tip dialog takes the place of one tick, once, when it is due and the window is active.
  if (GetActiveWindow() == window && h.tip_due && !h.tip_shown && SettingInt("Tips") == 1) {
    h.tip_due = false;
    h.tip_shown = true;
    ShowTipDialog(instance, window);
    return;
  }
  POINT pt;
  GetCursorPos(&pt);
  int found = 0;
  for (int id = first_id; id <= last_id && !found; ++id) {
    HWND control = GetDlgItem(window, id);
    if (!control || !IsWindowVisible(control)) continue;
    RECT r;
    GetWindowRect(control, &r);
    if (PtInRect(&r, pt)) found = id;
  }
  HWND info = GetDlgItem(window, h.info_line_id);
  if (!found) {
    if (s.last_id && info && h.info_enabled) SetWindowTextA(info, "");
    s.last_id = 0;
    HideBalloon();
    return;
  }
  if (found != s.last_id) {
    s.last_id = found;
    s.last_point = pt;
    s.ticks = 0;
    HideBalloon();
    if (info && h.info_enabled) SetWindowTextA(info, HelpText(instance, found).c_str());
    return;
  }
  // A move of more than 15 pixels restarts the rest count without hiding the balloon.
  if (abs(pt.x - s.last_point.x) > 15 || abs(pt.y - s.last_point.y) > 15) {
    s.last_point = pt;
    s.ticks = 0;
    return;
  }
  // Fires only on the second still call, since later calls push ticks past 2.
  if (++s.ticks != 2 || !h.balloons || s.balloon) return;
  // Controls 101 to 103 get info-line text but never a balloon.
  if (found == 101 || found == 102 || found == 103) return;
  std::string text = HelpText(instance, found);
  if (text.empty() || !BtnEnabled(window, found) || IsEditFocus()) return;
  ShowBalloon(instance, window, pt, text);
}

}  // namespace vp
