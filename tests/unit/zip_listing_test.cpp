// The zip directory reader's walk over archives made by Info-ZIP zip, 7-Zip and Python, and over
// archives built here for the edges (long comments, Zip64, many entries, long names).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "panes/description_store.h"
#include "panes/pane.h"
#include "zip/entry_details.h"
#include "zip/records.h"
#include "zip/u8path.h"
#include "zip/zip_listing.h"

namespace vp::zip {
namespace {

namespace fs = std::filesystem;

// Ends with a slash, like Folder(), because requests take the folder and the zip name separately.
const std::string kFixtures = std::string(VP_SOURCE_DIR) + "/tests/fixtures/listing/";

// The row of a listing that shows `text`, or null.
const ContentRow* RowShowing(const DirectoryListing& l, std::string_view text) {
  // Returns the first row whose text matches exactly.
  for (const ContentRow& r : l.rows)
    if (r.text == text) return &r;
  return nullptr;
}

// The row texts in the order shown. The top row, present when listing inside a folder, comes
// first.
std::vector<std::string> Texts(const DirectoryListing& l) {
  std::vector<std::string> t;
  if (!l.top_row.empty()) t.push_back(l.top_row);
  for (const ContentRow& r : l.rows) t.push_back(r.text);
  return t;
}

// Size and compressed size default to 3 bytes.
struct EntrySpec {
  EntrySpec(std::string n, uint64_t s = 3, uint64_t c = 3) : name(std::move(n)), size(s), csize(c) {}
  std::string name;
  uint64_t size, csize;
};

// A directory-only archive: the reader never looks at local headers or data.
std::string BuildZip(const std::vector<EntrySpec>& entries, std::string_view zip_comment = "") {
  // Writes only central headers followed by an end record, so entry data and local headers are
  // absent. The DOS date counts years from 1980, so 18 means 1998. The time stores seconds in
  // two-second units, so 1 means 02.
  std::string cd;
  for (const EntrySpec& b : entries) {
    WriteInfo w;
    w.name = b.name;
    w.size = b.size;
    w.compressed_size = b.csize;
    w.dos_date = uint16_t((18 << 9) | (3 << 5) | 7);  // 1998-03-07
    w.dos_time = uint16_t((9 << 11) | (5 << 5) | 1);  // 09:05:02
    cd += CentralHeaderBytes(w);
  }
  return cd + EndRecordBytes(entries.size(), 0, cd.size(), zip_comment);
}

// Each test gets an empty temp folder of its own. A profile over that folder backs a
// DescriptionStore, so descriptions written during a listing end up in files there. Recorded
// messages are cleared for each test.
class ZipListing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vp_zip_listing_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    profile_ = std::make_unique<IniFolderProfile>(Folder());
    store_ = std::make_unique<panes::DescriptionStore>(*profile_);
    ClearRecordedMessages();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The trailing slash matches the form expected in DirectoryRequest::zip_folder.
  std::string Folder() const { return U8String(dir_) + "/"; }
  // The name goes through U8Path so UTF-8 names reach the file system intact. Returning the name
  // lets a call be passed straight to ListBuilt.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / U8Path(name), std::ios::binary) << bytes;
    return name;
  }
  // Every list call fills rows and passes the fixture's flags, which the listing updates
  // (contains_zips, has_comments), and the description store. Style 0 and an empty current folder
  // give the top-level folder view.
  DirectoryListing List(const std::string& folder, const std::string& name, char style = 0, std::string cur = "",
                        bool want_output = false) {
    DirectoryRequest r;
    r.zip_folder = folder;
    r.zip_name = name;
    r.fill_list = true;
    r.style = style;
    r.dir_in_zip = std::move(cur);
    r.want_output = want_output;
    return panes::ListZipFolder(r, flags_, store_.get());
  }
  DirectoryListing Fixture(const std::string& name, char style = 0, std::string cur = "", bool want_output = false) {
    return List(kFixtures, name, style, std::move(cur), want_output);
  }
  DirectoryListing ListBuilt(const std::string& name, char style = 0, std::string cur = "") {
    return List(Folder(), name, style, std::move(cur));
  }
  std::string Profile(std::string_view file, std::string_view section, std::string_view key) {
    return profile_->Read(file, section, key);
  }

  fs::path dir_;
  ListingFlags flags_;
  std::unique_ptr<IniFolderProfile> profile_;
  std::unique_ptr<panes::DescriptionStore> store_;
};

