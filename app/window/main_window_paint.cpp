// Colours of the main window and its etched frames.
#include <windows.h>

#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/window/window.h"
#include "platform/win32/handles.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// Draws a two-ring etched border just outside the control: grey two pixels out, white one pixel
// out. Absent or hidden controls get no frame.
void EtchedFrame(HDC dc, HWND hwnd, int id) {
  HWND item = GetDlgItem(hwnd, id);
  if (!item || !IsWindowVisible(item)) return;
  RECT r;
  GetWindowRect(item, &r);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  InflateRect(&r, 2, 2);
  // Grey outer ring, white inner ring.
  HBRUSH grey = GetSysColorBrush(COLOR_BTNSHADOW), white = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
  FrameRect(dc, &r, grey);
  InflateRect(&r, -1, -1);
  FrameRect(dc, &r, white);
}

}  // namespace

INT_PTR OnColourMessage(HWND hwnd, UINT msg, HDC dc, HWND control) {
  // The value from OnDialogColour for this DC and message becomes the dialog procedure's reply.
  return INT_PTR(OnDialogColour(dc, msg));
}

void PaintMainWindow(HWND hwnd) {
  PaintDC paint(hwnd);
  HDC dc = paint.get();
  bool full = App().full_view;
  // The content list is framed only while it is shown.
  if (!Main().content_hidden) EtchedFrame(dc, hwnd, IDC_CONTENTLIST);
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_WORKPATH, IDC_ZIPPATH}) EtchedFrame(dc, hwnd, id);
  if (full) {
    EtchedFrame(dc, hwnd, IDC_FILTER);
    EtchedFrame(dc, hwnd, IDC_MODE);
    RECT client;
    GetClientRect(hwnd, &client);
    // In full view the top pixel row of the client area is painted in the button-face colour.
    RECT line{0, 0, client.right, 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
  }
}

}  // namespace vp
