// Windows entry of zip.exe and unzip.exe: a GUI-subsystem program, so no console window pops up
// when Velopak starts it with "+"; from a console (or with redirected output) it writes there.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/win32/command_tail.h"
#include "platform/win32/console_out.h"
#include "platform/win32/text.h"
#include "store/profile_folder.h"
#include "tools/password_dialog_win.h"
#include "tools/progress_window_win.h"
#include "tools/tool_main.h"
#include "tools/tool_run.h"
#include "zip/arg_file.h"

namespace vp::tools {
namespace {

// The command line without the program name, and as separate arguments.
std::vector<std::string> Arguments() {
  // Leading and trailing blanks and tabs are trimmed before the tail is judged.
  std::string rest = CommandTail();
  rest.erase(0, rest.find_first_not_of(" \t"));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  if (rest.empty()) return {};
  // A '|' list is one item text, whatever blanks or quotes it holds.
  if (rest == "+" || rest.find('|') != std::string::npos) return {rest};
  // Any other tail is split into separate arguments.
  return CommandArguments();
}

zip::Descriptions LoadDescriptions() {
  zip::Descriptions d;
  std::string file = ProfilePath("desc.ini");
  std::vector<char> buf(1 << 16);
  for (;;) {
    // When the section does not fit, the call returns the buffer size minus 2, so a smaller result
    // means the whole section was read.
    DWORD n = GetPrivateProfileSectionA("File Descriptions", buf.data(), DWORD(buf.size()), file.c_str());
    // The buffer grows fourfold from 64 KiB (256 KiB, 1 MiB, 4 MiB, 16 MiB, 64 MiB); at 64 MiB
    // whatever was read is used.
    if (n + 2 < buf.size() || buf.size() >= (size_t(64) << 20)) {
      d.LoadSectionLines(std::string_view(buf.data(), n));
      return d;
    }
    buf.resize(buf.size() * 4);
  }
}

void WriteError(const std::string& text) {
  std::string line = text;
  // A profile value holds one line, so line breaks become spaces.
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  WritePrivateProfileStringA("Paths", "Error", line.c_str(), ProfilePath("vpwin.ini").c_str());
}

zip::OverwriteAnswer AskBox(HWND owner, const std::string& path, Tool tool) {
  std::wstring text =
      L"Replace the existing file?\n\n" + Wide(path) + L"\n\nYes: replace it.  No: keep it.  Cancel: stop extracting.";
  int r = MessageBoxW(owner, text.c_str(), Wide(ToolName(tool)).c_str(),
                      MB_YESNOCANCEL | MB_ICONQUESTION | MB_SETFOREGROUND | (owner ? 0 : MB_TASKMODAL));
  return r == IDYES  ? zip::OverwriteAnswer::kYes
         : r == IDNO ? zip::OverwriteAnswer::kNo
                     : zip::OverwriteAnswer::kCancel;
}

zip::OverwriteAnswer AskConsole(ConsoleOut& con, const std::string& path) {
  con.Err("replace " + path + "? [y]es, [n]o, [A]ll, [N]one: ");
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::string line;
  char c;
  DWORD n;
  // Reads standard input a byte at a time up to the newline, dropping carriage returns; a failed
  // read or end of input also ends the line.
  while (ReadFile(in, &c, 1, &n, nullptr) && n == 1 && c != '\n')
    if (c != '\r') line += c;
  if (line == "A") return zip::OverwriteAnswer::kAll;
  if (line == "N") return zip::OverwriteAnswer::kNone;
  // An exact "A" or "N" means all or none, and a leading y or Y means yes. Anything else,
  // including an empty line at end of input, keeps the file.
  if (!line.empty() && (line[0] == 'y' || line[0] == 'Y')) return zip::OverwriteAnswer::kYes;
  return zip::OverwriteAnswer::kNo;
}

// Reads a line from the console with echo off.
std::optional<std::string> ReadHiddenConsole(ConsoleOut& con, const std::string& prompt) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for redirected input, and echo is then left as it is.
  bool console = GetConsoleMode(in, &mode);
  if (console) SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
  con.Err(prompt);
  std::string line;
  char c;
  DWORD n;
  bool got = false;
  while (ReadFile(in, &c, 1, &n, nullptr) && n == 1) {
    got = true;
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  if (console) SetConsoleMode(in, mode);
  // The unechoed Enter leaves the cursor on the prompt line, so the line end is written here.
  con.Err("\n");
  // Reading nothing means end of input; an empty line still returns an empty string.
  if (!got) return std::nullopt;
  return line;
}

}  // namespace

// The C run time's arguments are not used. Arguments rereads the command tail, so a '|' list or
// "+" stays one item.
int ToolMain(Tool tool, int, char**) {
  std::vector<std::string> args = Arguments();
  Items items = GetItems(args, [] { return ReadArgFile(ArgFilePath(TempFolder())); });
  ConsoleOut con;
  con.Init(!items.plus_mode);
  if (!items.error.empty()) {
    con.Err(std::string(ToolName(tool)) + ": " + items.error + "\n");
    if (items.plus_mode) WriteError(std::string(ToolName(tool)) + ": " + items.error);
    // Bad items end the run with exit code 10, and in "+" mode the error also goes to vpwin.ini.
    return 10;
  }
  std::atomic<bool> cancel{false};
  std::atomic<HWND> owner{nullptr};
  ProgressState state;
  ToolIo io;
  io.out = [&](std::string_view s) { con.Out(s); };
  io.err = [&](std::string_view s) { con.Err(s); };
  io.descriptions = LoadDescriptions;
  io.cancel = &cancel;
  int code;
  ToolOutcome r;
  if (items.plus_mode) {
    io.progress = [&](uint64_t done, uint64_t total, const std::string& item) {
      // The progress window reads this state as well, so every update holds its lock.
      std::lock_guard lk(state.mu);
      state.done = done;
      state.total = total;
      // An empty item name keeps the last name shown.
      if (!item.empty()) state.item = item;
    };
    // The owner is read at the moment of asking, since the progress window exists only while the
    // job runs.
    io.ask = [&](const std::string& path) { return AskBox(owner.load(), path, tool); };
    io.ask_password = [&](const PasswordQuestion& q) { return RunPasswordDialog(owner.load(), q); };
    std::wstring title = tool == Tool::kZip ? L"Velopak zip" : L"Velopak unzip";
    code = RunWithProgressWindow(title, state, cancel, owner, [&] {
      r = RunTool(tool, items.items, io);
      return r.code;
    });
    // The result text is written whether or not the job succeeded.
    WriteError(r.result_text);
  } else {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    // Questions are asked on the console only when standard input is a usable console; otherwise
    // ask and ask_password stay empty and the job cannot ask.
    if (IsUsableHandle(in) && GetConsoleMode(in, &mode)) {
      io.ask = [&](const std::string& path) { return AskConsole(con, path); };
      io.ask_password = [&](const PasswordQuestion& q) {
        return AskPasswordOnConsole(
            q, [&](const std::string& prompt) { return ReadHiddenConsole(con, prompt); },
            [&](std::string_view s) { con.Err(s); });
      };
    }
    r = RunTool(tool, items.items, io);
    code = r.code;
  }
  return code;
}

}  // namespace vp::tools
