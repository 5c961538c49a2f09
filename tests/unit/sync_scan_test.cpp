/*
 * Exercises the sync scanner's pieces: building and reading timestamps, comparing them with
 * tolerance, case-folding names into keys, the Scan decision pass, and collapsing rows into folder
 * rows. Stamps come either from packed DOS date and time words or from the text of a detail row,
 * and both routes must give the same string. ScanRun feeds two described sides into Scan through
 * hooks that also record which stamps and CRCs were asked for. Outcome flattens a result into one
 * line that each table case is checked against.
 */
#include "sync/sync_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/text.h"

namespace vp::sync {
namespace {

// Packs year minus 1980 into bits 9 and up, the month into bits 5 to 8 and the day into bits 0 to
// 4; for example, 1998/3/7 gives (18<<9)|(3<<5)|7 = 9319.
uint16_t DosDate(int y, int mo, int d) {
  return uint16_t(((y - 1980) << 9) | (mo << 5) | d);
}
// Packs the hour into bits 11 and up, the minute into bits 5 to 10 and the halved seconds into
// bits 0 to 4, so an odd second is lost; for example, 9:05:02 gives (9<<11)|(5<<5)|1 = 18593.
uint16_t DosTime(int h, int mi, int s) {
  return uint16_t((h << 11) | (mi << 5) | (s / 2));
}

// ---- Stamps ---------------------------------------------------------------------------------

TEST(SyncStamp, OfDosWords) {
  EXPECT_EQ(StampOf(DosDate(1998, 3, 7), DosTime(9, 5, 2)), "1998 03/07 09:05:02");
  // 2107 is 1980 plus 127, the largest year seven bits can hold, and 58 is the last even second of
  // a minute.
  EXPECT_EQ(StampOf(DosDate(2107, 12, 31), DosTime(23, 59, 58)), "2107 12/31 23:59:58");
  // DOS keeps seconds in two-second steps: 9 seconds is stored as 8.
  EXPECT_EQ(StampOf(DosDate(2001, 5, 10), uint16_t((10 << 11) | 4)), "2001 05/10 10:00:08");
}

// One detail row's text together with the stamp and byte count expected from it.
struct DetailCase {
  const char* row;
  const char* stamp;  // nullptr: the row does not read as a detail row
  uint64_t size;
};

// The expectations show that the last time, date and size group is the one read, so a name
// containing dashes or even a whole fake detail still parses. Size commas are accepted and
// one-digit fields are padded to two digits. A two-digit year, a time without seconds and a
// missing size number are all rejected.
TEST(SyncStamp, OfDetailRows) {
  const DetailCase cases[] = {
      {"readme.txt - 09:05:02 - 03/07/1998 - 1234 bytes", "1998 03/07 09:05:02", 1234},
      // A zip entry's row goes on with the compressed size.
      {"docs/readme.txt - 23:59:58 - 12/31/2001 - 70000 bytes > 812", "2001 12/31 23:59:58", 70000},
      // Dashes inside the name, even a whole fake detail in it, are passed over.
      {"my-file - draft - 2.txt - 14:00:00 - 01/02/2003 - 5 bytes", "2003 01/02 14:00:00", 5},
      {"x - 01:02:03 - 04/05/2006 - 7 bytes.txt - 10:11:12 - 11/12/2013 - 0 bytes", "2013 11/12 10:11:12", 0},
      {"big.bin - 00:00:00 - 01/01/1980 - 1,234,567 bytes", "1980 01/01 00:00:00", 1234567},
      {"short - 9:05:02 - 3/7/1998 - 1 bytes", "1998 03/07 09:05:02", 1},
      {"docs", nullptr, 0},
      {"[-c-]", nullptr, 0},
      {"a - b - c - d", nullptr, 0},
      {"a - 10:00:00 - 01/02/03 - 5 bytes", nullptr, 0},
      {"a - 10:00 - 01/02/2003 - 5 bytes", nullptr, 0},
      {"a - 10:00:00 - 01/02/2003 - bytes", nullptr, 0},
  };
  for (const DetailCase& c : cases) {
    SCOPED_TRACE(c.row);
    std::optional<RowStamp> s = StampOfDetailRow(c.row);
    // A null expected stamp means nothing may be returned, and the size is then not checked.
    if (!c.stamp) {
      EXPECT_FALSE(s.has_value());
      continue;
    }
    // ASSERT rather than EXPECT, so that s is never dereferenced when it is empty.
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->stamp, c.stamp);
    EXPECT_EQ(s->size, c.size);
  }
}

// A formatted row must read back to the same stamp StampOf builds from the same words, even though
// its name holds a " - ".
TEST(SyncStamp, DetailRowAndDosWordsAgree) {
  const uint16_t date = DosDate(2010, 10, 31), time = DosTime(7, 45, 30);
  // The empty optional and 99 cover a row without and with the trailing compressed size.
  for (std::optional<uint64_t> compressed : {std::optional<uint64_t>{}, std::optional<uint64_t>{99}}) {
    std::optional<RowStamp> s = StampOfDetailRow(FormatDetailRow("a - b.txt", date, time, 4096, compressed));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->stamp, StampOf(date, time));
    EXPECT_EQ(s->size, 4096u);
  }
}

