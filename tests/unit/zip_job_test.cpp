// The argument text of zip and unzip jobs, the zip-name rules, and memorized transactions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_fs.h"
#include "jobs/job.h"
#include "jobs/job_arguments.h"
#include "jobs/memorized.h"

namespace vp::jobs {
namespace {

namespace fs = std::filesystem;

// One row of the name table: the name as typed and the name expected back.
struct NameCase {
  const char* name;
  const char* expected;  // nullptr: refused
};

class ZipNameCheck : public ::testing::TestWithParam<NameCase> {};

// A name that is accepted must come back exactly as expected. For a refused name the optional must
// be empty.
TEST_P(ZipNameCheck, AcceptsZipAndNasaOnly) {
  const NameCase& c = GetParam();
  std::optional<std::string> got = CheckedZipName(c.name);
  if (c.expected)
    EXPECT_EQ(got.value_or("<refused>"), c.expected);
  else
    EXPECT_FALSE(got) << *got;
}

// The table shows the rules. .zip and .nasa are accepted in any case. A name without an extension
// gets ".ZIP" appended. Any other extension is refused, and so is a second dot (my.data.zip).
// "set.zip,1" passes unchanged, and an empty name is refused.
INSTANTIATE_TEST_SUITE_P(Table, ZipNameCheck,
                         ::testing::Values(NameCase{"data.zip", "data.zip"}, NameCase{"data.ZIP", "data.ZIP"},
                                           NameCase{"data.nasa", "data.nasa"}, NameCase{"data", "data.ZIP"},
                                           NameCase{"data.txt", nullptr}, NameCase{"my.data.zip", nullptr},
                                           NameCase{"set.zip,1", "set.zip,1"}, NameCase{"", nullptr}));

// The limit counts the base name without ".zip": 255 characters pass and 256 are refused.
TEST(ZipNameCheckTest, BaseNameOfMoreThan255CharactersIsRefused) {
  EXPECT_TRUE(CheckedZipName(std::string(255, 'a') + ".zip"));
  EXPECT_FALSE(CheckedZipName(std::string(256, 'a') + ".zip"));
}

// Helper that turns plain names into working-file items for the proposals below.
TEST(ProposedZipNameTest, FirstFileOrWorkingFolder) {
  auto files = [](std::initializer_list<const char*> names) {
    std::vector<JobItem> items;
    for (const char* n : names) items.push_back({JobItemKind::WorkingFile, n});
    return items;
  };
  EXPECT_EQ(ProposedZipName(files({"report.doc"}), "C:\\work"), "report.zip");
  EXPECT_EQ(ProposedZipName(files({"report.doc", "Report.pdf"}), "C:\\work"), "report.zip");
  EXPECT_EQ(ProposedZipName({{JobItemKind::WorkingFolder, "photos"}}, "C:\\work"), "photos.zip");
  // A folder keeps its dots; a file named like a bracketed row is a file.
  EXPECT_EQ(ProposedZipName({{JobItemKind::WorkingFolder, "v1.2"}}, "C:\\work"), "v1.2.zip");
  EXPECT_EQ(ProposedZipName(files({"<photos>.txt"}), "C:\\work"), "<photos>.zip");
  // The working folder's last component is used, and the trailing backslash is ignored, so
  // "C:\data\work\" gives "work.zip".
  EXPECT_EQ(ProposedZipName(files({"a.txt", "b.txt"}), "C:\\data\\work\\"), "work.zip");
  // A file loses only its last extension, so "v1.2.txt" gives "v1.2.zip", the same result as the
  // folder "v1.2".
  EXPECT_EQ(ProposedZipName(files({"v1.2.txt"}), "C:\\work"), "v1.2.zip");
  // A drive root has no folder name to use, so the fixed name "archive.zip" is proposed.
  EXPECT_EQ(ProposedZipName(files({"a.txt", "b.txt"}), "C:\\"), "archive.zip");
}

// A list of up to 300 characters is shown as given. From 301 characters on, a count text is shown
// instead, using the number passed in (42 here) rather than any count taken from the list.
TEST(ConfirmationTextTest, ListUpTo300CharactersElseCount) {
  std::string short_list = "a.txt|b.txt";
  EXPECT_EQ(ConfirmationText(short_list, 2), short_list);
  std::string exact(300, 'x');
  EXPECT_EQ(ConfirmationText(exact, 1), exact);
  EXPECT_EQ(ConfirmationText(std::string(301, 'x'), 42), "< 42 selected files - this may take a while >");
}

// StoredOptions keeps at most 23 characters, so 30 'x' become 23. UnzipOptions appends "-o" only
// when both flags are true, after a space if there are options already. OptionItems turns
// space-separated options into a '|' list.
TEST(JobOptionsTest, StoredOptionsAndOverwrite) {
  EXPECT_EQ(StoredOptions("-r -9"), "-r -9");
  EXPECT_EQ(StoredOptions(std::string(30, 'x')), std::string(23, 'x'));
  EXPECT_EQ(UnzipOptions("", true, true), "-o");
  EXPECT_EQ(UnzipOptions("-j", true, true), "-j -o");
  EXPECT_EQ(UnzipOptions("-j", false, true), "-j") << "only an unzip from the changed-items list";
  EXPECT_EQ(UnzipOptions("-j", true, false), "-j");
  EXPECT_EQ(OptionItems("-j -o"), "-j|-o");
}

// Builds a small tree under a per-test temp folder: a.txt at the top, and under docs the files
// b.txt, .hidden, deep/c.txt and .git/config. Dot names are included so the tests can check that
// folder expansion takes them too. Recorded messages are cleared so later checks see only this
// test's messages.
class ArgumentTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("vp-jobargs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "docs" / "deep");
    fs::create_directories(root_ / "docs" / ".git");
    Write("a.txt");
    Write("docs/b.txt");
    Write("docs/.hidden");
    Write("docs/deep/c.txt");
    Write("docs/.git/config");
    ClearRecordedMessages();
  }
  void TearDown() override { fs::remove_all(root_); }
  // Writes through a temporary stream; the contents do not matter, only that the file exists.
  void Write(const std::string& rel) { std::ofstream(root_ / rel) << "data"; }
  std::string Work() const { return root_.string(); }

