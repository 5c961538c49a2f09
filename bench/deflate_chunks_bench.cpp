// Size and time of the chunked deflate for several chunk sizes beside one whole-buffer deflate of
// the same file at the same libdeflate level:  deflate_chunks_bench <file>
#include <libdeflate.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zip/chunked_deflate.h"
#include "zip/deflater.h"

namespace {

// User plus system CPU time of this process so far, in seconds. It counts all threads, so a
// threaded chunked run can show more CPU time than wall time.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Monotonic wall clock in seconds; only differences between two readings are used.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  std::vector<uint8_t> in;
  uint8_t buf[1 << 16];
  // Reads the whole file into memory in 64 KiB pieces.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) in.insert(in.end(), buf, buf + n);
  std::fclose(f);

  // Level 6, mapped by LibdeflateLevelFor for this input size, is used for both the whole-buffer
  // run and the chunked runs.
  const int level = vp::zip::LibdeflateLevelFor(6, in.size());
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  // The compress bound is the largest possible output, so the single compress call cannot run out
  // of room.
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, in.size()));
  double w0 = Now(), c0 = CpuSeconds();
  const size_t whole = libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size());
  std::printf("   whole buffer, one thread  %11zu B              %6.2f s wall %6.2f s cpu\n", whole, Now() - w0,
              CpuSeconds() - c0);
  libdeflate_free_compressor(c);
  // Frees the whole-buffer output before the chunked runs.
  out = {};

  for (size_t mib : {1, 2, 4, 8}) {
    vp::zip::ChunkedDeflateOptions o;
    // mib << 20 gives 1, 2, 4 and 8 MiB chunks.
    o.chunk = mib << 20;
    size_t at = 0;
    // Feeds the file from memory. Each call copies up to n bytes from `at` and returns 0 once
    // everything has been read.
    auto read = [&](uint8_t* b, size_t n) {
      size_t k = std::min(n, in.size() - at);
      std::memcpy(b, in.data() + at, k);
      at += k;
      return k;
    };
    // The output is thrown away; only the byte total in t.out is reported.
    auto write = [](const uint8_t*, size_t) { return true; };
    vp::zip::StreamTotals t;
    w0 = Now();
    c0 = CpuSeconds();
    if (!vp::zip::DeflateChunked(o, read, write, t, nullptr, nullptr)) return 1;
    // Size change against the whole-buffer run: for example, a t.out of 1,010 against a whole of
    // 1,000 prints +1.00 %.
    std::printf("   chunks of %zu MiB, threads  %11llu B (%+.2f %%)  %6.2f s wall %6.2f s cpu\n", mib,
                (unsigned long long)t.out, (double(t.out) / double(whole) - 1) * 100, Now() - w0, CpuSeconds() - c0);
  }
  return 0;
}
