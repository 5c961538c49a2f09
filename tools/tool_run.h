#pragma once
// The companion programs' portable part: items in, job run, exit code and result text out.
// The platform entry points (console or progress window) supply the callbacks.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/descriptions.h"
#include "zip/extract_job.h"
#include "zip/job.h"

namespace vp::tools {

enum class Tool { kZip, kUnzip };

struct ToolIo {
  std::function<void(std::string_view)> out;  // normal output (listing, per-item lines)
  std::function<void(std::string_view)> err;  // warnings and errors
  std::function<void(uint64_t, uint64_t, const std::string&)> progress;
  std::function<zip::OverwriteAnswer(const std::string&)> ask;  // empty: cannot ask
  std::function<zip::Descriptions()> descriptions;              // desc.ini [File Descriptions]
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

ToolOutcome RunTool(Tool tool, const std::vector<std::string>& items, ToolIo& io);

std::string_view ToolName(Tool tool);
std::string UsageText(Tool tool);
// "Velopak zip 1.0.0" and a line end.
std::string VersionText(Tool tool);

}  // namespace vp::tools