  fs::path root_;
};

// A job over a selection written the way the memorized jobs store it.
Job ZipJob(const std::string& options, const std::string& zip, const std::string& selection, const std::string& work) {
  // The stored-selection string is decoded exactly as memorized jobs decode it, so the tests also
  // use that format.
  return Job{JobKind::Zip, options, zip, work, ItemsOfStoredSelection(selection)};
}
// Every name becomes an Entry item, that is, a name inside the archive and not a path on disk. The
// archive is always "z.zip" and the working folder is empty.
Job EntryJob(JobKind kind, const std::string& options, const std::vector<std::string>& entries) {
  Job job{kind, options, "z.zip", "", {}};
  for (const std::string& e : entries) job.items.push_back({JobItemKind::Entry, e});
  return job;
}

// Options are split at spaces or at commas into separate '|' items. The zip path and then the
// names follow. With no options the text starts at the zip path.
TEST_F(ArgumentTextTest, OptionsZipPathAndNames) {
  Job r = ZipJob("-r -9", "C:\\z\\a.zip", "a.txt", Work());
  ArgumentResult got = BuildArgumentText(r, Disk());
  EXPECT_EQ(got.status, ArgumentStatus::kOk);
  EXPECT_EQ(got.text, "-r|-9|C:\\z\\a.zip|a.txt");
  r.options = "-r,-q";
  EXPECT_EQ(BuildArgumentText(r, Disk()).text, "-r|-q|C:\\z\\a.zip|a.txt");
  r.options.clear();
  EXPECT_EQ(BuildArgumentText(r, Disk()).text, "C:\\z\\a.zip|a.txt");
}

// "<..>" adds nothing. The folder-in-zip item "*inner" is kept as written and comes right after
// a.txt, ahead of the files expanded from "<docs>". Those files are relative to the working folder
// and joined with backslashes; their order is not checked, hence the set. The text holds seven
// items, while `names` reports 5.
TEST_F(ArgumentTextTest, FolderRowsExpandAndZipFolderItemIsKept) {
  Job r = ZipJob("", "z.zip", "a.txt|<docs>|<..>|*inner", Work());
  ArgumentResult got = BuildArgumentText(r, Disk());
  ASSERT_EQ(got.status, ArgumentStatus::kOk);
  // Every name of a folder is taken, those that start with a dot too.
  std::vector<std::string> names = SplitList(got.text);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), (std::vector<std::string>{"z.zip", "a.txt", "*inner"}));
  std::set<std::string> expanded(names.begin() + 3, names.end());
  EXPECT_EQ(expanded, (std::set<std::string>{"docs\\b.txt", "docs\\.hidden", "docs\\deep\\c.txt", "docs\\.git\\config"}));
  EXPECT_EQ(got.names, 5u);
}

