// compress.exe: a GUI-subsystem program, so no console window appears when Velopak starts it;
// messages go to inherited standard error or the parent's console, and the exit code tells
// Velopak whether it worked.
#include <string_view>

#include "platform/win32/command_tail.h"
#include "platform/win32/console_out.h"
#include "tools/compress/compress_command.h"

int main() {
  vp::ConsoleOut console;
  console.Init(true);
  return vp::tools::RunCompress(vp::CommandArguments(), [&](std::string_view s) { console.Err(s); });
}
