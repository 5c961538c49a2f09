/*
 * Checks SZDD compression and expansion: round trips of varied data, expanding a fixture made by
 * another compressor, refusing damaged files, and the naming rule that swaps a name's last
 * character for '_' and keeps it in the header. ReadHeader exposes the stored character and
 * original size.
 */
#include "fileops/szdd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

using vp::szdd::Compress;
using vp::szdd::Expand;

// Opened in binary so that the fixture bytes compare exactly.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A fixed seed makes the data repeatable; each byte is the low byte of one generator output.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, 0);
  for (char& c : s) c = char(rng());
  return s;
}

// Every case stores 't' as the missing character, and the header must return it together with the
// exact original size. Repetitive text must shrink below a quarter of its length.
TEST(Szdd, RoundTripsDataOfEveryShape) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i % 97) + " of a poem\n";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"one byte", "x"},
      {"blanks (the window's first contents)", std::string(10000, ' ')},
      {"a long run", std::string(100000, 'a')},
      {"text", text},
      {"noise", Noise(70000, 1)},
      {"noise then repeats past the window", Noise(5000, 2) + Noise(5000, 2) + Noise(3, 3)},
  };
  for (const auto& [label, data] : cases) {
    std::string packed = Compress(data, 't');
    auto header = vp::szdd::ReadHeader(packed);
    ASSERT_TRUE(header) << label;
    EXPECT_EQ(header->missing, 't') << label;
    EXPECT_EQ(header->size, data.size()) << label;
    std::string back, error;
    ASSERT_TRUE(Expand(packed, back, error)) << label << ": " << error;
    EXPECT_TRUE(back == data) << label;
  }
  EXPECT_LT(Compress(text).size(), text.size() / 4);
}

TEST(Szdd, ExpandsWhatAnotherCompressorWrote) {
  const std::string dir = VP_SOURCE_DIR "/tests/fixtures/lz/";
  std::string back, error;
  ASSERT_TRUE(Expand(ReadAll(dir + "poem.txt_"), back, error)) << error;
  EXPECT_EQ(back, ReadAll(dir + "poem.txt"));
}

// SZDD keeps the expanded length little-endian at bytes 10 to 13. bad_size raises its low byte by
// one, huge_size sets its top byte to 0x7F, and a 12-byte file cuts that field short.
TEST(Szdd, DamagedFilesAreRefused) {
  const std::string data = "the quick brown fox jumps over the lazy dog, the quick brown fox again";
  const std::string packed = Compress(data);
  std::string bad_size = packed;
  bad_size[10] = char(bad_size[10] + 1);
  std::string huge_size = packed;
  huge_size[13] = char(0x7F);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not SZDD", "PK\3\4 something else"},
      {"header only, cut", packed.substr(0, 12)},
      {"data cut short", packed.substr(0, packed.size() - 10)},
      {"size off by one", bad_size},
      {"size far beyond the data", huge_size},
  };
  for (const auto& [label, file] : cases) {
    std::string out, error;
    EXPECT_FALSE(Expand(file, out, error)) << label;
    EXPECT_FALSE(error.empty()) << label;
  }
}

// A last extension character is replaced by '_' and returned as missing. With no extension, or one
// shorter than three characters, '_' is appended and missing is 0. The dot in "dir.v2" is in the
// folder part, so it does not count.
TEST(Szdd, CompressedNames) {
  struct Case {
    const char* name;
    const char* compressed;
    char missing;
  };
  for (const Case& c : {Case{"poem.txt", "poem.tx_", 't'}, Case{"a.c", "a.c_", 0}, Case{"README", "README_", 0},
                        Case{"dir.v2\\setup", "dir.v2\\setup_", 0}, Case{"page.html", "page.htm_", 'l'}}) {
    auto r = vp::szdd::NameWhenCompressed(c.name);
    EXPECT_EQ(r.name, c.compressed) << c.name;
    EXPECT_EQ(r.missing, c.missing) << c.name;
  }
}

// The expanded name takes the header's character back, in the name's case, unless the header
// would make the name point somewhere else.
TEST(Szdd, ExpandedNames) {
  struct Case {
    const char* compressed;
    char missing;
    const char* expanded;
  };
  // Separators, a colon, a control character, '|' and '*' are not restored; only the underscore is
  // dropped. Names not ending in '_', and a lone "_", stay as they are.
  for (const Case& c : {Case{"poem.tx_", 't', "poem.txt"}, Case{"POEM.TX_", 't', "POEM.TXT"},
                        Case{"poem.txt_", 0, "poem.txt"}, Case{"README_", 0, "README"}, Case{"plain.txt", 'x', "plain.txt"},
                        Case{"evil.tx_", '\\', "evil.tx"}, Case{"evil.tx_", '/', "evil.tx"}, Case{"evil.tx_", ':', "evil.tx"},
                        Case{"evil.tx_", '\n', "evil.tx"}, Case{"evil.tx_", '|', "evil.tx"}, Case{"evil.tx_", '*', "evil.tx"}, Case{"_", 'a', "_"}}) {
    EXPECT_EQ(vp::szdd::ExpandedName(c.compressed, c.missing), c.expanded) << c.compressed << " " << int(c.missing);
  }
}

}  // namespace
