#pragma once
// What a program was started with, after its own name.
#include <string>
#include <string_view>

namespace vp {

// `command_line` after the program name (quoted or not), as UTF-8; the blanks that follow the
// name are kept.
std::string CommandTail(std::wstring_view command_line);

// The same for this process (GetCommandLineW).
std::string CommandTail();

}  // namespace vp
