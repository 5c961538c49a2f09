/*
 * Walks a complete deflate stream block by block, decoding Huffman codes only far enough to learn
 * where each block ends, and records the bit where the final block starts and the bit just past
 * it. Walker keeps one bit position over the whole buffer, and Run hands each block to Stored,
 * Symbols, or Header then Symbols. ContinueStream uses that result to turn the stream into one
 * that another can follow, and the stored-block writers emit byte-aligned blocks.
 */
#include "zip/deflate_join.h"

#include <bit>
#include <cstring>

namespace vp::zip {
namespace {

// Peek copies eight bytes straight into a uint64_t with byte 0 as the lowest bits, which matches
// deflate's bit order only on a little-endian host; dropping the bits below pos_ still leaves at
// least 64 - 7 = 57 usable bits.
static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian words");

constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr int kMaxBits = 15;

// A canonical Huffman code: codes up to kFastBits long are looked up in one step, longer ones
// (rare) are decoded a bit at a time.
class Code {
 public:
  static constexpr int kFastBits = 10;

  // False when the lengths over-subscribe the code.  An incomplete code is accepted; its unused
  // bit patterns fail to decode.
  bool Build(const uint8_t* lengths, int n) {
    std::memset(count_, 0, sizeof count_);
    for (int s = 0; s < n; ++s) ++count_[lengths[s]];
    count_[0] = 0;
    // left counts the unused bit patterns at each length: each length doubles them and each code
    // spends one, so lengths 1, 1, 1 give 2 - 3 = -1, an over-subscribed code.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      left = (left << 1) - count_[len];
      if (left < 0) return false;
    }
    uint16_t offset[kMaxBits + 2];
    uint16_t next_code[kMaxBits + 1];
    offset[1] = 0;
    int code = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      offset[len + 1] = uint16_t(offset[len] + count_[len]);
      code = (code + count_[len - 1]) << 1;
      next_code[len] = uint16_t(code);
    }
    std::memset(fast_, 0, sizeof fast_);
    for (int s = 0; s < n; ++s) {
      int len = lengths[s];
      if (!len) continue;
      symbols_[offset[len]++] = uint16_t(s);
      if (len > kFastBits) continue;
      unsigned c = next_code[len]++, rev = 0;
      // Deflate sends a code's most significant bit first into the low end of the stream, so the
      // table is indexed by the code reversed; a 3-bit code fills every 8th slot, 128 in all.
      for (int b = 0; b < len; ++b) rev |= ((c >> b) & 1u) << (len - 1 - b);
      for (unsigned r = rev; r < (1u << kFastBits); r += 1u << len) fast_[r] = uint16_t((s << 4) | len);
    }
    return true;
  }

