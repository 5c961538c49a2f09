/*
 * Builds the text lines of the hex viewer, one per 16 bytes: the offset in hex, the bytes in hex,
 * then the bytes again as text, with a short last line padded. LineCount gives how many lines a
 * file needs.
 */
#include "tools/hex/hex_lines.h"

namespace vp::hex {

std::string HexLine(uint64_t offset, const unsigned char* data, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (count > kBytesPerLine) count = kBytesPerLine;
  std::string line;
  line.reserve(16 + 2 + kBytesPerLine * 3 + 1 + kBytesPerLine);
  // Offsets above 0xFFFFFFFF widen the offset from 8 to 16 digits, e.g. 0x100000000 prints as
  // 0000000100000000.
  const int digits = offset > 0xFFFFFFFFull ? 16 : 8;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) line += kDigits[(offset >> shift) & 0xF];
  line += "  ";
  for (size_t i = 0; i < kBytesPerLine; ++i) {
    if (i < count) {
      line += kDigits[data[i] >> 4];
      line += kDigits[data[i] & 0xF];
      line += ' ';
    } else {
      line += "   ";
    }
  }
  line += ' ';
  for (size_t i = 0; i < count; ++i) line += data[i] >= 0x20 && data[i] < 0x7F ? char(data[i]) : '.';
  return line;
}

uint64_t LineCount(uint64_t size) {
  // An empty file still has one line; 17 bytes give (17+15)/16 = 2 lines.
  return size == 0 ? 1 : (size + kBytesPerLine - 1) / kBytesPerLine;
}

}  // namespace vp::hex
