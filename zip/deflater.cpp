#include "zip/deflater.h"

#include <libdeflate.h>

#include "zip/crc32.h"

namespace vp::zip {

struct BufferCompressor::Impl {
  libdeflate_compressor* main = nullptr;
  libdeflate_compressor* small = nullptr;  // for inputs below kSmallInput
  libdeflate_compressor* probe = nullptr;
  std::vector<uint8_t> sample_out;
  ~Impl() {
    if (main) libdeflate_free_compressor(main);
    if (small) libdeflate_free_compressor(small);
    if (probe) libdeflate_free_compressor(probe);
  }
};

namespace {

// The zip levels 1-9 mapped onto libdeflate's 1-12 so that each level at least matches the size
// zlib reaches at the same level: libdeflate's own level 6 falls a little short of zlib's on text
// of 32 KiB and more, where its level 7 does better; below that the two give the same sizes and
// level 6 is faster.
constexpr size_t kSmallInput = 32 * 1024;

}  // namespace

int LibdeflateLevelFor(int zip_level, size_t size) {
  static const int kMap[10] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 12};
  int z = zip_level < 0 ? 0 : zip_level > 9 ? 9 : zip_level;
  return (size < kSmallInput && z == 6) ? 6 : kMap[z];
}

BufferCompressor::BufferCompressor(int level) : impl_(std::make_unique<Impl>()), level_(level) {
  if (level_ > 0) {
    impl_->main = libdeflate_alloc_compressor(LibdeflateLevelFor(level_, kSmallInput));
    impl_->small = libdeflate_alloc_compressor(LibdeflateLevelFor(level_, 0));
  }
  impl_->probe = libdeflate_alloc_compressor(1);
}

BufferCompressor::~BufferCompressor() = default;

bool BufferCompressor::LooksIncompressible(const uint8_t* in, size_t n) {
  // A sample must shrink by at least 1/32 at the fastest level, else the data is stored.  Large
  // inputs are sampled at the start and in the middle; both must resist compression.
  constexpr size_t kSample = 4096;
  if (n < 1024) return false;
  std::vector<uint8_t>& out = impl_->sample_out;
  out.resize(kSample);
  size_t len = n < kSample ? n : kSample;
  size_t starts[2] = {0, n >= 4 * kSample ? n / 2 : SIZE_MAX};
  for (size_t at : starts) {
    if (at == SIZE_MAX) break;
    size_t got = libdeflate_deflate_compress(impl_->probe, in + at, len, out.data(), len - len / 32);
    if (got != 0) return false;
  }
  return true;
}

void BufferCompressor::Compress(const uint8_t* in, size_t n, CompressedData& out) {
  out.crc = Crc32(0, in, n);
  out.method = 0;
  out.deflated.clear();
  if (level_ == 0 || n == 0 || LooksIncompressible(in, n)) return;
  // Deflate must save at least a byte, else the entry is stored.
  out.deflated.resize(n);
  size_t got =
      libdeflate_deflate_compress(n < kSmallInput ? impl_->small : impl_->main, in, n, out.deflated.data(), n - 1);
  if (got == 0) {
    out.deflated.clear();
    return;
  }
  out.deflated.resize(got);
  out.method = 8;
}

}  // namespace vp::zip
