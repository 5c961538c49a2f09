#include "platform/win32/command_tail.h"

#include <windows.h>

#include "platform/win32/text.h"

namespace vp {

std::string CommandTail(std::wstring_view command_line) {
  size_t i = 0;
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

}  // namespace vp
