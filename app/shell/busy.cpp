// Busy state, cancel flag and the message pump of long operations.
#include <windows.h>

#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "platform/win32/message_pump.h"
#include "resources/resource_ids.h"

namespace vp {

// A function-local static: built on the first call and shared by every caller for the rest of the
// process.
BusyState& Busy() {
  static BusyState state;
  return state;
}

namespace {

// The class cursor is what the system shows on mouse moves over a window of that class, so the
// main window's class and each of the three lists' classes get it, and SetCursor shows it at once
// without waiting for the mouse to move. Changing a class cursor changes it for every window of
// that class.
void SetCursors(HWND hwnd, LPCSTR cursor) {
  HCURSOR c = LoadCursor(nullptr, cursor);
  SetClassLongPtrA(hwnd, GCLP_HCURSOR, LONG_PTR(c));
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST})
    if (HWND list = GetDlgItem(hwnd, id)) SetClassLongPtrA(list, GCLP_HCURSOR, LONG_PTR(c));
  SetCursor(c);
}

}  // namespace

bool ListingInProgress() {
  return Busy().listings > 0;
}

// A new long operation starts with the cancel flag cleared; the flags change even before the
// window exists.
void EnterBusy() {
  BusyState& b = Busy();
  b.busy = true;
  b.cancel = false;
  HWND hwnd = Main().hwnd;
  if (!hwnd) return;
  if (b.shown) b.shown(hwnd, true);
  SetCursors(hwnd, IDC_WAIT);
}

// Cancel is left set, so any loop that still polls it after the operation ends stops.
void LeaveBusy() {
  BusyState& b = Busy();
  b.busy = false;
  b.cancel = true;
  HWND hwnd = Main().hwnd;
  if (!hwnd) return;
  if (b.shown) b.shown(hwnd, false);
  SetCursors(hwnd, IDC_ARROW);
}

// With `ms` > 0 and a window, timer IDT_PUMP is armed and the loop keeps dispatching and waiting
// until that timer's message arrives; otherwise there is one dispatch pass. The filter swallows
// that timer message and gives the progress dialog and the main dialog their keyboard messages
// first.
void PumpMessages(int ms) {
  HWND hwnd = Main().hwnd;
  bool waiting = ms > 0 && hwnd;
  bool fired = false;
  if (waiting) SetTimer(hwnd, IDT_PUMP, UINT(ms), nullptr);
  auto filter = [&](MSG& msg) {
    if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == IDT_PUMP) {
      KillTimer(hwnd, IDT_PUMP);
      fired = true;
      return true;
    }
    // The progress dialog of a running copy takes its own keys.
    if (HWND bar = ProgressDialog(); bar && IsDialogMessageW(bar, &msg)) return true;
    return hwnd && IsDialogMessageW(hwnd, &msg);
  };
  for (;;) {
    // A false from DispatchPendingMessages ends the pump at once, timer or not.
    if (!DispatchPendingMessages(filter)) return;
    if (!waiting || fired) return;
    // Blocks until a new message is queued, so the wait does not spin.
    WaitMessage();
  }
}

}  // namespace vp
