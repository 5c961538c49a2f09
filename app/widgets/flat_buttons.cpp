// The flat-button table (one per process, shared by every window) and the buttons' procedure.
#include "app/widgets/flat_buttons.h"

#include <windows.h>
#include <windowsx.h>

#include <vector>

#include "app/model/shell_model.h"
#include "app/widgets/hover_help.h"
#include "core/messages.h"
#include "platform/win32/handles.h"
#include "platform/win32/transparent_image.h"

namespace vp {
namespace {

// One row per subclassed button window. `hot` means the mouse is over it and its edge is raised.
// `pressed` means the left button is down with the cursor inside. `command_id` is what a click
// posts, and starts equal to `control_id`.
struct FlatButton {
  HWND hwnd = nullptr;
  HWND dialog = nullptr;
  int control_id = 0;
  HINSTANCE instance = nullptr;
  HBITMAP bitmap = nullptr;
  std::string bitmap_name;
  int command_id = 0;
  bool hot = false;
  bool edged = true;
  bool pressed = false;
  WNDPROC old_proc = nullptr;
};

// A single table, reached only through Table(), holds the buttons of every dialog. Rows are found
// by window handle with a linear search.
struct FlatButtonTable {
  std::vector<FlatButton> rows;
  HBRUSH face = nullptr;  // button-face brush, created with the first button
  // The command of the button that took the last left press, compared at release and cleared
  // there.
  int pressed_command = 0;
};

FlatButtonTable& Table() {
  static FlatButtonTable table;
  return table;
}

// Timer set on a button while it is hot. Every 100 ms it checks whether the cursor has left,
// because mouse moves stop reaching the button once the cursor is outside it.
constexpr UINT_PTR kHotTimer = 1;

int FindRow(HWND button) {
  auto& rows = Table().rows;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].hwnd == button) return int(i);
  return -1;
}

// Gives -1 when the dialog has no such control or the control was never made a flat button.
int FindRow(HWND dialog, int control_id) {
  HWND button = GetDlgItem(dialog, control_id);
  return button ? FindRow(button) : -1;
}

// A null or empty name leaves the button blank, with no bitmap.
HBITMAP LoadNamedBitmap(HINSTANCE instance, const char* name) {
  if (!name || !*name) return nullptr;
  return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

constexpr COLORREF kButtonTransparent = RGB(192, 192, 192);

// The button's bitmap at (x, y), its grey background left out.
void DrawButtonBitmap(HDC dc, const FlatButton& b, int x, int y) {
  // When NamedTransparentImage yields an image for this module and name, that image is drawn.
  // Otherwise the loaded HBITMAP is drawn with grey keyed out.
  if (const TransparentImage* image = NamedTransparentImage(b.instance, b.bitmap_name, kButtonTransparent))
    image->Draw(dc, x, y);
  else
    DrawTransparentBitmap(dc, b.bitmap, x, y);
}

// The whole face is filled first, which lets WM_ERASEBKGND skip erasing. The bitmap sits 4 pixels
// in, or 5 when pressed with the cursor inside, so it shifts one pixel down-right as the edge
// sinks. The edge is drawn only for hot, edged buttons.
void PaintButton(HWND hwnd, HDC dc, const FlatButton& b) {
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, Table().face);
  if (!b.bitmap) return;
  int offset = b.pressed && b.hot ? 5 : 4;
  DrawButtonBitmap(dc, b, offset, offset);
  if (b.hot && b.edged) DrawEdge(dc, &r, b.pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

// Invalidates and paints at once, so a state change shows before the next message is handled.
void Repaint(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}

bool PointInside(HWND hwnd, LPARAM lp) {
  RECT r;
  GetClientRect(hwnd, &r);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&r, pt) != 0;
}

}  // namespace

// Keys out RGB(192,192,192) on the unscaled bitmap, and an invalid handle draws nothing. The
// memory DC and the selection are undone by their holders at the end of the scope.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  BITMAP bm;
  if (!GetObjectA(bitmap, sizeof bm, &bm)) return;
  MemoryDC mem(CreateCompatibleDC(dc));
  SelectedObject selected(mem.get(), bitmap);
  TransparentBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem.get(), 0, 0, bm.bmWidth, bm.bmHeight, RGB(192, 192, 192));
}

