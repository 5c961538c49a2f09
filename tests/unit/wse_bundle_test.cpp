/*
 * Tests the WSE bundle helpers against hand-made inputs. PeImageEnd runs over PE images that
 * MakePe builds from a PeShape. SplitAppended, ParseRunParameters and SplitCommand get the text
 * that follows an image, and SafeBundleName gets entry names. ReadBundle is checked against
 * records written by BundleRecordHeader. Put writes every little-endian field, growing the string
 * as needed, so MakePe can fill the header in any order.
 */
#include "fileops/wse_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vp::wse;

// Grows `s` with zero bytes when it is too short, then stores the low `bytes` bytes of `v` least
// significant first; for example Put(s, 0x3C, 0x80, 4) writes 80 00 00 00 at 0x3C.
void Put(std::string& s, size_t at, uint64_t v, int bytes) {
  if (s.size() < at + bytes) s.resize(at + bytes, '\0');
  for (int i = 0; i < bytes; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Zero in cert_at or symbols_at means the image has no certificate table or symbol table.
struct PeShape {
  bool plus = true;
  std::vector<std::pair<uint32_t, uint32_t>> sections;  // raw offset, raw size
  uint32_t cert_at = 0, cert_size = 0;
  // `symbols` counts 18-byte symbol records; strings_size is written as the first four bytes of
  // the string table that follows them.
  uint32_t symbols_at = 0, symbols = 0, strings_size = 0;
};

// A minimal PE file: DOS header, PE signature, file header, optional header with 16 data
// directories, the section table, then zero bytes up to the largest offset named.
std::string MakePe(const PeShape& p) {
  std::string f = "MZ";
  // The DOS header's field at 0x3C holds this offset; the resize below zero-pads the DOS header up
  // to it, so the signature lands at exactly 0x80.
  const size_t pe = 0x80;
  Put(f, 0x3C, pe, 4);
  f.resize(pe);
  f += std::string("PE\0\0", 4);
  // Both sizes are the fixed fields plus 16 directories of 8 bytes: 112 + 128 for PE32+ and 96 +
  // 128 for PE32.
  const uint16_t opt_size = p.plus ? 240 : 224;
  // The machine field is always 0x8664, even for the 32-bit shape; only the magic and the field
  // offsets tell the two apart.
  Put(f, pe + 4, 0x8664, 2);
  Put(f, pe + 6, p.sections.size(), 2);
  Put(f, pe + 12, p.symbols_at, 4);
  Put(f, pe + 16, p.symbols, 4);
  Put(f, pe + 20, opt_size, 2);
  const size_t opt = pe + 24;
  Put(f, opt, p.plus ? 0x20B : 0x10B, 2);
  // The directory count sits at 108 in PE32+ and at 92 in PE32, just before the directories
  // themselves.
  Put(f, opt + (p.plus ? 108 : 92), 16, 4);
  const size_t dirs = opt + (p.plus ? 112 : 96);
  // Directory 4 is the certificate table, whose address is a file offset rather than an RVA.
  Put(f, dirs + 4 * 8, p.cert_at, 4);
  Put(f, dirs + 4 * 8 + 4, p.cert_size, 4);
  for (size_t i = 0; i < p.sections.size(); ++i) {
    // Section headers are 40 bytes each; the raw data size is at +16 and the raw data pointer at
    // +20.
    const size_t s = opt + opt_size + i * 40;
    Put(f, s + 16, p.sections[i].second, 4);
    Put(f, s + 20, p.sections[i].first, 4);
  }
  // Makes sure the whole section table exists, even when the last fields written were zeros near
  // its end.
  f.resize(opt + opt_size + p.sections.size() * 40, '\0');
  // The string table starts right after the symbols: 0x600 + 10 * 18 = 0x6B4 in the symbol case,
  // which Put grows the string to reach.
  if (p.symbols_at) Put(f, p.symbols_at + p.symbols * 18, p.strings_size, 4);
  return f;
}

// Each expected end is the largest end among the sections, the certificate table and the symbols
// plus strings; for example 0x600 + 180 + 0x40 = 0x7F4, and 0x400 + 0x2000 = 0x2400 outranks a
// certificate ending at 0x810.
TEST(WseBundle, ImageEndCoversSectionsCertificatesAndSymbols) {
  struct Case {
    const char* label;
    PeShape shape;
    uint64_t end;
  };
  const std::vector<Case> cases = {
      {"sections out of order", {true, {{0x400, 0x1000}, {0x2400, 0x200}, {0x1400, 0x1000}}}, 0x2600},
      {"an empty section is skipped", {true, {{0x400, 0x200}, {0x9000, 0}}}, 0x600},
      {"32-bit optional header", {false, {{0x400, 0x800}}}, 0xC00},
      {"certificate table past the sections", {true, {{0x400, 0x200}}, 0x800, 0x123}, 0x923},
      {"certificate inside the sections", {true, {{0x400, 0x2000}}, 0x800, 0x10}, 0x2400},
      {"symbol and string tables", {true, {{0x400, 0x200}}, 0, 0, 0x600, 10, 0x40}, 0x600 + 180 + 0x40},
  };
  for (const Case& c : cases) {
    std::string pe = MakePe(c.shape);
    // 0x3000 padding bytes put every offset named in the cases inside the data, and show that
    // bytes after the image do not count toward its end.
    auto end = PeImageEnd(pe + std::string(0x3000, 'p'));
    ASSERT_TRUE(end.has_value()) << c.label;
    EXPECT_EQ(*end, c.end) << c.label;
  }
}

TEST(WseBundle, ImageEndRefusesWhatIsNotAnImage) {
  std::string good = MakePe({true, {{0x400, 0x200}}});
  std::string bad_pe = good;
  // Index 0x81 is the 'E' of the "PE\0\0" signature.
  bad_pe[0x81] = 'X';
  std::string bad_magic = good;
  // 0x999 at the optional header's start is neither the PE32 magic nor the PE32+ magic.
  Put(bad_magic, 0x80 + 24, 0x999, 2);
  std::string far_header = good;
  // The header offset now points far past the end of the data.
  Put(far_header, 0x3C, 0x7FFFFFFF, 4);
  // Also covers input too short for a DOS header, an MZ with nothing after it, and an image cut
  // off inside its file header at 0x90.
  for (const std::string& s :
       {std::string(), std::string("MZ"), std::string(200, 'x'), bad_pe, bad_magic, far_header, good.substr(0, 0x90)})
    EXPECT_FALSE(PeImageEnd(s).has_value()) << s.size();
}

TEST(WseBundle, AppendedLineAndPayload) {
  // 26 bytes: an 18-byte run line, its NUL terminator, then 7 payload bytes, so payload_offset
  // should be 19.
  const std::string tail("go.exe /quiet,auto\0SZDD...", 26);
  auto a = SplitAppended(tail);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->run, "go.exe /quiet,auto");
  EXPECT_EQ(tail.substr(a->payload_offset), "SZDD...");
  // An empty line still has its NUL, so the payload starts at offset 1.
  EXPECT_EQ(SplitAppended(std::string("\0x", 2))->payload_offset, 1u);
  EXPECT_FALSE(SplitAppended("no terminator").has_value());
}

// In these cases any comma sets skip_prompt; "auto" after the comma is dropped in any letter case,
// and other text there becomes `second`; both parts are trimmed.
TEST(WseBundle, RunParameters) {
  struct Case {
    const char* line;
    const char* program;
    const char* second;
    bool skip;
  };
  const std::vector<Case> cases = {
      {"readme.txt", "readme.txt", "", false},
      {"", "", "", false},
      {"go.exe /quiet,auto", "go.exe /quiet", "", true},
      {"go.exe,AUTO", "go.exe", "", true},
      {"setup.exe -s , _ins0432.mp ", "setup.exe -s", "_ins0432.mp", true},
      {",auto", "", "", true},
      {"install.exe,", "install.exe", "", true},
  };
  for (const Case& c : cases) {
    RunParameters r = ParseRunParameters(c.line);
    EXPECT_EQ(r.program, c.program) << c.line;
    EXPECT_EQ(r.second, c.second) << c.line;
    EXPECT_EQ(r.skip_prompt, c.skip) << c.line;
  }
}

// Quotes around the program name are removed, and an unclosed quote takes the rest of the line;
// the arguments lose only their outer spaces.
TEST(WseBundle, CommandSplitsProgramFromArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"setup.exe", "setup.exe", ""},
      {"  setup.exe   /s  /v x ", "setup.exe", "/s  /v x"},
      {"\"my setup.exe\" -q \"a b\"", "my setup.exe", "-q \"a b\""},
      {"\"unterminated name", "unterminated name", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    CommandParts p = SplitCommand(c[0]);
    EXPECT_EQ(p.program, c[1]) << c[0];
    EXPECT_EQ(p.arguments, c[2]) << c[0];
  }
}

