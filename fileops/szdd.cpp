/*
 * Reads and writes the SZDD format: a 14-byte header, then LZSS data in which each control byte
 * describes the next eight items. A set bit is one literal byte and a clear bit is a two-byte back
 * reference into a 4096-byte ring window. Compress finds matches greedily through hash chains over
 * 3-byte prefixes. Expand replays them into a window that starts filled with blanks and is first
 * written at kStart, and Compress numbers its window positions to match. NameWhenCompressed and
 * ExpandedName map file names to and from their compressed form, with the replaced last character
 * kept in the header.
 */
#include "fileops/szdd.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/text.h"

namespace vp::szdd {
namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kStart = kWindow - 16;  // where the first byte goes in the window
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
// A match source is at most 4078 bytes back, below the window size, so the decoder's ring still
// holds those bytes when the reference is replayed.
constexpr size_t kMaxDistance = kWindow - kMaxMatch;
constexpr int kHashBits = 15;
// 15 bits give 32768 chain heads, and at most 48 candidates are tried per position, which bounds
// the search time on repetitive input.
constexpr int kChainLimit = 48;

// Hashes the three bytes at `p`, so the caller must have at least three bytes left.
uint32_t Hash(const unsigned char* p) {
  uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  // A multiplicative hash whose top 15 bits index `head`.
  return (v * 2654435761u) >> (32 - kHashBits);
}

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

// Byte 8 must be 'A', byte 9 is the kept name character, and bytes 10 to 13 give the expanded
// size, little-endian.
std::optional<Header> ReadHeader(std::string_view data) {
  if (data.size() < kHeaderSize || data.substr(0, kMagic.size()) != kMagic || data[8] != 'A') return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  return Header{data[9], Le32(p + 10)};
}

std::string Compress(std::string_view data, char missing) {
  const size_t n = data.size();
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  std::string out;
  out.reserve(kHeaderSize + n + n / 8 + 16);
  out.append(kMagic);
  out.push_back('A');
  out.push_back(missing);
  const uint32_t size = uint32_t(n);
  for (int i = 0; i < 4; ++i) out.push_back(char(size >> (8 * i)));

  // `head` holds the newest input position for each hash, and `prev` holds, for each position
  // modulo the window, the older position with the same hash. Each chain starts at -1, so `cand >=
  // 0` ends it.
  std::vector<int64_t> head(size_t(1) << kHashBits, -1);
  std::array<int64_t, kWindow> prev{};
  auto insert = [&](size_t pos) {
    // Only the last two bytes of the input are skipped, because they cannot start a 3-byte hash.
    if (pos + kMinMatch > n) return;
    uint32_t h = Hash(in + pos);
    prev[pos % kWindow] = head[h];
    head[h] = int64_t(pos);
  };

  size_t control_at = 0;
  // Starting at 8 makes the first item open a control byte. Each later eighth item opens another,
  // placed ahead of the items it describes.
  int bits = 8;
  size_t i = 0;
  while (i < n) {
    if (bits == 8) {
      control_at = out.size();
      out.push_back(0);
      bits = 0;
    }
    size_t best_len = 0, best_pos = 0;
    if (i + kMinMatch <= n) {
      const size_t limit = std::min(kMaxMatch, n - i);
      int64_t cand = head[Hash(in + i)];
      for (int chain = 0; cand >= 0 && i - size_t(cand) <= kMaxDistance && chain < kChainLimit; ++chain) {
        const unsigned char* a = in + cand;
        // The byte at index best_len is compared first: a candidate that differs there cannot give
        // a longer match than the current best.
        if (a[best_len < limit ? best_len : 0] == in[i + (best_len < limit ? best_len : 0)]) {
          size_t len = 0;
          while (len < limit && a[len] == in[i + len]) ++len;
          if (len > best_len) {
            best_len = len;
            best_pos = size_t(cand);
            if (len == limit) break;
          }
        }
        int64_t next = prev[size_t(cand) % kWindow];
        // A slot of `prev` can be overwritten by a newer position of another chain, so a link that
        // does not lead backwards ends the walk.
        if (next >= cand) break;
        cand = next;
      }
    }
    if (best_len >= kMinMatch) {
      // Input byte p sits in the decoder's window at (p + 4080) mod 4096. For example, best_pos
      // 100 becomes offset 84.
      const size_t offset = (best_pos + kStart) % kWindow;
      out.push_back(char(offset & 0xFF));
      // The low 8 bits of the offset go first, then its high 4 bits in the top nibble with length
      // minus 3 below them. Offset 4080 with length 5 gives 0xF0, 0xF2.
      out.push_back(char(((offset >> 4) & 0xF0) | (best_len - kMinMatch)));
      // Every covered position is hashed in, so later matches can start inside this one.
      for (size_t k = 0; k < best_len; ++k) insert(i + k);
      i += best_len;
    } else {
      out[control_at] = char(static_cast<unsigned char>(out[control_at]) | (1u << bits));
      out.push_back(char(in[i]));
      insert(i);
      ++i;
    }
    ++bits;
  }
  return out;
}

// The header size is used both as a bound on the output and as the check that must match at the
// end.
bool Expand(std::string_view file, std::string& out, std::string& error) {
  out.clear();
  auto header = ReadHeader(file);
  if (!header) {
    error = "not a compressed (SZDD) file";
    return false;
  }
  const size_t n = file.size();
  // Every two input bytes give at most 18 output bytes, so a larger size is a damaged header.
  if (uint64_t(header->size) > uint64_t(n) * 9 + 64) {
    error = "damaged: the header gives " + std::to_string(header->size) + " bytes for " + std::to_string(n) +
            " compressed ones";
    return false;
  }
  out.reserve(header->size);
  const auto* in = reinterpret_cast<const unsigned char*>(file.data());
  std::array<unsigned char, kWindow> window;
  window.fill(' ');
  size_t pos = kStart;
  size_t i = kHeaderSize;
  while (i < n) {
    unsigned control = in[i++];
    // Bits are taken from the lowest up. The group stops early when the input ends, so unused bits
    // of the last control byte are ignored.
    for (int bit = 0; bit < 8 && i < n; ++bit, control >>= 1) {
      if (control & 1) {
        window[pos] = in[i];
        out.push_back(char(in[i++]));
        pos = (pos + 1) % kWindow;
        continue;
      }
      if (i + 1 >= n) {
        error = "damaged: the data ends inside a back reference";
        return false;
      }
      size_t offset = in[i] | (size_t(in[i + 1] & 0xF0) << 4);
      size_t len = (in[i + 1] & 0x0F) + kMinMatch;
      i += 2;
      for (size_t k = 0; k < len; ++k) {
        // Copying byte by byte lets a reference overlap what it writes. A source one slot behind
        // `pos` with length 5 repeats one byte five times.
        unsigned char c = window[(offset + k) % kWindow];
        window[pos] = c;
        out.push_back(char(c));
        pos = (pos + 1) % kWindow;
      }
    }
    // Stops reading once the output passes the header size, so a damaged file cannot grow the
    // output far beyond it.
    if (out.size() > header->size) break;
  }
  if (out.size() != header->size) {
    error = "damaged: expands to " + std::to_string(out.size()) + " bytes where the header gives " +
            std::to_string(header->size);
    return false;
  }
  return true;
}

// The '_' replaces the last character only when the final component has an extension of three or
// more characters that does not already end in '_'. Otherwise '_' is appended and `missing` stays
// 0, so "dir.d/file" becomes "dir.d/file_".
CompressedName NameWhenCompressed(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  CompressedName r{std::string(name), 0};
  if (dot != std::string_view::npos && dot >= base && name.size() - dot - 1 >= 3 && name.back() != '_') {
    r.missing = name.back();
    r.name.back() = '_';
  } else {
    r.name.push_back('_');
  }
  return r;
}

std::string ExpandedName(std::string_view compressed_name, char missing) {
  // A lone "_" or a name without a trailing '_' is returned as it is.
  if (compressed_name.size() < 2 || compressed_name.back() != '_') return std::string(compressed_name);
  std::string out(compressed_name.substr(0, compressed_name.size() - 1));
  const auto kept = static_cast<unsigned char>(missing);
  if (kept != 0 && !IsUnsafeNameChar(kept) && missing != '_' && missing != '\\' && missing != '/') {
    bool upper = false, lower = false;
    for (char c : out) {
      upper |= c >= 'A' && c <= 'Z';
      lower |= c >= 'a' && c <= 'z';
    }
    // The kept character is upper-cased only when the name has capitals and no small letters:
    // "POEM.TX_" with 't' gives "POEM.TXT".
    out += upper && !lower ? char(std::toupper(kept)) : char(std::tolower(kept));
  }
  return out;
}

}  // namespace vp::szdd
