#include "tools/hex/hex_lines.h"

#include <gtest/gtest.h>

namespace vp::hex {
namespace {

TEST(HexLines, OffsetBytesAndText) {
  const unsigned char data[] = {'H', 'e', 'l', 'l', 'o', 0x00, 0x7F, 0xFF, ' ', '~', 0x1F, 'A', 'B', 'C', 'D', 'E', 'Z'};
  EXPECT_EQ(HexLine(0x10, data, 16), "00000010  48 65 6C 6C 6F 00 7F FF 20 7E 1F 41 42 43 44 45  Hello... ~.ABCDE");
  // A short last line keeps the text column where the full lines have it.
  const std::string full = HexLine(0, data, 16), part = HexLine(0x20, data, 3);
  EXPECT_EQ(part, "00000020  48 65 6C " + std::string(13 * 3, ' ') + " Hel");
  EXPECT_EQ(part.find("Hel"), full.find("Hello"));
  // More than 16 bytes are not shown on one line; offsets past 4 GB get 16 digits.
  EXPECT_EQ(HexLine(0, data, 17), full);
  EXPECT_EQ(HexLine(0x100000000ull, data, 1).substr(0, 18), "0000000100000000  ");
}

TEST(HexLines, LineCounts) {
  EXPECT_EQ(LineCount(0), 1u);
  EXPECT_EQ(LineCount(16), 1u);
  EXPECT_EQ(LineCount(17), 2u);
  EXPECT_EQ(LineCount(3'000'000'000ull), 187'500'000u);
}

}  // namespace
}  // namespace vp::hex
