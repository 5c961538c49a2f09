// compress.exe: a GUI-subsystem program, so no console window appears when Velopak starts it;
// messages go to inherited standard error or the parent's console, and the exit code tells
// Velopak whether it worked.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32/command_tail.h"
#include "platform/win32/text.h"
#include "tools/compress/compress_command.h"

namespace {

bool Usable(HANDLE h) {
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void WriteError(std::string_view s) {
  static HANDLE err = [] {
    HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    if (!Usable(h) && AttachConsole(ATTACH_PARENT_PROCESS))
      h = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                      nullptr);
    return Usable(h) ? h : nullptr;
  }();
  if (!err) return;
  DWORD n, mode;
  if (GetConsoleMode(err, &mode)) {
    std::wstring w = vp::Wide(s);
    WriteConsoleW(err, w.data(), DWORD(w.size()), &n, nullptr);
  } else {
    WriteFile(err, s.data(), DWORD(s.size()), &n, nullptr);
  }
}

}  // namespace

int main() {
  return vp::tools::RunCompress(vp::CommandArguments(), WriteError);
}