// For a Zip job without options, a selection naming a file that is missing on disk stops the
// build. The status is kMissingFile, and the reported item is the full path built from the working
// folder. Any option, such as "-u", skips that check.
TEST_F(ArgumentTextTest, MissingFileStopsTheJobOnlyForZipWithoutOptions) {
  Job r = ZipJob("", "z.zip", "a.txt|gone.txt|docs\\b.txt", Work());
  ArgumentResult got = BuildArgumentText(r, Disk());
  EXPECT_EQ(got.status, ArgumentStatus::kMissingFile);
  EXPECT_EQ(got.item, JoinPath(Work(), "gone.txt"));
  r.options = "-u";
  EXPECT_EQ(BuildArgumentText(r, Disk()).status, ArgumentStatus::kOk);
  // Entry names of an unzip are never looked for on disk.
  EXPECT_EQ(BuildArgumentText(EntryJob(JobKind::Unzip, "", {"gone.txt", "sub/x.txt"}), Disk()).text,
            "z.zip|gone.txt|sub/x.txt");
}

// Names are never read as options, wildcards or list separators by the companion programs, and
// never break the argument file's line.
TEST_F(ArgumentTextTest, NamesThatLookLikeOptionsOrWildcards) {
  // A working file "-d" goes with its folder in front.
  EXPECT_EQ(BuildArgumentText(ZipJob("-r", "z.zip", "a.txt|-d", Work()), Disk()).text, "-r|z.zip|a.txt|.\\-d");
  // Each list must be refused as kUnsafeName for both Unzip and Remove jobs. The names that stop
  // the build contain '|', start with '-', hold '*' or '?', carry CR LF, or hold a NUL byte. In
  // the first case a.txt passes and the second name stops the build. The item is reported along
  // with a non-empty reason.
  struct Case {
    std::vector<std::string> entries;
    const char* stopped_at;
  } cases[] = {{{"a.txt", "x|-o|-d|C:\\x"}, "x|-o|-d|C:\\x"},
               {{"-o"}, "-o"},
               {{"*"}, "*"},
               {{"docs/a?.txt"}, "docs/a?.txt"},
               {{"x\r\nzopts=-d"}, "x\r\nzopts=-d"},
               {{std::string("nul\0byte", 8)}, "nul"}};
  for (const Case& c : cases) {
    for (JobKind kind : {JobKind::Unzip, JobKind::Remove}) {
      ArgumentResult got = BuildArgumentText(EntryJob(kind, "", c.entries), Disk());
      EXPECT_EQ(got.status, ArgumentStatus::kUnsafeName) << c.stopped_at;
      // Only the start of the reported item is compared, so the item may carry more text after the
      // name.
      EXPECT_EQ(got.item.substr(0, std::string(c.stopped_at).size()), c.stopped_at);
      EXPECT_FALSE(got.reason.empty());
    }
  }
  // A folder-in-zip item is checked as well: one holding '|' and ".." refuses the whole job.
  Job inner = ZipJob("", "z.zip", "a.txt", Work());
  inner.items.push_back({JobItemKind::FolderInZip, "x|-d|.."});
  EXPECT_EQ(BuildArgumentText(inner, Disk()).status, ArgumentStatus::kUnsafeName) << "the folder in the zip too";
  EXPECT_EQ(BuildArgumentText(EntryJob(JobKind::Unzip, "", {"a-b.txt", "sub/-x.txt"}), Disk()).status,
            ArgumentStatus::kOk)
      << "a dash inside a name is fine";
}

