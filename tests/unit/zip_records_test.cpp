/*
 * Tests the ZIP record helpers by building central directory headers, end records and extra blocks
 * with the writers, then reading them back with the parsers. ParseBack is the shared step: it
 * serialises a WriteInfo, requires the parser to consume exactly those bytes, and returns the
 * Entry for field checks. The cases cover the switch to Zip64 sizes and offsets, name decoding by
 * flag and host, truncated or mis-signed headers, and UTF-8 validation.
 */
#include <gtest/gtest.h>

#include "zip/cp437.h"
#include "zip/le.h"
#include "zip/records.h"

namespace vp::zip {
namespace {

Entry ParseBack(const WriteInfo& w) {
  std::string c = CentralHeaderBytes(w);
  Entry e;
  // The parser returns the number of bytes it consumed, and 0 on failure. Matching c.size() shows
  // the whole header was read and nothing was left over.
  EXPECT_EQ(ParseCentralHeader(reinterpret_cast<const uint8_t*>(c.data()), c.size(), e), c.size());
  return e;
}

TEST(ZipRecords, CentralHeaderRoundTripWithAndWithoutZip64) {
  struct Case {
    uint64_t size, csize, offset;
    bool zip64;
  } cases[] = {
      {100, 50, 0, false},
      {0xFFFFFFFEull, 1, 2, false},
      {0x100000000ull, 0x90000000ull, 7, true},
      {5, 5, 0x123456789ull, true},
      {0x1FFFFFFFFull, 0x1FFFFFFFFull, 0x1FFFFFFFFull, true},
  };
  for (const Case& c : cases) {
    WriteInfo w;
    w.name = "dir/file.txt";
    w.method = kMethodDeflated;
    w.crc = 0xDEADBEEF;
    w.size = c.size;
    w.compressed_size = c.csize;
    w.local_offset = c.offset;
    w.comment = "a comment";
    w.extra = TimestampExtra(1000000000);
    Entry e = ParseBack(w);
    EXPECT_EQ(e.size, c.size);
    EXPECT_EQ(e.compressed_size, c.csize);
    EXPECT_EQ(e.local_offset, c.offset);
    EXPECT_EQ(e.zip64, c.zip64);
    EXPECT_EQ(e.name, "dir/file.txt");
    EXPECT_EQ(e.comment, "a comment");
    EXPECT_EQ(e.crc, 0xDEADBEEFu);
    ASSERT_TRUE(e.mtime.has_value());
    EXPECT_EQ(*e.mtime, 1000000000);
    // Zip64 entries must report version 45 as needed to extract, and plain entries 20.
    EXPECT_EQ(e.version_needed, c.zip64 ? 45 : 20);
  }
}

TEST(ZipRecords, NamesUtf8FlagCp437AndUnixHostBytes) {
  WriteInfo w;
  w.name = "Grüße.txt";
  Entry e = ParseBack(w);
  // With auto_utf8 left at its default, a non-ASCII name gets the UTF-8 flag and decodes back
  // unchanged.
  EXPECT_TRUE(e.flags & kFlagUtf8);
  EXPECT_EQ(e.name, "Grüße.txt");

  // Stored bytes without the flag from a DOS host are code page 437 (0x81 = u umlaut).
  w.name =
      "\x81"
      "ber.txt";
  w.auto_utf8 = false;
  // The high byte of version_made is the host system: 0x00 is MS-DOS here, and 0x03 in 0x031E is
  // Unix.
  w.version_made = 0x0014;
  e = ParseBack(w);
  EXPECT_EQ(e.name, "über.txt");
  EXPECT_EQ(e.raw_name,
            "\x81"
            "ber.txt");

  // Bytes from a Unix host that form valid UTF-8 are taken as UTF-8.
  w.name = "Grüße.txt";
  w.version_made = 0x031E;
  EXPECT_EQ(ParseBack(w).name, "Grüße.txt");
  w.version_made = 0x0014;
  // The same bytes from a DOS host without the flag are read as code page 437, so they no longer
  // match.
  EXPECT_NE(ParseBack(w).name, "Grüße.txt");
}

TEST(ZipRecords, DamagedCentralHeaderIsRejected) {
  WriteInfo w;
  w.name = "x";
  std::string c = CentralHeaderBytes(w);
  Entry e;
  // Every prefix shorter than the full header, including an empty one, must be rejected.
  for (size_t n = 0; n < c.size(); ++n)
    EXPECT_EQ(ParseCentralHeader(reinterpret_cast<const uint8_t*>(c.data()), n, e), 0u) << n;
  c[0] = 'Q';
  EXPECT_EQ(ParseCentralHeader(reinterpret_cast<const uint8_t*>(c.data()), c.size(), e), 0u);
}

TEST(ZipRecords, ExtraBlocksFoundAndStripped) {
  std::string extra = TimestampExtra(5);
  // This block is id 0x0001 and length 8, both little-endian, followed by 8 payload bytes.
  // FindExtra returns only the payload.
  extra += std::string("\x01\x00\x08\x00", 4) + std::string(8, '\x07');
  ASSERT_TRUE(FindExtra(extra, kExtraZip64).has_value());
  EXPECT_EQ(FindExtra(extra, kExtraZip64)->size(), 8u);
  EXPECT_FALSE(FindExtra(extra, kExtraUnicodePath).has_value());
  EXPECT_EQ(StripExtra(extra, {kExtraZip64}), TimestampExtra(5));
  // A block claiming more bytes than there are is not returned.
  std::string bad("\x01\x00\x40\x00\x01", 5);
  // The length field here is 0x0040, which is 64 bytes, yet only one byte follows it.
  EXPECT_FALSE(FindExtra(bad, kExtraZip64).has_value());
}

TEST(ZipRecords, EndRecordsSwitchToZip64WhenNeeded) {
  EXPECT_EQ(EndRecordBytes(3, 100, 50, "").size(), kEndSize);
  // 70000 entries exceed the 16-bit count of 65535, so the Zip64 record and its locator are added.
  EXPECT_EQ(EndRecordBytes(70000, 100, 50, "").size(), kEndSize + kEnd64Size + kEnd64LocatorSize);
  std::string big = EndRecordBytes(1, 0x100000000ull, 50, "c");
  EXPECT_EQ(big.size(), kEndSize + kEnd64Size + kEnd64LocatorSize + 1);
  // The Zip64 end record comes first in the output.
  EXPECT_EQ(Get32(reinterpret_cast<const uint8_t*>(big.data())), kEnd64Sig);
}

TEST(ZipRecords, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("日本"));
  EXPECT_FALSE(
      IsValidUtf8("\x81"
                  "abc"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  // "\xC3" is a lead byte with no continuation byte, and "\xC0\x80" is an overlong two-byte form.
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
}

}  // namespace
}  // namespace vp::zip
