// libFuzzer target for the record parser: end records, Zip64 records, the central directory,
// extra fields, local headers, entry names and the entry data (inflate, ZipCrypto, CRC).
#include <cstddef>
#include <cstdint>
#include <string>

#include "zip/directory.h"
#include "zip/entry_reader.h"
#include "zip/path_safety.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vp::zip::MemorySource src(data, size);
  vp::zip::ReadResult r = vp::zip::ReadArchive(src);
  if (r.status != vp::zip::ReadStatus::kOk) return 0;
  vp::zip::ReadScratch scratch;
  const std::string password = "fuzz";
  size_t n = 0;
  for (const vp::zip::Entry& e : r.archive.entries) {
    if (++n > 32) break;
    vp::zip::CheckEntryPath(e.name);
    // Claimed sizes are not trusted by the reader, but huge ones only make the run slow.
    if (e.size > (uint64_t(8) << 20)) continue;
    vp::zip::ReadOptions ro;
    ro.scratch = &scratch;
    ro.whole_limit = uint64_t(1) << 20;
    ro.password = e.IsEncrypted() ? &password : nullptr;
    uint64_t total = 0;
    vp::zip::ReadEntry(src, e, ro, [&](const uint8_t*, size_t k) {
      total += k;
      return total <= (uint64_t(16) << 20);
    });
  }
  return 0;
}