// Every name of a long selection reaches the argument text, not only the first 2,047 characters.
TEST_F(ArgumentTextTest, ThousandsOfNamesAllArrive) {
  // The 6,000 names come to 76,890 characters. With 5,999 separators and the leading "-o|z.zip|",
  // the text is 82,898 characters, far past 2,047. The whole text must arrive untruncated.
  std::vector<std::string> names;
  for (int i = 0; i < 6000; ++i) names.push_back("file_" + std::to_string(i) + ".txt");
  int pumps = 0;
  // The pump callback returns false on every call and must be called at least once per name.
  ArgumentResult got = BuildArgumentText(EntryJob(JobKind::Unzip, "-o", names), Disk(), [&] {
    ++pumps;
    return false;
  });
  EXPECT_EQ(got.names, 6000u);
  EXPECT_FALSE(got.truncated);
  EXPECT_EQ(got.text, "-o|z.zip|" + JoinList(names));
  EXPECT_GE(pumps, 6000);
}

// The cancel callback answers true on its second poll. By then only one name has entered the text,
// and the status is kCancelled.
TEST_F(ArgumentTextTest, CancelStopsTheWalk) {
  int polls = 0;
  ArgumentResult got =
      BuildArgumentText(ZipJob("", "z.zip", "a.txt|docs\\b.txt|<docs>", Work()), Disk(), [&] { return ++polls == 2; });
  EXPECT_EQ(got.status, ArgumentStatus::kCancelled);
  EXPECT_EQ(got.names, 1u);
}

// 1,100 names of 1,000 characters overrun the limit, so the text is cut. It must reach the limit
// but exceed it by less than one name and its separator: 1,000 + 1 characters, below the 1,002
// allowed.
TEST_F(ArgumentTextTest, TextStopsAtItsLimit) {
  std::vector<std::string> names(1100, std::string(1000, 'n'));
  ArgumentResult got = BuildArgumentText(EntryJob(JobKind::Unzip, "", names), Disk());
  EXPECT_TRUE(got.truncated);
  EXPECT_LT(got.text.size(), kArgumentTextLimit + 1002);
  EXPECT_GE(got.text.size(), kArgumentTextLimit);
}

