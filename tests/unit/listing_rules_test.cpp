#include "core/listing_rules.h"

#include <gtest/gtest.h>

#include "core/text.h"

namespace vp {
namespace {

using Rows = std::vector<std::string>;

TEST(Reorder, FoldersThenDrivesMoveToTheTop) {
  // As a sorted list box would hold them, with drives among the folders.
  Rows rows = {"<..>", "<docs>", "<-a->", "<-c->", "readme.txt", "z.zip"};
  ReorderRows(rows);
  EXPECT_EQ(rows, (Rows{"<-a->", "<-c->", "readme.txt", "z.zip", "<..>", "<docs>"}));
}

TEST(Reorder, Table) {
  struct {
    Rows in, out;
  } cases[] = {
      // No folder entries: nothing moves.
      {{"a.txt", "b.txt"}, {"a.txt", "b.txt"}},
      // Without "<-a->" everything from the first "<" entry moves to the top.
      {{"a.txt", "<..>", "<sub>"}, {"<..>", "<sub>", "a.txt"}},
      {{"0.txt", "<-c->", "<sub>", "x.txt"}, {"<-c->", "<sub>", "x.txt", "0.txt"}},
      // Folders before "<-a->" first, then "<-a->" and the rest ahead of them.
      {{"1.txt", "<..>", "<-a->", "<-c->"}, {"<-a->", "<-c->", "<..>", "1.txt"}},
  };
  for (auto& c : cases) {
    Rows r = c.in;
    ReorderRows(r);
    EXPECT_EQ(r, c.out);
  }
}

TEST(PathCombo, ChainHoldsEveryAncestor) {
  EXPECT_EQ(PathChain("C:\\"), (Rows{"C:\\"}));
  EXPECT_EQ(PathChain("C:\\A"), (Rows{"C:\\", "C:\\A"}));
  EXPECT_EQ(PathChain("C:\\A\\B\\C"), (Rows{"C:\\", "C:\\A", "C:\\A\\B", "C:\\A\\B\\C"}));
}

TEST(PathCombo, PreviousFolderRules) {
  // Deeper: the previous folder stays.
  ComboUpdate u = UpdatePathCombo("C:\\A", "C:\\A\\B", "D:\\old");
  EXPECT_TRUE(u.rebuild_chain);
  EXPECT_EQ(u.previous, "D:\\old");
  // Back up: only selected, the chain stays.
  u = UpdatePathCombo("C:\\A\\B", "C:\\A", "D:\\old");
  EXPECT_FALSE(u.rebuild_chain);
  EXPECT_EQ(u.previous, "D:\\old");
  // Sideways: the old path becomes the previous folder.
  u = UpdatePathCombo("C:\\A", "D:\\X", "");
  EXPECT_TRUE(u.rebuild_chain);
  EXPECT_EQ(u.previous, "C:\\A");
}

TEST(DriveAnnotation, KbForFloppiesMbOtherwise) {
  EXPECT_EQ(DriveFreeText('c', 5000000000ull), "   5000 Mb free ");
  EXPECT_EQ(DriveFreeText('A', 1457664), "   1457 Kb free ");
  EXPECT_EQ(DriveFreeText('b', 999), "   0 Kb free ");
}

TEST(FolderSize, RoundingErrorIsCarried) {
  KbCounter k;
  for (int i = 0; i < 10; ++i) k.Add(400);  // each rounds to 0 KB, together 4 KB
  EXPECT_EQ(k.Total(), 4);
  KbCounter one;
  one.Add(1234567);
  EXPECT_EQ(one.Total(), 1235);
  EXPECT_EQ(SizeKb(1499), 1);
  EXPECT_EQ(SizeKb(1500), 2);
  KbCounter big;
  big.Add(5000000000ull);
  EXPECT_EQ(big.Total(), 5000000);
}

TEST(InfoLine, GroupsTheSize) {
  uint16_t d, t;
  PackDos({2023, 12, 31, 23, 59, 58}, d, t);
  EXPECT_EQ(FormatInfoLine("big.bin", d, t, 1234567), "big.bin - 23:59:58 - 12/31/2023 - 1,234,567 bytes");
  EXPECT_EQ(FormatInfoLine("empty", d, t, 0), "empty - 23:59:58 - 12/31/2023 - 0 bytes");
}

TEST(DropRows, RowUnderThePointerFromTheDrawnColumns) {
  ListGeometry g;
  EXPECT_EQ(RowAtPoint(g, 5, 5), -1) << "nothing drawn yet";
  // Three columns of 10 rows, 100 px wide, 16 px high; the list is scrolled to row 20.
  for (int row = 20; row < 50; ++row) g.Record(row, (row - 20) / 10 * 100, (row - 20) % 10 * 16, 100, 16);
  struct Case {
    int x, y, row;
  } cases[] = {{0, 0, 20}, {99, 15, 20}, {50, 16, 21}, {150, 0, 30}, {250, 159, 49}, {350, 0, -1}, {-1, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(RowAtPoint(g, c.x, c.y), c.row) << c.x << "," << c.y;
  g.Reset();
  EXPECT_EQ(RowAtPoint(g, 0, 0), -1);
}

TEST(DropRows, TargetPathOfEachKindOfRow) {
  struct Case {
    TypedRow row;
    const char* side;
    const char* target;
  };
  const Case cases[] = {
      {{RowKind::Drive, "d", "<-d->"}, "C:\\work", "D:\\"},
      {{RowKind::Special, "C:\\Desk", "<-desktop->"}, "C:\\work", "C:\\Desk"},
      {{RowKind::Special, "C:\\Users\\me\\Documents", "<-my documents->"}, "C:\\work", "C:\\Users\\me\\Documents"},
      {{RowKind::Folder, "docs", "<docs>"}, "C:\\work", "C:\\work\\docs"},
      // A folder whose name looks like a drive or special row is still a folder of the side.
      {{RowKind::Folder, "-d-", "<-d->"}, "C:\\work", "C:\\work\\-d-"},
      {{RowKind::File, "pack.zip", "pack.zip"}, "C:\\", "C:\\pack.zip"},
      {{RowKind::Parent, "..", "<..>"}, "C:\\work", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DropTargetPath(c.row, c.side), c.target) << c.row.text;
}

TEST(FolderDialog, ResultBecomesAFolder) {
  struct Case {
    const char* result;
    bool existing_file;
    const char* folder;
  } cases[] = {
      {"C:\\data\\work\\-", false, "C:\\data\\work"},
      {"C:\\-", false, "C:\\"},  // the bare drive gets its backslash back
      {"C:\\data\\report.doc", true, "C:\\data"},
      {"C:\\data\\newfolder", false, "C:\\data\\newfolder"},
      {"D:", false, "D:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderFromDialogResult(c.result, c.existing_file), c.folder) << c.result;
}

TEST(RowOrder, PlainComparisonsAndWhatIsLeftToTheLocale) {
  struct Case {
    const char* a;
    const char* b;
    int order;   // sign of the comparison where it is plain
    bool plain;
  } cases[] = {
      {"f000001.txt", "f000002.txt", -1, true},
      {"B.txt", "a.txt", 1, true},         // case ignored
      {"ABC", "abc", 0, true},
      {"file9", "filea", -1, true},        // digits before letters
      {"f1.txt", "f10.txt", -1, true},     // the point before the digit
      {"a b", "ab", -1, true},             // the blank before the letter
      {"<files>", "a.txt", -1, true},      // folder rows: '<' before letters
      {"abc", "abcd", -1, true},
      {"abc.", "abc", 1, true},
      {"a_b", "a.b", 0, false},            // two symbols
      {"co-op", "coop", 0, false},         // the hyphen is passed over
      {"it's", "its", 0, false},
      {"abc", "abc-", 0, false},
      {"\xc3\x84pfel", "apfel", 0, false},  // non-ASCII
      {"same\xc3\xa9x", "same\xc3\xa9y", -1, true},  // equal bytes before the difference
  };
  for (const Case& c : cases) {
    bool plain = !c.plain;
    int r = PlainRowCompare(c.a, c.b, plain);
    EXPECT_EQ(plain, c.plain) << c.a << " / " << c.b;
    EXPECT_EQ((r > 0) - (r < 0), c.order) << c.a << " / " << c.b;
    bool back = false;
    EXPECT_EQ(PlainRowCompare(c.b, c.a, back), -r) << "symmetric: " << c.a << " / " << c.b;
  }
}

// The run merge must give exactly the stable sort: same order, equal keys in their first order.
TEST(SortIndexesByRuns, GivesTheStableSortsOrder) {
  std::vector<std::vector<int>> cases = {
      {},
      {7},
      {1, 2, 2, 3, 9},                    // one run
      {5, 6, 7, 1, 2, 3},                 // files, then folders
      {2, 4, 4, 1, 4, 9, 0, 4, 4},        // three runs, equal keys in each
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},     // a run a row
      {3, 3, 3, 3},                       // all equal
  };
  std::vector<int> shuffled;
  uint32_t seed = 12345;
  for (int i = 0; i < 500; ++i) shuffled.push_back(int((seed = seed * 1103515245u + 12345u) >> 16) % 20);
  cases.push_back(shuffled);
  std::vector<int> blocks;  // 16 and 17 sorted blocks: the most merged, and one too many
  for (int b = 0; b < 17; ++b)
    for (int i = 0; i < 5; ++i) blocks.push_back((b * 7) % 11 + i);
  cases.push_back(std::vector<int>(blocks.begin(), blocks.end() - 5));
  cases.push_back(blocks);
  for (const std::vector<int>& keys : cases) {
    auto before = [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
    std::vector<uint32_t> expected(keys.size());
    for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::vector<uint32_t> order = expected;
    std::stable_sort(expected.begin(), expected.end(), before);
    for (size_t most : {size_t(16), size_t(2), size_t(1000)}) {
      std::vector<uint32_t> got = order;
      SortIndexesByRuns(got, before, most);
      EXPECT_EQ(got, expected) << keys.size() << " keys, at most " << most << " runs";
    }
  }
}

TEST(PermuteInPlace, EachPlaceGetsTheRowItsIndexNames) {
  const std::vector<std::vector<uint32_t>> orders = {
      {}, {0}, {1, 0}, {0, 1, 2}, {2, 0, 1}, {1, 2, 0, 4, 3}, {5, 4, 3, 2, 1, 0}, {3, 0, 1, 2, 6, 4, 5, 7}};
  for (const std::vector<uint32_t>& order : orders) {
    Rows rows;
    for (size_t i = 0; i < order.size(); ++i) rows.push_back("row " + std::to_string(i) + " with a text too long to be short");
    Rows expected;
    for (uint32_t from : order) expected.push_back(rows[from]);
    PermuteInPlace(rows, order);
    EXPECT_EQ(rows, expected) << order.size() << " rows";
  }
}

}  // namespace
}  // namespace vp
