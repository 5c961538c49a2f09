#include "zip/deflater.h"

#include <libdeflate.h>
#include <zlib.h>

#include "zip/crc32.h"

namespace vp::zip {

struct BufferCompressor::Impl {
  libdeflate_compressor* main = nullptr;
  libdeflate_compressor* probe = nullptr;
  ~Impl() {
    if (main) libdeflate_free_compressor(main);
    if (probe) libdeflate_free_compressor(probe);
  }
};

BufferCompressor::BufferCompressor(int level) : impl_(std::make_unique<Impl>()), level_(level) {
  if (level_ > 0) impl_->main = libdeflate_alloc_compressor(level_ > 12 ? 12 : level_);
  impl_->probe = libdeflate_alloc_compressor(1);
}

BufferCompressor::~BufferCompressor() = default;

bool BufferCompressor::LooksIncompressible(const uint8_t* in, size_t n) {
  constexpr size_t kSample = 8192;
  if (n < 2 * kSample) return false;
  // Samples from the start and the middle: both must resist compression.
  thread_local std::vector<uint8_t> out(kSample);
  for (size_t at : {size_t(0), n / 2}) {
    size_t got = libdeflate_deflate_compress(impl_->probe, in + at, kSample, out.data(), kSample - kSample / 32);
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
  size_t got = libdeflate_deflate_compress(impl_->main, in, n, out.deflated.data(), n - 1);
  if (got == 0) {
    out.deflated.clear();
    return;
  }
  out.deflated.resize(got);
  out.method = 8;
}

bool DeflateStream(int level, const std::function<size_t(uint8_t*, size_t)>& read,
                   const std::function<bool(const uint8_t*, size_t)>& write, uint32_t& crc, uint64_t& in_total,
                   uint64_t& out_total, const std::function<bool()>& cancelled) {
  z_stream zs{};
  if (deflateInit2(&zs, level > 9 ? 9 : level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  struct Ender {
    z_stream* z;
    ~Ender() { deflateEnd(z); }
  } ender{&zs};
  std::vector<uint8_t> ibuf(size_t(1) << 20), obuf(size_t(1) << 20);
  crc = 0;
  in_total = out_total = 0;
  bool eof = false;
  for (;;) {
    if (cancelled && cancelled()) return false;
    if (zs.avail_in == 0 && !eof) {
      size_t n = read(ibuf.data(), ibuf.size());
      if (n == SIZE_MAX) return false;
      if (n == 0) eof = true;
      crc = Crc32(crc, ibuf.data(), n);
      in_total += n;
      zs.next_in = ibuf.data();
      zs.avail_in = uInt(n);
    }
    zs.next_out = obuf.data();
    zs.avail_out = uInt(obuf.size());
    int rc = deflate(&zs, eof ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR) return false;
    size_t n = obuf.size() - zs.avail_out;
    if (n && !write(obuf.data(), n)) return false;
    out_total += n;
    if (rc == Z_STREAM_END) return true;
  }
}

}  // namespace vp::zip