// A control already in the table returns its row unchanged, without loading the new bitmap. Row
// indexes are not stable: destroying a button moves the last row into its slot.
int InitBtn(HINSTANCE instance, HWND dialog, int control_id, const char* bitmap_name) {
  HWND button = GetDlgItem(dialog, control_id);
  if (!button) return -1;
  FlatButtonTable& t = Table();
  if (int existing = FindRow(button); existing >= 0) return existing;
  if (int(t.rows.size()) >= kMaxFlatButtons) {
    ShowMessage("Too many bitmap buttons", "Velopak", kMsgIconStop);
    return -1;
  }
  // The face brush exists only while at least one button does; WM_DESTROY deletes it with the last
  // row.
  if (!t.face) t.face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FlatButton b;
  b.hwnd = button;
  b.dialog = dialog;
  b.control_id = control_id;
  b.command_id = control_id;
  b.instance = instance;
  b.bitmap = LoadNamedBitmap(instance, bitmap_name);
  // The name is kept only if its bitmap loaded, so an empty name marks a blank button, which
  // BtnEnabled reports as disabled.
  b.bitmap_name = b.bitmap ? bitmap_name : "";
  b.edged = bitmap_name && IsEdgedBitmap(bitmap_name);
  SetWindowTextA(button, "");
  // Subclasses the control; the previous procedure is kept in the row and receives every message
  // BtnProc does not consume.
  b.old_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(button, GWLP_WNDPROC, LONG_PTR(BtnProc)));
  t.rows.push_back(b);
  InvalidateRect(button, nullptr, TRUE);
  return int(t.rows.size()) - 1;
}

// Resets command_id to control_id, undoing AltBtnID. The first repaint shows the blank face before
// the new bitmap is loaded and painted.
int ChangeBtn(HINSTANCE instance, HWND dialog, int control_id, const char* bitmap_name) {
  int i = FindRow(dialog, control_id);
  if (i < 0) return InitBtn(instance, dialog, control_id, bitmap_name);
  FlatButton& b = Table().rows[i];
  b.command_id = control_id;
  if (b.bitmap) DeleteObject(b.bitmap);
  b.bitmap = nullptr;
  b.bitmap_name.clear();
  b.hot = false;
  Repaint(b.hwnd);
  b.instance = instance;
  b.bitmap = LoadNamedBitmap(instance, bitmap_name);
  if (b.bitmap) b.bitmap_name = bitmap_name;
  b.edged = bitmap_name && IsEdgedBitmap(bitmap_name);
  Repaint(b.hwnd);
  return i;
}

// Matches by control id alone, so buttons with this id in every dialog are changed.
void AltBtnID(int control_id, int command_id) {
  for (FlatButton& b : Table().rows)
    if (b.control_id == control_id) b.command_id = command_id;
}

bool BtnEnabled(HWND dialog, int control_id, int* index) {
  int i = FindRow(dialog, control_id);
  if (index) *index = i;
  return i < 0 || Table().rows[i].bitmap != nullptr;
}

bool FlatButtonInfo(HWND dialog, int control_id, std::string* bitmap_name, int* command_id) {
  int i = FindRow(dialog, control_id);
  if (i < 0) return false;
  const FlatButton& b = Table().rows[i];
  if (bitmap_name) *bitmap_name = b.bitmap_name;
  if (command_id) *command_id = b.command_id;
  return true;
}

int FlatButtonCommand(HWND button) {
  int i = FindRow(button);
  return i < 0 ? 0 : Table().rows[i].command_id;
}