// Only the time part counts: 9:05:02 gives 32702 and 23:59:58 gives 86398, with a full stamp and a
// bare time read alike.
TEST(SyncStamp, SecondsOfDay) {
  EXPECT_EQ(SecondsOfDay("1998 03/07 09:05:02"), 9 * 3600 + 5 * 60 + 2);
  EXPECT_EQ(SecondsOfDay("2001 12/31 23:59:58"), 86398);
  EXPECT_EQ(SecondsOfDay("00:00:01"), 1);
  EXPECT_EQ(SecondsOfDay("12"), 12 * 3600);  // shorter than a time: read from its start
  EXPECT_EQ(SecondsOfDay(""), 0);
}

struct AdjacentCase {
  const char* left;
  const char* right;
  bool adjacent;
};

// The days are given as "yyyy mm/dd" prefixes. The same day is not adjacent, and a bare year is
// never adjacent to anything.
TEST(SyncStamp, AdjacentDays) {
  const AdjacentCase cases[] = {
      {"2001 05/10", "2001 05/11", true},
      {"2001 05/10", "2001 05/12", false},
      {"2001 05/10", "2001 05/10", false},
      {"2001 05/10", "2001 06/10", false},
      // Month ends: any day from the 28th counts as the last.
      {"2001 04/01", "2001 03/31", true},
      {"2001 03/01", "2001 02/28", true},
      {"2001 04/01", "2001 03/27", false},
      {"2001 04/02", "2001 03/31", false},
      {"2001 05/01", "2001 03/31", false},
      // Year ends: only 12/31 and 01/01.
      {"2002 01/01", "2001 12/31", true},
      {"2002 01/01", "2001 12/30", false},
      {"2002 01/02", "2001 12/31", false},
      {"2003 01/01", "2001 12/31", false},
      {"2002 02/01", "2001 12/31", false},
      {"2001", "2001 05/11", false},
  };
  for (const AdjacentCase& c : cases) {
    // Each pair is also checked reversed, so adjacency must not depend on argument order.
    EXPECT_EQ(AdjacentDays(c.left, c.right), c.adjacent) << c.left << " | " << c.right;
    EXPECT_EQ(AdjacentDays(c.right, c.left), c.adjacent) << c.right << " | " << c.left;
  }
}

struct CompareCase {
  std::string left, right;
  // The sign convention the reversed check relies on: swapping the arguments must negate the
  // result.
  int expected;  // 1 left newer, -1 right newer, 0 equal
};

