#pragma once
#include <windows.h>

#include <string_view>

namespace vp {

// Installs the message-box sink for ShowMessage; messages are owned by the active window.
void InstallMessageBoxSink();
void SetMessageOwner(HWND owner);

// The system's text for `error` (default: GetLastError()) as message, prefix + argument as caption;
// "unable to translate err msg" when the system has no text.
void ShowSystemError(std::string_view prefix, std::string_view argument, DWORD error = GetLastError());

}  // namespace vp