// An empty result means refused. The cases refuse any "." or ".." component, a leading separator,
// a drive letter, any colon, UNC paths, empty components, wildcards, control characters and device
// names even with an extension. '/' becomes '\'.
TEST(WseBundle, SafeNamesStayInsideTheDestination) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.txt", "a.txt"},
      {"sub\\deeper\\b.txt", "sub\\deeper\\b.txt"},
      {"sub/b.txt", "sub\\b.txt"},
      {"..a.txt", "..a.txt"},
      {"", ""},
      {"..\\evil.txt", ""},
      {"sub\\..\\..\\evil.txt", ""},
      {"sub/../x", ""},
      {"..", ""},
      {"...", ""},
      {"\\evil.txt", ""},
      {"/etc/passwd", ""},
      {"C:\\evil.txt", ""},
      {"C:evil.txt", ""},
      {"a.txt:stream", ""},
      {"\\\\server\\share\\x", ""},
      {"sub\\\\x", ""},
      {"sub\\", ""},
      {".\\a.txt", ""},
      {"a*.txt", ""},
      {std::string("a\x01.txt"), ""},
      {"nul.txt", ""},
      {"sub\\CON", ""},
      {"COM1", ""},
      {"console.txt", "console.txt"},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeBundleName(name), safe) << name;
}

