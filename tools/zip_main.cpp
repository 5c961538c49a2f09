/*
 * Starts the zip tool through the shared ToolMain entry.
 */
#include "tools/tool_main.h"

int main(int argc, char** argv) {
  return vp::tools::ToolMain(vp::tools::Tool::kZip, argc, argv);
}
