// The self-extractor's portable side: the end of a program image, files read as one source, the
// parts a self-assembling first part gathers, the default folder and the command line.
#include "tools/sfx/sfx_core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vp::sfx {
namespace {

namespace fs = std::filesystem;

// Writes the low `size` bytes of v in little-endian order at `at`, first growing b with zero bytes
// if it is too short.
void Put(std::string& b, size_t at, uint64_t v, size_t size) {
  if (b.size() < at + size) b.resize(at + size, '\0');
  for (size_t i = 0; i < size; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

// A PE32+ image: headers, then the sections' raw data as given, nothing written in between.
struct PeSpec {
  std::vector<std::pair<uint32_t, uint32_t>> sections;  // (raw position, raw size)
  // symbols counts 18-byte symbol records. strings is the whole string table size, including its
  // 4-byte length field.
  uint32_t symbols_at = 0, symbols = 0, strings = 0;
  // File position and size of the certificate table, which is written into data directory entry 4.
  uint32_t cert_at = 0, cert_size = 0;
};

// Builds the DOS "MZ" header with e_lfanew at 0x3c pointing to 0x80, then "PE\0\0" and the COFF
// header (section count at +2, symbol pointer at +8, symbol count at +12, optional header size 240
// at +16). Next come a PE32+ optional header (magic 0x20b, 16 data directories starting at +112)
// and 40-byte section headers holding raw size at +16 and raw position at +20.
std::string MakePe(const PeSpec& p) {
  std::string b;
  Put(b, 0, 'M' | ('Z' << 8), 2);
  const size_t pe = 0x80;
  Put(b, 0x3c, pe, 4);
  Put(b, pe, 'P' | ('E' << 8), 4);
  const size_t coff = pe + 4;
  Put(b, coff + 2, p.sections.size(), 2);
  Put(b, coff + 8, p.symbols_at, 4);
  Put(b, coff + 12, p.symbols, 4);
  Put(b, coff + 16, 240, 2);
  const size_t opt = coff + 20;
  Put(b, opt, 0x20b, 2);
  Put(b, opt + 108, 16, 4);
  Put(b, opt + 112 + 4 * 8, p.cert_at, 4);
  Put(b, opt + 112 + 4 * 8 + 4, p.cert_size, 4);
  for (size_t i = 0; i < p.sections.size(); ++i) {
    Put(b, opt + 240 + i * 40 + 16, p.sections[i].second, 4);
    Put(b, opt + 240 + i * 40 + 20, p.sections[i].first, 4);
  }
  // The file reaches the furthest end of any section that has raw data, filled with 'c'. Zero-size
  // sections are skipped, so a header pointing at 0x9000 adds nothing.
  uint64_t end = b.size();
  for (auto [at, size] : p.sections)
    if (size) end = std::max<uint64_t>(end, at + size);
  b.resize(end, 'c');
  // Put at b.size() appends the 4-byte string table length just after the symbols, and the resize
  // then pads the table to its full size with 't'.
  if (p.symbols_at) {
    b.resize(p.symbols_at + p.symbols * 18, 's');
    Put(b, b.size(), p.strings, 4);
    b.resize(p.symbols_at + p.symbols * 18 + p.strings, 't');
  }
  // The certificate entry holds a file position, so the file is extended to cert_at + cert_size.
  if (p.cert_at) b.resize(p.cert_at + p.cert_size, 'x');
  return b;
}

// The expected end is the furthest of the section data, the symbol and string tables, and the
// certificate table. Examples: 0x600 + 10 * 18 + 0x30 for the symbols, and 0x800 + 0x100 = 0x900
// for the certificate. Sections out of order still give max(0x1400 + 0x200, 0x400 + 0x1000) =
// 0x1600.
TEST(SfxImage, EndOfTheProgramImageWhateverFollows) {
  struct Case {
    const char* what;
    PeSpec pe;
    uint64_t end;
  } cases[] = {
      {"stripped", {{{0x400, 0x200}, {0x600, 0x1000}}}, 0x1600},
      {"sections out of order", {{{0x1400, 0x200}, {0x400, 0x1000}}}, 0x1600},
      {"a section without raw data", {{{0x400, 0x200}, {0x9000, 0}}}, 0x600},
      {"symbol table and strings", {{{0x400, 0x200}}, 0x600, 10, 0x30}, 0x600 + 180 + 0x30},
      {"certificate table", {{{0x400, 0x200}}, 0, 0, 0, 0x800, 0x100}, 0x900},
  };
  for (const Case& c : cases) {
    std::string image = MakePe(c.pe);
    ASSERT_EQ(image.size(), c.end) << c.what;
    // Each image is checked bare and with a zip-like tail appended, and the computed end must not
    // move.
    for (std::string appended : {std::string(), std::string("PK\x03\x04 and a zip after it", 24)}) {
      std::string file = image + appended;
      zip::MemorySource src(file.data(), file.size());
      EXPECT_EQ(ProgramImageEnd(src), c.end) << c.what << " +" << appended.size();
    }
  }
}

// Images with a broken "MZ", a broken "PE" signature at 0x80, or a cut at 0x100 (inside the
// optional header) must give no end, and so must an empty source.
TEST(SfxImage, NoImageInOtherFiles) {
  std::string good = MakePe({{{0x400, 0x200}}});
  std::string not_mz = good, not_pe = good, cut = good.substr(0, 0x100);
  not_mz[0] = 'P';
  not_pe[0x80] = 'N';
  for (const std::string* f : {&not_mz, &not_pe, &cut}) {
    zip::MemorySource src(f->data(), f->size());
    EXPECT_EQ(ProgramImageEnd(src), std::nullopt);
  }
  zip::MemorySource empty("", 0);
  EXPECT_EQ(ProgramImageEnd(empty), std::nullopt);
}

// Each test gets its own temp folder named after the test, emptied before it runs and removed
// afterwards.
class SfxFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vp_sfx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return (dir_ / name).string();
  }
  fs::path dir_;
};

// Each piece is a path and a count of leading bytes to skip. "HEADERabc" with 6 skipped gives
// "abc", and "hij" with 1 skipped gives "ij", so the size is 3 + 4 + 0 + 2 = 9. The reads cross
// piece edges, including the empty piece e.
TEST_F(SfxFiles, JoinedSourceReadsAcrossPieces) {
  std::string a = Write("a", "HEADERabc"), b = Write("b", "defg"), e = Write("e", ""), c = Write("c", "hij");
  auto joined = JoinedSource::Open({{a, 6}, {b, 0}, {e, 0}, {c, 1}});
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->Size(), 9u);  // "abc" "defg" "" "ij"
  struct Case {
    uint64_t off;
    size_t n;
    const char* want;
  } reads[] = {{0, 9, "abcdefgij"}, {2, 3, "cde"}, {6, 3, "gij"}, {7, 2, "ij"}, {3, 4, "defg"}};
  for (const Case& r : reads) {
    std::string got(r.n, '\0');
    ASSERT_TRUE(joined->ReadAt(r.off, got.data(), r.n)) << r.off;
    EXPECT_EQ(got, r.want) << r.off;
  }
  char buf[8];
  // ReadAt fails when fewer bytes remain (6 + 4 > 9), while ReadSome returns the 3 bytes available
  // and returns 0 at the end.
  EXPECT_FALSE(joined->ReadAt(6, buf, 4));
  EXPECT_EQ(joined->ReadSome(6, buf, 8), 3u);
  EXPECT_EQ(joined->ReadSome(9, buf, 8), 0u);

