// Path safety, name patterns, descriptions and the argument file.
#include <gtest/gtest.h>

#include <filesystem>

#include "zip/arg_file.h"
#include "zip/descriptions.h"
#include "zip/path_safety.h"
#include "zip/u8path.h"
#include "zip/wildcard.h"

namespace vp::zip {
namespace {

TEST(ZipPathSafety, RefusesEscapesAndKeepsOrdinaryPaths) {
  // Accepted names come back without "." or empty segments, with backslashes as separators and no
  // trailing slash. Refused names include any ".." segment, absolute or drive paths, colons,
  // control bytes and segments made only of dots and spaces, while "..a" and "b.." stay ordinary
  // names.
  struct Case {
    const char* name;
    const char* relative;  // nullptr: refused
  } cases[] = {
      {"a.txt", "a.txt"},
      {"dir/sub/a.txt", "dir/sub/a.txt"},
      {"./dir//a.txt", "dir/a.txt"},
      {"dir\\a.txt", "dir/a.txt"},
      {"dir/", "dir"},
      {"..a/b..", "..a/b.."},
      {"../a.txt", nullptr},
      {"a/../../b", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
      {"\\windows\\x", nullptr},
      {"C:/x", nullptr},
      {"c:x", nullptr},
      {"a/b:stream", nullptr},
      {"..\\x", nullptr},
      {"a\\..\\..\\x", nullptr},
      {"a/... /b", nullptr},
      {"a/.. ./b", nullptr},
      {"a/\x01/b", nullptr},
      {"", nullptr},
      {"./", nullptr},
  };
  for (const Case& c : cases) {
    SafePath p = CheckEntryPath(c.name);
    if (c.relative) {
      EXPECT_TRUE(p.ok) << c.name << ": " << p.reason;
      EXPECT_EQ(p.relative, c.relative) << c.name;
    } else {
      EXPECT_FALSE(p.ok) << c.name;
      EXPECT_FALSE(p.reason.empty()) << c.name;
    }
  }
}

TEST(ZipWildcard, Matches) {
  // The last argument turns on case-insensitive matching, and "*" matches across "/" as well as
  // the empty string.
  EXPECT_TRUE(WildMatch("*.txt", "a/b.txt", false));
  EXPECT_TRUE(WildMatch("a?c", "abc", false));
  EXPECT_FALSE(WildMatch("a?c", "ac", false));
  EXPECT_TRUE(WildMatch("*", "", false));
  EXPECT_FALSE(WildMatch("*.TXT", "b.txt", false));
  EXPECT_TRUE(WildMatch("*.TXT", "b.txt", true));
  EXPECT_TRUE(WildMatch("a*b*c", "axxbyyc", false));
  EXPECT_FALSE(WildMatch("a*b*c", "axxbyy", false));
}

TEST(ZipDescriptions, SectionKeysAndLineBreaks) {
  Descriptions d;
  d.LoadIniText(
      "[Other]\r\nA.TXT=wrong\r\n[File Descriptions]\r\nA.TXT=First;;Second\r\nreport.doc = semi;colon\r\n"
      "EMPTY.TXT=\r\n[Next]\r\nB.TXT=not here\r\n");
  // Only the [File Descriptions] section counts, and keys match the base name case-insensitively.
  // ";;" becomes CRLF, a single ";" stays, spaces around "=" are trimmed, and an empty value
  // yields no comment.
  EXPECT_EQ(d.CommentFor("dir/a.txt"), "First\r\nSecond");
  EXPECT_EQ(d.CommentFor("Report.DOC"), "semi;colon");
  EXPECT_FALSE(d.CommentFor("b.txt").has_value());
  EXPECT_FALSE(d.CommentFor("empty.txt").has_value());
  Descriptions s;
  // The explicit length of 20 keeps the embedded NUL separators between lines.
  s.LoadSectionLines(std::string("X.BIN=one\0Y.BIN=two\0", 20));
  EXPECT_EQ(s.CommentFor("y.bin"), "two");
}

TEST(ZipArgFile, TextWithNulRoundTrip) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "vp_argfile_test";
  fs::create_directories(dir);
  std::string path = ArgFilePath(U8String(dir));
  EXPECT_TRUE(path.ends_with("vpwin.arg"));
  const std::string text = "-r|C:\\zips\\Grüße.zip|a b.txt|sub\\c.txt|*docs/2024";
  ASSERT_TRUE(WriteArgFile(path, text));
  // The file holds the text plus one extra byte.
  EXPECT_EQ(fs::file_size(U8Path(path)), text.size() + 1);
  auto back = ReadArgFile(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, text);
  // Items split on "|", and the spaces, backslashes and slashes inside an item are kept.
  auto items = ArgItems(*back);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[2], "a b.txt");
  EXPECT_EQ(items[4], "*docs/2024");
  // Re-created for every job: a shorter text leaves nothing of the longer one.
  ASSERT_TRUE(WriteArgFile(path, "-d|x.zip"));
  EXPECT_EQ(*ReadArgFile(path), "-d|x.zip");
  fs::remove_all(dir);
  // Once the folder is gone, reading yields no value rather than an empty text.
  EXPECT_FALSE(ReadArgFile(path).has_value());
}

}  // namespace
}  // namespace vp::zip
