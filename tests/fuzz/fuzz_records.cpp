// libFuzzer target for the record parser: end records, Zip64 records, the central directory,
// extra fields, local headers, entry names and the entry data (inflate, ZipCrypto, CRC); and the
// listing's directory index, which must read what the archive reader reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zip/directory.h"
#include "zip/entry_reader.h"
#include "zip/path_safety.h"

namespace {

[[noreturn]] void Differs(const char* what, size_t entry) {
  std::fprintf(stderr, "the directory index differs from the archive read: %s (entry %zu)\n", what, entry);
  std::abort();
}

void CompareIndex(const vp::zip::ReadResult& r, const vp::zip::DirectoryIndex& x) {
  if (x.status != r.status) Differs("status", 0);
  if (x.message != r.message) Differs("message", 0);
  if (x.comment != r.archive.comment) Differs("comment", 0);
  if (x.entries.size() != r.archive.entries.size()) Differs("entry count", x.entries.size());
  for (size_t i = 0; i < x.entries.size(); ++i) {
    const vp::zip::IndexEntry& a = x.entries[i];
    const vp::zip::Entry& b = r.archive.entries[i];
    if (x.Name(a) != b.name) Differs("name", i);
    if (x.Comment(a) != b.comment) Differs("entry comment", i);
    if (a.raw_name_len != b.raw_name.size()) Differs("stored name length", i);
    if (a.facts.size != b.size || a.facts.compressed_size != b.compressed_size) Differs("sizes", i);
    if (a.facts.dos_date != b.dos_date || a.facts.dos_time != b.dos_time) Differs("date", i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vp::zip::MemorySource src(data, size);
  vp::zip::ReadResult r = vp::zip::ReadArchive(src);
  CompareIndex(r, vp::zip::ReadDirectoryIndex(src));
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
