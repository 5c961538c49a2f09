/*
 * Finds where text output goes. Init takes the inherited standard handles and, only when neither
 * leads anywhere and attaching is allowed, attaches to the parent's console and opens CONOUT$ for
 * both. Write sends UTF-16 to consoles and the UTF-8 bytes unchanged to pipes and files.
 */
#include "platform/win32/console_out.h"

#include <string>

#include "platform/win32/text.h"

namespace vp {
bool IsUsableHandle(HANDLE h) {
  // A handle whose file type is unknown leads nowhere and counts as unusable.
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void ConsoleOut::Init(bool may_attach) {
  out_ = GetStdHandle(STD_OUTPUT_HANDLE);
  err_ = GetStdHandle(STD_ERROR_HANDLE);
  if (!IsUsableHandle(out_) && !IsUsableHandle(err_) && may_attach && AttachConsole(ATTACH_PARENT_PROCESS)) {
    out_ = err_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    attached_ = true;
  }
  // An unusable output becomes null, so Write ignores it; error then falls back to output, so Err
  // writes wherever Out does.
  if (!IsUsableHandle(out_)) out_ = nullptr;
  if (!IsUsableHandle(err_)) err_ = out_;
}

void ConsoleOut::Write(HANDLE h, std::string_view s) {
  if (!h || s.empty()) return;
  DWORD mode, n;
  // GetConsoleMode succeeds only on a console handle.
  if (GetConsoleMode(h, &mode)) {
    std::wstring w = Wide(s);
    WriteConsoleW(h, w.data(), DWORD(w.size()), &n, nullptr);
  } else {
    WriteFile(h, s.data(), DWORD(s.size()), &n, nullptr);
  }
}

}  // namespace vp
