#pragma once
// Reads the data of one entry: local header, decryption, inflating, CRC and size checks.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zip/file_io.h"
#include "zip/records.h"

namespace vp::zip {

enum class EntryStatus {
  kOk,
  kUnsupportedMethod,
  kNeedPassword,
  kBadPassword,
  kBadLocalHeader,
  kTruncated,
  kDataError,
  kCrcMismatch,
  kSizeMismatch,
  kWriteFailed,
  kCancelled,
};

struct EntryResult {
  EntryStatus status = EntryStatus::kOk;
  std::string message;  // names the entry
  bool ok() const { return status == EntryStatus::kOk; }
};

// Receives the entry's data in order; false stops with kWriteFailed.
using DataFn = std::function<bool(const uint8_t* data, size_t n)>;

// Buffers and inflater state reused across the entries one thread reads (thread-local objects
// with destructors are not safe with the Windows toolchain's threads, so each thread owns one).
struct ReadScratch {
  ReadScratch();
  ~ReadScratch();
  ReadScratch(const ReadScratch&) = delete;
  ReadScratch& operator=(const ReadScratch&) = delete;
  std::vector<uint8_t> in, out;
  void* decompressor = nullptr;
};

struct ReadOptions {
  const std::string* password = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  // Entries up to this size are inflated in one piece; larger ones are streamed in bounded memory.
  uint64_t whole_limit = uint64_t(48) << 20;
  ReadScratch* scratch = nullptr;  // optional; without it the buffers live for one call
};

// Name of a compression method for messages ("bzip2", "LZMA", "method 7").
std::string MethodName(uint16_t method);
// Short name for the method column of listings: "Stored", "Deflate", "BZip2", "Unk:7".
std::string MethodLabel(uint16_t method);

class Decoder;
// The decoders of the methods besides stored and deflate, when the program reads them (set once
// at start, before any entry is read; see ReadEveryMethod in zip/decoders.h).
struct MethodDecoders {
  bool (*can_decode)(uint16_t method);
  std::unique_ptr<Decoder> (*make)(uint16_t method, uint16_t flags, uint64_t size,
                                   std::function<size_t(uint8_t*, size_t)> input);
};
void SetMethodDecoders(const MethodDecoders* decoders);
// Checks method and encryption without reading anything.
EntryResult CheckSupported(const Entry& e, bool have_password);

EntryResult ReadEntry(ByteSource& src, const Entry& e, const ReadOptions& opt, const DataFn& out);

}  // namespace vp::zip