// The same tree made by three writers, and with a self-extractor stub in front (offsets left as
// they were, and adjusted), and with Zip64 end records.
TEST_F(ZipListing, FolderViewNavigatesTheTreeOfEveryWriter) {
  using Rows = std::vector<std::string>;
  // All four files must show the same tree: folder rows first, then files regardless of case.
  // Inside a folder, its own "<...>" top row leads. The two .exe files have data in front of the
  // archive, and no listing may raise a message.
  for (std::string file : {"infozip_tree.zip", "7z_tree.zip", "sfx_prefix.exe", "sfx_adjusted.exe"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Texts(Fixture(file)), (Rows{"<a>", "<x>", "Inner.ZIP", "readme.txt", "SETUP.EXE"}));
    EXPECT_EQ(Texts(Fixture(file, kStyleFolder, "a")), (Rows{"<a>", "<b>", "d.txt"}));
    EXPECT_EQ(Texts(Fixture(file, kStyleFolder, "a/b")), (Rows{"<a/b>", "c.txt"}));
    EXPECT_EQ(Texts(Fixture(file, kStyleFolder, "x")), (Rows{"<x>", "install.exe"}));
    EXPECT_EQ(LastMessage().count, 0) << LastMessage().text;
  }
  EXPECT_EQ(Texts(Fixture("infozip_zip64.zip", kStyleFolder, "a")), (Rows{"<a>", "<b>", "d.txt"}));
}

// A folder stored as an entry of its own is a folder row, also with nothing below it, and never
// an entry row of the folder it names.
TEST_F(ZipListing, StoredFolderEntriesAreFolderRowsEvenWhenEmpty) {
  using Rows = std::vector<std::string>;
  // Folder entries are stored with a trailing slash. "emptydir/" makes a folder row without a
  // child. "a/empty/" adds "<empty>" inside a. "a/" names folder a itself, so it adds no row
  // inside a.
  std::string name =
      Write("folders.zip", BuildZip({{"emptydir/", 0, 0}, {"a/empty/", 0, 0}, {"a/x.txt"}, {"b.txt"}, {"a/", 0, 0}}));
  DirectoryListing top = ListBuilt(name);
  EXPECT_EQ(Texts(top), (Rows{"<a>", "<emptydir>", "b.txt"}));
  ASSERT_EQ(top.rows.size(), 3u);
  EXPECT_EQ(top.rows[1].kind, RowKind::EntryFolder);
  EXPECT_EQ(top.rows[1].name, "emptydir");
  EXPECT_EQ(Texts(ListBuilt(name, kStyleFolder, "a")), (Rows{"<a>", "<empty>", "x.txt"}));
  EXPECT_EQ(Texts(ListBuilt(name, kStyleFolder, "emptydir")), (Rows{"<emptydir>"}));
}

