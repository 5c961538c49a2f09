/*
 * Checks whether a name is ASCII or well-formed UTF-8, and converts code page 437 names to UTF-8.
 * Each byte at or above 0x80 maps through a 128-entry table of UTF-8 strings.
 */
#include "zip/cp437.h"

namespace vp::zip {
namespace {

// Upper half of code page 437 (the lower half is ASCII).
const char8_t* const kHigh[128] = {
    u8"\u00C7", u8"\u00FC", u8"\u00E9", u8"\u00E2", u8"\u00E4", u8"\u00E0", u8"\u00E5", u8"\u00E7", u8"\u00EA",
    u8"\u00EB", u8"\u00E8", u8"\u00EF", u8"\u00EE", u8"\u00EC", u8"\u00C4", u8"\u00C5", u8"\u00C9", u8"\u00E6",
    u8"\u00C6", u8"\u00F4", u8"\u00F6", u8"\u00F2", u8"\u00FB", u8"\u00F9", u8"\u00FF", u8"\u00D6", u8"\u00DC",
    u8"\u00A2", u8"\u00A3", u8"\u00A5", u8"\u20A7", u8"\u0192", u8"\u00E1", u8"\u00ED", u8"\u00F3", u8"\u00FA",
    u8"\u00F1", u8"\u00D1", u8"\u00AA", u8"\u00BA", u8"\u00BF", u8"\u2310", u8"\u00AC", u8"\u00BD", u8"\u00BC",
    u8"\u00A1", u8"\u00AB", u8"\u00BB", u8"\u2591", u8"\u2592", u8"\u2593", u8"\u2502", u8"\u2524", u8"\u2561",
    u8"\u2562", u8"\u2556", u8"\u2555", u8"\u2563", u8"\u2551", u8"\u2557", u8"\u255D", u8"\u255C", u8"\u255B",
    u8"\u2510", u8"\u2514", u8"\u2534", u8"\u252C", u8"\u251C", u8"\u2500", u8"\u253C", u8"\u255E", u8"\u255F",
    u8"\u255A", u8"\u2554", u8"\u2569", u8"\u2566", u8"\u2560", u8"\u2550", u8"\u256C", u8"\u2567", u8"\u2568",
    u8"\u2564", u8"\u2565", u8"\u2559", u8"\u2558", u8"\u2552", u8"\u2553", u8"\u256B", u8"\u256A", u8"\u2518",
    u8"\u250C", u8"\u2588", u8"\u2584", u8"\u258C", u8"\u2590", u8"\u2580", u8"\u03B1", u8"\u00DF", u8"\u0393",
    u8"\u03C0", u8"\u03A3", u8"\u03C3", u8"\u00B5", u8"\u03C4", u8"\u03A6", u8"\u0398", u8"\u03A9", u8"\u03B4",
    u8"\u221E", u8"\u03C6", u8"\u03B5", u8"\u2229", u8"\u2261", u8"\u00B1", u8"\u2265", u8"\u2264", u8"\u2320",
    u8"\u2321", u8"\u00F7", u8"\u2248", u8"\u00B0", u8"\u2219", u8"\u00B7", u8"\u221A", u8"\u207F", u8"\u00B2",
    u8"\u25A0", u8"\u00A0",
};

}  // namespace

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = s[i];
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
    // Anything else, such as a stray continuation byte or 0xF8, is rejected, as is a sequence that
    // runs past the end.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    // 0xC0 and 0xC1 could only start overlong two-byte forms of ASCII; for example C3 A9 passes
    // and C0 80 fails.
    if (len == 2 && c < 0xC2) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::string Cp437ToUtf8(std::string_view s) {
  // Pure ASCII is returned unchanged, since both encodings agree there.
  if (IsAscii(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      // Byte 0x82, for instance, appends the bytes of kHigh[2] up to its terminating zero. The
      // reserve of twice the size is only a hint, since table entries take two or three bytes.
      for (const char8_t* p = kHigh[c - 0x80]; *p; ++p) out.push_back(char(*p));
    }
  }
  return out;
}

}  // namespace vp::zip
