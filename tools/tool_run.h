#pragma once
// The companion programs' portable part: items in, job run, exit code and result text out.
// The platform entry points (console or progress window) supply the callbacks.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/descriptions.h"
#include "zip/extract_job.h"
#include "zip/job.h"

namespace vp::tools {

enum class Tool { kZip, kUnzip };

// A password question: for unzip the entry that needs one (again: the last answer was wrong);
// for zip -e a new password, entered twice (confirm).
struct PasswordQuestion {
  Tool tool;
  std::string zip;
  std::string entry;
  bool again = false;
  bool confirm = false;
};

struct ToolIo {
  std::function<void(std::string_view)> out;  // normal output (listing, per-item lines)
  std::function<void(std::string_view)> err;  // warnings and errors
  std::function<void(uint64_t, uint64_t, const std::string&)> progress;
  std::function<zip::OverwriteAnswer(const std::string&)> ask;  // empty: cannot ask
  std::function<zip::Descriptions()> descriptions;              // desc.ini [File Descriptions]
  // nullopt: cancelled.  Empty: cannot ask (encrypted entries then need -P).
  std::function<std::optional<std::string>(const PasswordQuestion&)> ask_password;
  std::atomic<bool>* cancel = nullptr;
};

struct ToolOutcome {
  int code = 0;
  std::string result_text;  // empty on success; otherwise what went wrong, one line
};

// Items as Velopak passes them: from "+" (the argument file), a '|' list, or plain arguments.
// `args` are the command-line arguments without the program name.  When the single argument is
// "+", read_arg_file supplies the text of vpwin.arg (nullopt when it cannot be read).
struct Items {
  std::vector<std::string> items;
  bool plus_mode = false;
  std::string error;
};
Items GetItems(const std::vector<std::string>& args, const std::function<std::optional<std::string>()>& read_arg_file);

// Asks a console question through read_hidden (prompt in, line out without echo; nullopt at the
// end of input): once, or twice for a new password, which must then match.
std::optional<std::string> AskPasswordOnConsole(
    const PasswordQuestion& q, const std::function<std::optional<std::string>(const std::string&)>& read_hidden,
    const std::function<void(std::string_view)>& err);

ToolOutcome RunTool(Tool tool, const std::vector<std::string>& items, ToolIo& io);

std::string_view ToolName(Tool tool);
std::string UsageText(Tool tool);
// "Velopak zip 1.0.0" and a line end.
std::string VersionText(Tool tool);

}  // namespace vp::tools
