/*
 * Routes ShowMessage to MessageBoxA: InstallMessageBoxSink makes BoxSink the sink, and
 * SetMessageOwner names the window each box belongs to. ShowSystemError turns an error code into
 * the system's text and sends it through that same path.
 */
#include "platform/win32/message_box.h"

#include <string>

#include "core/messages.h"

namespace vp {
namespace {

HWND g_owner = nullptr;

int BoxSink(std::string_view text, std::string_view caption, unsigned flags) {
  // The owner is checked with IsWindow each time, so once that window is destroyed boxes have no
  // owner.
  HWND owner = g_owner && IsWindow(g_owner) ? g_owner : nullptr;
  // string_view need not end in a null, hence the copies; MB_SETFOREGROUND is added to every box.
  return MessageBoxA(owner, std::string(text).c_str(), std::string(caption).c_str(), flags | MB_SETFOREGROUND);
}

}  // namespace

void InstallMessageBoxSink() {
  SetMessageSink(&BoxSink);
}

void SetMessageOwner(HWND owner) {
  g_owner = owner;
}

void ShowSystemError(std::string_view prefix, std::string_view argument, DWORD error) {
  char* text = nullptr;
  // The system allocates the text (freed with LocalFree), and inserts such as %1 are left
  // unexpanded.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
                           nullptr);
  std::string message = (n && text) ? std::string(text, n) : std::string("unable to translate err msg");
  if (text) LocalFree(text);
  // The caption is prefix and argument joined, as "Cannot open " with "a.zip".
  std::string caption(prefix);
  caption += argument;
  ShowMessage(message, caption, MB_OK | MB_ICONSTOP);
}

}  // namespace vp
