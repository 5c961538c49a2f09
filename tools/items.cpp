/*
 * Turns a program's arguments into items. A lone "+" reads them through the read_arg_file
 * callback, a lone argument containing '|' is split by ArgItems, and anything else is used as
 * given.
 */
#include "core/text.h"
#include "tools/tool_run.h"
#include "zip/arg_file.h"

namespace vp::tools {

Items GetItems(const std::vector<std::string>& args, const std::function<std::optional<std::string>()>& read_arg_file) {
  Items r;
  if (args.size() == 1 && args[0] == "+") {
    r.plus_mode = true;
    std::optional<std::string> text = read_arg_file();
    if (!text) {
      r.error = "cannot read the argument file vpwin.arg in the temporary folder";
      return r;
    }
    r.items = ArgItems(*text);
    return r;
  }
  if (args.size() == 1 && args[0].find('|') != std::string::npos) {
    r.items = ArgItems(args[0]);
    return r;
  }
  r.items = args;
  return r;
}

}  // namespace vp::tools
