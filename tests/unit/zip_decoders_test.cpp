// The decoders of the methods besides stored and deflate: round trips through each library's own
// encoder in small, uneven pieces, Deflate64's own codes on hand-built streams, and damaged or cut
// data read through ReadEntry (which adds the CRC and size checks).
#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "zip/decoders.h"
#include "zip/entry_reader.h"
#include "zip/file_io.h"
#include "zip/inflate64.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace vp::zip {
namespace {

// unzip takes the decoders in at its start; these tests read as it does.
const bool kEveryMethod = (ReadEveryMethod(), true);

using Bytes = std::vector<uint8_t>;

Bytes Text(size_t n, unsigned seed) {
  static const char* words[] = {"zip ", "entry ", "window ", "stream ", "block ", "frame ", "copy ", "the\n"};
  std::mt19937 rnd(seed);
  Bytes out;
  while (out.size() < n) {
    const char* w = words[rnd() % 8];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  out.resize(n);
  return out;
}

Bytes Noise(size_t n, unsigned seed) {
  std::mt19937 rnd(seed);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(rnd());
  return out;
}

// Hands out `data` in pieces of `piece` bytes, as an entry's compressed stream does.
InputFn Feed(const Bytes& data, size_t piece) {
  auto pos = std::make_shared<size_t>(0);
  return [&data, piece, pos](uint8_t* buf, size_t n) {
    size_t k = std::min({n, piece, data.size() - *pos});
    std::memcpy(buf, data.data() + *pos, k);
    *pos += k;
    return k;
  };
}

// Reads a decoder to its end with output buffers of `cap` bytes; false on an error.
bool Drain(Decoder& d, size_t cap, Bytes& out, std::string* error = nullptr) {
  Bytes buf(cap);
  for (;;) {
    size_t got = 0;
    DecodeStatus st = d.Read(buf.data(), cap, got);
    if (st == DecodeStatus::kDataError || st == DecodeStatus::kReadFailed) {
      if (error) *error = d.Error();
      return false;
    }
    EXPECT_TRUE(got > 0 || st == DecodeStatus::kEnd) << "a read that gives nothing must be the end";
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    if (st == DecodeStatus::kEnd) return true;
    if (out.size() > (64u << 20)) return false;
  }
}

Bytes ZlibRaw(const Bytes& in, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  Bytes out(deflateBound(&z, uLong(in.size())));
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Bzip2(const Bytes& in) {
  unsigned n = unsigned(in.size() + in.size() / 100 + 600);
  Bytes out(n);
  static char nothing[1];
  char* src = in.empty() ? nothing : const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &n, src, unsigned(in.size()), 1, 0, 0),
            BZ_OK);
  out.resize(n);
  return out;
}

Bytes Xz(const Bytes& in) {
  Bytes out(lzma_stream_buffer_bound(in.size()));
  size_t n = 0;
  EXPECT_EQ(lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, in.data(), in.size(), out.data(), &n, out.size()),
            LZMA_OK);
  out.resize(n);
  return out;
}

// The zip form: version 2 bytes, properties size 2 bytes, 5 properties bytes, raw LZMA1 data,
// with or without the end marker.
Bytes ZipLzma(const Bytes& in, bool end_marker) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 1);
  opt.ext_flags = end_marker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  Bytes out(9 + in.size() + in.size() / 2 + 1024);
  out[0] = 16;
  out[1] = 2;
  out[2] = 5;
  out[3] = 0;
  lzma_filter props_of[2] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  EXPECT_EQ(lzma_properties_encode(&props_of[0], out.data() + 4), LZMA_OK);
  size_t n = 9;
  EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, in.data(), in.size(), out.data(), &n, out.size()), LZMA_OK);
  out.resize(n);
  return out;
}

Bytes Zstd(const Bytes& in) {
  Bytes out(ZSTD_compressBound(in.size()));
  size_t n = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3);
  EXPECT_FALSE(ZSTD_isError(n));
  out.resize(n);
  return out;
}