// A damaged directory keeps the rows read before the damage, and says so once.
TEST_F(ZipListing, DamagedDirectoryListsTheReadableRowsWithAMessage) {
  std::string good = BuildZip({{"a.txt"}, {"b.txt"}, {"c.txt"}});
  // Dropping the final 22 bytes, the end record without a comment, leaves the central directory
  // alone, ready for a damaged end record.
  std::string cd = good.substr(0, good.size() - 22);
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
  } cases[] = {
      {"miscounted.zip", cd + EndRecordBytes(5, 0, cd.size(), ""), {"a.txt", "b.txt", "c.txt"}},
      // The third header's name length runs past the directory.
      {"broken.zip",
       [&] {
         std::string b = cd;
         // A central header is 46 fixed bytes plus the name, and every name here is 5 bytes, so
         // the third header starts at byte 102. Offset 28 in a header holds the name length.
         // Setting its low byte to 0xFF makes the length 255, while only 51 bytes remain.
         size_t third = 2 * (46 + 5);
         b[third + 28] = char(0xFF);
         return b + EndRecordBytes(3, 0, b.size(), "");
       }(),
       {"a.txt", "b.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecordedMessages();
    DirectoryListing l = ListBuilt(Write(c.name, c.bytes));
    EXPECT_EQ(Texts(l), c.rows);
    EXPECT_FALSE(l.damaged.empty());
    // Exactly one message is raised, captioned with the zip name. Its text is built from the
    // damage found and the number of rows kept, and it points to the Archive menu.
    EXPECT_EQ(LastMessage().count, 1);
    EXPECT_EQ(LastMessage().caption, c.name);
    EXPECT_EQ(LastMessage().text, DamagedDirectoryText(l.damaged, c.rows.size()));
    EXPECT_NE(LastMessage().text.find("Archive|Fix"), std::string::npos);
  }
  ClearRecordedMessages();
  // An intact archive reports no damage and raises no message.
  EXPECT_TRUE(ListBuilt(Write("good.zip", good)).damaged.empty());
  EXPECT_EQ(LastMessage().count, 0);
}

TEST_F(ZipListing, SelectingFolderRowsWalksDownAndTheTopRowWalksUp) {
  using panes::ContentRows;
  using panes::NavigateToRow;
  using panes::RowKind;
  std::string cur;
  // At the top level there is no row leading up, so row 0 is the folder "<a>".
  auto top = ContentRows(Fixture("infozip_tree.zip"), true);
  ASSERT_EQ(top[0].kind, RowKind::EntryFolder);
  // Selecting a folder row sets the current folder to the path stored in the row. The last
  // argument false means Ctrl is not held.
  ASSERT_TRUE(NavigateToRow(cur, top[0], false));  // "<a>", no current folder: no top row
  EXPECT_EQ(cur, "a");
  auto in_a = ContentRows(Fixture("infozip_tree.zip", 0, cur), true);
  ASSERT_EQ(in_a[0].kind, RowKind::Parent);
  ASSERT_EQ(in_a[1].text, "<b>");
  EXPECT_EQ(in_a[1].name, "a/b") << "a folder row knows its path in the zip";
  ASSERT_TRUE(NavigateToRow(cur, in_a[1], false));
  EXPECT_EQ(cur, "a/b");
  auto in_b = ContentRows(Fixture("infozip_tree.zip", 0, cur), true);
  EXPECT_EQ(in_b[1].name, "a/b/c.txt") << "an entry row knows its whole name";
  EXPECT_EQ(in_b[1].kind, RowKind::Entry);
  EXPECT_EQ(panes::RowDetail(in_b[1]).substr(0, 8), "c.txt - ");
  // The parent row of a/b takes the current folder up one level to "a", and the parent row of a
  // takes it to the top.
  ASSERT_TRUE(NavigateToRow(cur, in_b[0], false));
  EXPECT_EQ(cur, "a");
  ASSERT_TRUE(NavigateToRow(cur, in_a[0], false));
  EXPECT_EQ(cur, "");
  // Entry rows and Ctrl leave the folder alone.
  EXPECT_FALSE(NavigateToRow(cur, in_b[1], false));
  EXPECT_FALSE(NavigateToRow(cur, top[0], true));
  EXPECT_EQ(cur, "");
}

// Rows are what they are, whatever their text looks like: a folder named "<x>" or an entry named
// like the row that leads up is never read back from its text.
TEST_F(ZipListing, RowsKeepTheirKindWhateverTheirText) {
  // Names that look like rows: an entry called "<..>" and a folder called "<x>". The folder's row
  // text becomes "<<x>>".
  Write("odd.zip", BuildZip({{"<..>"}, {"<x>/f.txt"}, {"plain.txt"}}));
  auto rows = panes::ContentRows(ListBuilt("odd.zip"), true);
  auto row = [&](const std::string& text) {
    for (const panes::PaneRow& r : rows)
      if (r.text == text) return r;
    ADD_FAILURE() << "no row " << text;
    return panes::PaneRow{};
  };
  // Kind and name come from the row, not from parsing its text: "<..>" stays an entry, and "<<x>>"
  // a folder named "<x>".
  EXPECT_EQ(row("<..>").kind, panes::RowKind::Entry);
  EXPECT_EQ(row("<..>").name, "<..>");
  EXPECT_EQ(row("<<x>>").kind, panes::RowKind::EntryFolder);
  EXPECT_EQ(row("<<x>>").name, "<x>");
  std::string cur;
  EXPECT_FALSE(panes::NavigateToRow(cur, row("<..>"), false)) << "an entry is no way up";
  EXPECT_TRUE(panes::NavigateToRow(cur, row("<<x>>"), false));
  EXPECT_EQ(cur, "<x>");
}

// Entries show where extraction would put them: "./" and empty components dropped; names that
// would leave the target folder listed as stored, marked, never as a way up or a drive folder.
TEST_F(ZipListing, UnsafeAndOddNamesShowAsWhatTheyAre) {
  using Rows = std::vector<std::string>;
  // Names that climb out with "..", or that start with a drive letter, are shown as stored with
  // the reason appended. "./" and empty path components are dropped for display, so "./b/c.txt"
  // goes into folder b and "e//f.txt" into folder e.
  Write("odd.zip", BuildZip({{"../evil1.txt"},
                             {"C:/evil4.txt"},
                             {"a/../../evil2.txt"},
                             {"./b/c.txt"},
                             {"./d.txt"},
                             {"e//f.txt"},
                             {"plain.txt"}}));
  DirectoryListing top = ListBuilt("odd.zip");
  // Rows are ordered by their shown text, which puts "../evil1.txt" ahead of the folder rows, and
  // the refused names among the letters.
  EXPECT_EQ(Texts(top), (Rows{"../evil1.txt (refused: \"..\" component in path)", "<b>", "<e>",
                              "a/../../evil2.txt (refused: \"..\" component in path)",
                              "C:/evil4.txt (refused: drive letter in path)", "d.txt", "plain.txt"}));
  auto rows = panes::ContentRows(top, true);
  for (const panes::PaneRow& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_NE(r.kind, panes::RowKind::Parent);
    if (r.text.find("refused") != std::string::npos) {
      EXPECT_TRUE(r.refused);
      EXPECT_EQ(r.kind, panes::RowKind::Entry);
    }
    if (r.text == "d.txt") EXPECT_EQ(r.name, "./d.txt") << "jobs name the entry as stored";
  }
  EXPECT_EQ(Texts(ListBuilt("odd.zip", 0, "b")), (Rows{"<b>", "c.txt"}));
  EXPECT_EQ(Texts(ListBuilt("odd.zip", 0, "e")), (Rows{"<e>", "f.txt"}));
  // A folder row stands for the stored names below it; refused ones never.
  DirectoryRequest r;
  r.zip_folder = Folder();
  r.zip_name = "odd.zip";
  // Collect style returns the stored names below the folder instead of rows. Refused names are
  // never collected, and "./" is kept, so jobs name the entries exactly.
  r.style = kStyleCollect;
  r.dir_in_zip = "b/";
  r.want_output = true;
  using Names = std::vector<std::string>;
  EXPECT_EQ(panes::ListZipFolder(r, flags_, nullptr).collected, Names{"./b/c.txt"});
  r.dir_in_zip = "";
  EXPECT_EQ(panes::ListZipFolder(r, flags_, nullptr).collected,
            (Names{"./b/c.txt", "./d.txt", "e//f.txt", "plain.txt"}));
}

TEST_F(ZipListing, DetailRowsOfTheListedEntries) {
  auto a = Fixture("infozip_tree.zip", 0, "a");
  ASSERT_TRUE(RowShowing(a, "d.txt"));
  // The detail reads "name - time - date - size bytes > compressed size". In the folder view it
  // starts with the base name, and d.txt's fixture sizes are 3 and 3.
  EXPECT_EQ(panes::RowDetail(*RowShowing(a, "d.txt")).substr(0, 45), "d.txt - 09:05:02 - 03/07/1998 - 3 bytes > 3");

  auto flat = Fixture("infozip_tree.zip", kStyleFlat);
  ASSERT_TRUE(RowShowing(flat, "a/b/c.txt") && RowShowing(flat, "a/b/"));
  // The flat view's detail carries the full stored name. A stored folder shows 0 bytes.
  EXPECT_EQ(panes::RowDetail(*RowShowing(flat, "a/b/c.txt")), "a/b/c.txt - 09:05:02 - 03/07/1998 - 2 bytes > 2");
  EXPECT_EQ(panes::RowDetail(*RowShowing(flat, "a/b/")), "a/b/ - 09:05:02 - 03/07/1998 - 0 bytes > 0");

  // Folder view rows give the lower-cased base name in their detail; the list shows the stored name.
  auto top = Fixture("infozip_tree.zip");
  EXPECT_EQ(Texts(top)[4], "SETUP.EXE");
  EXPECT_EQ(panes::RowDetail(*RowShowing(top, "SETUP.EXE")).substr(0, 10), "setup.exe ");
}

TEST_F(ZipListing, FlatViewListsEveryFullNameAndCollectStyleGathersBelowTheFolder) {
  // The flat view lists every stored name sorted regardless of case. The current folder only adds
  // its top row.
  auto flat = Fixture("7z_tree.zip", kStyleFlat, "a");
  EXPECT_EQ(Texts(flat), (std::vector<std::string>{"<a>", "a/", "a/b/", "a/b/c.txt", "a/d.txt", "Inner.ZIP",
                                                   "readme.txt", "SETUP.EXE", "x/", "x/install.exe"}));
  EXPECT_FALSE(flags_.contains_zips) << "only the folder views test names for zips";

  DirectoryRequest r;
  r.zip_folder = kFixtures;
  r.zip_name = "infozip_tree.zip";
  // Collect style under "a/" gathers the folder entry itself and everything below it, and fills no
  // rows. Over the whole zip, Inner.ZIP comes last, so collected names follow the directory's
  // order, not the sorted one.
  r.style = kStyleCollect;
  r.dir_in_zip = "a/";
  auto x = panes::ListZipFolder(r, flags_, store_.get());
  using Names = std::vector<std::string>;
  EXPECT_EQ(x.collected, (Names{"a/", "a/b/", "a/b/c.txt", "a/d.txt"}));
  EXPECT_TRUE(x.rows.empty());
  r.dir_in_zip = "";
  EXPECT_EQ(
      panes::ListZipFolder(r, flags_, store_.get()).collected,
      (Names{"a/", "a/b/", "a/b/c.txt", "a/d.txt", "readme.txt", "SETUP.EXE", "x/", "x/install.exe", "Inner.ZIP"}));
}

// Only a top-level setup.exe or install.exe counts, matched regardless of case and reported in
// lower case. When both are present the later one wins. Nothing is reported unless output is
// requested.
TEST_F(ZipListing, InstallCheckReportsInstallersAtTheTopLevelOnly) {
  struct Case {
    std::vector<std::string> names;
    bool want_output;
    std::string expect;
  } cases[] = {
      {{"x/install.exe", "readme.txt"}, true, ""},
      {{"SETUP.EXE"}, true, "setup.exe"},
      {{"Install.Exe", "a/setup.exe"}, true, "install.exe"},
      {{"install.exe", "setup.exe"}, true, "setup.exe"},  // a later hit replaces an earlier one
      {{"setup.exe"}, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<EntrySpec> entries;
    for (const auto& n : c.names) entries.push_back({n});
    Write("i.zip", BuildZip(entries));
    EXPECT_EQ(List(Folder(), "i.zip", 0, "", c.want_output).output, c.expect) << c.names[0];
  }
}

// A move between folders reuses the directory read last while the file keeps its size and time;
// any other read reads it again, so a zip rewritten within the same second is never shown stale.
TEST_F(ZipListing, FolderChangesReuseTheDirectoryOtherReadsReadItAgain) {
  // Both versions of same.zip are the same size, because "a/" and "b/" have equal length, and the
  // write time is put back. Only the size and time can show that the file changed.
  fs::path zip = dir_ / "same.zip";
  Write("same.zip", BuildZip({{"a/x.txt"}, {"a/y.txt"}}));
  EXPECT_EQ(Texts(ListBuilt("same.zip")), (std::vector<std::string>{"<a>"}));
  auto written = fs::last_write_time(zip);
  Write("same.zip", BuildZip({{"b/x.txt"}, {"b/y.txt"}}));  // the same size
  fs::last_write_time(zip, written);
  DirectoryRequest r;
  r.zip_folder = Folder();
  r.zip_name = "same.zip";
  r.fill_list = true;
  // A folder change within the same zip reuses the directory read last, so the old "<a>" still
  // shows. A plain listing reads again and shows "<b>".
  r.same_zip_folder_change = true;
  EXPECT_EQ(Texts(WalkZipDirectory(r, flags_, nullptr)), (std::vector<std::string>{"<a>"})) << "reused";
  EXPECT_EQ(Texts(ListBuilt("same.zip")), (std::vector<std::string>{"<b>"})) << "a fresh read";
  Write("same.zip", BuildZip({{"c/x.txt"}, {"c/y.txt"}}));
  // A write time 5 seconds later makes even a folder change read the directory again.
  fs::last_write_time(zip, written + std::chrono::seconds(5));
  EXPECT_EQ(Texts(WalkZipDirectory(r, flags_, nullptr)), (std::vector<std::string>{"<c>"})) << "a changed time";
}

// Before each listing the flag is set to the opposite of the expected value, so the check proves
// the listing set it. "old.zip.txt" counts as well. A name only below a folder counts once that
// folder is listed.
TEST_F(ZipListing, ContainsZipsFlagFollowsTheListedBaseNames) {
  struct Case {
    const char* name;
    const char* cur;
    bool zips;
  } cases[] = {
      {"Inner.ZIP", "", true},    {"old.zip.txt", "", true}, {"moon.NASA", "", true},
      {"plain.txt", "", false},   {"sub/x.zip", "", false},  // a folder row is not a listed base name
      {"sub/x.zip", "sub", true},
  };
  for (const Case& c : cases) {
    Write("f.zip", BuildZip({{c.name}}));
    flags_.contains_zips = !c.zips;
    ListBuilt("f.zip", 0, c.cur);
    EXPECT_EQ(flags_.contains_zips, c.zips) << c.name;
  }
}

// With a pattern, the walk only reports whether any entry name matches, and no rows are needed.
// Matching ignores case and reaches into subfolders (d.txt lies under a/), and '?' stands for one
// character. A file that is not a zip gives 0 without a message.
TEST_F(ZipListing, LookupModeMatchesNamesQuietly) {
  struct Case {
    const char* file;
    const char* pattern;
    int result;
  } cases[] = {
      {"infozip_tree.zip", "*.txt", 1}, {"infozip_tree.zip", "d.txt", 1}, {"infozip_tree.zip", "INSTALL.EXE", 1},
      {"infozip_tree.zip", "*.doc", 0}, {"infozip_tree.zip", "nada", 0},  {"7z_tree.zip", "c.t?t", 1},
      {"make_fixtures.py", "*.*", 0},  // not a zip: no message in lookup mode
  };
  for (const Case& c : cases) {
    DirectoryRequest r;
    r.zip_folder = kFixtures;
    r.zip_name = c.file;
    r.pattern = c.pattern;
    EXPECT_EQ(panes::ListZipFolder(r, flags_, store_.get()).result, c.result) << c.file << " " << c.pattern;
  }
  EXPECT_EQ(LastMessage().count, 0) << LastMessage().text;

  // A zip that cannot be opened still raises its message in lookup mode.
  DirectoryRequest missing;
  missing.zip_folder = Folder();
  missing.zip_name = "absent.zip";
  missing.pattern = "*";
  EXPECT_EQ(panes::ListZipFolder(missing, flags_, store_.get()).result, 0);
  EXPECT_EQ(LastMessage().text, "Unable to Open File") << "the open failure is shown in lookup mode too";
}

TEST_F(ZipListing, FailuresShowTheirMessages) {
  Write("empty.zip", "");
  Write("short.zip", "not a zip at all");
  Write("nodir.zip", std::string(10000, 'x'));
  // An empty file, a short text file and 10,000 bytes without any end record all raise the same
  // exclamation message. The top row for the requested folder is still added.
  for (const char* name : {"empty.zip", "short.zip", "nodir.zip"}) {
    ClearRecordedMessages();
    auto l = ListBuilt(name, 0, "a/b");
    EXPECT_EQ(LastMessage().text,
              "If this is a single downloaded file, you may need to obtain a fresh copy.  If it is multi-disk use "
              "Archive|Merge to create a single file on your hard drive");
    EXPECT_EQ(LastMessage().caption, "Zipfile directory not found");
    EXPECT_EQ(LastMessage().flags, unsigned(kMsgIconExclamation));
    EXPECT_EQ(Texts(l), std::vector<std::string>{"<a/b>"}) << "the closing steps still add the top row";
  }

  ClearRecordedMessages();
  // A missing zip gives no rows. The message caption is the full path, folder plus name.
  EXPECT_TRUE(ListBuilt("absent.zip").rows.empty());
  EXPECT_EQ(LastMessage().text, "Unable to Open File");
  EXPECT_EQ(LastMessage().caption, Folder() + "absent.zip");
  EXPECT_EQ(LastMessage().flags, unsigned(kMsgIconExclamation));
}

TEST_F(ZipListing, NameOf2048BytesStopsTheWalkAndKeepsTheRowsBefore) {
  // 2,047 characters pass and 2,048 stop the walk with a stop-icon message. The rows read before
  // it are kept, while "after.txt" and the zip comment are never reached.
  Write("long.zip",
        BuildZip({{"first.txt"}, {std::string(2047, 'n')}, {std::string(2048, 'm')}, {"after.txt"}}, "never shown"));
  auto l = ListBuilt("long.zip");
  EXPECT_EQ(LastMessage().text, "Zip file contains a file name over 2048 characters, aborting.");
  EXPECT_EQ(LastMessage().caption, "long.zip");
  EXPECT_EQ(LastMessage().flags, unsigned(kMsgIconStop));
  ASSERT_EQ(l.rows.size(), 2u);
  EXPECT_EQ(l.rows[0].text, "first.txt");
  EXPECT_EQ(l.rows[1].text.size(), 2047u);
  EXPECT_NE(l.comment_field, std::optional<std::string>("never shown"));
}

TEST_F(ZipListing, CommentsUpToTheLongestTheFormatAllows) {
  auto infozip = Fixture("infozip_long_comment.zip");
  EXPECT_EQ(Texts(infozip), std::vector<std::string>{"readme.txt"});
  ASSERT_TRUE(infozip.comment_field);
  // The comment is kept only up to kCommentKept characters.
  EXPECT_EQ(infozip.comment_field->size(), kCommentKept);
  EXPECT_EQ(infozip.comment_field->substr(0, 4), "CCCC");
  EXPECT_TRUE(flags_.has_comments);

  // 4,075 characters and 65,535, the most the 16-bit comment length allows. Each must leave both
  // entries listed and be cut to at most kCommentKept.
  for (size_t len : {size_t(4075), size_t(65535)}) {
    Write("c.zip", BuildZip({{"one.txt"}, {"two.txt"}}, std::string(len, 'k')));
    auto l = ListBuilt("c.zip");
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"one.txt", "two.txt"})) << len;
    ASSERT_TRUE(l.comment_field);
    EXPECT_EQ(l.comment_field->size(), std::min(len, kCommentKept));
  }
  EXPECT_EQ(LastMessage().count, 0) << LastMessage().text;
}

