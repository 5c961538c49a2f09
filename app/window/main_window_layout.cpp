// Geometry of the main window: the layout scaled by the dialog base unit, saved positions, the
// minimum size and sizing, the splitter between the left lists and the file list.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>

#include "app/model/shell_model.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/window/window.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

// Controls of the centre column between the two sides; MoveSplitter shifts each of them whole, so
// they follow the boundary between the left lists and the file list.
constexpr int kCentreColumn[] = {IDC_CLEAR,  IDC_NEW,  IDC_ZIP,       IDC_UNZIP,      IDC_REFRESH,       IDC_DELETE,
                                 IDC_REMOVE, IDC_EXIT, IDC_TOZIPSIDE, IDC_TOWORKSIDE, IDC_WORKFOLDERICON};

// Returns the control's rectangle in hwnd's client coordinates, mapping both corners at once; when
// no control has this id the rectangle stays empty.
RECT ItemRect(HWND hwnd, int id) {
  RECT r{};
  HWND item = GetDlgItem(hwnd, id);
  if (!item) return r;
  GetWindowRect(item, &r);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Compares the window class case-insensitively; a class name longer than the buffer is cut short
// and so never matches.
bool IsCombo(HWND item) {
  char cls[32] = "";
  GetClassNameA(item, cls, sizeof cls);
  return lstrcmpiA(cls, "ComboBox") == 0;
}

// Moves the edges of a control by the given amounts (client pixels).
void Adjust(HWND hwnd, int id, int dl, int dt, int dr, int db) {
  HWND item = GetDlgItem(hwnd, id);
  if (!item) return;
  RECT r = ItemRect(hwnd, id);
  if (IsCombo(item)) {
    // A combo's window height includes its drop-down list.
    RECT dropped;
    SendMessageA(item, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
    r.bottom = r.top + (dropped.bottom - dropped.top);
  }
  // MoveWindow takes a width and height, so the new edges are computed and then subtracted: r
  // {10,20,110,60} with dt = db = 4 gives top 24, height 40, i.e. moved down by 4. No repaint
  // here; OnSizeMessage and MoveSplitter invalidate the window after their moves.
  MoveWindow(item, r.left + dl, r.top + dt, (r.right + dr) - (r.left + dl), (r.bottom + db) - (r.top + dt), FALSE);
}

// Each view keeps its own saved position, so switching full_view never reuses the other view's
// rectangle.
const char* PositionKey() {
  return App().full_view ? "WindowPosA" : "WindowPosB";
}

}  // namespace

// in_layout stays set for the whole call so that OnSizeMessage and OnMoveMessage ignore the
// messages caused by these moves; the low word of the dialog base units is the horizontal unit,
// with 8 used when it is not positive.
void ApplyScaledLayout(HWND hwnd) {
  MainWindow& w = Main();
  w.in_layout = true;
  int b = LOWORD(GetDialogBaseUnits());
  if (b <= 0) b = 8;
  w.base_unit = b;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // The window grows by the same base-unit scale as its children, with 10 extra pixels of height.
  SetWindowPos(hwnd, nullptr, 0, 0, ScaleByBaseUnit(wr.right - wr.left, b), ScaleByBaseUnit(wr.bottom - wr.top, b) + 10,
               SWP_NOMOVE | SWP_NOZORDER);
  // At base unit 8 the controls keep their positions; otherwise every child whose id lies in 0-229
  // is rescaled.
  if (b != 8) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      int id = GetDlgCtrlID(child);
      if (id < 0 || id > 229) continue;
      RECT r = ItemRect(hwnd, id);
      if (IsCombo(child)) {
        RECT dropped;
        SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
        r.bottom = r.top + (dropped.bottom - dropped.top);
      }
      MoveWindow(child, ScaleByBaseUnit(r.left, b), ScaleByBaseUnit(r.top, b), ScaleByBaseUnit(r.right - r.left, b),
                 ScaleByBaseUnit(r.bottom - r.top, b), FALSE);
    }
    // Two pixels per base-unit step above 8: at b = 10, shift is 4 and the lists move down by 4
    // with unchanged height; below 8 the shift is negative and they move up.
    int shift = 2 * (b - 8);
    Adjust(hwnd, IDC_ZIPLIST, 0, shift, 0, shift);
    Adjust(hwnd, IDC_FILELIST, 0, shift, 0, shift);
    if (!App().full_view) Adjust(hwnd, IDC_CONTENTLIST, 0, shift, 0, shift);
  }
  RECT client;
  GetClientRect(hwnd, &client);
  // The client size recorded here is the baseline against which OnSizeMessage computes its deltas.
  w.client = {client.right, client.bottom};
  w.in_layout = false;
}

