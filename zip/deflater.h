#pragma once
// Compression of entry data in whole buffers with libdeflate (large files: chunked_deflate.h).
// Incompressible data is detected early from a sample and stored.
#include <cstdint>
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

// libdeflate's level for a zip level (1-9) and an input of `size` bytes.
int LibdeflateLevelFor(int zip_level, size_t size);

}  // namespace vp::zip