// The table shows stamps up to 5 seconds apart compare equal, while 6 seconds decides. A
// difference of one hour, give or take those 5 seconds, is also equal. Across midnight, that
// one-hour allowance needs adjacent days and one time inside 00:xx; 22:59 against the next day's
// 00:00 is 61 minutes apart and so is newer.
TEST(SyncStamp, Compare) {
  const CompareCase cases[] = {
      {"2001 05/10 10:00:00", "2001 05/10 10:00:00", 0},
      {"2001 05/10 10:00:00", "2001 05/10 10:00:04", 0},
      {"2001 05/10 10:00:00", "2001 05/10 10:00:05", 0},
      {"2001 05/10 10:00:00", "2001 05/10 10:00:06", -1},
      {"2001 05/10 10:00:10", "2001 05/10 10:00:00", 1},
      {"2001 05/10 10:59:59", "2001 05/10 11:00:01", 0},
      // An hour apart is a daylight-saving shift.
      {"2001 05/10 14:00:00", "2001 05/10 15:00:02", 0},
      {"2001 05/10 14:00:00", "2001 05/10 13:00:00", 0},
      {"2001 05/10 14:00:00", "2001 05/10 15:00:05", 0},
      {"2001 05/10 14:00:00", "2001 05/10 15:00:06", -1},
      {"2001 05/10 14:00:00", "2001 05/10 16:00:00", -1},
      // The shift carried one time over midnight.
      {"2001 05/10 23:30:00", "2001 05/11 00:30:00", 0},
      {"2001 12/31 23:30:00", "2002 01/01 00:30:00", 0},
      {"2001 02/28 23:00:01", "2001 03/01 00:00:00", 0},
      {"2001 03/31 00:10:00", "2001 04/01 00:10:02", 0},
      // ... but only when one of the times is within the first hour.
      {"2001 05/10 22:30:00", "2001 05/11 01:30:00", -1},
      {"2001 05/10 22:59:00", "2001 05/11 00:00:00", -1},
      {"2001 05/10 10:00:00", "2001 05/11 10:00:02", -1},
      // Days that are not adjacent.
      {"2001 05/10 23:30:00", "2001 05/12 00:30:00", -1},
      {"2001 12/30 23:30:00", "2002 01/01 00:30:00", -1},
      {"2001 04/02 00:10:00", "2001 03/31 00:10:00", 1},
      {"1998 03/07 09:05:02", "2002 03/07 09:05:02", -1},
      // A DOS time (even seconds) against a file time one second on.
      {"2001 05/10 10:00:01", StampOf(DosDate(2001, 5, 10), DosTime(10, 0, 1)), 0},
  };
  for (const CompareCase& c : cases) {
    // Checks antisymmetry: the swapped call must return the negated value.
    EXPECT_EQ(CompareStamps(c.left, c.right), c.expected) << c.left << " | " << c.right;
    EXPECT_EQ(CompareStamps(c.right, c.left), -c.expected) << c.right << " | " << c.left;
  }
}

// ---- Names ----------------------------------------------------------------------------------