void RecordListRects(HWND hwnd) {
  MainWindow& w = Main();
  // Reference edge from which the saved WindowLeftDelta is measured; it is read before
  // MoveSplitter so the delta starts from the unmoved layout.
  w.content_right_at_start = ItemRect(hwnd, IDC_CONTENTLIST).right;
  if (App().full_view) {
    int delta = SettingInt("WindowLeftDelta");
    if (delta) MoveSplitter(hwnd, delta);
  }
}

void WriteWindowRect(HWND hwnd) {
  // A minimised window's rectangle is not its real position, so nothing is saved.
  if (IsIconic(hwnd)) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  WriteSetting(PositionKey(), FormatWindowPos({r.left, r.top, r.right, r.bottom}));
  WriteSetting("WindowVary", "0");
}

// Starts from the current rectangle, replaced by the saved one when it parses; the vary counter is
// advanced and stored on every call.
void RestoreWindowPosition(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  Box start{r.left, r.top, r.right, r.bottom};
  if (auto saved = ParseWindowPos(SettingText(PositionKey()))) start = *saved;
  int vary = NextWindowVary(SettingInt("WindowVary"));
  WriteSettingInt("WindowVary", vary);
  RECT d;
  GetWindowRect(GetDesktopWindow(), &d);
  Placement p = PlaceWindow(start, vary, {d.left, d.top, d.right, d.bottom});
  // When the placement does not fit the desktop, both saved positions and the counter are cleared
  // and the window stays where it is.
  if (!p.fits) {
    WriteSetting("WindowPosA", "");
    WriteSetting("WindowPosB", "");
    WriteSetting("WindowVary", "0");
    return;
  }
  SetWindowPos(hwnd, nullptr, p.box.left, p.box.top, p.box.Width(), p.box.Height(), SWP_NOZORDER);
}