TEST_F(ZipListing, Zip64SizesAndCountsShowTheirTrueValues) {
  // 5,000,000,000 bytes exceed the 4,294,967,295 that the classic 32-bit size fields hold. The
  // rows must show the full figures.
  Write("big.zip", BuildZip({{"huge.bin", 5000000000ull, 4900000000ull}, {"small.txt", 10, 9}}));
  auto l = ListBuilt("big.zip");
  EXPECT_EQ(Texts(l), (std::vector<std::string>{"huge.bin", "small.txt"}));
  std::string row = panes::RowDetail(*RowShowing(l, "huge.bin"));
  EXPECT_EQ(row, "huge.bin - 09:05:02 - 03/07/1998 - 5000000000 bytes > 4900000000");
  // The info line inserts thousands separators into both sizes. The detail row keeps plain digits.
  EXPECT_EQ(DetailForInfoLine(row), "huge.bin - 09:05:02 - 03/07/1998 - 5,000,000,000 bytes > 4,900,000,000");

  // More entries than the classic end record can count: only the Zip64 end record knows.
  std::vector<EntrySpec> many;
  // 70,000 entries exceed the classic end record's 16-bit count of 65,535. Every entry must still
  // be listed, the last as well.
  for (int i = 0; i < 70000; ++i) many.push_back({"f" + std::to_string(i) + ".txt"});
  Write("many.zip", BuildZip(many));
  auto m = ListBuilt("many.zip");
  EXPECT_EQ(m.rows.size(), 70000u);
  ASSERT_TRUE(RowShowing(m, "f69999.txt"));
  EXPECT_EQ(panes::RowDetail(*RowShowing(m, "f69999.txt")).substr(0, 10), "f69999.txt");
}