Bytes Compress(uint16_t method, const Bytes& in, uint16_t* flags) {
  *flags = 0;
  switch (method) {
    case kMethodBzip2:
      return Bzip2(in);
    case kMethodLzma:
      *flags = kFlagLzmaEndMarker;
      return ZipLzma(in, true);
    case kMethodZstd:
      return Zstd(in);
    case kMethodXz:
      return Xz(in);
  }
  ADD_FAILURE() << "no encoder for method " << method;
  return {};
}

constexpr uint16_t kLibraryMethods[] = {kMethodBzip2, kMethodLzma, kMethodZstd, kMethodXz};

TEST(ZipDecoders, LibraryMethodsRoundTripInUnevenPieces) {
  const Bytes big = Text((5u << 20) + 77, 1);  // above 4 MiB: many refills and many reads
  const std::vector<Bytes> inputs = {Bytes(), Bytes{'x'}, Noise(100000, 2), big};
  for (uint16_t m : kLibraryMethods) {
    for (const Bytes& in : inputs) {
      uint16_t flags = 0;
      const Bytes packed = Compress(m, in, &flags);
      for (auto [piece, cap] : {std::pair<size_t, size_t>{1 << 20, 1 << 20}, {997, 4093}, {1, 65536}}) {
        if (piece == 1 && in.size() > 200000) continue;  // byte-at-a-time input on 5 MiB only costs time
        SCOPED_TRACE(MethodName(m) + " of " + std::to_string(in.size()) + " bytes, pieces " + std::to_string(piece) +
                     "/" + std::to_string(cap));
        auto d = MakeDecoder(m, flags, in.size(), Feed(packed, piece));
        ASSERT_TRUE(d);
        Bytes out;
        std::string err;
        ASSERT_TRUE(Drain(*d, cap, out, &err)) << err;
        EXPECT_TRUE(out == in);
      }
    }
  }
}

TEST(ZipDecoders, LzmaWithoutEndMarkerStopsAtTheEntrySize) {
  const Bytes in = Text(300000, 4);
  const Bytes packed = ZipLzma(in, false);
  auto d = MakeDecoder(kMethodLzma, 0, in.size(), Feed(packed, 4096));
  Bytes out;
  std::string err;
  ASSERT_TRUE(Drain(*d, 8192, out, &err)) << err;
  EXPECT_TRUE(out == in);
}

TEST(ZipDecoders, Inflate64ReadsWhatZlibDeflates) {
  // With deflate64 off the decoder reads plain deflate: every kind of block zlib writes.
  const Bytes runs(300000, 'r');  // long overlapping matches
  const std::vector<Bytes> inputs = {Bytes(), Text(1 << 20, 5), Noise(200000, 6), runs};
  struct Mode {
    int level, strategy;
  };
  for (const Bytes& in : inputs) {
    for (Mode mode : {Mode{0, Z_DEFAULT_STRATEGY}, Mode{1, Z_DEFAULT_STRATEGY}, Mode{9, Z_DEFAULT_STRATEGY},
                      Mode{6, Z_FIXED}, Mode{6, Z_HUFFMAN_ONLY}, Mode{6, Z_RLE}}) {
      SCOPED_TRACE(std::to_string(in.size()) + " bytes, level " + std::to_string(mode.level) + " strategy " +
                   std::to_string(mode.strategy));
      const Bytes packed = ZlibRaw(in, mode.level, mode.strategy);
      auto d = MakeInflate64(Feed(packed, 3001), false);
      Bytes out;
      std::string err;
      ASSERT_TRUE(Drain(*d, 7919, out, &err)) << err;
      EXPECT_TRUE(out == in);
    }
  }
}