void OnSizeMessage(HWND hwnd, WPARAM kind, int width, int height) {
  MainWindow& w = Main();
  // Skips sizes caused by the window's own layout, and any size before initialisation while no
  // client baseline exists yet.
  if (w.in_layout || (!w.initialised && w.client.cx == 0)) return;
  if (kind != SIZE_RESTORED && kind != SIZE_MAXIMIZED) return;
  bool full = App().full_view;
  if (kind == SIZE_RESTORED) {
    MinSize min = MinimumWindowSize(full);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
    // A restored window below the minimum is enlarged and the call returns; the resize this causes
    // sends its own size message, which then moves the controls.
    if (ww < min.width || wh < min.height) {
      SetWindowPos(hwnd, nullptr, 0, 0, std::max(ww, min.width), std::max(wh, min.height), SWP_NOMOVE | SWP_NOZORDER);
      return;
    }
  }
  // Deltas against the last client size: widening from 600 to 650 gives dx 50, so the info row
  // stretches by 50, the describe control moves right by 50 and both move down by dy.
  int dx = width - w.client.cx, dy = height - w.client.cy;
  w.client = {width, height};
  if (dx || dy) {
    Adjust(hwnd, IDC_INFOFRAME, 0, dy, dx, dy);
    Adjust(hwnd, IDC_INFO1, 0, dy, dx, dy);
    Adjust(hwnd, IDC_INFO2, 0, dy, dx, dy);
    Adjust(hwnd, IDC_INFOICON, 0, dy, 0, dy);
    Adjust(hwnd, IDC_DESCRIBE, dx, dy, dx, dy);
    // In full view the file list takes the growth and the left lists keep their width; the zip
    // list grows in height only while the content list is hidden.
    if (full) {
      Adjust(hwnd, IDC_FILELIST, 0, 0, dx, dy);
      Adjust(hwnd, IDC_WORKPATH, 0, 0, dx, 0);
      Adjust(hwnd, IDC_CONTENTLIST, 0, 0, 0, dy);
      Adjust(hwnd, IDC_ZIPLIST, 0, 0, 0, w.content_hidden ? dy : 0);
    } else {
      Adjust(hwnd, IDC_ZIPPATH, 0, 0, dx, 0);
      Adjust(hwnd, IDC_CONTENTLIST, 0, 0, dx, dy);
      Adjust(hwnd, IDC_ZIPLIST, 0, 0, dx, w.content_hidden ? dy : 0);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // The position is saved even when the client size did not change.
  WriteWindowRect(hwnd);
}

void OnMoveMessage(HWND hwnd) {
  MainWindow& w = Main();
  // Moves made during layout or while the window is hidden are not saved.
  if (w.in_layout || !IsWindowVisible(hwnd)) return;
  WriteWindowRect(hwnd);
}

// A positive delta moves the boundary right: the left lists and zip path widen, the file list and
// work path narrow from the left, and the centre column shifts whole. A zero delta does nothing.
void MoveSplitter(HWND hwnd, int delta) {
  if (!delta) return;
  for (int id : {IDC_ZIPLIST, IDC_CONTENTLIST, IDC_ZIPPATH}) Adjust(hwnd, id, 0, 0, delta, 0);
  for (int id : {IDC_FILELIST, IDC_WORKPATH}) Adjust(hwnd, id, delta, 0, 0, 0);
  for (int id : kCentreColumn) Adjust(hwnd, id, delta, 0, delta, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

namespace {

bool InZone(HWND hwnd, int x, int y) {
  RECT content = ItemRect(hwnd, IDC_CONTENTLIST);
  RECT zips = ItemRect(hwnd, IDC_ZIPLIST);
  return InSplitterZone(x, y, content.right, zips.top, content.bottom);
}

}  // namespace

// Works only in full view; returns true when it handled the message. Pressing the button inside
// the zone captures the mouse and starts the drag.
bool OnSplitterMouse(HWND hwnd, UINT msg, int x, int y) {
  MainWindow& w = Main();
  if (!App().full_view) return false;
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (!InZone(hwnd, x, y)) return false;
      w.splitting = true;
      SetCapture(hwnd);
      SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      return true;
    case WM_MOUSEMOVE: {
      if (!w.splitting) return false;
      // The zone is tested at the current boundary instead of the mouse x, so only leaving it
      // vertically, or losing the capture, ends the drag.
      if (GetCapture() != hwnd || !InZone(hwnd, ItemRect(hwnd, IDC_CONTENTLIST).right, y)) {
        // Leaving the zone ends the drag where the boundary is now.
        w.splitting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        WriteSettingInt("WindowLeftDelta", ItemRect(hwnd, IDC_CONTENTLIST).right - w.content_right_at_start);
        return true;
      }
      RECT zips = ItemRect(hwnd, IDC_ZIPLIST), files = ItemRect(hwnd, IDC_FILELIST);
      // Keeps the boundary at least 40 pixels right of the zip list's left edge and 80 pixels left
      // of the file list's right edge: with 10 and 600 it stays within 50..520.
      x = std::clamp<int>(x, zips.left + 40, files.right - 80);
      // Moves by the distance from the current boundary, so successive mouse moves do not add up.
      MoveSplitter(hwnd, x - ItemRect(hwnd, IDC_CONTENTLIST).right);
      // Repaints at once so the lists follow the mouse during the drag.
      UpdateWindow(hwnd);
      SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      return true;
    }
    case WM_LBUTTONUP:
      if (!w.splitting) return false;
      w.splitting = false;
      ReleaseCapture();
      // Saved as an offset from content_right_at_start, which RecordListRects applies again on the
      // next build.
      WriteSettingInt("WindowLeftDelta", ItemRect(hwnd, IDC_CONTENTLIST).right - w.content_right_at_start);
      return true;
    default:
      return false;
  }
}

// Sets the sizing cursor and returns true during a drag or while the mouse is over the zone;
// otherwise returns false and sets nothing.
bool OnSplitterCursor(HWND hwnd) {
  if (!App().full_view) return false;
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(hwnd, &pt);
  if (!Main().splitting && !InZone(hwnd, pt.x, pt.y)) return false;
  SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
  return true;
}

}  // namespace vp
