/*
 * Checks the core text helpers: the quote-aware token reader and its list split, the exact-name
 * splitter, zip-name recognition, joining and splitting paths, the 2047-character copy, detail-row
 * formatting with DOS packing and thousands separators, and the messages for process start
 * results.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include "core/messages.h"

namespace vp {
namespace {

// rest_after_first is what NextToken leaves in the string after one call; first_delimiter is the
// delimiter that ended that item, or 0 when the text ran out.
struct TokenCase {
  const char* input;
  std::vector<std::string> items;
  const char* rest_after_first;
  char first_delimiter;
};

class TokenReader : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenReader, ReadsItemsAndLeavesRest) {
  const TokenCase& c = GetParam();
  std::string text = c.input;
  // NextToken consumes from text in place, which is what rest_after_first checks.
  Token first = NextToken(text, "|");
  EXPECT_EQ(text, c.rest_after_first);
  EXPECT_EQ(first.last_delimiter, c.first_delimiter);
  std::vector<std::string> all = SplitList(c.input);
  EXPECT_EQ(all, c.items);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TokenReader,
    ::testing::Values(TokenCase{"a.txt|b.txt|c.txt", {"a.txt", "b.txt", "c.txt"}, "b.txt|c.txt", '|'},
                      TokenCase{"single", {"single"}, "", 0},
                      TokenCase{"\"with blank.txt\"|next", {"with blank.txt", "next"}, "next", '|'},
                      TokenCase{" ,\tlead.txt|x", {"lead.txt", "x"}, "x", '|'},
                      // After the delimiter, commas and tabs and one more delimiter are consumed.
                      TokenCase{"a|,\t|b", {"a", "b"}, "b", '|'}, TokenCase{"a||b", {"a", "b"}, "b", '|'},
                      TokenCase{"name with blank|b", {"name with blank", "b"}, "b", '|'},
                      TokenCase{"\"q\",|rest", {"q", "rest"}, "rest", '|'}, TokenCase{"", {}, "", 0}));

// Clearing first makes LastMessage refer to this call. Masking with 0xF0 keeps only the icon bits
// of the flags.
TEST(TokenReaderTest, UnmatchedQuoteShowsTextAndTakesRest) {
  ClearRecordedMessages();
  std::string text = "\"open|b";
  Token t = NextToken(text, "|");
  EXPECT_TRUE(t.unmatched_quote);
  EXPECT_EQ(t.item, "open|b");
  EXPECT_EQ(text, "");
  EXPECT_EQ(LastMessage().caption, "Unmatched Quote");
  EXPECT_EQ(LastMessage().text, "\"open|b");
  EXPECT_EQ(LastMessage().flags & 0xF0, kMsgIconExclamation);
}

// With only a blank as a delimiter, the comma stays inside the item. last_delimiter is 0 because
// the text ended.
TEST(TokenReaderTest, OtherDelimiterSets) {
  std::string text = "one two,three";
  EXPECT_EQ(NextToken(text, " ").item, "one");
  Token t = NextToken(text, " ");
  EXPECT_EQ(t.item, "two,three");
  EXPECT_EQ(t.last_delimiter, 0);
}

// .zip and .nasa match in any case, even with nothing before the dot. A quoted path ends in a
// quote and so is not a zip.
TEST(ZipName, Table) {
  struct {
    const char* name;
    bool zip;
  } cases[] = {{"a.zip", true}, {"A.ZIP", true},      {"x.Nasa", true},         {".zip", true}, {"zip", false},
               {"a.zi", false}, {"a.zip.txt", false}, {"\"c:\\a.zip\"", false}, {"", false},    {"b.nasa", true}};
  for (auto& c : cases) EXPECT_EQ(IsZipName(c.name), c.zip) << c.name;
}

// Joining never doubles the root's backslash, and splitting keeps that backslash in a root folder
// but drops the separator elsewhere, so join after split rebuilds "C:\\x\\y".
TEST(Paths, JoinAndSplit) {
  EXPECT_EQ(JoinPath("C:\\", "a.txt"), "C:\\a.txt");
  EXPECT_EQ(JoinPath("C:\\work", "a.txt"), "C:\\work\\a.txt");
  EXPECT_EQ(JoinPath("", "a.txt"), "a.txt");
  EXPECT_EQ(SplitPath("C:\\a.txt").folder, "C:\\");
  EXPECT_EQ(SplitPath("C:\\a.txt").name, "a.txt");
  EXPECT_EQ(SplitPath("C:\\work\\sub\\b.zip").folder, "C:\\work\\sub");
  EXPECT_EQ(SplitPath("C:\\work\\sub\\b.zip").name, "b.zip");
  EXPECT_EQ(SplitPath("plain").folder, "");
  EXPECT_EQ(SplitPath("plain").name, "plain");
  EXPECT_EQ(SplitPath("\\\\server\\share\\f").folder, "\\\\server\\share");
  EXPECT_EQ(JoinPath(SplitPath("C:\\x\\y").folder, "y"), "C:\\x\\y");
}

TEST(Bounded, KeepsAtMost2047) {
  std::string s(3000, 'x');
  EXPECT_EQ(BoundedCopy(s).size(), 2047u);
  EXPECT_EQ(BoundedCopy("abc"), "abc");
}

// The optional compressed size appears as " > 4", and row sizes carry no thousands separators. An
// even second, 58, survives the pack and unpack.
TEST(DetailRow, FormatsDosTimeAndSizes) {
  uint16_t d, t;
  PackDos({2024, 3, 7, 14, 5, 58}, d, t);
  EXPECT_EQ(FormatDetailRow("a.txt", d, t, 1234567), "a.txt - 14:05:58 - 03/07/2024 - 1234567 bytes");
  EXPECT_EQ(FormatDetailRow("dir/b.bin", d, t, 10, 4), "dir/b.bin - 14:05:58 - 03/07/2024 - 10 bytes > 4");
  DosDateTime back = UnpackDos(d, t);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.second, 58);
}

TEST(DetailRow, Thousands) {
  EXPECT_EQ(WithThousands(0), "0");
  EXPECT_EQ(WithThousands(999), "999");
  EXPECT_EQ(WithThousands(1000), "1,000");
  EXPECT_EQ(WithThousands(1234567), "1,234,567");
  EXPECT_EQ(WithThousands(100000), "100,000");
}

// 32 and 42 give no failure. 0 and 8 map to fixed captions or texts, while 2 uses the path as its
// caption.
TEST(StartResult, Table) {
  EXPECT_FALSE(CheckStartResult(32, "x.exe"));
  EXPECT_FALSE(CheckStartResult(42, "x.exe"));
  EXPECT_EQ(CheckStartResult(0, "x.exe")->caption, "Process Error");
  EXPECT_EQ(CheckStartResult(8, "x.exe")->text, "Out of memory.  Quit some tasks or reboot.");
  auto f = CheckStartResult(2, "C:\\x.exe");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption, "C:\\x.exe");
  EXPECT_EQ(f->text.rfind("Executable invalid or not found.", 0), 0u);
}

// Unlike SplitList, SplitNames splits on '|' only and keeps leading commas, blanks, tabs and
// quotes as part of each name; empty items are dropped.
TEST(SplitNamesTest, ItemsAreExactNames) {
  EXPECT_EQ(SplitNames(",foo.txt| bar.txt|\tx|\"q\"|"),
            (std::vector<std::string>{",foo.txt", " bar.txt", "\tx", "\"q\""}));
  EXPECT_EQ(SplitNames("||a||b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitNames("").empty());
  // The token reader's list split trims what a name may begin with.
  EXPECT_EQ(SplitList(",foo.txt| bar.txt"), (std::vector<std::string>{"foo.txt", "bar.txt"}));
}

}  // namespace
}  // namespace vp
