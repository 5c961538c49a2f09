/*
 * Runs this thread's messages two ways: Dispatch empties the queue without waiting, either
 * everything or only input, while RunMessageLoop blocks in GetMessageW until WM_QUIT. In both, the
 * filter sees each message first and can keep it from being dispatched.
 */
#include "platform/win32/message_pump.h"

namespace vp {

namespace {

bool Dispatch(UINT which, const MessageFilter& filter) {
  MSG msg;
  // `which` is ORed into the remove flags: PM_QS_INPUT limits the pump to input, 0 takes
  // everything.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | which)) {
    if (msg.message == WM_QUIT) {
      // Posting WM_QUIT again leaves it for the thread's outer loop, which would otherwise never
      // end.
      PostQuitMessage(int(msg.wParam));
      return false;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

bool DispatchPendingMessages(const MessageFilter& filter) {
  return Dispatch(0, filter);
}

void DispatchPendingInput(const MessageFilter& filter) {
  Dispatch(PM_QS_INPUT, filter);
}

int RunMessageLoop(HWND dialog, const MessageFilter& filter) {
  MSG msg;
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    if (filter && filter(msg)) continue;
    if (dialog && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // GetMessageW returns -1 on error, giving -1 here; on WM_QUIT it returns 0 and wParam holds the
  // exit code.
  return got == 0 ? int(msg.wParam) : -1;
}

}  // namespace vp
