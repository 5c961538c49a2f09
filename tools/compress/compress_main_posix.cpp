// compress for the portable build (tests and benchmarks).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/compress/compress_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vp::tools::RunCompress(args, [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stderr); });
}
