// Splits a file into parts, or joins parts into one file, with the split/merge engine and no
// prompts; used by split_bench.sh to time the engine against split -b and cat.
//   split_bench split SOURCE PART_SIZE_BYTES OUTPUT_PREFIX     (parts OUTPUT_PREFIX.001, .002, ...)
//   split_bench merge OUTPUT PART...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileops/split_merge.h"

int main(int argc, char** argv) {
  std::vector<char> buffer(vp::split::kChunk);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "split" && argc == 5) {
    vp::zip::File source = vp::zip::File::Open(argv[2], "rb");
    if (!source) {
      std::fprintf(stderr, "cannot open %s\n", argv[2]);
      return 1;
    }
    const std::string prefix = argv[4];
    vp::split::SplitHooks hooks;
    hooks.open_part = [&](int number) -> std::optional<vp::zip::File> {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ".%03d", number);
      return vp::zip::File::Open(prefix + suffix, "wb");
    };
    hooks.after_write = [](uint64_t) { return false; };
    auto r = vp::split::SplitFile(source, std::strtoull(argv[3], nullptr, 10), buffer, hooks);
    if (r.outcome != vp::split::Outcome::kDone) {
      std::fprintf(stderr, "split failed at %s\n", r.part.c_str());
      return 1;
    }
    return 0;
  }
  if (mode == "merge" && argc >= 4) {
    vp::zip::File out = vp::zip::File::Open(argv[2], "wb");
    if (!out) return 1;
    for (int i = 3; i < argc; ++i) {
      vp::zip::File in = vp::zip::File::Open(argv[i], "rb");
      uint64_t copied = 0;
      if (!in || vp::split::AppendFile(in, out, buffer, [](uint64_t) { return false; }, copied) !=
                     vp::split::CopyStatus::kDone) {
        std::fprintf(stderr, "merge failed at %s\n", argv[i]);
        return 1;
      }
    }
    return 0;
  }
  std::fprintf(stderr, "usage: split_bench split SOURCE PART_SIZE PREFIX | merge OUTPUT PART...\n");
  return 2;
}
