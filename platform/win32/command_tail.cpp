/*
 * Reads this process's command line: the raw text after the program name, the arguments as
 * CommandLineToArgvW splits them, and the program file's path, with UTF-16 turned into UTF-8 by
 * Utf8.
 */
#include "platform/win32/command_tail.h"

#include <windows.h>
// after windows.h
#include <shellapi.h>

#include "platform/win32/text.h"

namespace vp {

std::string CommandTail(std::wstring_view command_line) {
  size_t i = 0;
  // A quoted name runs to the closing quote, which is skipped: `"C:\a b\x.exe" -v` leaves " -v"
  // with its blank. An unclosed quote makes the whole line the name and the tail "".
  if (i < command_line.size() && command_line[i] == L'"') {
    ++i;
    while (i < command_line.size() && command_line[i] != L'"') ++i;
    if (i < command_line.size()) ++i;
  } else {
    while (i < command_line.size() && command_line[i] != L' ' && command_line[i] != L'\t') ++i;
  }
  return Utf8(command_line.substr(i));
}

std::string CommandTail() {
  return CommandTail(GetCommandLineW());
}

std::vector<std::string> CommandArguments() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  // Starting at 1 skips the program name; a failed split (null argv) gives an empty list.
  for (int i = 1; argv && i < argc; ++i) args.push_back(Utf8(argv[i]));
  LocalFree(argv);
  return args;
}

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    // A result equal to the buffer size means the path was cut, so the buffer doubles (260, 520,
    // ...) and the call is repeated.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace vp
