// Table-driven decoders: base64 four characters at a time, uuencode by line, quoted-printable.
// Full uuencoded lines also have a vector path for processors with SSSE3, chosen at run time.
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VP_X86_VECTOR 1
#endif

#include "mail/mail_format.h"

namespace vp::mail {
namespace {

constexpr uint8_t kSkip = 0x80;
constexpr uint8_t kPad = 0x40;

constexpr std::array<uint8_t, 256> MakeBase64Table() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = kSkip;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) t[uint8_t(alphabet[i])] = uint8_t(i);
  t['='] = kPad;
  return t;
}
constexpr std::array<uint8_t, 256> kBase64 = MakeBase64Table();

inline void Put3(uint8_t* o, uint32_t v) {
  o[0] = uint8_t(v >> 16);
  o[1] = uint8_t(v >> 8);
  o[2] = uint8_t(v);
}

// Three bytes stored as one four-byte write (the fourth is overwritten by the next group); the
// callers' buffers have that byte to spare.
inline void Put3Wide(uint8_t* o, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 0};
  std::memcpy(o, bytes, 4);
}

constexpr std::array<uint8_t, 256> MakeUuTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[size_t(c)] = uint8_t((c - 32) & 63);
  return t;
}
constexpr std::array<uint8_t, 256> kUu = MakeUuTable();

// The same with control characters marked, for the bulk decoder that must not run over a line end.
constexpr uint8_t kUuControl = 0x40;
constexpr std::array<uint8_t, 256> MakeUuCheckedTable() {
  std::array<uint8_t, 256> t = MakeUuTable();
  for (int c = 0; c < 0x20; ++c) t[size_t(c)] = kUuControl;
  return t;
}
constexpr std::array<uint8_t, 256> kUuChecked = MakeUuCheckedTable();

// Two characters at once (the first in the low byte, as two bytes load on a little-endian
// machine): their twelve bits, or kUuPairControl when either is a control character.
constexpr uint16_t kUuPairControl = 0x8000;
const uint16_t* UuPairTable() {
  static const std::array<uint16_t, 65536> table = [] {
    std::array<uint16_t, 65536> t{};
    for (uint32_t i = 0; i < 65536; ++i) {
      const uint8_t first = kUuChecked[i & 0xFF], second = kUuChecked[i >> 8];
      t[i] = ((first | second) & kUuControl) ? kUuPairControl : uint16_t(first << 6 | second);
    }
    return t;
  }();
  return table.data();
}

uint32_t Load2(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

#ifdef VP_X86_VECTOR
#define VP_SSSE3 __attribute__((target("ssse3")))

// Bit i set when byte i is a control character: min(byte, 0x1F) is the byte itself.
VP_SSSE3 inline int ControlBytes(__m128i x) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x));
}

// Sixteen characters (four groups a b c d) into twelve bytes at the start of the result: their
// 6-bit values, then a*64+b and c*64+d, then the 24-bit group, high byte first.
VP_SSSE3 inline __m128i DecodeUuGroups(__m128i x) {
  const __m128i v = _mm_and_si128(_mm_sub_epi8(x, _mm_set1_epi8(32)), _mm_set1_epi8(63));
  const __m128i pairs = _mm_maddubs_epi16(v, _mm_set1_epi32(0x01400140));
  const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  return _mm_shuffle_epi8(groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// A full line ('M', 45 bytes in 60 characters) at `in` (just after its count character) into
// `o`, which must have 52 bytes of room; reads the 64 bytes from `in`.  False when one of the 60
// characters is a control character.
VP_SSSE3 bool DecodeFullUuLine(const uint8_t* in, uint8_t* o) {
  const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
  const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
  const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
  // Of the last sixteen bytes only the first twelve are characters of the line.
  if ((ControlBytes(x0) | ControlBytes(x1) | ControlBytes(x2) | (ControlBytes(x3) & 0x0FFF)) != 0) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), DecodeUuGroups(x0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), DecodeUuGroups(x1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 24), DecodeUuGroups(x2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 36), DecodeUuGroups(x3));
  return true;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

// Bytes lo..hi as all ones, the others as zero.
VP_SSSE3 inline __m128i InRange(__m128i x, char lo, char hi) {
  return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(char(lo - 1))), _mm_cmplt_epi8(x, _mm_set1_epi8(char(hi + 1))));
}

