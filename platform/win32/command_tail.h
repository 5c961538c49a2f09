#pragma once
// What a program was started with, after its own name.
#include <string>
#include <string_view>
#include <vector>

namespace vp {

// `command_line` after the program name (quoted or not), as UTF-8; the blanks that follow the
// name are kept.
std::string CommandTail(std::wstring_view command_line);

// The same for this process (GetCommandLineW).
std::string CommandTail();

// This process's arguments after the program name, split as the C runtime splits them, as UTF-8.
std::vector<std::string> CommandArguments();

// The full path of this process's program file.
std::wstring ProgramPath();

}  // namespace vp