// In the stored form a file is written as is, a working folder inside angle brackets, and a folder
// in the zip after '*'. Storing and reading back must give the same items.
TEST(StoredSelectionTest, RoundTripOfTheMemorizedForm) {
  std::vector<JobItem> items = {{JobItemKind::WorkingFile, "a b.txt"},
                                {JobItemKind::WorkingFolder, "docs"},
                                {JobItemKind::FolderInZip, "inner/deep"}};
  EXPECT_EQ(StoredSelection(items), "a b.txt|<docs>|*inner/deep");
  EXPECT_EQ(ItemsOfStoredSelection("a b.txt|<docs>|*inner/deep"), items);
  // Rows for "..", "." and names wrapped in "<-" and "->" are dropped, and so is an empty item
  // after the last '|'.
  EXPECT_TRUE(ItemsOfStoredSelection("<..>|<-c->|<-desktop->|").empty()) << "rows that stand for nothing";
  struct Case {
    const char* stored;
    std::vector<JobItem> items;
  } cases[] = {
      {"letter.txt", {{JobItemKind::WorkingFile, "letter.txt"}}},
      {"sub\\a.txt", {{JobItemKind::WorkingFile, "sub\\a.txt"}}},
      {"<a-b>", {{JobItemKind::WorkingFolder, "a-b"}}},
      {"<-x-y>", {{JobItemKind::WorkingFolder, "-x-y"}}},
      {"<a>b>", {{JobItemKind::WorkingFolder, "a>b"}}},
      {"<.>|<-my documents->", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemsOfStoredSelection(c.stored), c.items) << c.stored;
}

// Zip, Fix, Remove and Update run zip.exe and are followed by listing style 'z'. Unzip, View and
// Install run unzip.exe with style 'u'. Every kind has a non-empty title.
TEST(JobKindTest, ProgramsTitlesAndListingStyles) {
  struct Case {
    JobKind kind;
    const char* program;
    char style;
  } cases[] = {{JobKind::Zip, "zip.exe", 'z'},      {JobKind::Fix, "zip.exe", 'z'},
               {JobKind::Remove, "zip.exe", 'z'},   {JobKind::Update, "zip.exe", 'z'},
               {JobKind::Unzip, "unzip.exe", 'u'},  {JobKind::View, "unzip.exe", 'u'},
               {JobKind::Install, "unzip.exe", 'u'}};
  for (const Case& c : cases) {
    EXPECT_EQ(ProgramOf(c.kind), c.program);
    EXPECT_EQ(ListingStyleAfter(c.kind), c.style);
    EXPECT_FALSE(JobTitle(c.kind).empty());
  }
}

// Memorized transactions over a map standing in for the [Memorized] section.
struct MapKeys {
  // Key-value store for the memorized section; a key that was never set reads as an empty string.
  std::map<std::string, std::string> values;
  // The two lambdas capture `this`, so the MapKeys must outlive the keys returned here; each test
  // uses them at once.
  MemorizedKeys Keys() {
    return {[this](const std::string& k) {
              auto it = values.find(k);
              return it == values.end() ? std::string() : it->second;
            },
            [this](const std::string& k, const std::string& v) { values[k] = v; }};
  }
};

// Builds a transaction for `zip` with fixed zip and work folders. Only the zip name and the
// selection vary between tests.
MemorizedSlot Tx(const std::string& zip, const std::string& sel = "a.txt") {
  MemorizedSlot s;
  s.zfile = zip;
  s.zipdir = "C:\\zips";
  s.workdir = "C:\\work";
  s.sel = sel;
  return s;
}

// tm_year counts from 1900 and tm_mon from 0, so tm_mon 2 prints as "03". The 19-character text
// puts the year first and pads every field, so comparing texts orders them by time.
TEST(MemorizedTest, DateTextSortsAsTime) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 2;
  EXPECT_EQ(MemorizedDate(t), "2024 03/07 09:05:02");
  EXPECT_EQ(MemorizedDate(t).size(), 19u);
}

// The first two zips take slots 1 and 2. Memorizing a.zip again reuses slot 1 and overwrites its
// selection and date.
TEST(MemorizedTest, SameZipKeepsItsSlotNewZipTakesFreeSlot) {
  MapKeys m;
  SlotChoice first = MemorizeTransaction(m.Keys(), Tx("a.zip"), "2024 01/01 10:00:00");
  EXPECT_EQ(first.slot, 1);
  EXPECT_FALSE(first.reused);
  SlotChoice second = MemorizeTransaction(m.Keys(), Tx("b.zip"), "2024 01/01 10:00:01");
  EXPECT_EQ(second.slot, 2);
  SlotChoice again = MemorizeTransaction(m.Keys(), Tx("a.zip", "x.txt|*docs"), "2024 01/01 10:00:02");
  EXPECT_EQ(again.slot, 1);
  EXPECT_TRUE(again.reused);
  EXPECT_EQ(m.values["sel1"], "x.txt|*docs");
  EXPECT_EQ(m.values["date1"], "2024 01/01 10:00:02");
  // Names are compared exactly.
  EXPECT_EQ(MemorizeTransaction(m.Keys(), Tx("A.zip"), "2024 01/01 10:00:03").slot, 3);
}

