// Large inputs deflated in chunks on several threads: the pieces are joined into one deflate
// stream that zlib inflates back to the input.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zip/chunked_deflate.h"
#include "zip/crc32.h"
#include "zip/deflate_join.h"

namespace vp::zip {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(size_t n, unsigned seed) {
  static const char* const kWords[] = {"file", "folder", "zip", "the", "of", "archive", "entry", "copy", "size", "\n"};
  std::mt19937 rnd(seed);
  Bytes out;
  out.reserve(n + 16);
  while (out.size() < n) {
    const char* w = kWords[rnd() % 10];
    out.insert(out.end(), w, w + std::strlen(w));
    if (rnd() % 7 == 0) {
      std::string num = std::to_string(rnd() % 100000);
      out.insert(out.end(), num.begin(), num.end());
    }
    out.push_back(' ');
  }
  out.resize(n);
  return out;
}

Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rnd(seed);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(rnd());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Inflates a raw deflate stream; fails the test unless the stream ends exactly at its last byte.
Bytes Inflate(const Bytes& stream, size_t expect) {
  z_stream zs{};
  EXPECT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
  Bytes out(expect + 64);
  zs.next_in = const_cast<uint8_t*>(stream.data());
  zs.avail_in = uInt(stream.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  const int rc = inflate(&zs, Z_FINISH);
  EXPECT_EQ(rc, Z_STREAM_END) << (zs.msg ? zs.msg : "");
  EXPECT_EQ(zs.avail_in, 0u) << "bytes after the end of the stream";
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

Bytes Deflate(const Bytes& in, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, in.size()) + kContinueSlack);
  out.resize(libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// Pieces deflated on their own, all but the last made to continue, inflate as one stream.
TEST(DeflateJoin, PiecesJoinIntoOneStream) {
  const struct {
    const char* name;
    Bytes data;
  } kInputs[] = {
      {"text", Text(300000, 1)},   {"random (stored blocks)", Random(100000, 2)},
      {"zeros", Bytes(200000, 0)}, {"text then random", Cat({Text(70000, 3), Random(70000, 4)})},
      {"one byte", Bytes(1, 'x')}, {"empty", Bytes()},
  };
  for (int level : {1, 6, 7, 12}) {
    Bytes joined, expect;
    for (const auto& in : kInputs) {
      SCOPED_TRACE(std::string(in.name) + " at level " + std::to_string(level));
      Bytes piece = Deflate(in.data, level);
      ASSERT_FALSE(piece.empty());
      FinalBlock fb;
      ASSERT_TRUE(FindFinalBlock(piece.data(), piece.size(), fb));
      EXPECT_EQ((fb.end_bit + 7) / 8, piece.size()) << "the final block ends in the last byte";
      EXPECT_EQ(piece[fb.header_bit / 8] >> (fb.header_bit % 8) & 1, 1) << "BFINAL is set where it was found";
      const size_t n = piece.size();
      piece.resize(n + kContinueSlack);
      const size_t continued = ContinueStream(piece.data(), n);
      ASSERT_NE(continued, 0u);
      ASSERT_LE(continued, n + kContinueSlack);
      piece.resize(continued);
      // On its own a continued piece is no longer complete.
      EXPECT_FALSE(FindFinalBlock(piece.data(), piece.size(), fb));
      joined.insert(joined.end(), piece.begin(), piece.end());
      expect.insert(expect.end(), in.data.begin(), in.data.end());
    }
    Bytes last = Text(5000, 9);
    Bytes tail = Deflate(last, level);
    joined.insert(joined.end(), tail.begin(), tail.end());
    expect.insert(expect.end(), last.begin(), last.end());
    EXPECT_EQ(Inflate(joined, expect.size()), expect) << "level " << level;
  }
}

TEST(DeflateJoin, DamagedStreamsAreRefusedNeverOverrun) {
  const Bytes stream = Deflate(Text(100000, 5), 7);
  FinalBlock fb;
  // Every truncation cuts into the final block.
  for (size_t n = 0; n < stream.size(); n += (n < 64 ? 1 : 97)) {
    Bytes cut(stream.begin(), stream.begin() + n);
    EXPECT_FALSE(FindFinalBlock(cut.data(), cut.size(), fb)) << "cut at " << n;
  }
  const Bytes reserved_type = {0x07, 0x00};  // BFINAL with block type 3
  EXPECT_FALSE(FindFinalBlock(reserved_type.data(), reserved_type.size(), fb));
  const Bytes bad_stored_length = {0x01, 0x05, 0x00, 0x00, 0x00, 'a'};  // NLEN is not ~LEN
  EXPECT_FALSE(FindFinalBlock(bad_stored_length.data(), bad_stored_length.size(), fb));
  const Bytes no_final_block = {0x00, 0x00, 0x00, 0xFF, 0xFF};  // an empty non-final stored block, then nothing
  EXPECT_FALSE(FindFinalBlock(no_final_block.data(), no_final_block.size(), fb));
  Bytes room(kContinueSlack + 1);
  EXPECT_EQ(ContinueStream(room.data(), 1), 0u);
  // Flipped bytes give a clean refusal or a stream that still ends inside the data.
  for (size_t i = 0; i < stream.size(); i += 13) {
    Bytes bad = stream;
    bad[i] ^= 0x5A;
    if (FindFinalBlock(bad.data(), bad.size(), fb)) {
      EXPECT_LE((fb.end_bit + 7) / 8, bad.size());
    }
  }
}

TEST(DeflateJoin, StoredBlocksHoldAnySize) {
  for (size_t n : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(200001)}) {
    SCOPED_TRACE(n);
    const Bytes in = Random(n, unsigned(n));
    Bytes out(StoredBlocksSize(n));
    ASSERT_EQ(WriteStoredBlocks(in.data(), n, out.data(), true), out.size());
    EXPECT_EQ(Inflate(out, n), in);
    // Non-final stored blocks continue into whatever follows.
    ASSERT_EQ(WriteStoredBlocks(in.data(), n, out.data(), false), out.size());
    out.insert(out.end(), kEmptyFinalBlock, kEmptyFinalBlock + 2);
    EXPECT_EQ(Inflate(out, n), in);
  }
}

struct RunResult {
  bool ok = false;
  Bytes stream;
  StreamTotals totals;
  uint64_t last_progress = 0;
  size_t read_calls = 0;
};

RunResult RunChunked(const Bytes& input, size_t chunk, unsigned threads, int level = 6, size_t fail_read_at = SIZE_MAX,
                     std::atomic<bool>* cancel = nullptr) {
  RunResult r;
  size_t at = 0;
  ChunkedDeflateOptions o;
  o.level = level;
  o.threads = threads;
  o.chunk = chunk;
  // Short reads of odd sizes, as a file or pipe may give them.
  auto read = [&](uint8_t* buf, size_t n) -> size_t {
    ++r.read_calls;
    if (at >= fail_read_at) return SIZE_MAX;
    size_t k = std::min({n, input.size() - at, size_t(40000)});
    std::memcpy(buf, input.data() + at, k);
    at += k;
    return k;
  };
  auto write = [&](const uint8_t* d, size_t n) {
    r.stream.insert(r.stream.end(), d, d + n);
    return true;
  };
  auto cancelled = [&] { return cancel && cancel->load(); };
  auto progress = [&](uint64_t done) {
    EXPECT_GE(done, r.last_progress);
    r.last_progress = done;
    if (cancel && done > 0) cancel->store(true);
  };
  r.ok = DeflateChunked(o, read, write, r.totals, cancelled, progress);
  return r;
}

// `n` bytes that end just before a page that cannot be read, where the system allows it: a read
// past their end faults at once instead of going unseen.
class EdgeBytes {
 public:
  explicit EdgeBytes(const Bytes& data) {
#ifndef _WIN32
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t room = (data.size() + page - 1) / page * page;
    size_ = room + page;
    void* at = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at != MAP_FAILED) {
      base_ = static_cast<uint8_t*>(at);
      mprotect(base_ + room, page, PROT_NONE);
      data_ = base_ + room - data.size();
    }
#endif
    if (!data_) {
      copy_ = data;
      data_ = copy_.data();
    }
    if (!data.empty()) std::memcpy(data_, data.data(), data.size());
  }
  ~EdgeBytes() {
#ifndef _WIN32
    if (base_) munmap(base_, size_);
#endif
  }
  EdgeBytes(const EdgeBytes&) = delete;
  EdgeBytes& operator=(const EdgeBytes&) = delete;
  const uint8_t* data() const { return data_; }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  uint8_t* data_ = nullptr;
  Bytes copy_;
};

// Text of few letters is where the matchfinder keys its lists by 5 bytes: every level, and every
// length up to a few hundred (the end of the input is where its reads must stop), inflates back
// without reading past the input.
TEST(DeflateLevels, ShortInputsRoundTripWithoutReadingPastTheirEnd) {
  for (int level = 1; level <= 12; ++level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    for (size_t n = 0; n <= 400; ++n) {
      for (const Bytes& data : {Text(n, unsigned(n)), Random(n, unsigned(n))}) {
        EdgeBytes edge(data);
        Bytes out(libdeflate_deflate_compress_bound(c, n));
        out.resize(libdeflate_deflate_compress(c, edge.data(), n, out.data(), out.size()));
        ASSERT_EQ(Inflate(out, n), data) << "level " << level << ", " << n << " bytes";
      }
    }
    libdeflate_free_compressor(c);
  }
}

// Data that starts like text (here zeros) and goes on as binary whose matches are 4 bytes long:
// the lists go back to 4-byte keys with it, and the binary part shrinks as it does alone.
TEST(DeflateLevels, BinaryAfterATextLikeStartKeepsItsShortMatches) {
  std::mt19937 rnd(7);
  uint8_t tokens[256][4];
  for (auto& t : tokens)
    for (uint8_t& b : t) b = uint8_t(rnd());
  Bytes binary;
  while (binary.size() + 5 <= (1u << 20)) {
    const uint8_t* t = tokens[rnd() % 256];
    binary.insert(binary.end(), t, t + 4);
    binary.push_back(uint8_t(rnd()));
  }
  const Bytes mixed = Cat({Bytes(8192, 0), binary});
  const size_t alone = Deflate(binary, 7).size(), after_zeros = Deflate(mixed, 7).size();
  EXPECT_LT(after_zeros, alone + 2048) << "alone " << alone << " B";
  EXPECT_EQ(Inflate(Deflate(mixed, 7), mixed.size()), mixed);
}

TEST(ChunkedDeflate, OneStreamWhateverTheChunkBoundaries) {
  constexpr size_t kChunk = 64 * 1024;
  const Bytes mixed = Cat({Random(150000, 11), Text(5 * kChunk + 123, 12), Random(kChunk, 13), Text(90000, 14)});
  const struct {
    const char* name;
    Bytes data;
  } kInputs[] = {
      {"empty", {}},
      {"one byte", Bytes(1, 'q')},
      {"one chunk less a byte", Text(kChunk - 1, 21)},
      {"exactly one chunk", Text(kChunk, 22)},
      {"one chunk and a byte", Text(kChunk + 1, 23)},
      {"exactly four chunks", Text(4 * kChunk, 24)},
      {"compressible and incompressible chunks", mixed},
  };
  for (unsigned threads : {1u, 3u}) {
    for (const auto& in : kInputs) {
      SCOPED_TRACE(std::string(in.name) + ", threads " + std::to_string(threads));
      RunResult r = RunChunked(in.data, kChunk, threads);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(Inflate(r.stream, in.data.size()), in.data);
      EXPECT_EQ(r.totals.in, in.data.size());
      EXPECT_EQ(r.totals.out, r.stream.size());
      EXPECT_EQ(r.totals.crc, Crc32(0, in.data.data(), in.data.size()));
      EXPECT_EQ(r.last_progress, in.data.size());
    }
  }
  // The random parts cost only their stored-block headers; the text parts shrink.
  RunResult r = RunChunked(mixed, kChunk, 2);
  EXPECT_LT(r.stream.size(), 150000 + kChunk + 5 * kChunk / 2);
}

TEST(ChunkedDeflate, SizeStaysNearTheWholeBuffer) {
  // Joining costs a few bytes per chunk and the lost history at each chunk start, not more.
  const Bytes text = Text(2 << 20, 31);
  const size_t whole = Deflate(text, 7).size();
  RunResult r = RunChunked(text, 512 * 1024, 2);
  ASSERT_TRUE(r.ok);
  EXPECT_LT(r.stream.size(), whole + whole / 100);
}

TEST(ChunkedDeflate, ReadErrorAndCancelStopTheRun) {
  constexpr size_t kChunk = 64 * 1024;
  const Bytes text = Text(40 * kChunk, 41);
  RunResult failed = RunChunked(text, kChunk, 2, 6, 3 * kChunk);
  EXPECT_FALSE(failed.ok);

  std::atomic<bool> cancel{false};
  RunResult cancelled = RunChunked(text, kChunk, 2, 9, SIZE_MAX, &cancel);
  EXPECT_FALSE(cancelled.ok);
  EXPECT_LT(cancelled.totals.in, text.size()) << "the input is not read to its end once cancelled";

  ChunkedDeflateOptions o;
  o.chunk = kChunk;
  size_t at = 0;
  StreamTotals t;
  EXPECT_FALSE(DeflateChunked(
      o,
      [&](uint8_t* buf, size_t n) {
        size_t k = std::min(n, text.size() - at);
        std::memcpy(buf, text.data() + at, k);
        at += k;
        return k;
      },
      [](const uint8_t*, size_t) { return false; }, t, nullptr, nullptr));
}

}  // namespace
}  // namespace vp::zip