  // Decodes the symbol at the low end of `bits`; -1 when no code matches.
  int Decode(uint64_t bits, int& len) const {
    uint16_t e = fast_[bits & ((1u << kFastBits) - 1)];
    if (e) {
      len = e & 15;
      return e >> 4;
    }
    // Slow path for codes longer than kFastBits: one bit per step, most significant first, until
    // the code lies within the count_[l] codes of length l that start at first.
    int code = 0, first = 0, index = 0;
    for (int l = 1; l <= kMaxBits; ++l) {
      code |= int(bits & 1);
      bits >>= 1;
      int c = count_[l];
      if (code - first < c) {
        len = l;
        return symbols_[index + code - first];
      }
      index += c;
      first = (first + c) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  // Each slot packs symbol << 4 | length; a length is at least 1, so a zero slot means the pattern
  // needs more than kFastBits bits or is unused.
  uint16_t fast_[1u << kFastBits];
  uint16_t count_[kMaxBits + 1];
  uint16_t symbols_[288];
};

struct FixedCodes {
  Code literal, distance;
  FixedCodes() {
    uint8_t l[288];
    // Deflate's fixed lengths: literals 0-143 take 8 bits, 144-255 9, 256-279 7, 280-287 8; the 30
    // distance codes of 5 bits form an incomplete code, which Build accepts.
    for (int s = 0; s < 288; ++s) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    literal.Build(l, 288);
    uint8_t d[30];
    std::memset(d, 5, sizeof d);
    distance.Build(d, 30);
  }
};

class Walker {
 public:
  Walker(const uint8_t* data, size_t size) : p_(data), n_(size), limit_(uint64_t(size) * 8) {}

  bool Run(FinalBlock& out) {
    static const FixedCodes fixed;
    for (;;) {
      const uint64_t header = pos_;
      const uint64_t v = Peek();
      const bool final = v & 1;
      pos_ += 3;
      bool ok;
      switch ((v >> 1) & 3) {
        case 0:
          ok = Stored();
          break;
        case 1:
          ok = Symbols(fixed.literal, fixed.distance);
          break;
        case 2:
          ok = Header() && Symbols(literal_, distance_);
          break;
        default:
          return false;
      }
      // Past the data Peek yields zeros, so a block may run beyond it; the position is checked
      // against the data's size in bits after every block.
      if (!ok || pos_ > limit_) return false;
      if (final) {
        out = {header, pos_};
        return true;
      }
    }
  }

 private:
  // At least 57 bits from the current position; zeros past the end of the data.
  uint64_t Peek() const {
    const size_t at = size_t(pos_ >> 3);
    uint64_t v = 0;
    if (at + 8 <= n_) {
      std::memcpy(&v, p_ + at, 8);
    } else {
      for (size_t i = 0; i < 8 && at + i < n_; ++i) v |= uint64_t(p_[at + i]) << (8 * i);
    }
    return v >> (pos_ & 7);
  }

  bool Stored() {
    // LEN and NLEN start at the next byte boundary; the block's bytes are skipped unread, and
    // Run's limit check catches a LEN that runs past the data.
    pos_ = (pos_ + 7) & ~uint64_t(7);
    const size_t at = size_t(pos_ >> 3);
    if (at + 4 > n_) return false;
    const unsigned len = p_[at] | (p_[at + 1] << 8), nlen = p_[at + 2] | (p_[at + 3] << 8);
    if ((len ^ 0xFFFFu) != nlen) return false;
    pos_ += (4 + uint64_t(len)) * 8;
    return true;
  }

  bool Header() {
    uint64_t v = Peek();
    const int nlit = int(v & 31) + 257, ndist = int((v >> 5) & 31) + 1, ncode = int((v >> 10) & 15) + 4;
    pos_ += 14;
    if (nlit > 286 || ndist > 30) return false;
    uint8_t lengths[320] = {};
    for (int i = 0; i < ncode; ++i) {
      lengths[kCodeLengthOrder[i]] = uint8_t(Peek() & 7);
      pos_ += 3;
    }
    if (!lengths_code_.Build(lengths, 19)) return false;
    std::memset(lengths, 0, 19);
    const int total = nlit + ndist;
    for (int i = 0; i < total;) {
      v = Peek();
      int len;
      const int sym = lengths_code_.Decode(v, len);
      if (sym < 0) return false;
      pos_ += len;
      v >>= len;
      if (sym < 16) {
        lengths[i++] = uint8_t(sym);
        continue;
      }
      int repeat;
      uint8_t value = 0;
      // Code 16 repeats the previous length 3-6 times (2 extra bits), 17 writes 3-10 zeros (3
      // bits), 18 writes 11-138 zeros (7 bits); a leading 16 has nothing to repeat.
      if (sym == 16) {
        if (i == 0) return false;
        value = lengths[i - 1];
        repeat = 3 + int(v & 3);
        pos_ += 2;
      } else if (sym == 17) {
        repeat = 3 + int(v & 7);
        pos_ += 3;
      } else {
        repeat = 11 + int(v & 127);
        pos_ += 7;
      }
      if (i + repeat > total) return false;
      std::memset(lengths + i, value, size_t(repeat));
      i += repeat;
    }
    // Without a length for code 256 the block could never end.
    if (pos_ > limit_ || lengths[256] == 0) return false;
    return literal_.Build(lengths, nlit) && distance_.Build(lengths + nlit, ndist);
  }

  // Skips the symbols of a compressed block up to and including its end-of-block code.
  bool Symbols(const Code& literal, const Code& distance) {
    for (;;) {
      uint64_t v = Peek();
      int len;
      int sym = literal.Decode(v, len);
      // Up to three literals per load: each code takes at most 15 of the 57 bits loaded.
      for (int k = 1; k < 3 && unsigned(sym) < 256; ++k) {
        pos_ += len;
        v >>= len;
        sym = literal.Decode(v, len);
      }
      // Here sym is the third literal of this load, or -1, which the unsigned compare above also
      // stopped on.
      if (sym < 256) {
        if (sym < 0) return false;
        pos_ += len;
        // Zeros past the data can decode as literals without end; this bound stops that.
        if (pos_ > limit_) return false;
        continue;
      }
      if (sym == 256) {
        pos_ += len;
        return true;
      }
      // A match needs up to 48 bits: reload from its length code.
      v = Peek();
      sym -= 257;
      if (sym >= 29) return false;
      unsigned used = unsigned(len) + kLengthExtra[sym];
      v >>= used;
      const int dist = distance.Decode(v, len);
      if (dist < 0 || dist >= 30) return false;
      pos_ += used + unsigned(len) + kDistanceExtra[dist];
      if (pos_ > limit_) return false;
    }
  }

  const uint8_t* p_;
  size_t n_;
  uint64_t limit_;
  uint64_t pos_ = 0;
  Code lengths_code_, literal_, distance_;
};

}  // namespace

bool FindFinalBlock(const uint8_t* data, size_t size, FinalBlock& out) {
  Walker w(data, size);
  return w.Run(out);
}

size_t ContinueStream(uint8_t* data, size_t size) {
  FinalBlock fb;
  if (!FindFinalBlock(data, size, fb)) return 0;
  data[fb.header_bit >> 3] &= uint8_t(~(1u << (fb.header_bit & 7)));
  const uint64_t end = fb.end_bit;
  if ((end & 7) == 0) return size_t(end >> 3);  // already on a byte boundary: the next block can start there
  // An empty non-final stored block: three zero header bits, zero padding to the byte boundary,
  // then LEN 0 and NLEN 0xFFFF.
  data[end >> 3] &= uint8_t((1u << (end & 7)) - 1);
  // end lies inside the data, so at is at most size + 1 and the result at most size + 5, the room
  // kContinueSlack asks for.
  size_t at = size_t((end + 3 + 7) >> 3);
  for (size_t i = size_t((end + 7) >> 3); i < at; ++i) data[i] = 0;
  const uint8_t tail[4] = {0x00, 0x00, 0xFF, 0xFF};
  std::memcpy(data + at, tail, 4);
  return at + 4;
}

size_t StoredBlocksSize(size_t size) {
  // Each block carries up to 0xFFFF bytes behind a 5-byte header and empty data still takes one
  // block, so 0 gives 5 and 0x10000 gives 0x10000 + 10.
  size_t blocks = size ? (size + 0xFFFE) / 0xFFFF : 1;
  return size + 5 * blocks;
}

size_t WriteStoredBlocks(const uint8_t* in, size_t size, uint8_t* out, bool final) {
  uint8_t* o = out;
  do {
    const size_t n = size < 0xFFFF ? size : 0xFFFF;
    const bool last = n == size;
    // A whole header byte: BFINAL in bit 0, BTYPE 00 and zero padding, since the block starts on a
    // byte boundary; LEN and its complement NLEN follow, low byte first.
    o[0] = (final && last) ? 1 : 0;
    o[1] = uint8_t(n);
    o[2] = uint8_t(n >> 8);
    o[3] = uint8_t(~n);
    o[4] = uint8_t(~n >> 8);
    std::memcpy(o + 5, in, n);
    o += 5 + n;
    in += n;
    size -= n;
  } while (size);
  return size_t(o - out);
}

}  // namespace vp::zip
