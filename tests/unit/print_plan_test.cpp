/*
 * Tests the layout of a printed folder listing. PlanPrintedPages places a title, a two-column
 * header and name/detail pairs on pages, with positions derived from the character width and
 * height. PrintLines picks which list rows are printed and builds their detail text from the
 * supplied callbacks. PrintedFileDetail trims a list row to its time, date and size, and
 * ParsePrinterEntry splits a printer entry into device, driver and port.
 */
#include "fileops/print_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp {
namespace {

// Builds count lines named f<i>.txt with detail d<i>, so that Names can pick out the name column
// by the leading 'f'.
std::vector<PrintLine> Files(int count) {
  std::vector<PrintLine> lines;
  for (int i = 0; i < count; ++i) lines.push_back({"f" + std::to_string(i) + ".txt", "d" + std::to_string(i)});
  return lines;
}

// The name-column texts of a page, the title and header left out.
std::vector<std::string> Names(const PrintedPage& page) {
  std::vector<std::string> names;
  // Keeps only texts in the left column that begin with 'f', which drops the "-NAME-" header and
  // the titles these tests use.
  for (const PlacedText& t : page)
    if (t.x == kPrintLeft && t.text.starts_with('f')) names.push_back(t.text);
  return names;
}

// The header sits two line steps below the title, and the first row two steps below the header
// (350, 490, 630). With 60 files, page one holds 34 rows and page two holds the rest.
TEST(PrintPlan, FirstPageHasTitleHeaderAndThirtyFourLines) {
  // "O" of 25 x 50 device units: lines 70 apart, the second column at 320 + 32 * 25.
  std::vector<PrintedPage> pages = PlanPrintedPages("C:\\work", Files(60), 25, 50);
  ASSERT_EQ(pages.size(), 2u);
  const PrintedPage& first = pages[0];
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(first[0], (PlacedText{320, 350, "C:\\work"}));
  EXPECT_EQ(first[1], (PlacedText{320, 490, "-NAME-"}));
  EXPECT_EQ(first[2], (PlacedText{1120, 490, "hr:min:sec - mo/da/yr - size"}));
  EXPECT_EQ(first[3], (PlacedText{320, 630, "f0.txt"}));
  EXPECT_EQ(first[4], (PlacedText{1120, 630, "d0"}));
  // Three texts (the title and two header columns), then one name and one detail for each row.
  EXPECT_EQ(first.size(), 3u + 2 * 34);
  // The last row lies 33 steps below the first: 630 + 33 * 70 = 2940.
  EXPECT_EQ(first.back(), (PlacedText{1120, 630 + 33 * 70, "d33"}));
  EXPECT_EQ(Names(first).size(), 34u);
}

// Later pages put their first row at y = 350, where page one has its title. Rows 34 to 59 make 26
// pairs, which is 52 texts.
TEST(PrintPlan, LaterPagesStartAtTheTopWithoutHeader) {
  std::vector<PrintedPage> pages = PlanPrintedPages("C:\\work", Files(60), 25, 50);
  ASSERT_EQ(pages.size(), 2u);
  const PrintedPage& second = pages[1];
  ASSERT_EQ(second.size(), 2u * 26);
  EXPECT_EQ(second[0], (PlacedText{320, 350, "f34.txt"}));
  EXPECT_EQ(second[1], (PlacedText{1120, 350, "d34"}));
  EXPECT_EQ(second.back(), (PlacedText{1120, 350 + 25 * 70, "d59"}));
  // 34 lines fill page one; 39 more fill page two; the 74th starts page three.
  struct Case {
    int lines;
    size_t pages;
    size_t on_last;
  };
  // Character size 10 x 10 is used here. Zero lines still give one page, with no names on it.
  for (Case c : {Case{0, 1, 0}, Case{34, 1, 34}, Case{35, 2, 1}, Case{73, 2, 39}, Case{74, 3, 1}}) {
    std::vector<PrintedPage> p = PlanPrintedPages("t", Files(c.lines), 10, 10);
    EXPECT_EQ(p.size(), c.pages) << c.lines;
    EXPECT_EQ(Names(p.back()).size(), c.on_last) << c.lines;
  }
}

// A height of 60 makes the step 80, so the header lands at 350 + 2 * 80 = 510 and the second
// column at 320 + 32 * 30 = 1280.
TEST(PrintPlan, EmptyListPrintsTitleAndHeaderOnly) {
  std::vector<PrintedPage> pages = PlanPrintedPages("Z:\\empty", {}, 30, 60);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0],
            (PrintedPage{
                {320, 350, "Z:\\empty"}, {320, 510, "-NAME-"}, {320 + 32 * 30, 510, "hr:min:sec - mo/da/yr - size"}}));
}