TEST_F(ZipListing, NamesShowInUtf8WhateverTheirStoredForm) {
  using Rows = std::vector<std::string>;
  EXPECT_EQ(Texts(Fixture("python_utf8.zip")), (Rows{"<Grüße>", "café.txt"}));  // flag bit 11
  EXPECT_EQ(Texts(Fixture("python_utf8.zip", 0, "Grüße")), (Rows{"<Grüße>", "日本.txt"}));
  EXPECT_EQ(Texts(Fixture("unicode_path_field.zip")), (Rows{"Grüße.txt"}));  // field 0x7075
  EXPECT_EQ(Texts(Fixture("dos_cp437.zip")), (Rows{"<ÄÖ>", "café.txt"}));    // code page 437
  // The detail row lower-cases ASCII letters only.
  auto dos = Fixture("dos_cp437.zip");
  ASSERT_TRUE(RowShowing(dos, "café.txt"));
  // "café.txt" is 9 bytes in UTF-8, so the first 10 bytes include the following space. The 'é' is
  // not changed by the lower-casing.
  EXPECT_EQ(panes::RowDetail(*RowShowing(dos, "café.txt")).substr(0, 10), "café.txt ");
}

TEST_F(ZipListing, EntryCommentsGoToTheRowsAndTheZipCommentToTheField) {
  auto l = Fixture("python_comments.zip");
  EXPECT_EQ(Texts(l), (std::vector<std::string>{"<docs>", "big.txt", "plain.txt", "zz_last.txt"}));
  EXPECT_TRUE(flags_.has_comments);
  EXPECT_EQ(l.comment_field, "the zip's own comment");
  // RowComment takes a row index. With no top row at the top level, index 0 is "<docs>" and index
  // 1 is big.txt, whose 5,000-byte comment is cut to kCommentKept.
  EXPECT_EQ(store_->RowComment(1), std::string(kCommentKept, 'B'));  // 5,000 bytes cut, later entries listed
  EXPECT_EQ(store_->RowComment(2), "");
  EXPECT_EQ(store_->RowComment(3), "last entry");
  EXPECT_EQ(store_->RowComment(0), "");
  // The listing styles used here record no descriptions, so no desc.ini is written.
  EXPECT_FALSE(fs::exists(dir_ / "desc.ini")) << "only style 'u' records descriptions";

  // Inside docs the top row takes index 0; the two-line comment is stored with ';'.
  Fixture("python_comments.zip", 0, "docs");
  // Each listing replaces the row comments of the one before.
  EXPECT_EQ(store_->RowComment(1), "first line;;second line");
  EXPECT_EQ(store_->RowComment(3), "") << "rows of the previous listing are gone";

  // A zip without comments clears the flag.
  Fixture("infozip_tree.zip");
  EXPECT_FALSE(flags_.has_comments);
}

