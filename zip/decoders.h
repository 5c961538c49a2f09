#pragma once
// Streaming decompressors for the methods read besides stored and deflate: Deflate64, bzip2, LZMA,
// Zstandard and XZ.  Each pulls compressed bytes through an input function and hands out the
// data in pieces, so an entry of any size is read in bounded memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vp::zip {

inline constexpr uint16_t kMethodDeflate64 = 9;
inline constexpr uint16_t kMethodBzip2 = 12;
inline constexpr uint16_t kMethodLzma = 14;
inline constexpr uint16_t kMethodZstd = 93;
inline constexpr uint16_t kMethodXz = 95;
// General-purpose flag of an LZMA entry: the stream ends with an end marker.
inline constexpr uint16_t kFlagLzmaEndMarker = 0x0002;

// Fills buf with up to n compressed bytes; 0 at the end of the entry, SIZE_MAX when reading failed.
using InputFn = std::function<size_t(uint8_t* buf, size_t n)>;

enum class DecodeStatus {
  kOk,          // `got` bytes were written (always at least one)
  kEnd,         // the stream ended; `got` bytes were written before the end (maybe none)
  kDataError,   // the compressed data is damaged; Error() says how
  kReadFailed,  // the input function failed
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual DecodeStatus Read(uint8_t* out, size_t cap, size_t& got) = 0;
  const std::string& Error() const { return error_; }

 protected:
  std::string error_;
};

// True for the methods MakeDecoder accepts.
bool CanDecode(uint16_t method);
// A decoder for an entry of this method, general-purpose flags and uncompressed size; null for a
// method it does not know.
std::unique_ptr<Decoder> MakeDecoder(uint16_t method, uint16_t flags, uint64_t size, InputFn input);

// Lets ReadEntry read these methods.  Stored and deflate need no decoder here: a program that
// reads only what zip writes (the self-extractor) leaves this out and so carries none of the
// libraries behind them.
void ReadEveryMethod();

}  // namespace vp::zip
