/*
 * Gives each fuzz process its own scratch folder under TMPDIR, or /tmp when that is unset or
 * empty, and writes whole files into it.
 */
#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <filesystem>

namespace vp::fuzz {

std::string ScratchFolder(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                              ("vp_fuzz_" + std::string(name) + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

bool WriteFile(const std::string& path, std::string_view data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Succeeds only when every byte was written and the close succeeded too, since closing flushes
  // buffered data.
  return std::fclose(f) == 0 && ok;
}

}  // namespace vp::fuzz