// The leading name and " - " and the trailing " bytes" are removed. An empty row, or one without
// that shape, gives "".
TEST(PrintPlan, FileDetailIsTimeDateAndSize) {
  struct Case {
    const char* row;
    const char* name;
    const char* detail;
  };
  const Case cases[] = {
      {"a.txt - 09:05:02 - 03/07/1999 - 12345 bytes", "a.txt", "09:05:02 - 03/07/1999 - 12345"},
      {"my-file.txt - 23:59:59 - 12/31/2026 - 0 bytes", "my-file.txt", "23:59:59 - 12/31/2026 - 0"},
      {"", "gone.txt", ""},
      {"odd.txt - no size", "odd.txt", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintedFileDetail(c.row, c.name), c.detail) << c.row;
}

// Sets only kind, name and text; the other TypedRow fields keep their defaults.
TypedRow Row(RowKind kind, const char* name, const char* text) {
  TypedRow row;
  row.kind = kind;
  row.name = name;
  row.text = text;
  return row;
}

// Only Folder and File rows are printed, in list order, and the Special, Parent and Drive rows are
// dropped. A folder's detail ends in recorded_kb followed by "000" ("42" gives 42000, empty gives
// 000). A file's detail is its detail_row text trimmed to time, date and size, or "" when no row
// is returned.
TEST(PrintPlan, LinesKeepFilesAndFoldersInListOrder) {
  std::vector<TypedRow> rows = {
      Row(RowKind::Special, "C:\\users\\me\\Desktop", "<-desktop->"),
      Row(RowKind::Folder, "docs", "<docs>"),
      Row(RowKind::Parent, "..", "<..>"),
      Row(RowKind::File, "b.txt", "b.txt"),
      Row(RowKind::Folder, "new", "<new>"),
      Row(RowKind::Drive, "c", "<-c->"),
      Row(RowKind::File, "a.txt", "a.txt"),
  };
  PrintSources sources;
  sources.detail_row = [](const TypedRow& r) {
    return r.name == "b.txt" ? r.name + " - 10:00:00 - 01/02/2003 - 7 bytes" : std::string();
  };
  sources.recorded_kb = [](const TypedRow& r) { return r.name == "docs" ? std::string("42") : std::string(); };
  std::vector<PrintLine> lines = PrintLines(rows, sources);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].name, "<docs>");
  EXPECT_EQ(lines[0].detail, "<folder> -            - 42000");
  EXPECT_EQ(lines[1].name, "b.txt");
  EXPECT_EQ(lines[1].detail, "10:00:00 - 01/02/2003 - 7");
  EXPECT_EQ(lines[2].name, "<new>");
  EXPECT_EQ(lines[2].detail, "<folder> -            - 000");
  EXPECT_EQ(lines[3].name, "a.txt");
  EXPECT_EQ(lines[3].detail, "");
}

// Only the first two commas split the entry, so any later commas stay in the port
// ("C:\\out,put.ps"). Fields with nothing to fill them stay empty.
TEST(PrintPlan, PrinterEntrySplitsAtTheFirstTwoCommas) {
  struct Case {
    const char* entry;
    PrinterEntry parsed;
  };
  const Case cases[] = {
      {"Office Laser,winspool,Ne01:", {"Office Laser", "winspool", "Ne01:"}},
      {"P,drv,C:\\out,put.ps", {"P", "drv", "C:\\out,put.ps"}},
      {",,,", {"", "", ","}},
      {"Lonely", {"Lonely", "", ""}},
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) {
    PrinterEntry p = ParsePrinterEntry(c.entry);
    EXPECT_EQ(p.device, c.parsed.device) << c.entry;
    EXPECT_EQ(p.driver, c.parsed.driver) << c.entry;
    EXPECT_EQ(p.port, c.parsed.port) << c.entry;
  }
}

}  // namespace
}  // namespace vp
