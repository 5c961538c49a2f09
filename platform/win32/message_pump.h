#pragma once
// Keeps a window responsive while the thread is busy with long work.
#include <windows.h>

#include <functional>

namespace vp {

// Sees each message before it is dispatched; true when it has dealt with the message (a dialog's
// keys, a private timer) and it must not be dispatched.
using MessageFilter = std::function<bool(MSG&)>;

// Dispatches every message waiting for this thread, then returns.  A WM_QUIT is posted again, so
// the thread's own message loop still ends, and stops the pump: the result is then false.
bool DispatchPendingMessages(const MessageFilter& filter = nullptr);

// Dispatches the keyboard and mouse messages waiting for this thread (and handles messages sent to
// it), leaving painting, timers and posted messages, WM_QUIT among them, for later: what a short
// piece of work needs to notice a cancel, without drawing the window in its middle.
void DispatchPendingInput(const MessageFilter& filter = nullptr);

// The thread's message loop until WM_QUIT, whose code it returns.  `dialog` (may be null) gets its
// keys (Tab, Enter, Escape) from the dialog manager.
int RunMessageLoop(HWND dialog, const MessageFilter& filter = nullptr);

}  // namespace vp
