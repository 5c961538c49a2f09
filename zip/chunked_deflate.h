#pragma once
// Deflates one large input on several threads in bounded memory.  The input is cut into chunks;
// each chunk is deflated on its own by a worker and the pieces are joined, in order, into one
// deflate stream (see deflate_join.h).  A chunk that does not shrink is written as stored blocks.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vp::zip {

constexpr size_t kDeflateChunk = size_t(4) << 20;

struct ChunkedDeflateOptions {
  int level = 6;         // zip level, 1-9
  unsigned threads = 0;  // 0: one per processor
  size_t chunk = kDeflateChunk;
};

struct StreamTotals {
  uint32_t crc = 0;
  uint64_t in = 0;
  uint64_t out = 0;
};

// `read` fills a buffer and returns the count (0 at the end, SIZE_MAX on error); `write` takes
// the output in order; `progress` gets the input bytes whose output has been written.  Returns
// false on a read or write error or when `cancelled` says so.
bool DeflateChunked(const ChunkedDeflateOptions& o, const std::function<size_t(uint8_t*, size_t)>& read,
                    const std::function<bool(const uint8_t*, size_t)>& write, StreamTotals& totals,
                    const std::function<bool()>& cancelled, const std::function<void(uint64_t)>& progress);

}  // namespace vp::zip