// Draws each visible, non-blank button of this dialog 4 pixels inside its rectangle, the same
// offset PaintButton uses when not pressed. Window rectangles are mapped from screen to dialog
// client coordinates.
void PaintFlatBtns(HWND dialog, HDC dc) {
  for (const FlatButton& b : Table().rows) {
    if (b.dialog != dialog || !b.bitmap || !IsWindowVisible(b.hwnd)) continue;
    RECT r;
    GetWindowRect(b.hwnd, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    DrawButtonBitmap(dc, b, r.left + 4, r.top + 4);
  }
}

LRESULT CALLBACK BtnProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Every message searches the table; a handle that is not found goes to DefWindowProcA.
  int i = FindRow(hwnd);
  if (i < 0) return DefWindowProcA(hwnd, msg, wp, lp);
  FlatButtonTable& t = Table();
  FlatButton& b = t.rows[i];
  // Copied first because WM_DESTROY removes the row before the old procedure is called.
  WNDPROC old = b.old_proc;
  switch (msg) {
    case WM_MOUSEMOVE:
      // While dragging with the button down, `pressed` follows whether the cursor is inside,
      // giving sunk or raised feedback. The button repaints only when that state changes.
      if (wp & MK_LBUTTON) {
        bool inside = PointInside(hwnd, lp);
        if (b.pressed != inside || !b.hot) {
          b.pressed = inside;
          b.hot = b.bitmap != nullptr;
          Repaint(hwnd);
        }
      } else if (b.bitmap && b.command_id && b.edged && !b.hot) {
        b.hot = true;
        SetTimer(hwnd, kHotTimer, 100, nullptr);
        Repaint(hwnd);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      t.pressed_command = b.command_id;
      b.pressed = true;
      // Capture keeps WM_LBUTTONUP coming to this button even when the release happens outside it.
      SetCapture(hwnd);
      Repaint(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      bool inside = PointInside(hwnd, lp);
      // Decided from the command recorded at press, the current command and whether the release is
      // inside. Both are read before pressed_command is zeroed below.
      bool send = ReleaseSendsCommand(t.pressed_command, b.command_id, inside);
      int command = b.command_id;
      t.pressed_command = 0;
      b.pressed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      Repaint(hwnd);
      // Posted after the repaint, with the button window as lParam.
      if (send) PostMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(command, 0), LPARAM(hwnd));
      return 0;
    }
    case WM_TIMER:
      if (wp == kHotTimer) {
        POINT pt;
        GetCursorPos(&pt);
        RECT r;
        GetWindowRect(hwnd, &r);
        // Shrunk one pixel on each side, so the cursor on the outermost pixel already counts as
        // gone. The button stays hot while it holds the capture.
        InflateRect(&r, -1, -1);
        if (!PtInRect(&r, pt) && GetCapture() != hwnd) {
          b.hot = false;
          b.pressed = false;
          KillTimer(hwnd, kHotTimer);
          HWND parent = GetParent(hwnd);
          GetWindowRect(hwnd, &r);
          // The parent is invalidated under the button too, because PaintFlatBtns draws the
          // bitmaps onto the dialog itself.
          MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
          InvalidateRect(parent, &r, TRUE);
          Repaint(hwnd);
          HideBalloon();
        }
      }
      return 0;
    case WM_PAINT: {
      PaintDC dc(hwnd);
      PaintButton(hwnd, dc.get(), b);
      return 0;
    }
    case WM_ERASEBKGND:
      // Nonzero reports the background as handled; PaintButton fills it.
      return 1;
    case WM_KEYUP:
      // Space releases the button: send the button's command rather than its control id.
      if (wp == VK_SPACE && b.bitmap && b.command_id) {
        PostMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(b.command_id, 0), LPARAM(hwnd));
        return 0;
      }
      break;
    case WM_KEYDOWN:
      // Swallowed so the original procedure does not act on the press; the key-up above posts the
      // command instead.
      if (wp == VK_SPACE) return 0;
      break;
    case WM_DESTROY: {
      KillTimer(hwnd, kHotTimer);
      if (b.bitmap) DeleteObject(b.bitmap);
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, LONG_PTR(old));
      // Swaps with the last row and pops, so order is not kept and the moved row's index changes.
      t.rows[i] = t.rows.back();
      t.rows.pop_back();
      if (t.rows.empty() && t.face) {
        DeleteObject(t.face);
        t.face = nullptr;
      }
      return CallWindowProcA(old, hwnd, msg, wp, lp);
    }
    default:
      break;
  }
  return CallWindowProcA(old, hwnd, msg, wp, lp);
}

}  // namespace vp
