// The main font and the colours of the program's dialogs.
#include <windows.h>

#include "app/shell/main_window.h"

namespace vp {

HFONT MainFont() {
  return static_cast<HFONT>(Main().main_font.get());
}

HBRUSH OnDialogColour(HDC dc, UINT msg) {
  switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      if (msg != WM_CTLCOLORDLG) SetBkMode(dc, TRANSPARENT);
      return GetSysColorBrush(COLOR_BTNFACE);
    default:
      return GetSysColorBrush(COLOR_WINDOW);
  }
}

}  // namespace vp
