/*
 * Decodes a Deflate or Deflate64 stream as a resumable state machine behind the Decoder interface.
 * Read fills the caller's buffer and keeps its place between calls: block header, then stored
 * bytes or coded symbols, back to the header, and done after the last block. Input arrives through
 * InputFn into a 64 KiB buffer and is consumed lowest bit first from a 64-bit bit buffer. Every
 * output byte also goes into a 64 KiB window that back references copy from, and a match longer
 * than the space left is finished on the next call.
 */
#include "zip/inflate64.h"

#include <array>
#include <cstring>
#include <vector>

namespace vp::zip {
namespace {

constexpr int kMaxBits = 15;
constexpr int kFastBits = 10;
constexpr int kMaxLitCodes = 288;
constexpr int kMaxDistCodes = 32;
// The window covers the farthest Deflate64 distance: base 49153 plus 14 extra bits reaches 65536.
constexpr size_t kWindow = size_t(1) << 16;
constexpr size_t kWindowMask = kWindow - 1;

// A length is its base plus that many extra bits: index 8 has base 11 and one extra bit, giving 11
// or 12.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances work the same way: index 4 gives 5 or 6. Indexes 30 and 31 are accepted only for
// Deflate64.
constexpr uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic header stores the lengths of the code-length code.
constexpr uint8_t kCodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: counts and symbols by length for the general case, and a table indexed
// by the next kFastBits input bits for the codes that fit (entry = symbol << 4 | length, 0 = none).
struct Huffman {
  std::array<uint16_t, kMaxBits + 1> count{};
  std::array<uint16_t, kMaxLitCodes> symbol{};
  std::array<uint16_t, size_t(1) << kFastBits> fast{};

  // False for an over-subscribed code, or an incomplete one unless it has a single one-bit code
  // (allowed for the code-length code only when complete).
  bool Build(const uint8_t* lengths, int n, bool code_lengths) {
    count.fill(0);
    fast.fill(0);
    for (int i = 0; i < n; ++i) count[lengths[i]]++;
    // Cleared so that unused symbols take no codes.
    count[0] = 0;
    // left is how many codes of the current length are still free. Lengths {1, 1, 1} leave 2 - 3 =
    // -1 at length 1, which is over-subscribed.
    int left = 1, max_len = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      left <<= 1;
      left -= count[len];
      if (left < 0) return false;
      if (count[len]) max_len = len;
    }
    // A lone one-bit code leaves codes unused but passes for literal and distance codes. An
    // all-zero set (max_len 0) passes as well.
    if (left > 0 && max_len > 0 && (code_lengths || max_len != 1)) return false;
    std::array<uint16_t, kMaxBits + 2> offs{};
    // offs[len] is where symbols of that length start in symbol, so symbol lists them by length,
    // then by value.
    for (int len = 1; len < kMaxBits; ++len) offs[len + 1] = uint16_t(offs[len] + count[len]);
    for (int i = 0; i < n; ++i)
      if (lengths[i]) symbol[offs[lengths[i]]++] = uint16_t(i);
    uint32_t code = 0;
    int index = 0;
    for (int len = 1; len <= kFastBits; ++len) {
      for (int k = 0; k < count[len]; ++k, ++code, ++index) {
        uint32_t rev = 0;
        // Canonical codes are assigned in increasing order and read highest bit first, while the
        // buffer delivers the lowest bit first, so each code is reversed. Each entry repeats every
        // 2^len slots so that any following bits find it: a 3-bit code fills 128 of 1024 slots.
        // Codes longer than kFastBits stay out of the table.
        for (int b = 0; b < len; ++b) rev |= ((code >> b) & 1u) << (len - 1 - b);
        for (uint32_t i = rev; i < fast.size(); i += 1u << len) fast[i] = uint16_t(symbol[index] << 4 | len);
      }
      code <<= 1;
    }
    return true;
  }
};

class Inflate64 final : public Decoder {
 public:
  Inflate64(InputFn input, bool deflate64)
      : input_(std::move(input)), deflate64_(deflate64), in_(size_t(1) << 16), win_(kWindow) {}

  DecodeStatus Read(uint8_t* out, size_t cap, size_t& got) override {
    got = 0;
    // Returns kOk once cap bytes are produced. kEnd comes after the final block, and got then
    // holds what this call produced before it.
    while (got < cap) {
      // A pending match is finished before any new symbol is read.
      if (copy_len_) {
        CopyMatch(out, cap, got);
        continue;
      }
      bool ok = true;
      switch (state_) {
        case State::kHeader:
          if (last_block_) {
            state_ = State::kDone;
            break;
          }
          ok = BlockHeader();
          break;
        case State::kStored:
          if (stored_left_ == 0) {
            state_ = State::kHeader;
            break;
          }
          Put(out, got, uint8_t(Bits(8)));
          --stored_left_;
          break;
        case State::kCodes:
          ok = Symbol(out, got);
          break;
        case State::kDone:
          return DecodeStatus::kEnd;
      }
      // Checked after every step, so a failed read, or bits taken from padding, ends decoding even
      // when the step itself looked valid.
      if (read_failed_) return Fail(DecodeStatus::kReadFailed, "read failed");
      if (overrun_) return Fail(DecodeStatus::kDataError, "compressed data ends early");
      if (!ok) return DecodeStatus::kDataError;
    }
    return DecodeStatus::kOk;
  }

