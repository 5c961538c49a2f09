#pragma once
#include "tools/tool_run.h"

namespace vp::tools {

// The platform's entry for both programs.
int ToolMain(Tool tool, int argc, char** argv);

}  // namespace vp::tools