// Sixteen base64 characters into twelve bytes at the start of `bytes`; false (nothing decoded)
// when one of them is not of the alphabet (a line end, padding, anything else).
VP_SSSE3 inline bool DecodeBase64Block(__m128i c, __m128i& bytes) {
  const __m128i upper = InRange(c, 'A', 'Z'), lower = InRange(c, 'a', 'z'), digit = InRange(c, '0', '9');
  const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+')), slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
  const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(plus, slash)));
  if (_mm_movemask_epi8(valid) != 0xFFFF) return false;
  // The value of each character: its code plus an offset that depends on its range.
  __m128i offset = _mm_and_si128(upper, _mm_set1_epi8(-65));
  offset = _mm_or_si128(offset, _mm_and_si128(lower, _mm_set1_epi8(-71)));
  offset = _mm_or_si128(offset, _mm_and_si128(digit, _mm_set1_epi8(4)));
  offset = _mm_or_si128(offset, _mm_and_si128(plus, _mm_set1_epi8(19)));
  offset = _mm_or_si128(offset, _mm_and_si128(slash, _mm_set1_epi8(16)));
  const __m128i v = _mm_add_epi8(c, offset);
  const __m128i pairs = _mm_maddubs_epi16(v, _mm_set1_epi32(0x01400140));
  const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  bytes = _mm_shuffle_epi8(groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
  return true;
}

// Runs of sixteen alphabet characters from `in` (n characters) into `out`, twelve bytes each and
// not a byte more (a group carried over from the last call may already have used the caller's
// spare bytes).  Returns the characters used.
VP_SSSE3 size_t DecodeBase64Blocks(const uint8_t* in, size_t n, uint8_t* out) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16, out += 12) {
    __m128i bytes;
    if (!DecodeBase64Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), bytes)) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const uint32_t last = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
    std::memcpy(out + 8, &last, 4);
  }
  return i;
}
#endif

}  // namespace

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

size_t Base64Decoder::Feed(const char* s, size_t n, uint8_t* out) {
  if (done) return 0;
  const uint8_t* in = reinterpret_cast<const uint8_t*>(s);
  uint8_t* o = out;
  size_t i = 0;
  while (i < n) {
    if (have == 0) {
      // Whole groups of alphabet characters: the common case, sixteen or four at a time.
#ifdef VP_X86_VECTOR
      if (HasSsse3()) {
        const size_t used = DecodeBase64Blocks(in + i, n - i, o);
        i += used;
        o += used / 4 * 3;
      }
#endif
      while (i + 4 <= n) {
        const uint32_t a = kBase64[in[i]], b = kBase64[in[i + 1]], c = kBase64[in[i + 2]], d = kBase64[in[i + 3]];
        if ((a | b | c | d) & (kSkip | kPad)) break;
        Put3Wide(o, (a << 18) | (b << 12) | (c << 6) | d);
        o += 3;
        i += 4;
      }
      if (i >= n) break;
    }
    const uint8_t t = kBase64[in[i++]];
    if (t == kPad) {
      o += Finish(o);
      done = true;
      break;
    }
    if (t & kSkip) continue;
    acc = (acc << 6) | t;
    if (++have == 4) {
      Put3(o, acc);
      o += 3;
      acc = 0;
      have = 0;
    }
  }
  return size_t(o - out);
}

size_t Base64Decoder::Finish(uint8_t* out) {
  size_t n = 0;
  if (have == 2) {
    out[0] = uint8_t(acc >> 4);
    n = 1;
  } else if (have == 3) {
    out[0] = uint8_t(acc >> 10);
    out[1] = uint8_t(acc >> 2);
    n = 2;
  }
  acc = 0;
  have = 0;
  return n;
}