TEST(SyncNames, FoldCase) {
  // Upper-case letters of Latin-1, Latin Extended-A, Cyrillic and Greek fold to their lower-case
  // partners. Bytes that do not decode as a foldable letter are copied as they are: an overlong
  // sequence is not decoded, and a stray lead byte does not stop the following valid Ä from
  // folding.
  const std::pair<const char*, const char*> cases[] = {
      {"Readme.TXT", "readme.txt"},
      {"ÄÖÜ.txt", "äöü.txt"},
      {"ÀÉÎÕØÞ", "àéîõøþ"},
      {"×ß÷", "×ß÷"},  // the multiplication sign, sharp s and division sign have no pair
      {"ПРИВЕТ мир", "привет мир"},
      {"ЁЂЉЏ", "ёђљџ"},
      {"ΑΒΓΣΩ", "αβγσω"},
      {"\xCE\xA2", "\xCE\xA2"},  // U+03A2 is not a letter
      {"ĀĂĄĆČĎĒĞĪĲĶ", "āăąćčďēğīĳķ"},
      {"ĹĻĽĿŁŃŅŇ", "ĺļľŀłńņň"},
      {"ŊŌŒŔŠŤŪŰŲŴŶ", "ŋōœŕšťūűųŵŷ"},
      {"ŹŻŽ", "źżž"},
      {"Ÿ", "ÿ"},
      {"İ", "i"},
      // Lower-case letters and the letters without a pair stay.
      {"āĺńźž", "āĺńźž"},
      {"ıĸŉſ", "ıĸŉſ"},
      // Multi-byte names keep every byte they do not fold.
      {"Grüße_日本.txt", "grüße_日本.txt"},
      {"Ñandú 😀.DOC", "ñandú 😀.doc"},
      {"日本語", "日本語"},
      // Invalid UTF-8 is copied byte for byte.
      {"A\xC3", "a\xC3"},
      {"\xC3Z", "\xC3z"},
      {"\xFF\xFE\x80Z", "\xFF\xFE\x80z"},
      {"\xC1\x81", "\xC1\x81"},  // an overlong 'A' is not a letter
      {"\xE0\xC3\x84", "\xE0\xC3\xA4"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FoldCase(in), out) << in;
}

// A key both folds case and maps '/' to '\\', so both spellings of a path meet. Blanks are kept,
// so a trailing space gives a different key.
TEST(SyncNames, NameKeyReadsSlashesAsBackslashes) {
  EXPECT_EQ(NameKey("Docs/Sub/File.TXT"), "docs\\sub\\file.txt");
  EXPECT_EQ(NameKey("docs\\sub\\file.txt"), NameKey("DOCS/SUB/FILE.txt"));
  EXPECT_EQ(NameKey("Übung/ÄRGER.txt"), NameKey("übung\\ärger.TXT"));
  EXPECT_NE(NameKey("a.txt"), NameKey("a.txt "));
}

// ---- Scan -----------------------------------------------------------------------------------

constexpr const char* kOld = "2001 05/10 10:00:00";
// Thirty seconds after kOld, well past the 5-second tolerance, so a pair of kNew against kOld
// always decides.
constexpr const char* kNew = "2001 05/10 10:00:30";
constexpr const char* kSame = "2001 05/10 10:00:02";  // equal to kOld, and later byte for byte

// One row of a described side. The defaults give a comparable row with stamp kOld, 100 bytes and
// CRC 1, and cases list the fields positionally in this order.
struct Entry {
  std::string name;
  const char* stamp = kOld;  // nullptr: no stamp
  uint64_t size = 100;
  // nullopt makes the CRC hook report unknown contents.
  std::optional<uint32_t> crc = 1;
  bool comparable = true;
};

using Side = std::vector<Entry>;
using Names = std::vector<std::string>;

// Only the name and the comparable flag reach Scan; stamps, sizes and CRCs arrive through the
// hooks.
std::vector<SyncRow> Rows(const Side& side) {
  std::vector<SyncRow> rows;
  for (const Entry& e : side) rows.push_back({e.name, e.comparable});
  return rows;
}

// Names whose flag is true, in side order. at() throws if the flag vector is shorter than the
// side.
Names Flagged(const Side& side, const std::vector<bool>& flags) {
  Names out;
  for (size_t i = 0; i < side.size(); ++i)
    if (flags.at(i)) out.push_back(side[i].name);
  return out;
}

// Maps result indexes to names in the order the result lists them.
Names Listed(const Side& side, const std::vector<size_t>& indexes) {
  Names out;
  for (size_t i : indexes) out.push_back(side.at(i).name);
  return out;
}

// Runs a scan over two described sides and remembers what the hooks were asked.
struct ScanRun {
  ScanRun(Side l, Side r, std::set<std::string> d = {})
      : left(std::move(l)), right(std::move(r)), disregarded(std::move(d)) {}

  Side left, right;
  std::set<std::string> disregarded;
  // These are not cleared between runs, so a second Run on the same ScanRun appends to them.
  std::vector<size_t> left_stamps_asked, right_stamps_asked;
  int crcs_asked = 0;
  std::vector<std::string> mismatches;
  // Holds the latest Scan result, overwritten by every Run.
  ScanResult result;

  // The lambdas capture this and read left and right at call time. Rows pushed after the hooks are
  // built are therefore seen, and the ScanRun must outlive the hooks.
  ScanHooks Hooks() {
    ScanHooks h;
    // Records the index before answering; a row without a stamp yields nullopt, as a missing
    // detail row would.
    auto stamp = [](const Side& side, size_t i, std::vector<size_t>& asked) -> std::optional<RowStamp> {
      asked.push_back(i);
      if (!side.at(i).stamp) return std::nullopt;
      return RowStamp{side[i].stamp, side[i].size};
    };
    h.left_stamp = [this, stamp](size_t i) { return stamp(left, i, left_stamps_asked); };
    h.right_stamp = [this, stamp](size_t j) { return stamp(right, j, right_stamps_asked); };
    // The comma operator counts the call, then returns that row's CRC.
    h.left_crc = [this](size_t i) { return ++crcs_asked, left.at(i).crc; };
    h.right_crc = [this](size_t j) { return ++crcs_asked, right.at(j).crc; };
    // Matches a name against the set exactly, with no case folding.
    h.disregarded = [this](std::string_view name) { return disregarded.count(std::string(name)) > 0; };
    h.size_mismatch = [this](std::string_view name) { mismatches.emplace_back(name); };
    return h;
  }
  const ScanResult& Run(const ScanOptions& options) { return Run(options, Hooks()); }
  const ScanResult& Run(const ScanOptions& options, const ScanHooks& hooks) {
    // Every run also checks that each side gets one selection flag per row.
    result = Scan(Rows(left), Rows(right), options, hooks);
    EXPECT_EQ(result.left_selected.size(), left.size());
    EXPECT_EQ(result.right_selected.size(), right.size());
    return result;
  }
  Names LeftSelected() const { return Flagged(left, result.left_selected); }
  Names RightSelected() const { return Flagged(right, result.right_selected); }
  Names NewLeft() const { return Listed(left, result.new_left); }
  Names NewRight() const { return Listed(right, result.new_right); }
};

// What a scan did, in one line: "selected left | selected right | new left | new right".
std::string Outcome(const ScanRun& run) {
  // Empty lists leave blanks, which is why expected outcomes read like " |  | a | b".
  return JoinList(run.LeftSelected(), ',') + " | " + JoinList(run.RightSelected(), ',') + " | " +
         JoinList(run.NewLeft(), ',') + " | " + JoinList(run.NewRight(), ',');
}

struct ScanCase {
  const char* what;
  Side left, right;
  ScanOptions options;
  const char* outcome;
  std::set<std::string> disregarded = {};
};

// One pair of each kind, used by several cases below.
const Side kLeft = {{"newer.txt", kNew}, {"older.txt", kOld}, {"same.txt", kOld}, {"left-only.txt"}};
// These rows pair by name with kLeft: newer.txt is newer on the left, older.txt is newer on the
// right, and same.txt differs only within tolerance. Each side also has one row the other side
// lacks.
const Side kRight = {{"newer.txt", kOld}, {"older.txt", kNew}, {"same.txt", kSame}, {"right-only.txt"}};

TEST(SyncScan, Decisions) {
  // Names ending in .zip or .nasa, in any case, count as zips in Zip mode. Desktop.ini and
  // Thumbs.db, even inside subfolders, are neither selected nor offered. Rows flagged not
  // comparable, such as ".." and folders, are skipped for matching and for being offered.
  const ScanCase cases[] = {
      {"updated: the newer side is selected, one-side rows are offered",
       kLeft,
       kRight,
       {.updated = true},
       "newer.txt | older.txt | left-only.txt | right-only.txt"},
      {"neither updated nor added: pairs are left alone, one-side rows are offered",
       kLeft,
       kRight,
       {},
       " |  | left-only.txt | right-only.txt"},
      {"added only: one-side rows are selected in the lists",
       kLeft,
       kRight,
       {.added = true},
       "left-only.txt | right-only.txt |  | "},
      {"updated and added",
       kLeft,
       kRight,
       {.updated = true, .added = true},
       "newer.txt,left-only.txt | older.txt,right-only.txt |  | "},
      {"duplicates: only pairs of equal stamps are listed",
       kLeft,
       kRight,
       {.duplicates = true},
       " |  | same.txt | same.txt"},
      {"duplicates win over updated and added",
       kLeft,
       kRight,
       {.updated = true, .added = true, .duplicates = true},
       " |  | same.txt | same.txt"},
      {"names match without case, '/' as '\\', in any script",
       {{"Docs/Read Me.TXT", kNew}, {"ÄRGER.txt", kNew}, {"Отчёт.doc", kOld}},
       {{"docs\\read me.txt", kOld}, {"ärger.TXT", kOld}, {"отчёт.DOC", kSame}},
       {.updated = true},
       "Docs/Read Me.TXT,ÄRGER.txt |  |  | "},
      {"no right stamp: the left row is newer",
       {{"a.txt", kOld}},
       {{"a.txt", nullptr}},
       {.updated = true},
       "a.txt |  |  | "},
      {"the first right row of a name is the one compared",
       {{"a.txt", kNew}},
       {{"a.txt", kOld}, {"A.TXT", "2009 01/01 00:00:00"}},
       {.updated = true},
       "a.txt | A.TXT |  | "},
      {"rows that are not comparable take no part",
       {{"..", kNew, 0, 1, false}, {"sub", kNew, 0, 1, false}, {"a.txt", kNew}},
       {{"..", kOld, 0, 1, false}, {"sub", kOld, 0, 1, false}, {"A.txt", kOld}},
       {.updated = true, .added = true},
       "a.txt |  |  | "},
      {"a left folder row does not hide a right file of its name",
       {{"sub", kNew, 0, 1, false}},
       {{"sub"}},
       {.updated = true},
       " |  |  | sub"},
      {"disregarded right files are not offered",
       {},
       {{"notes.bak"}, {"keep.txt"}},
       {},
       " |  |  | keep.txt",
       {"notes.bak"}},
      {"consider all offers disregarded files too",
       {},
       {{"notes.bak"}, {"keep.txt"}},
       {.consider_all = true},
       " |  |  | notes.bak,keep.txt",
       {"notes.bak"}},
      {"a zip without zips is not offered the folder's zips",
       {},
       {{"old.ZIP"}, {"x.nasa"}, {"zip.txt"}},
       {.mode = Mode::Zip},
       " |  |  | zip.txt"},
      {"a zip holding zips is offered them",
       {},
       {{"old.ZIP"}, {"x.nasa"}, {"zip.txt"}},
       {.mode = Mode::Zip, .contains_zips = true},
       " |  |  | old.ZIP,x.nasa,zip.txt"},
      {"two folders offer zips like other files",
       {},
       {{"old.ZIP"}, {"x.nasa"}},
       {.mode = Mode::Folders},
       " |  |  | old.ZIP,x.nasa"},
      {"shell files are never selected nor offered",
       {{"desktop.ini", kOld}},
       {{"desktop.ini", kNew}, {"pics\\Thumbs.db"}, {"sub\\desktop.ini"}, {"a.txt"}},
       {.updated = true, .consider_all = true},
       " |  |  | a.txt"},
      {"shell files stay unselected when one-side rows are selected",
       {},
       {{"Thumbs.db"}, {"a.txt"}},
       {.added = true},
       " | a.txt |  | "},
  };
  for (const ScanCase& c : cases) {
    ScanRun run{c.left, c.right, c.disregarded};
    // Every case must run to completion and produce the expected one-line outcome.
    EXPECT_EQ(run.Run(c.options).end, ScanResult::End::Done) << c.what;
    EXPECT_EQ(Outcome(run), c.outcome) << c.what;
  }
}

// Without any option no stamp is asked. With updated, stamps are asked only for paired rows 0 to
// 2, never for the one-side rows at index 3, and no CRCs are asked without compare_contents.
TEST(SyncScan, StampsAreAskedOnlyForComparedPairs) {
  ScanRun run{kLeft, kRight};
  run.Run({});
  EXPECT_TRUE(run.left_stamps_asked.empty());
  EXPECT_TRUE(run.right_stamps_asked.empty());

  run.Run({.updated = true});
  EXPECT_EQ(run.left_stamps_asked, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(run.right_stamps_asked, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(run.crcs_asked, 0);
}

// Only the stamp hooks are set, so Scan must cope with the CRC and other hooks left empty even
// when compare_contents is on. Since every left stamp is newer, all three paired left rows are
// selected.
TEST(SyncScan, WorksWithoutOptionalHooks) {
  ScanHooks hooks;
  hooks.left_stamp = [](size_t) { return RowStamp{kNew, 1}; };
  hooks.right_stamp = [](size_t) { return RowStamp{kOld, 2}; };
  ScanRun run{kLeft, kRight};
  run.Run({.updated = true, .compare_contents = true}, hooks);
  EXPECT_EQ(run.LeftSelected(), (Names{"newer.txt", "older.txt", "same.txt"}));
  EXPECT_EQ(run.NewRight(), (Names{"right-only.txt"}));
}

// b.txt, at left index 1, has no detail row. The expected right flags show that rows not yet
// reached, including the right-only row, stay selected.
TEST(SyncScan, MissingLeftStampEndsTheScan) {
  ScanRun run{{{"a.txt", kNew}, {"b.txt", nullptr}, {"c.txt", kNew}, {"left-only.txt"}},
              {{"a.txt", kOld}, {"b.txt", kOld}, {"c.txt", kOld}, {"right-only.txt"}}};
  const ScanResult& r = run.Run({.updated = true});
  EXPECT_EQ(r.end, ScanResult::End::NoDetailRow);
  EXPECT_EQ(r.no_detail, 1u);
  // Rows up to the missing stamp are decided; nothing after it is, and right-only rows are not offered.
  EXPECT_EQ(run.LeftSelected(), (Names{"a.txt"}));
  EXPECT_EQ(run.RightSelected(), (Names{"b.txt", "c.txt", "right-only.txt"}));
  EXPECT_TRUE(r.new_left.empty());
  EXPECT_TRUE(r.new_right.empty());
}

// cancelled is asked before each left row. Returning true on the third call stops the scan before
// c.txt, after a.txt was decided and left-only.txt was listed.
TEST(SyncScan, CancelStopsBeforeTheNextLeftRow) {
  ScanRun run{{{"a.txt", kNew}, {"left-only.txt"}, {"c.txt", kNew}, {"d.txt", kNew}},
              {{"a.txt", kOld}, {"c.txt", kOld}, {"d.txt", kOld}, {"right-only.txt"}}};
  ScanHooks hooks = run.Hooks();
  int asked = 0;
  // The third call comes before left row index 2.
  hooks.cancelled = [&] { return ++asked == 3; };
  const ScanResult& r = run.Run({.updated = true}, hooks);
  EXPECT_EQ(r.end, ScanResult::End::Cancelled);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(run.LeftSelected(), (Names{"a.txt"}));
  EXPECT_EQ(run.RightSelected(), (Names{"c.txt", "d.txt", "right-only.txt"}));
  EXPECT_EQ(run.NewLeft(), (Names{"left-only.txt"}));
  EXPECT_TRUE(r.new_right.empty());

  // Asked once for every left row, comparable or not.
  run.left.push_back({"..", kOld, 0, 1, false});
  // This counts each call and then answers false, so the scan finishes and the count equals the
  // five left rows.
  hooks.cancelled = [&] { return ++asked, false; };
  asked = 0;
  EXPECT_EQ(run.Run({.updated = true}, hooks).end, ScanResult::End::Done);
  EXPECT_EQ(asked, 5);
}

TEST(SyncScan, EqualStampsOfDifferentSizesAreReported) {
  ScanRun run{{{"Docs/A.txt", kOld, 100}, {"b.txt", kOld, 100}, {"c.txt", kNew, 100}},
              {{"docs\\a.txt", kSame, 200}, {"b.txt", kSame, 100}, {"c.txt", kOld, 300}}};
  run.Run({.updated = true});
  EXPECT_EQ(run.mismatches, (Names{"docs\\a.txt"}));  // the name as the dialog shows it
  EXPECT_EQ(run.LeftSelected(), (Names{"c.txt"}));
  EXPECT_EQ(run.RightSelected(), Names{});

  // Reported names accumulate across runs, so they are cleared before the duplicates run.
  run.mismatches.clear();
  run.Run({.duplicates = true});
  EXPECT_EQ(run.mismatches, (Names{"docs\\a.txt"}));
  EXPECT_EQ(run.NewLeft(), (Names{"Docs/A.txt", "b.txt"}));
}

struct ContentCase {
  const char* what;
  Entry left, right;
  ScanOptions options;
  bool left_selected, right_selected;
  bool crc_asked;
};

// CRCs are asked only when the stamps compare equal and the sizes agree. When the CRCs differ, the
// side whose stamp string is later is selected; identical stamps select the right side. An unknown
// CRC on either side selects neither.
TEST(SyncScan, CompareContents) {
  const ScanOptions on{.updated = true, .compare_contents = true};
  const ContentCase cases[] = {
      {"CRCs differ, the left stamp reads later", {"a", kSame, 100, 7}, {"a", kOld, 100, 8}, on, true, false, true},
      {"CRCs differ, the right stamp reads later", {"a", kOld, 100, 7}, {"a", kSame, 100, 8}, on, false, true, true},
      {"CRCs differ, identical stamps", {"a", kOld, 100, 7}, {"a", kOld, 100, 8}, on, false, true, true},
      {"CRCs agree", {"a", kSame, 100, 7}, {"a", kOld, 100, 7}, on, false, false, true},
      {"left CRC unknown", {"a", kSame, 100, std::nullopt}, {"a", kOld, 100, 8}, on, false, false, true},
      {"right CRC unknown", {"a", kSame, 100, 7}, {"a", kOld, 100, std::nullopt}, on, false, false, true},
      {"sizes differ: no CRC asked", {"a", kSame, 100, 7}, {"a", kOld, 101, 8}, on, false, false, false},
      {"stamps differ: no CRC asked", {"a", kNew, 100, 7}, {"a", kOld, 100, 8}, on, true, false, false},
      {"contents not compared", {"a", kSame, 100, 7}, {"a", kOld, 100, 8}, {.updated = true}, false, false, false},
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One-row sides, so index 0 holds each side's only decision.
    ScanRun run{{c.left}, {c.right}};
    const ScanResult& r = run.Run(c.options);
    EXPECT_EQ(r.left_selected[0], c.left_selected);
    EXPECT_EQ(r.right_selected[0], c.right_selected);
    EXPECT_EQ(run.crcs_asked > 0, c.crc_asked);
  }
}

// Duplicates lists the pair on equal stamps alone; CRCs 7 and 8 differ, but no CRC is asked.
TEST(SyncScan, DuplicatesListEqualStampsWhateverTheContents) {
  ScanRun run{{{"a", kSame, 100, 7}}, {{"a", kOld, 100, 8}}};
  run.Run({.duplicates = true, .compare_contents = true});
  EXPECT_EQ(run.NewLeft(), (Names{"a"}));
  EXPECT_EQ(run.NewRight(), (Names{"a"}));
  EXPECT_EQ(run.crcs_asked, 0);
}

// Right names are shifted by 10000, so after folding case and mapping slashes, left indexes 10000
// to 19999 pair up and 10000 rows on each side are new. Among the paired left rows, the 5000 odd
// indexes carry kNew and are selected, which is kRows/4.
TEST(SyncScan, TwentyThousandRowsEachSide) {
  constexpr size_t kRows = 20000;
  std::vector<SyncRow> left, right;
  for (size_t i = 0; i < kRows; ++i) {
    left.push_back({"Folder\\File " + std::to_string(i) + ".TXT"});
    right.push_back({"folder/file " + std::to_string(i + kRows / 2) + ".txt"});
  }
  ScanHooks hooks;
  // Odd indexes get the newer stamp.
  hooks.left_stamp = [](size_t i) { return RowStamp{i % 2 ? kNew : kOld, 1}; };
  hooks.right_stamp = [](size_t) { return RowStamp{kOld, 1}; };
  ScanResult r = Scan(left, right, {.updated = true}, hooks);
  EXPECT_EQ(r.end, ScanResult::End::Done);
  EXPECT_EQ(r.new_left.size(), kRows / 2);
  EXPECT_EQ(r.new_right.size(), kRows / 2);
  EXPECT_EQ(size_t(std::count(r.left_selected.begin(), r.left_selected.end(), true)), kRows / 4);
}

// ---- Collapse -------------------------------------------------------------------------------

struct CollapseCase {
  const char* what;
  std::vector<CollapseRow> rows;
  bool keep_selection;
  std::vector<CollapseRow> expected;
};

// Rows whose name holds a separator are replaced by one folder row per first path component,
// matched without case and placed where that folder first appears. With keep_selection the folder
// row is selected if any of its rows were, and without it the folder row is unselected. Plain
// names, including a file literally called "<docs>", stay file rows.
TEST(SyncCollapse, FolderRowsReplaceTheirContents) {
  const CollapseCase cases[] = {
      {"backslashes",
       {{"docs\\a.txt", false}, {"top.txt", false}, {"docs\\b.txt", true}},
       true,
       {{"<docs>", true}, {"top.txt", false}}},
      {"slashes, and folders of any case",
       {{"docs/a.txt", false}, {"Docs/sub/c.txt", false}, {"top.txt", true}, {"DOCS/b.txt", false}},
       true,
       {{"<docs>", false}, {"top.txt", true}}},
      {"the folder row's own selection", {{"docs\\a.txt", true}, {"docs\\b.txt", false}}, true, {{"<docs>", true}}},
      {"without keeping the selection",
       {{"docs\\a.txt", true}, {"docs\\b.txt", true}, {"top.txt", true}},
       false,
       {{"<docs>", false}, {"top.txt", true}}},
      {"a longer or a plain name is another row",
       {{"docs\\a.txt", false}, {"docsx\\a.txt", false}, {"docs", false}, {"do\\a.txt", false}},
       true,
       {{"<docs>", false}, {"<docsx>", false}, {"docs", false}, {"<do>", false}}},
      {"the first separator ends the folder, either kind",
       {{"a/b\\c.txt", false}, {"a\\d.txt", true}},
       true,
       {{"<a>", true}}},
      {"nothing to collapse", {{"a.txt", true}, {"b.txt", false}}, true, {{"a.txt", true}, {"b.txt", false}}},
      {"a file named like a folder row is a file",
       {{"<docs>", false}, {"docs\\a.txt", true}},
       true,
       {{"<docs>", false}, {"<docs>", true}}},
  };
  for (const CollapseCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CollapseRow> rows = c.rows;
    Collapse(rows, c.keep_selection);
    ASSERT_EQ(rows.size(), c.expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      // A folder row is printed in angle brackets so that expected lists can mix both kinds of
      // row.
      EXPECT_EQ(rows[i].folder ? "<" + rows[i].name + ">" : rows[i].name, c.expected[i].name) << i;
      EXPECT_EQ(rows[i].selected, c.expected[i].selected) << i;
    }
  }
}

}  // namespace
}  // namespace vp::sync