// Writes deflate bit fields: plain values least significant bit first, Huffman codes most
// significant bit first.
struct BitWriter {
  Bytes out;
  uint32_t acc = 0;
  int n = 0;
  void Put(uint32_t v, int bits) {
    for (int i = 0; i < bits; ++i) Bit((v >> i) & 1);
  }
  void Code(uint32_t code, int len) {
    for (int i = len - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Bit(uint32_t b) {
    acc |= b << n;
    if (++n == 8) Flush();
  }
  void Flush() {
    if (n) out.push_back(uint8_t(acc));
    acc = 0;
    n = 0;
  }
  // A symbol of the fixed literal/length code.
  void Fixed(int sym) {
    if (sym < 144)
      Code(0x30 + sym, 8);
    else if (sym < 256)
      Code(0x190 + sym - 144, 9);
    else if (sym < 280)
      Code(sym - 256, 7);
    else
      Code(0xC0 + sym - 280, 8);
  }
};

// A stored block of `history`, then a fixed block with one match of length code 285 (its 16 extra
// bits) from distance code `dist_code`, then 'Z'.
Bytes Deflate64Stream(const Bytes& history, uint32_t len_extra, int dist_code, uint32_t dist_extra) {
  BitWriter w;
  size_t at = 0;
  while (at < history.size()) {
    size_t n = std::min<size_t>(65535, history.size() - at);
    w.Put(0, 1);
    w.Put(0, 2);
    w.Flush();
    w.out.push_back(uint8_t(n));
    w.out.push_back(uint8_t(n >> 8));
    w.out.push_back(uint8_t(~n));
    w.out.push_back(uint8_t(~n >> 8));
    w.out.insert(w.out.end(), history.begin() + long(at), history.begin() + long(at + n));
    at += n;
  }
  w.Put(1, 1);
  w.Put(1, 2);
  w.Fixed(285);
  w.Put(len_extra, 16);
  w.Code(uint32_t(dist_code), 5);
  w.Put(dist_extra, 14);
  w.Fixed('Z');
  w.Fixed(256);
  w.Flush();
  return w.out;
}

TEST(ZipDecoders, Inflate64UsesItsOwnLengthAndDistanceCodes) {
  const Bytes history = Noise(70000, 7);
  struct Case {
    uint32_t len_extra;
    int dist_code;
    uint32_t dist_extra;
  };
  // Length 3 + extra; distance codes 30 and 31 start at 32769 and 49153; 65536 is the whole window.
  for (Case c : {Case{997, 30, 5}, Case{0, 31, 0}, Case{65535, 31, 16383}, Case{40000, 30, 100}}) {
    const uint32_t len = 3 + c.len_extra, dist = (c.dist_code == 30 ? 32769 : 49153) + c.dist_extra;
    SCOPED_TRACE("length " + std::to_string(len) + " distance " + std::to_string(dist));
    Bytes want = history;
    for (uint32_t i = 0; i < len; ++i) want.push_back(want[want.size() - dist]);
    want.push_back('Z');
    const Bytes packed = Deflate64Stream(history, c.len_extra, c.dist_code, c.dist_extra);
    auto d = MakeDecoder(kMethodDeflate64, 0, want.size(), Feed(packed, 5000));
    Bytes out;
    std::string err;
    ASSERT_TRUE(Drain(*d, 10007, out, &err)) << err;
    EXPECT_TRUE(out == want);
    // Plain deflate reads the same bits as length 258 without extra bits: something else, or an error.
    auto plain = MakeInflate64(Feed(packed, 5000), false);
    Bytes other;
    EXPECT_FALSE(Drain(*plain, 10007, other) && other == want);
  }
}

TEST(ZipDecoders, Inflate64RefusesADistanceBeforeTheStart) {
  const Bytes packed = Deflate64Stream(Noise(1000, 8), 5, 30, 0);
  auto d = MakeDecoder(kMethodDeflate64, 0, 2000, Feed(packed, 512));
  Bytes out;
  std::string err;
  EXPECT_FALSE(Drain(*d, 4096, out, &err));
  EXPECT_EQ(err, "distance too far back");
}

// One stored entry laid out as a local header and its data, with the Entry the directory would give.
struct OneEntry {
  Bytes file;
  Entry e;
};

OneEntry MakeEntry(uint16_t method, uint16_t flags, const Bytes& data, const Bytes& packed) {
  OneEntry z;
  z.e.name = z.e.raw_name = "victim.txt";
  z.e.method = method;
  z.e.flags = flags;
  z.e.crc = uint32_t(crc32(0, data.data(), uInt(data.size())));
  z.e.size = data.size();
  z.e.compressed_size = packed.size();
  auto le = [&z](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) z.file.push_back(uint8_t(v >> (8 * i)));
  };
  le(0x04034b50, 4);
  le(63, 2);
  le(flags, 2);
  le(method, 2);
  le(0, 4);
  le(z.e.crc, 4);
  le(uint32_t(packed.size()), 4);
  le(uint32_t(data.size()), 4);
  le(uint32_t(z.e.raw_name.size()), 2);
  le(0, 2);
  z.file.insert(z.file.end(), z.e.raw_name.begin(), z.e.raw_name.end());
  z.file.insert(z.file.end(), packed.begin(), packed.end());
  return z;
}

EntryResult ReadOne(const OneEntry& z, Bytes* out = nullptr) {
  ReadEveryMethod();
  MemorySource src(z.file.data(), z.file.size());
  return ReadEntry(src, z.e, ReadOptions{}, [out](const uint8_t* d, size_t n) {
    if (out) out->insert(out->end(), d, d + n);
    return true;
  });
}

TEST(ZipDecoders, FlippedOrCutDataIsAnErrorThroughReadEntry) {
  const Bytes data = Text(200000, 9);
  std::mt19937 rnd(10);
  for (uint16_t m : kLibraryMethods) {
    uint16_t flags = 0;
    const Bytes packed = Compress(m, data, &flags);
    OneEntry good = MakeEntry(m, flags, data, packed);
    Bytes out;
    ASSERT_TRUE(ReadOne(good, &out).ok()) << MethodName(m);
    ASSERT_TRUE(out == data);
    const size_t start = good.file.size() - packed.size();
    for (int k = 0; k < 12; ++k) {
      OneEntry bad = good;
      // The first bytes of each stream, past the zip LZMA header (whose version bytes are not
      // read and whose dictionary size may grow or shrink harmlessly), then anywhere.
      const size_t head = m == kMethodLzma ? 9 : 0;
      size_t at = k < 3 ? head + size_t(k) * 5 : rnd() % (packed.size() * 9 / 10);
      bad.file[start + at] ^= uint8_t(1u << (rnd() % 8));
      EntryResult r = ReadOne(bad);
      SCOPED_TRACE(MethodName(m) + " flip at " + std::to_string(at));
      EXPECT_FALSE(r.ok());
      EXPECT_TRUE(r.status == EntryStatus::kDataError || r.status == EntryStatus::kCrcMismatch ||
                  r.status == EntryStatus::kSizeMismatch)
          << r.message;
    }
    // Cut short, with the directory's compressed size matching the cut: the data ends early.
    for (size_t keep : {size_t(0), size_t(7), packed.size() / 2, packed.size() - 1}) {
      Bytes cut(packed.begin(), packed.begin() + long(keep));
      EntryResult r = ReadOne(MakeEntry(m, flags, data, cut));
      SCOPED_TRACE(MethodName(m) + " cut to " + std::to_string(keep));
      EXPECT_EQ(r.status, EntryStatus::kDataError) << r.message;
      EXPECT_NE(r.message.find("damaged archive"), std::string::npos) << r.message;
    }
  }
}

// A Zip64 field may claim any size, up to 2^64 - 1.  Such an entry ends long before that size, so
// reading it is a size mismatch; a watchdog cancels the read, so a reader that stops making
// progress fails here instead of hanging.
TEST(ZipDecoders, LargestClaimedSizeEndsAsAMismatch) {
  const Bytes data = Text(5000, 13);
  for (uint16_t m : kLibraryMethods) {
    uint16_t flags = 0;
    const Bytes packed = Compress(m, data, &flags);
    OneEntry z = MakeEntry(m, flags, data, packed);
    z.e.size = UINT64_MAX;
    std::atomic<bool> cancel{false}, done{false};
    std::thread watchdog([&] {
      for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      cancel = true;
    });
    ReadOptions opt;
    opt.cancel = &cancel;
    MemorySource src(z.file.data(), z.file.size());
    EntryResult r = ReadEntry(src, z.e, opt, [](const uint8_t*, size_t) { return true; });
    done = true;
    watchdog.join();
    SCOPED_TRACE(MethodName(m));
    EXPECT_TRUE(r.status == EntryStatus::kSizeMismatch || r.status == EntryStatus::kDataError) << r.message;
  }
}

#ifdef __linux__
// Reads the entry with 1 GiB of address space; exits 0 when that worked.
[[noreturn]] void ReadWithLittleMemory(const OneEntry& z) {
  rlimit lim{};
  lim.rlim_cur = lim.rlim_max = rlim_t(1) << 30;
  setrlimit(RLIMIT_AS, &lim);
  EntryResult r = ReadOne(z);
  std::fprintf(stderr, "%s\n", r.message.c_str());
  std::_Exit(r.ok() ? 0 : 1);
}

// The LZMA header names the dictionary size, up to 4 GiB; a small entry that asks for that much
// still reads in a process with far less address space.
TEST(ZipDecodersDeathTest, LzmaDictionaryFollowsTheEntrySize) {
  const Bytes data = Text(5000, 14);
  uint16_t flags = 0;
  Bytes packed = Compress(kMethodLzma, data, &flags);
  for (size_t i = 5; i < 9; ++i) packed[i] = 0xff;
  const OneEntry z = MakeEntry(kMethodLzma, flags, data, packed);
  EXPECT_EXIT(ReadWithLittleMemory(z), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(ZipDecoders, Deflate64DamageIsAnError) {
  const Bytes history = Noise(70000, 11);
  const Bytes packed = Deflate64Stream(history, 997, 30, 5);
  Bytes want = history;
  for (int i = 0; i < 1000; ++i) want.push_back(want[want.size() - 32774]);
  want.push_back('Z');
  OneEntry good = MakeEntry(kMethodDeflate64, 0, want, packed);
  ASSERT_TRUE(ReadOne(good).ok());
  // The block header after the stored blocks (its type bits) and the stored lengths.
  const size_t start = good.file.size() - packed.size();
  for (size_t at : {size_t(0), size_t(1), size_t(3), packed.size() - 8, packed.size() - 4}) {
    OneEntry bad = good;
    bad.file[start + at] ^= 0x42;
    EntryResult r = ReadOne(bad);
    EXPECT_FALSE(r.ok()) << "flip at " << at;
  }
  Bytes cut(packed.begin(), packed.end() - 3);
  EntryResult r = ReadOne(MakeEntry(kMethodDeflate64, 0, want, cut));
  EXPECT_EQ(r.status, EntryStatus::kDataError) << r.message;
}

TEST(ZipDecoders, UnknownMethodIsNamedByNumber) {
  const Bytes data = Text(100, 12);
  EntryResult r = ReadOne(MakeEntry(7, 0, data, data));
  EXPECT_EQ(r.status, EntryStatus::kUnsupportedMethod);
  EXPECT_NE(r.message.find("method 7"), std::string::npos) << r.message;
  EXPECT_FALSE(CanDecode(7));
  EXPECT_EQ(MethodLabel(7), "Unk:7");
  for (uint16_t m : {kMethodDeflate64, kMethodBzip2, kMethodLzma, kMethodZstd, kMethodXz}) EXPECT_TRUE(CanDecode(m));
}

TEST(ZipDecoders, AProgramThatLeavesTheDecodersOutReadsOnlyStoredAndDeflate) {
  const Bytes data = Text(5000, 13);
  uint16_t flags = 0;
  const OneEntry bzip2 = MakeEntry(kMethodBzip2, flags, data, Compress(kMethodBzip2, data, &flags));
  ASSERT_TRUE(ReadOne(bzip2).ok());
  SetMethodDecoders(nullptr);
  MemorySource src(bzip2.file.data(), bzip2.file.size());
  EntryResult r = ReadEntry(src, bzip2.e, ReadOptions{}, [](const uint8_t*, size_t) { return true; });
  ReadEveryMethod();
  EXPECT_EQ(r.status, EntryStatus::kUnsupportedMethod);
  EXPECT_NE(r.message.find("bzip2"), std::string::npos) << r.message;
  EXPECT_TRUE(ReadOne(MakeEntry(kMethodStored, 0, data, data)).ok());
}

}  // namespace
}  // namespace vp::zip