TEST_F(ZipListing, AfterAnUnzipEntryCommentsBecomeDescriptions) {
  // After an unzip, each entry comment becomes the description of its base name, and the zip
  // comment becomes the zip file's own description. The shown description has a CR LF line break,
  // while the desc.ini value under the upper-case key keeps the ';;' form.
  Fixture("python_comments.zip", kStyleAfterUnzip);
  EXPECT_EQ(store_->ShownDescription("C:\\work\\readme.txt"), "first line\r\nsecond line");
  EXPECT_EQ(store_->Description("zz_last.txt"), "last entry");
  EXPECT_EQ(store_->Description("big.txt"), std::string(kCommentKept, 'B'));
  EXPECT_EQ(store_->Description("plain.txt"), "");
  EXPECT_EQ(store_->Description("python_comments.zip"), "the zip's own comment");
  EXPECT_EQ(Profile("desc.ini", "File Descriptions", "README.TXT"), "first line;;second line");
}

TEST_F(ZipListing, CancelKeepsTheRowsSoFarWithoutTheTopRow) {
  std::vector<EntrySpec> many;
  // 3,000 entries, all in folder d, plus a zip comment, so a cancelled walk can be seen to stop
  // before the top row and comment are added.
  for (int i = 0; i < 3000; ++i) many.push_back({"d/f" + std::to_string(i) + ".txt"});
  Write("c.zip", BuildZip(many, "zip comment"));
  int polls = 0;
  DirectoryRequest r;
  r.zip_folder = Folder();
  r.zip_name = "c.zip";
  r.fill_list = true;
  r.dir_in_zip = "d";
  r.poll_every_ms = 0;  // a poll every few hundred entries
  // The cancel callback answers true on its third poll. The walk must stop with result 0 and keep
  // some, but not all, rows, with no top row and no zip comment.
  auto l = panes::ListZipFolder(r, flags_, store_.get(), {}, [&] { return ++polls == 3; });
  EXPECT_TRUE(l.cancelled);
  EXPECT_EQ(l.result, 0);
  EXPECT_GT(l.rows.size(), 0u);
  EXPECT_LT(l.rows.size(), 3000u);
  EXPECT_EQ(l.top_row, "");
  EXPECT_NE(l.comment_field, std::optional<std::string>("zip comment"));
}

