#include "zip/decoders.h"

#include <bzlib.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zip/entry_reader.h"
#include "zip/inflate64.h"

namespace vp::zip {
namespace {

constexpr size_t kInputChunk = size_t(1) << 18;

// The shared loop of the library decoders: keeps an input buffer filled and calls Step until it
// writes something, reaches the end or fails.  A step that neither takes input nor gives output
// once the input is exhausted means the data ends early; that is what stops damaged data from
// spinning.
class BufferedDecoder : public Decoder {
 public:
  explicit BufferedDecoder(InputFn input) : input_(std::move(input)), in_(kInputChunk) {}

  DecodeStatus Read(uint8_t* out, size_t cap, size_t& got) override {
    got = 0;
    if (ended_) return DecodeStatus::kEnd;
    for (;;) {
      if (pos_ == len_ && !in_end_) {
        size_t n = input_(in_.data(), in_.size());
        if (n == SIZE_MAX) {
          error_ = "read failed";
          return DecodeStatus::kReadFailed;
        }
        pos_ = 0;
        len_ = n;
        in_end_ = n == 0;
      }
      size_t used = 0, made = 0;
      StepResult r = Step(in_.data() + pos_, len_ - pos_, in_end_, out + got, cap - got, used, made);
      pos_ += used;
      got += made;
      if (r == StepResult::kError) return DecodeStatus::kDataError;
      if (r == StepResult::kEnd) {
        ended_ = true;
        return DecodeStatus::kEnd;
      }
      if (got == cap || (made && got > 0)) return DecodeStatus::kOk;
      if (!used && !made && in_end_ && pos_ == len_) {
        error_ = "compressed data ends early";
        return DecodeStatus::kDataError;
      }
    }
  }

 protected:
  enum class StepResult { kMore, kEnd, kError };
  virtual StepResult Step(const uint8_t* in, size_t in_n, bool in_end, uint8_t* out, size_t cap, size_t& used,
                          size_t& made) = 0;

 private:
  InputFn input_;
  std::vector<uint8_t> in_;
  size_t pos_ = 0, len_ = 0;
  bool in_end_ = false, ended_ = false;
};

class Bzip2Decoder final : public BufferedDecoder {
 public:
  explicit Bzip2Decoder(InputFn input) : BufferedDecoder(std::move(input)) {
    ok_ = BZ2_bzDecompressInit(&bz_, 0, 0) == BZ_OK;
  }
  ~Bzip2Decoder() override {
    if (ok_) BZ2_bzDecompressEnd(&bz_);
  }

 private:
  StepResult Step(const uint8_t* in, size_t in_n, bool, uint8_t* out, size_t cap, size_t& used, size_t& made) override {
    if (!ok_) {
      error_ = "out of memory";
      return StepResult::kError;
    }
    const unsigned take = unsigned(std::min<size_t>(in_n, 1u << 30)), room = unsigned(std::min<size_t>(cap, 1u << 30));
    bz_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
    bz_.avail_in = take;
    bz_.next_out = reinterpret_cast<char*>(out);
    bz_.avail_out = room;
    int rc = BZ2_bzDecompress(&bz_);
    used = take - bz_.avail_in;
    made = room - bz_.avail_out;
    if (rc == BZ_STREAM_END) return StepResult::kEnd;
    if (rc == BZ_OK) return StepResult::kMore;
    error_ = rc == BZ_MEM_ERROR ? "out of memory" : rc == BZ_DATA_ERROR_MAGIC ? "not a bzip2 stream" : "corrupt block";
    return StepResult::kError;
  }

  bz_stream bz_{};
  bool ok_ = false;
};

// Both LZMA (raw LZMA1 after the entry's own small header) and XZ (a whole .xz stream).
class LzmaDecoder final : public BufferedDecoder {
 public:
  LzmaDecoder(InputFn input, bool xz, bool end_marker, uint64_t size)
      : BufferedDecoder(std::move(input)), end_marker_(end_marker), size_(size) {
    if (xz) {
      init_ = lzma_stream_decoder(&lz_, UINT64_MAX, 0);
      header_done_ = true;
    }
  }
  ~LzmaDecoder() override { lzma_end(&lz_); }

 private:
  // The zip LZMA header: version (2 bytes), size of the properties (2 bytes, 5), properties.
  StepResult Header(const uint8_t* in, size_t in_n, bool in_end, size_t& used) {
    size_t take = std::min(in_n, sizeof header_ - header_len_);
    std::memcpy(header_ + header_len_, in, take);
    header_len_ += take;
    used = take;
    if (header_len_ < sizeof header_) {
      if (in_end && take == in_n) {
        error_ = "LZMA header is cut off";
        return StepResult::kError;
      }
      return StepResult::kMore;
    }
    if (header_[2] != 5 || header_[3] != 0) {
      error_ = "unexpected LZMA properties size";
      return StepResult::kError;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, header_ + 4, 5) != LZMA_OK) {
      error_ = "invalid LZMA properties";
      return StepResult::kError;
    }
    // With the end-marker flag the marker ends the stream (our caller checks the size); without
    // it the size from the directory does.  (A known size with the marker merely allowed fails in
    // liblzma 5.4 when the marker arrives split across reads.)
    auto* opt = static_cast<lzma_options_lzma*>(filters[0].options);
    // The header may ask for a 4 GiB dictionary, but no match reaches back past the start of the
    // entry, and more than its size is an error anyway: the entry's size is enough.
    if (opt->dict_size > size_) opt->dict_size = uint32_t(std::max<uint64_t>(size_, LZMA_DICT_SIZE_MIN));
    const uint64_t stop = end_marker_ ? UINT64_MAX : size_;
    opt->ext_flags = 0;
    opt->ext_size_low = uint32_t(stop);
    opt->ext_size_high = uint32_t(stop >> 32);
    init_ = lzma_raw_decoder(&lz_, filters);
    free(filters[0].options);
    header_done_ = true;
    return StepResult::kMore;
  }

