#pragma once
// Compression of entry data: whole buffers with libdeflate, large files streamed through zlib.
// Incompressible data is detected early from a sample and stored.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vp::zip {

struct CompressedData {
  uint16_t method = 0;  // stored or deflated
  uint32_t crc = 0;
  std::vector<uint8_t> deflated;  // the deflated bytes; empty when stored (the input is the data)
};

// One per thread: holds the compressor state for a level (0 = store).
class BufferCompressor {
 public:
  explicit BufferCompressor(int level);
  ~BufferCompressor();
  BufferCompressor(const BufferCompressor&) = delete;
  BufferCompressor& operator=(const BufferCompressor&) = delete;

  void Compress(const uint8_t* in, size_t n, CompressedData& out);
  // True when a sample of the data shows it will not shrink.
  bool LooksIncompressible(const uint8_t* in, size_t n);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int level_;
};

// Streams one large input through zlib's deflate.  `read` fills a buffer and returns the count
// (0 at the end, SIZE_MAX on error); `write` takes output.  Returns false on failure.
bool DeflateStream(int level, const std::function<size_t(uint8_t*, size_t)>& read,
                   const std::function<bool(const uint8_t*, size_t)>& write, uint32_t& crc, uint64_t& in_total,
                   uint64_t& out_total, const std::function<bool()>& cancelled);

}  // namespace vp::zip