TEST_F(ZipListing, RowOrderFollowsTheGivenOrder) {
  Write("o.zip", BuildZip({{"b.txt"}, {"A.txt"}, {"c/x.txt"}, {"a.txt"}}));
  // By default folder rows lead and "A.txt" comes before "a.txt".
  EXPECT_EQ(Texts(ListBuilt("o.zip")), (std::vector<std::string>{"<c>", "A.txt", "a.txt", "b.txt"}));
  DirectoryRequest r;
  r.zip_folder = Folder();
  r.zip_name = "o.zip";
  r.fill_list = true;
  // A given comparator orders the row texts on its own terms. This one compares bytes as unsigned,
  // in descending order, giving 'b' > 'a' > 'A' > '<'.
  auto reversed = panes::ListZipFolder(r, flags_, nullptr, [](std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uint8_t(x) > uint8_t(y); });
  });
  EXPECT_EQ(Texts(reversed), (std::vector<std::string>{"b.txt", "a.txt", "A.txt", "<c>"}));
}


// Only the sizes after the date get separators: in the third case the name "1000 bytes > 2000"
// stays as is, while 999 and 1000 become "999" and "1,000". A row without a compressed size has
// one size, and an empty row stays empty.
TEST(InfoLine, ThousandsSeparatorsInBothSizes) {
  struct Case {
    const char* row;
    const char* shown;
  } cases[] = {
      {"report.txt - 09:05:02 - 03/07/1998 - 12345 bytes > 4567",
       "report.txt - 09:05:02 - 03/07/1998 - 12,345 bytes > 4,567"},
      {"a - 00:00:00 - 01/01/1980 - 1234567 bytes", "a - 00:00:00 - 01/01/1980 - 1,234,567 bytes"},
      {"1000 bytes > 2000 - 00:00:00 - 01/01/1980 - 999 bytes > 1000",
       "1000 bytes > 2000 - 00:00:00 - 01/01/1980 - 999 bytes > 1,000"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DetailForInfoLine(c.row), c.shown);
}

}  // namespace
}  // namespace vp::zip