// Twenty zips fill every slot. Each gets the date 2024 01/(i+5), except slot 7, which gets 01/01.
// For example i=1 gives "2024 01/06 10:00:00", and i=7 gives "2024 01/01 10:00:00". The 21st zip
// must therefore replace slot 7 and report the name it replaced.
TEST(MemorizedTest, TwentyFirstZipReplacesTheOldest) {
  MapKeys m;
  for (int i = 1; i <= 20; ++i) {
    char date[32];
    // Slot 7 is the oldest.
    std::snprintf(date, sizeof date, "2024 01/%02d 10:00:00", i == 7 ? 1 : i + 5);
    MemorizeTransaction(m.Keys(), Tx("z" + std::to_string(i) + ".zip"), date);
  }
  SlotChoice c = MemorizeTransaction(m.Keys(), Tx("new.zip"), "2024 02/01 00:00:00");
  EXPECT_EQ(c.slot, 7);
  EXPECT_TRUE(c.replaced);
  EXPECT_EQ(c.replaced_name, "z7.zip");
  EXPECT_EQ(m.values["zfile7"], "new.zip");
  // No date earlier than now: slot 1.
  MapKeys future;
  for (int i = 1; i <= 20; ++i)
    MemorizeTransaction(future.Keys(), Tx("f" + std::to_string(i) + ".zip"), "2030 01/01 00:00:00");
  // When every stored date is later than the new one, no slot is older, and slot 1 is taken.
  EXPECT_EQ(MemorizeTransaction(future.Keys(), Tx("n.zip"), "2024 01/01 00:00:00").slot, 1);
}

// Slot 1 is on a fixed disk and its file is missing, so its zip name is cleared. Slot 2 exists,
// and its space-separated selection becomes '|'-separated. Slots 3 and 4 are not on fixed disks
// and stay as they are even though their files do not exist. With the second argument false,
// selections are left as stored.
TEST(MemorizedTest, PurgeFreesMissingZipsOnFixedDisksAndConvertsOldLists) {
  MapKeys m;
  m.values = {{"zfile1", "gone.zip"},  {"zipdir1", "C:\\zips"}, {"sel1", "a.txt b.txt"},  {"zfile2", "here.zip"},
              {"zipdir2", "C:\\zips"}, {"sel2", "a.txt b.txt"}, {"zfile3", "floppy.zip"}, {"zipdir3", "A:\\"},
              {"zfile4", "net.zip"},   {"zipdir4", "N:\\share"}};
  auto fixed = [](const std::string& p) { return p[0] == 'c'; };
  auto exists = [](const std::string& p) { return p == "C:\\zips\\here.zip"; };
  PurgeStaleTransactions(m.Keys(), true, fixed, exists);
  EXPECT_EQ(m.values["zfile1"], "");
  EXPECT_EQ(m.values["sel2"], "a.txt|b.txt");
  EXPECT_EQ(m.values["zfile3"], "floppy.zip");
  EXPECT_EQ(m.values["zfile4"], "net.zip");
  m.values["sel2"] = "c d";
  PurgeStaleTransactions(m.Keys(), false, fixed, exists);
  EXPECT_EQ(m.values["sel2"], "c d");
}

// Slot 3's empty zip name leaves it out of the menu. The rest are sorted by name regardless of
// case: Alpha (slot 2), beta (slot 1), gamma (slot 5).
TEST(MemorizedTest, MenuOrderIsByNameIgnoringCase) {
  MapKeys m;
  m.values = {{"zfile1", "beta.zip"}, {"zfile2", "Alpha.zip"}, {"zfile5", "gamma.zip"}, {"zfile3", ""}};
  std::vector<MemorizedSlot> slots = MenuSlots(m.Keys());
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0].slot, 2);
  EXPECT_EQ(slots[1].slot, 1);
  EXPECT_EQ(slots[2].slot, 5);
}

// Lays out the zip path, work folder, selection and closing question with fixed blank lines and
// indent.
TEST(MemorizedTest, DetailsTextAndItsCut) {
  MemorizedSlot s = Tx("a.zip", "a.txt|b.txt");
  EXPECT_EQ(
      DetailsText(s),
      "ZIP FILE: C:\\zips\\a.zip\n\nWORK DIR: C:\\work\n\nFILES:\na.txt|b.txt\n\n       DO YOU WANT TO DELETE THIS "
      "TRANSACTION?");
  // A 2,000,000-character selection must bring the text down to kDetailsBuffer - kDetailsReserve
  // characters with the question still at the end, so the cut falls inside the selection.
  s.sel = std::string(2'000'000, 'x');
  std::string text = DetailsText(s);
  EXPECT_EQ(text.size(), kDetailsBuffer - kDetailsReserve);
  EXPECT_TRUE(text.ends_with("DELETE THIS TRANSACTION?"));
}

}  // namespace
}  // namespace vp::jobs