 private:
  enum class State { kHeader, kStored, kCodes, kDone };

  DecodeStatus Fail(DecodeStatus s, const char* what) {
    if (error_.empty()) error_ = what;
    return s;
  }
  bool Bad(const char* what) {
    error_ = what;
    return false;
  }

  // Keeps at least 57 bits in the buffer; past the end of the input it adds zero bytes and
  // remembers how many, so reading into them is caught.
  void Refill() {
    // Adds bytes only while at most 56 bits are held, so buf_ never exceeds 64 bits: at 50 bits
    // one byte makes 58 and the loop ends.
    while (bits_ <= 56) {
      if (in_pos_ == in_len_) {
        if (!in_end_) {
          size_t n = input_(in_.data(), in_.size());
          // SIZE_MAX means the read failed; it ends the input like an empty read.
          if (n == SIZE_MAX) read_failed_ = true;
          if (n == SIZE_MAX || n == 0) {
            in_end_ = true;
          } else {
            in_pos_ = 0;
            in_len_ = n;
            continue;
          }
        }
        // Zero bytes need no OR; only bits_ and pad_ grow.
        bits_ += 8;
        pad_ += 8;
        continue;
      }
      buf_ |= uint64_t(in_[in_pos_++]) << bits_;
      bits_ += 8;
    }
  }
  void Drop(int n) {
    buf_ >>= n;
    bits_ -= n;
    // The top pad_ bits are padding, so bits_ below pad_ means a padding bit was consumed: with 16
    // real bits and 48 padding, dropping 20 leaves 44.
    if (bits_ < pad_) overrun_ = true;
  }
  uint32_t Bits(int n) {
    if (bits_ < n) Refill();
    uint32_t v = uint32_t(buf_ & ((uint64_t(1) << n) - 1));
    Drop(n);
    return v;
  }
  int Decode(const Huffman& h) {
    if (bits_ < kMaxBits) Refill();
    // The low nibble of a fast entry is the code length; 0 sends the code to the slow walk.
    uint16_t e = h.fast[buf_ & ((1u << kFastBits) - 1)];
    if (e & 15) {
      Drop(e & 15);
      return e >> 4;
    }
    // Adds one bit per length and compares against the first code of that length. -1 means the
    // bits match no code of an incomplete table.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code |= int((buf_ >> (len - 1)) & 1);
      int count = h.count[len];
      if (code - count < first) {
        Drop(len);
        return h.symbol[index + (code - first)];
      }
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return -1;
  }

  void Put(uint8_t* out, size_t& got, uint8_t b) {
    out[got++] = b;
    win_[pos_++ & kWindowMask] = b;
  }

  void CopyMatch(uint8_t* out, size_t cap, size_t& got) {
    // Limited to the space left; the rest stays in copy_len_ for the next call.
    size_t n = std::min<size_t>(copy_len_, cap - got);
    copy_len_ -= uint32_t(n);
    uint8_t* w = win_.data();
    size_t from = size_t(pos_ - copy_dist_) & kWindowMask, to = size_t(pos_) & kWindowMask;
    // Without wrap-around and overlap the bytes go as blocks; otherwise one at a time.
    if (copy_dist_ >= n && from + n <= kWindow && to + n <= kWindow) {
      std::memmove(w + to, w + from, n);
      std::memcpy(out + got, w + to, n);
      got += n;
      pos_ += n;
      return;
    }
    // An overlapping copy, such as distance 1 and length 5, must write each byte before reading it
    // again; here that repeats the last byte.
    for (size_t i = 0; i < n; ++i) {
      uint8_t b = w[(from + i) & kWindowMask];
      w[(to + i) & kWindowMask] = b;
      out[got++] = b;
    }
    pos_ += n;
  }

  bool BlockHeader() {
    last_block_ = Bits(1) != 0;
    switch (Bits(2)) {
      case 0: {
        Drop(bits_ % 8);  // to the next byte boundary: the buffer only ever holds whole bytes
        uint32_t len = Bits(16), nlen = Bits(16);
        // nlen must be the one's complement of len: length 5 comes with 0xFFFA.
        if (len != (~nlen & 0xffff)) return Bad("stored block length is damaged");
        stored_left_ = len;
        state_ = State::kStored;
        return true;
      }
      case 1:
        // The fixed tables are built once, on the first fixed block.
        if (!fixed_built_) BuildFixed();
        lit_ = &fixed_lit_;
        dist_ = &fixed_dist_;
        state_ = State::kCodes;
        return true;
      case 2:
        if (!DynamicTables()) return false;
        lit_ = &dyn_lit_;
        dist_ = &dyn_dist_;
        state_ = State::kCodes;
        return true;
      default:
        return Bad("invalid block type");
    }
  }