namespace vp::zip {
namespace {

// Figures for bench/listing_bench.sh (run with --gtest_also_run_disabled_tests): the best of five
// reads of the zip named by VP_LISTING_ZIP into rows, in the folder VP_LISTING_DIR.
TEST(ListingFigures, DISABLED_ReadIntoRows) {
  // Skips unless VP_LISTING_ZIP names a zip. VP_LISTING_DIR optionally gives the folder inside the
  // zip to list.
  const char* zip = std::getenv("VP_LISTING_ZIP");
  if (!zip) GTEST_SKIP() << "VP_LISTING_ZIP not set";
  const char* dir = std::getenv("VP_LISTING_DIR");
  fs::path p = U8Path(zip);
  DirectoryRequest r;
  r.zip_folder = U8String(p.parent_path()) + "/";
  r.zip_name = U8String(p.filename());
  r.fill_list = true;
  r.dir_in_zip = dir ? dir : "";
  ListingFlags flags;
  double best = 1e9;
  size_t rows = 0;
  // Keeps the fastest of five timed listings, so slower runs affected by other work on the machine
  // are discarded. The row count printed is from the last run.
  for (int run = 0; run < 5; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    rows = panes::ListZipFolder(r, flags, nullptr).rows.size();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("listing-figure rows=%zu ms=%.1f\n", rows, best);
}

}  // namespace
}  // namespace vp::zip
