// Native entry of zip and unzip: console output, "+" through $TMPDIR/vpwin.arg.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "tools/host_posix.h"
#include "tools/tool_main.h"
#include "tools/tool_run.h"
#include "zip/arg_file.h"

namespace vp::tools {
namespace {

// Only an exact "A" or "N" means all or none. A line starting with y or Y means yes, any other
// line means no, and end of input cancels.
zip::OverwriteAnswer AskOnTerminal(const std::string& path) {
  std::fprintf(stderr, "replace %s? [y]es, [n]o, [A]ll, [N]one: ", path.c_str());
  std::fflush(stderr);
  std::string line;
  if (!std::getline(std::cin, line)) return zip::OverwriteAnswer::kCancel;
  if (line == "A") return zip::OverwriteAnswer::kAll;
  if (line == "N") return zip::OverwriteAnswer::kNone;
  if (!line.empty() && (line[0] == 'y' || line[0] == 'Y')) return zip::OverwriteAnswer::kYes;
  return zip::OverwriteAnswer::kNo;
}

// Reads a line from the terminal with echo off.  Echo goes off before the prompt appears, and
// nothing typed is thrown away: an answer typed as soon as the prompt shows is never echoed.
std::optional<std::string> ReadHidden(const std::string& prompt) {
  // The terminal itself is opened so the prompt and the hidden answer bypass redirected standard
  // streams; without a terminal there is no answer.
  int fd = open("/dev/tty", O_RDWR);
  if (fd < 0) return std::nullopt;
  termios old{}, quiet{};
  // When the device is not a terminal, echo is left alone and the line is read as it comes.
  bool tty = tcgetattr(fd, &old) == 0;
  if (tty) {
    quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSANOW changes the mode at once without discarding pending input, which TCSAFLUSH would do.
    tcsetattr(fd, TCSANOW, &quiet);
  }
  (void)!write(fd, prompt.data(), prompt.size());
  std::string line;
  char c;
  bool got = false;
  // Reads one byte at a time up to a newline or end of input, dropping carriage returns.
  while (read(fd, &c, 1) == 1) {
    got = true;
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  if (tty) tcsetattr(fd, TCSANOW, &old);
  (void)!write(fd, "\n", 1);
  close(fd);
  // Reading nothing at all means end of input; an empty line still returns an empty string.
  if (!got) return std::nullopt;
  return line;
}

}  // namespace

int ToolMain(Tool tool, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Items items = GetItems(args, [] { return ReadArgFile(ArgFilePath(PosixTempFolder())); });
  std::string ini = PosixProfileFolder() + "/vpwin.ini";
  if (!items.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", std::string(ToolName(tool)).c_str(), items.error.c_str());
    if (items.plus_mode) WriteProfileString(ini, "Paths", "Error", std::string(ToolName(tool)) + ": " + items.error);
    // Bad items end the run with exit code 10, after the error is also written to vpwin.ini for a
    // caller that used "+".
    return 10;
  }
  std::string out_buf;
  ToolIo io;
  io.out = [&](std::string_view s) {
    out_buf.append(s);
    // Standard output is held until it passes 64 KiB, then written in one piece.
    if (out_buf.size() > (1 << 16)) {
      std::fwrite(out_buf.data(), 1, out_buf.size(), stdout);
      out_buf.clear();
    }
  };
  io.err = [&](std::string_view s) {
    // Held output goes out first and is flushed, so an error appears after the lines that came
    // before it.
    std::fwrite(out_buf.data(), 1, out_buf.size(), stdout);
    out_buf.clear();
    std::fflush(stdout);
    std::fwrite(s.data(), 1, s.size(), stderr);
  };
  // Questions are only asked when standard input is a terminal; otherwise ask and ask_password
  // stay empty.
  if (isatty(0)) {
    io.ask = AskOnTerminal;
    io.ask_password = [&](const PasswordQuestion& q) {
      return AskPasswordOnConsole(q, ReadHidden,
                                  [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stderr); });
    };
  }
  io.descriptions = [] { return LoadDescriptionsFile(PosixProfileFolder() + "/desc.ini"); };
  ToolOutcome r = RunTool(tool, items.items, io);
  std::fwrite(out_buf.data(), 1, out_buf.size(), stdout);
  std::fflush(stdout);
  // In "+" mode the result text goes to vpwin.ini, where the caller reads it.
  if (items.plus_mode) WriteProfileString(ini, "Paths", "Error", r.result_text);
  return r.code;
}

}  // namespace vp::tools