// The first record holds small times and text data; the second holds the largest time values and
// binary data with a zero byte. The end marker follows.
std::string TwoFileBundle() {
  return BundleRecordHeader("a.txt", {1, 2, 3}, 5) + "alpha" +
         BundleRecordHeader("sub\\b.bin", {0x01D0000000000000ull, 0xFFFFFFFFFFFFFFFFull, 7}, 3) +
         std::string("\0\1\2", 3) + std::string(kBundleEnd);
}

TEST(WseBundle, ReadsWhatTheRecordHeaderWrites) {
  const std::string bundle = TwoFileBundle();
  std::vector<BundleEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadBundle(bundle, entries, error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_EQ(entries[0].data, "alpha");
  EXPECT_EQ(entries[0].times.creation, 1u);
  EXPECT_EQ(entries[0].times.last_access, 2u);
  EXPECT_EQ(entries[0].times.last_write, 3u);
  EXPECT_EQ(entries[1].name, "sub\\b.bin");
  EXPECT_EQ(entries[1].data, std::string("\0\1\2", 3));
  EXPECT_EQ(entries[1].times.creation, 0x01D0000000000000ull);
  EXPECT_EQ(entries[1].times.last_access, 0xFFFFFFFFFFFFFFFFull);

  // `entries` still holds two records from above, so this also checks that ReadBundle replaces the
  // list rather than appending to it.
  ASSERT_TRUE(ReadBundle(kBundleEnd, entries, error));
  EXPECT_TRUE(entries.empty());
}

TEST(WseBundle, DamagedBundlesAreRefused) {
  const std::string good = TwoFileBundle();
  std::string too_big = good;
  too_big[6 + 24] = char(0x7F);  // a.txt's size byte
  // Every case must fail and give a non-empty error; "inside the data" keeps only 2 of alpha's 5
  // bytes.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"no end marker", good.substr(0, good.size() - kBundleEnd.size())},
      {"end marker cut short", good.substr(0, good.size() - 2)},
      {"inside a record header", good.substr(0, 20)},
      {"inside a name", "a.t"},
      {"inside the data", good.substr(0, 6 + 28 + 2)},
      {"size beyond the data", too_big},
  };
  // Each case gets fresh outputs, so a message left over from an earlier case cannot satisfy the
  // error check.
  for (const auto& [label, bundle] : cases) {
    std::vector<BundleEntry> entries;
    std::string error;
    EXPECT_FALSE(ReadBundle(bundle, entries, error)) << label;
    EXPECT_FALSE(error.empty()) << label;
  }
}

}  // namespace