  StepResult Step(const uint8_t* in, size_t in_n, bool in_end, uint8_t* out, size_t cap, size_t& used,
                  size_t& made) override {
    if (!header_done_) return Header(in, in_n, in_end, used);
    if (init_ != LZMA_OK) {
      error_ = init_ == LZMA_MEM_ERROR ? "out of memory" : "cannot start the LZMA decoder";
      return StepResult::kError;
    }
    lz_.next_in = in;
    lz_.avail_in = in_n;
    lz_.next_out = out;
    lz_.avail_out = cap;
    lzma_ret rc = lzma_code(&lz_, in_end ? LZMA_FINISH : LZMA_RUN);
    used = in_n - lz_.avail_in;
    made = cap - lz_.avail_out;
    if (rc == LZMA_STREAM_END) return StepResult::kEnd;
    if (rc == LZMA_OK) return StepResult::kMore;
    if (rc == LZMA_BUF_ERROR && !made && !used) return StepResult::kMore;  // the caller sees the stall
    switch (rc) {
      case LZMA_MEM_ERROR:
        error_ = "out of memory";
        break;
      case LZMA_FORMAT_ERROR:
        error_ = "not an XZ stream";
        break;
      case LZMA_OPTIONS_ERROR:
        error_ = "unsupported options";
        break;
      case LZMA_BUF_ERROR:
        error_ = "compressed data ends early";
        break;
      default:
        error_ = "corrupt stream";
    }
    return StepResult::kError;
  }

  lzma_stream lz_ = LZMA_STREAM_INIT;
  lzma_ret init_ = LZMA_OK;
  bool end_marker_;
  uint64_t size_;
  bool header_done_ = false;
  uint8_t header_[9];
  size_t header_len_ = 0;
};

class ZstdDecoder final : public BufferedDecoder {
 public:
  explicit ZstdDecoder(InputFn input) : BufferedDecoder(std::move(input)), z_(ZSTD_createDStream()) {}
  ~ZstdDecoder() override { ZSTD_freeDStream(z_); }

 private:
  // Frames may follow one another; the data ends cleanly only at the end of a frame.
  StepResult Step(const uint8_t* in, size_t in_n, bool in_end, uint8_t* out, size_t cap, size_t& used,
                  size_t& made) override {
    if (!z_) {
      error_ = "out of memory";
      return StepResult::kError;
    }
    if (in_end && in_n == 0 && frame_done_) return StepResult::kEnd;
    ZSTD_inBuffer ib{in, in_n, 0};
    ZSTD_outBuffer ob{out, cap, 0};
    size_t rc = ZSTD_decompressStream(z_, &ob, &ib);
    used = ib.pos;
    made = ob.pos;
    if (ZSTD_isError(rc)) {
      error_ = ZSTD_getErrorName(rc);
      return StepResult::kError;
    }
    frame_done_ = rc == 0;
    if (frame_done_ && in_end && used == in_n && made < cap) return StepResult::kEnd;
    return StepResult::kMore;
  }

  ZSTD_DStream* z_;
  bool frame_done_ = false;
};

}  // namespace

bool CanDecode(uint16_t method) {
  switch (method) {
    case kMethodDeflate64:
    case kMethodBzip2:
    case kMethodLzma:
    case kMethodZstd:
    case kMethodXz:
      return true;
  }
  return false;
}

std::unique_ptr<Decoder> MakeDecoder(uint16_t method, uint16_t flags, uint64_t size, InputFn input) {
  switch (method) {
    case kMethodDeflate64:
      return MakeInflate64(std::move(input));
    case kMethodBzip2:
      return std::make_unique<Bzip2Decoder>(std::move(input));
    case kMethodLzma:
      return std::make_unique<LzmaDecoder>(std::move(input), false, (flags & kFlagLzmaEndMarker) != 0, size);
    case kMethodZstd:
      return std::make_unique<ZstdDecoder>(std::move(input));
    case kMethodXz:
      return std::make_unique<LzmaDecoder>(std::move(input), true, false, size);
  }
  return nullptr;
}

void ReadEveryMethod() {
  static const MethodDecoders every{CanDecode, MakeDecoder};
  SetMethodDecoders(&every);
}

}  // namespace vp::zip