  void BuildFixed() {
    uint8_t l[kMaxLitCodes];
    int i = 0;
    for (; i < 144; ++i) l[i] = 8;
    for (; i < 256; ++i) l[i] = 9;
    for (; i < 280; ++i) l[i] = 7;
    for (; i < 288; ++i) l[i] = 8;
    fixed_lit_.Build(l, kMaxLitCodes, false);
    uint8_t d[kMaxDistCodes];
    std::memset(d, 5, sizeof d);
    // All 32 distance codes get 5 bits; Symbol rejects 30 and 31 unless Deflate64, and also
    // rejects literal symbols 286 and 287.
    fixed_dist_.Build(d, kMaxDistCodes, false);
    fixed_built_ = true;
  }

  bool DynamicTables() {
    // The counts of literal/length codes, distance codes and code-length codes, each stored minus
    // a bias.
    int nlen = int(Bits(5)) + 257, ndist = int(Bits(5)) + 1, ncode = int(Bits(4)) + 4;
    if (nlen > 286 || ndist > (deflate64_ ? 32 : 30)) return Bad("too many length or distance codes");
    uint8_t lengths[kMaxLitCodes + kMaxDistCodes] = {};
    // Lengths not listed keep 0.
    for (int i = 0; i < ncode; ++i) lengths[kCodeOrder[i]] = uint8_t(Bits(3));
    Huffman codes;
    if (!codes.Build(lengths, 19, true)) return Bad("invalid code-length code");
    // Literal and distance lengths are read as one run, so a repeat may cross from one list into
    // the other.
    std::memset(lengths, 0, sizeof lengths);
    int index = 0;
    while (index < nlen + ndist) {
      int sym = Decode(codes);
      if (sym < 0) return Bad("invalid code length");
      // Keeps padding zeros from becoming code lengths.
      if (overrun_) return false;
      if (sym < 16) {
        lengths[index++] = uint8_t(sym);
        continue;
      }
      uint8_t value = 0;
      int repeat;
      // 16 repeats the previous length 3 to 6 times; 17 gives 3 to 10 zeros, and 18 gives 11 to
      // 138.
      if (sym == 16) {
        if (index == 0) return Bad("repeated length without a first length");
        value = lengths[index - 1];
        repeat = 3 + int(Bits(2));
      } else if (sym == 17) {
        repeat = 3 + int(Bits(3));
      } else {
        repeat = 11 + int(Bits(7));
      }
      if (index + repeat > nlen + ndist) return Bad("too many code lengths");
      while (repeat--) lengths[index++] = value;
    }
    // Without a code for symbol 256 the block could never end.
    if (lengths[256] == 0) return Bad("no end-of-block code");
    if (!dyn_lit_.Build(lengths, nlen, false)) return Bad("invalid literal/length code");
    if (!dyn_dist_.Build(lengths + nlen, ndist, false)) return Bad("invalid distance code");
    return true;
  }

  bool Symbol(uint8_t* out, size_t& got) {
    int sym = Decode(*lit_);
    if (sym < 0) return Bad("invalid literal/length code");
    if (sym < 256) {
      Put(out, got, uint8_t(sym));
      return true;
    }
    if (sym == 256) {
      state_ = State::kHeader;
      return true;
    }
    sym -= 257;
    // Symbols 286 and 287 have no length.
    if (sym >= 29) return Bad("invalid literal/length code");
    uint32_t len;
    // In Deflate64 the last length symbol takes 16 extra bits, giving 3 to 65538.
    if (sym == 28 && deflate64_)
      len = 3 + Bits(16);
    else
      len = kLengthBase[sym] + Bits(kLengthExtra[sym]);
    int dsym = Decode(*dist_);
    if (dsym < 0 || dsym >= (deflate64_ ? 32 : 30)) return Bad("invalid distance code");
    uint32_t dist = kDistBase[dsym] + Bits(kDistExtra[dsym]);
    // pos_ counts every byte produced so far, so a distance cannot reach before the first byte.
    if (dist > pos_) return Bad("distance too far back");
    // The copy itself happens on Read's next turn.
    copy_len_ = len;
    copy_dist_ = dist;
    return true;
  }

  InputFn input_;
  bool deflate64_;
  std::vector<uint8_t> in_;
  size_t in_pos_ = 0, in_len_ = 0;
  bool in_end_ = false, read_failed_ = false, overrun_ = false;
  // buf_ holds bits_ unread bits, with the next bit lowest.
  uint64_t buf_ = 0;
  int bits_ = 0, pad_ = 0;

  std::vector<uint8_t> win_;
  uint64_t pos_ = 0;  // bytes produced so far
  uint32_t copy_len_ = 0, copy_dist_ = 0;

  State state_ = State::kHeader;
  bool last_block_ = false;
  uint32_t stored_left_ = 0;
  bool fixed_built_ = false;
  Huffman fixed_lit_, fixed_dist_, dyn_lit_, dyn_dist_;
  const Huffman* lit_ = nullptr;
  const Huffman* dist_ = nullptr;
};

}  // namespace

// Nothing is read from the input until the first Read.
std::unique_ptr<Decoder> MakeInflate64(InputFn input, bool deflate64) {
  return std::make_unique<Inflate64>(std::move(input), deflate64);
}

}  // namespace vp::zip
