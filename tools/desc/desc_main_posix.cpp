// desc for the portable build: prints a file's description; a description piped to standard
// input replaces it first (an empty one removes it).
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "panes/description_store.h"
#include "tools/desc/desc_args.h"
#include "tools/host_posix.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(i > 1 ? " " : "") + argv[i];
  std::string file = vp::tools::DescFileArgument(tail);
  if (file.empty()) {
    std::fprintf(stderr, "usage: desc [-a] <file>   (a new description on standard input replaces the old)\n");
    return 2;
  }
  vp::IniFolderProfile profile(vp::tools::PosixProfileFolder());
  vp::panes::DescriptionStore store(profile);
  if (!isatty(0)) {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!store.SetDescription(file, text)) {
      std::fprintf(stderr, "desc: cannot write %s\n", profile.PathOf(vp::panes::kDescFile).c_str());
      return 1;
    }
  }
  std::string d = store.Description(file);
  if (!d.empty()) std::printf("%s\n", d.c_str());
  return 0;
}
