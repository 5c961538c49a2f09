/*
 * Tests the matching of file names against filter patterns, the building of a comma-joined filter
 * from the text of the filter combo, and the cycling of remembered filter keys. Each table row
 * runs NameMatch once, and the other two functions are checked against fixed cases.
 */
#include "core/name_match.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

// One table row: a file name, a pattern, and whether NameMatch must accept the name.
struct MatchCase {
  const char* name;
  const char* pattern;
  bool match;
};

class NameMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NameMatchTable, Matches) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(NameMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// Rows are grouped by rule. For example, "a.txt" matches "a?.txt" because '?' may take nothing
// before the dot, while "abc.txt" fails because '?' takes at most one character.
INSTANTIATE_TEST_SUITE_P(
    Table, NameMatchTable,
    ::testing::Values(
        // Everything
        MatchCase{"anything.bin", "*.*", true}, MatchCase{"noext", "*", true}, MatchCase{"noext", "*.*", true},
        // Only the last component counts, '\' and '/' alike
        MatchCase{"C:\\dir.zip\\readme.txt", "*.zip", false}, MatchCase{"docs/a/readme.TXT", "*.txt", true},
        MatchCase{"C:\\x\\y/z.doc", "z.doc", true},
        // Case does not matter
        MatchCase{"Report.DOC", "report.doc", true},
        // A pattern without a dot matches anywhere in the name
        MatchCase{"annual-report.pdf", "report", true}, MatchCase{"summary.pdf", "report", false},
        MatchCase{"x.txt", "txt", true},
        // Wildcards run to the next dot
        MatchCase{"a.zip", "*.zip", true}, MatchCase{"a.zipx", "*.zip", false}, MatchCase{"readme", "*.txt", false},
        MatchCase{"abc.txt", "a*.txt", true}, MatchCase{"bc.txt", "a*.txt", false}, MatchCase{"abc.txt", "abc.*", true},
        MatchCase{"abd.txt", "abc.*", false}, MatchCase{"a.tar.gz", "*.gz", true},
        MatchCase{"a.tar.gz", "*.tar.gz", true}, MatchCase{"a.tar.gz", "*.zip", false},
        // '?' takes one character but never a dot or the end
        MatchCase{"ab.txt", "a?.txt", true}, MatchCase{"a.txt", "a?.txt", true}, MatchCase{"abc.txt", "a?.txt", false},
        MatchCase{"a1.txt", "a?.t?t", true}, MatchCase{"a1.t", "a?.t?t", false}, MatchCase{"data.001", "*.00?", true},
        MatchCase{"data.010", "*.00?", false}));

// A bare extension, with or without its dot, becomes "*.ext". "ALL" in any case and empty text
// both give "*.*". Text that already holds a wildcard ("a*", "*.c") is kept, and blanks after
// commas are dropped.
TEST(FileFilter, FromTheFilterCombo) {
  struct {
    const char* text;
    const char* filter;
  } cases[] = {{"ALL", "*.*"},
               {"all", "*.*"},
               {"txt", "*.txt"},
               {".txt", "*.txt"},
               {"a*", "a*"},
               {"txt,doc", "*.txt,*.doc"},
               {"*.c, .h", "*.c,*.h"},
               {"bmp,tif,avi,fli", "*.bmp,*.tif,*.avi,*.fli"},
               {"", "*.*"}};
  for (auto& c : cases) EXPECT_EQ(BuildFileFilter(c.text), c.filter) << c.text;
}

// Keys cycle from filter_a to filter_e and then back to filter_a, and an empty key starts the
// cycle at filter_a.
TEST(FileFilter, RememberedKeysWrapAfterE) {
  EXPECT_EQ(NextFilterKey("filter_a"), "filter_b");
  EXPECT_EQ(NextFilterKey("filter_d"), "filter_e");
  EXPECT_EQ(NextFilterKey("filter_e"), "filter_a");
  EXPECT_EQ(NextFilterKey(""), "filter_a");
}

}  // namespace
}  // namespace vp