  // Opening fails when the skip is larger than the file (b has 4 bytes), or when any file is
  // absent.
  EXPECT_FALSE(JoinedSource::Open({{b, 5}}));
  EXPECT_FALSE(JoinedSource::Open({{a, 0}, {(dir_ / "absent").string(), 0}}));
}

// A zip with a program in front, cut into parts: the parts joined after the
// program hold the zip; without the last part they do not.
TEST_F(SfxFiles, PartsJoinedHoldTheZip) {
  std::ifstream in(std::string(VP_SOURCE_DIR) + "/tests/fixtures/listing/infozip_tree.zip", std::ios::binary);
  const std::string zip(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(zip.size(), 300u);
  const std::string program = MakePe({{{0x400, 0x200}}});
  const std::string all = program + zip;
  // The first part holds the program and the zip's first bytes, the others 200 bytes each.
  std::vector<JoinedSource::Piece> pieces;
  // The first piece skips exactly the program, so the joined source starts at the zip's first
  // byte. substr clamps the last piece to whatever bytes are left.
  for (size_t at = 0, n = 1; at < all.size(); ++n) {
    const size_t size = n == 1 ? program.size() + 100 : 200;
    pieces.push_back({Write("p" + std::to_string(n), all.substr(at, size)), n == 1 ? program.size() : 0});
    at += size;
  }
  ASSERT_GE(pieces.size(), 3u);

  auto joined = JoinedSource::Open(pieces);
  ASSERT_TRUE(joined);
  std::string bytes(size_t(joined->Size()), '\0');
  ASSERT_TRUE(joined->ReadAt(0, bytes.data(), bytes.size()));
  EXPECT_TRUE(bytes == zip);
  EXPECT_TRUE(HoldsCompleteZip(*joined));

  // Without the last part the joined bytes lack the zip's end, and HoldsCompleteZip must report
  // false.
  pieces.pop_back();
  auto cut = JoinedSource::Open(pieces);
  ASSERT_TRUE(cut);
  EXPECT_FALSE(HoldsCompleteZip(*cut));
}

// Only a name ending in ".001.exe" (in any case) with a non-empty stem yields that stem. A ".002"
// part, a missing ".exe", a missing dot and a trailing extension all yield nothing.
TEST(SfxParts, FirstPartNames) {
  struct Case {
    const char* name;
    std::optional<std::string> base;
  } cases[] = {
      {"x.001.exe", "x"}, {"Setup.001.EXE", "Setup"}, {"my.data.001.exe", "my.data"}, {"x.002.exe", {}}, {"x.001", {}},
      {".001.exe", {}},   {"x001.exe", {}},           {"x.001.exe.zip", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AssemblerBase(c.name), c.base) << c.name;
}

// Parts on a fake disk: sizes by name; the zip is complete once `needed` parts are joined.
struct PartsCase {
  const char* what;
  std::map<std::string, uint64_t> disk;
  size_t needed;
  std::vector<std::string> names;
  std::string missing, too_large;
  bool complete;
};

// A part absent in the middle is reported as missing and stops the gathering. A part larger than
// the first is reported as too large. A part shorter than the first ends the gathering even if the
// zip check then fails. Once the check succeeds, later parts such as a stale x.003 are not added.
TEST(SfxParts, GatheredUntilTheZipIsWhole) {
  const PartsCase cases[] = {
      {"last part shorter",
       {{"x.001.exe", 10}, {"x.002", 10}, {"x.003", 4}},
       3,
       {"x.001.exe", "x.002", "x.003"},
       "",
       "",
       true},
      {"zip ends on a part boundary", {{"x.001.exe", 10}, {"x.002", 10}}, 2, {"x.001.exe", "x.002"}, "", "", true},
      {"a stale part after the last one is left alone",
       {{"x.001.exe", 10}, {"x.002", 10}, {"x.003", 10}},
       2,
       {"x.001.exe", "x.002"},
       "",
       "",
       true},
      {"a part lost in the middle",
       {{"x.001.exe", 10}, {"x.003", 10}, {"x.004", 3}},
       4,
       {"x.001.exe"},
       "x.002",
       "",
       false},
      {"the last part lost", {{"x.001.exe", 10}, {"x.002", 10}}, 3, {"x.001.exe", "x.002"}, "x.003", "", false},
      {"a part larger than the first", {{"x.001.exe", 10}, {"x.002", 11}}, 3, {"x.001.exe"}, "", "x.002", false},
      {"short part but no whole zip",
       {{"x.001.exe", 10}, {"x.002", 4}, {"x.003", 4}},
       3,
       {"x.001.exe", "x.002"},
       "",
       "",
       false},
      {"names keep their case",
       {{"Big.001.EXE", 10}, {"Big.002", 10}, {"Big.003", 1}},
       3,
       {"Big.001.EXE", "Big.002", "Big.003"},
       "",
       "",
       true},
      {"counted past 009",
       {{"x.001.exe", 10},
        {"x.002", 10},
        {"x.003", 10},
        {"x.004", 10},
        {"x.005", 10},
        {"x.006", 10},
        {"x.007", 10},
        {"x.008", 10},
        {"x.009", 10},
        {"x.010", 2}},
       10,
       {},
       "",
       "",
       true},
  };
  for (const PartsCase& c : cases) {
    // Only the "names keep their case" row uses the Big.* names.
    const std::string first = c.disk.begin()->first.starts_with("Big") ? "Big.001.EXE" : "x.001.exe";
    std::vector<std::vector<std::string>> asked;
    PartsCheck r = CheckParts(
        first,
        [&](const std::string& n) -> std::optional<uint64_t> {
          auto it = c.disk.find(n);
          if (it == c.disk.end()) return std::nullopt;
          return it->second;
        },
        [&](const std::vector<std::string>& names) {
          asked.push_back(names);
          return names.size() >= c.needed;
        });
    if (c.names.empty()) {
      EXPECT_EQ(r.names.size(), c.needed) << c.what;
    } else {
      EXPECT_EQ(r.names, c.names) << c.what;
    }
    EXPECT_EQ(r.missing, c.missing) << c.what;
    EXPECT_EQ(r.too_large, c.too_large) << c.what;
    EXPECT_EQ(r.complete, c.complete) << c.what;
    ASSERT_FALSE(asked.empty()) << c.what;
    for (const auto& names : asked) EXPECT_EQ(names.front(), first) << c.what;
  }
}

// When the first part itself is absent, nothing is gathered and the result is not complete.
TEST(SfxParts, NoFirstPartNoParts) {
  PartsCheck r = CheckParts(
      "x.001.exe", [](const std::string&) { return std::nullopt; },
      [](const std::vector<std::string>&) { return true; });
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(r.names.empty());
}

// One ".exe" (in any case) is dropped, then one ".zip", so "pack.zip.exe" gives "pack" while
// "tool.exe.exe" keeps "tool.exe". When nothing is left of the name, "extracted" is used.
TEST(SfxText, DefaultFolderAndContents) {
  struct Folder {
    const char* program;
    const char* folder;
  } folders[] = {
      {"D:\\get\\pack.zip.exe", "D:\\get\\pack"}, {"D:\\get\\Setup.EXE", "D:\\get\\Setup"},
      {"D:\\get\\x.zip", "D:\\get\\x"},           {"D:\\get\\tool.exe.exe", "D:\\get\\tool.exe"},
      {"D:\\get\\notes", "D:\\get\\notes"},       {"D:\\get\\.exe", "D:\\get\\extracted"},
  };
  for (const Folder& f : folders) EXPECT_EQ(DefaultExtractFolder(f.program), f.folder) << f.program;

  // Numbers get comma thousands separators, and a count of 1 takes the singular word.
  EXPECT_EQ(DescribeContents(3, 12345), "3 files, 12,345 bytes");
  EXPECT_EQ(DescribeContents(1, 1), "1 file, 1 byte");
  EXPECT_EQ(DescribeContents(0, 0), "0 files, 0 bytes");
  EXPECT_EQ(DescribeContents(1200, 5'000'000'000), "1,200 files, 5,000,000,000 bytes");
}

// -d takes its folder either attached or from the next argument. Letters may be combined, as in
// -oyq and -yd. -y alone turns on at_once, and -o turns on overwrite.
TEST(SfxText, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string folder;
    bool overwrite, at_once, quiet;
    std::string error;
  } cases[] = {
      {{}, "", false, false, false, ""},
      {{"-d", "C:\\out dir", "-y"}, "C:\\out dir", false, true, false, ""},
      {{"-dC:\\out", "-oyq"}, "C:\\out", true, true, true, ""},
      {{"-s", "-o"}, "", true, true, false, ""},
      {{"-yd", "Z:\\tmp\\x"}, "Z:\\tmp\\x", false, true, false, ""},
      {{"-x"}, "", false, false, false, "unknown option -x"},
      {{"-y", "-d"}, "", false, true, false, "option -d needs a folder"},
      {{"archive.zip"}, "", false, false, false, "unexpected argument: archive.zip"},
  };
  for (const Case& c : cases) {
    // The error text is preset to "stale" to show that ParseOptions clears it on success. After an
    // error the other fields are not checked.
    std::string error = "stale";
    Options o = ParseOptions(c.args, error);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.args);
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.folder, c.folder);
    EXPECT_EQ(o.overwrite, c.overwrite);
    EXPECT_EQ(o.at_once, c.at_once);
    EXPECT_EQ(o.quiet, c.quiet);
  }
}

}  // namespace
}  // namespace vp::sfx