int DecodeUuLine(std::string_view line, uint8_t* out) {
  if (line.empty()) return -1;
  // '`' stands for a count of 0; "end" (69) and anything else above 45 ends the data too.
  const int count = line[0] == '`' ? 0 : int(uint8_t(line[0])) - 32;
  if (count <= 0 || count > 45) return -1;
  const uint8_t* in = reinterpret_cast<const uint8_t*>(line.data()) + 1;
  const size_t avail = line.size() - 1;
  const int groups = (count + 2) / 3;
  uint8_t* o = out;
  if (avail >= size_t(groups) * 4) {
    for (int g = 0; g < groups; ++g, in += 4, o += 3)
      Put3Wide(o,
               (uint32_t(kUu[in[0]]) << 18) | (uint32_t(kUu[in[1]]) << 12) | (uint32_t(kUu[in[2]]) << 6) | kUu[in[3]]);
  } else {
    // A line whose trailing blanks were cut off: the missing characters count as blanks (0).
    for (int g = 0; g < groups; ++g, o += 3) {
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) {
        const size_t at = size_t(g) * 4 + size_t(k);
        v = (v << 6) | (at < avail ? kUu[in[at]] : 0);
      }
      Put3(o, v);
    }
  }
  return count;
}


size_t DecodeUuLines(std::string_view w, bool stop_at_dash, uint8_t* out, size_t& written) {
  // The longest line with a two-byte line end, and the 64 bytes the vector path reads.
  constexpr size_t kLongest = 1 + 64 + 2;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(w.data());
  const uint16_t* pairs = UuPairTable();
#ifdef VP_X86_VECTOR
  const bool vector = HasSsse3();
#endif
  uint8_t* o = out;
  size_t p = 0;
  while (p + kLongest < w.size()) {
    const uint8_t c = s[p];
    if (c < '!' || c > 'M' || (stop_at_dash && c == '-')) break;
    const int count = c - 32;
    const int groups = (count + 2) / 3;
    const size_t len = 1 + size_t(groups) * 4;
    const uint8_t e = s[p + len];
    if (e != '\n' && e != '\r') break;
    const uint8_t* in = s + p + 1;
#ifdef VP_X86_VECTOR
    if (vector && c == 'M') {
      if (!DecodeFullUuLine(in, o)) break;  // not a data line after all
    } else
#endif
    {
      uint32_t seen = 0;
      for (int g = 0; g < groups; ++g, in += 4) {
        const uint32_t hi = pairs[Load2(in)], lo = pairs[Load2(in + 2)];
        seen |= hi | lo;
        Put3Wide(o + g * 3, (hi << 12) | lo);
      }
      if (seen & kUuPairControl) break;  // not a data line after all; what was written is dropped
    }
    o += count;
    p += len + 1;
    if (s[p] == (e == '\r' ? '\n' : '\r')) ++p;
  }
  written = size_t(o - out);
  return p;
}

size_t DecodeQuotedPrintableLine(std::string_view line, uint8_t* out, bool& soft_break) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  soft_break = !line.empty() && line.back() == '=';
  if (soft_break) line.remove_suffix(1);
  uint8_t* o = out;
  size_t i = 0;
  while (i < line.size()) {
    const void* eq = std::memchr(line.data() + i, '=', line.size() - i);
    const size_t stop = eq ? size_t(static_cast<const char*>(eq) - line.data()) : line.size();
    std::memcpy(o, line.data() + i, stop - i);
    o += stop - i;
    i = stop;
    if (i >= line.size()) break;
    const int hi = i + 1 < line.size() ? Hex(line[i + 1]) : -1;
    const int lo = i + 2 < line.size() ? Hex(line[i + 2]) : -1;
    if (hi >= 0 && lo >= 0) {
      *o++ = uint8_t(hi * 16 + lo);
      i += 3;
    } else {
      *o++ = '=';  // not an escape: kept as written
      ++i;
    }
  }
  return size_t(o - out);
}

}  // namespace vp::mail
