// Descriptions in desc.ini and the row comments of desctemp.ini over plain INI files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "panes/description_store.h"
#include "tools/desc/desc_args.h"
#include "zip/u8path.h"

namespace vp::panes {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty folder in the temp directory and a profile that keeps its INI files
// there. FileText reads a file back byte for byte, so the tests can check exact CR LF line ends.
class Descriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name keep the folders of different runs and different tests
    // apart.
    dir_ = fs::temp_directory_path() / ("vp_desc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run with the same name before the folder is made again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    profile_ = std::make_unique<IniFolderProfile>(zip::U8String(dir_));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string FileText(const char* name) {
    std::ifstream f(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::unique_ptr<IniFolderProfile> profile_;
};

TEST(DescriptionText, KeysAndLineBreaks) {
  // The key is the last path component after either '\' or '/', upper-cased; only ASCII letters
  // change, so "ü" and "ß" stay as they are.
  EXPECT_EQ(DescriptionKey("C:\\work\\Read Me.txt"), "READ ME.TXT");
  EXPECT_EQ(DescriptionKey("docs/readme.txt"), "README.TXT");
  EXPECT_EQ(DescriptionKey("a/b\\Grüße.txt"), "GRüßE.TXT");
  // A CR LF pair becomes ";;" while a lone LF or a lone CR becomes one ";".
  EXPECT_EQ(StoredLineBreaks("one\r\ntwo\nthree\rfour"), "one;;two;three;four");
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"one;;two", "one\r\ntwo"}, {"a;b", "a;b"}, {";;;", "\r\n;"}, {";;;;", "\r\n\r\n"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(ShownLineBreaks(c.stored), c.shown) << c.stored;
}

TEST_F(Descriptions, StoredInDescIniAndShownCut) {
  DescriptionStore d(*profile_);
  ASSERT_TRUE(d.SetDescription("C:\\x\\notes.txt", "first line\r\nsecond line"));
  // The value is kept in its stored form, with ";;" for the line break, under the upper-cased key.
  EXPECT_EQ(FileText("desc.ini"), "[File Descriptions]\r\nNOTES.TXT=first line;;second line\r\n");
  EXPECT_EQ(d.ShownDescription("notes.txt"), "first line\r\nsecond line");

  d.SetDescription("long.txt", std::string(100, 'd'));
  // The shown text stops after 59 bytes while Description still returns all 100.
  EXPECT_EQ(d.ShownDescription("LONG.TXT"), std::string(59, 'd'));
  EXPECT_EQ(d.Description("long.txt"), std::string(100, 'd'));
  // The cut never splits a character: 58 ASCII letters and then a two-byte one.
  d.SetDescription("u.txt", std::string(58, 'a') + "ü and more");
  // The 'ü' would take bytes 59 and 60, so it is dropped whole and only the 58 letters remain.
  EXPECT_EQ(d.ShownDescription("u.txt"), std::string(58, 'a'));

  // An empty description removes the key rather than writing an empty value.
  ASSERT_TRUE(d.SetDescription("notes.txt", ""));
  EXPECT_EQ(d.Description("notes.txt"), "");
  EXPECT_EQ(FileText("desc.ini").find("NOTES"), std::string::npos);
}

TEST_F(Descriptions, RecordCommentWritesOnlyWhenAskedAndNotEmpty) {
  DescriptionStore d(*profile_);
  // The stored form is returned either way, but with false nothing is written, so desc.ini is not
  // even created.
  EXPECT_EQ(d.RecordComment("docs/a.txt", "x\r\ny", false), "x;;y");
  EXPECT_FALSE(fs::exists(dir_ / "desc.ini"));
  EXPECT_EQ(d.RecordComment("docs/a.txt", "x\r\ny", true), "x;;y");
  d.SetDescription("b.txt", "kept");
  // An empty comment returns "" and leaves the earlier description of b.txt in place.
  EXPECT_EQ(d.RecordComment("b.txt", "", true), "");
  // Lookup goes through the same key, so "A.TXT" finds what was recorded for "docs/a.txt".
  EXPECT_EQ(d.Description("A.TXT"), "x\r\ny");
  EXPECT_EQ(d.Description("b.txt"), "kept");
}

TEST_F(Descriptions, RowCommentsReplaceTheSectionAndLeaveTheRestOfTheFile) {
  std::ofstream(dir_ / "desctemp.ini", std::ios::binary) << "[Other]\r\nk=v\r\n[ZipComments]\r\nfile9=stale\r\n";
  DescriptionStore d(*profile_);
  // The [ZipComments] section is rebuilt from the list, so the stale file9 entry is gone and
  // RowComment(9) reads "".
  ASSERT_TRUE(d.WriteRowComments({{0, ""}, {1, "one"}, {2, "two\r\nlines"}}));
  EXPECT_EQ(d.RowComment(0), "");
  EXPECT_EQ(d.RowComment(1), "one");
  // Row comments come back in stored form, not with shown line breaks.
  EXPECT_EQ(d.RowComment(2), "two;;lines");
  EXPECT_EQ(d.RowComment(9), "");
  EXPECT_EQ(profile_->Read("desctemp.ini", "other", "K"), "v");
  // An empty list removes the section entirely, leaving only [Other].
  ASSERT_TRUE(d.WriteRowComments({}));
  EXPECT_EQ(FileText("desctemp.ini"), "[Other]\r\nk=v\r\n");
}

TEST_F(Descriptions, IniFilesKeepOtherKeysAndCompareWithoutCase) {
  IniFolderProfile& p = *profile_;
  ASSERT_TRUE(p.Write("t.ini", "Sec", "Alpha", "1"));
  ASSERT_TRUE(p.Write("t.ini", "Sec", "Beta", "2"));
  ASSERT_TRUE(p.Write("t.ini", "Two", "Alpha", "3"));
  // Writing the same key in another spelling replaces the value in place; the key takes the new
  // spelling while the section header keeps its first one.
  ASSERT_TRUE(p.Write("t.ini", "sec", "ALPHA", "4"));
  EXPECT_EQ(p.Read("t.ini", "SEC", "alpha"), "4");
  EXPECT_EQ(p.Read("t.ini", "Two", "alpha"), "3");
  // Writing nullopt deletes the key.
  ASSERT_TRUE(p.Write("t.ini", "Sec", "beta", std::nullopt));
  EXPECT_EQ(FileText("t.ini"), "[Sec]\r\nALPHA=4\r\n[Two]\r\nAlpha=3\r\n");
  // A file that does not exist reads as an empty value.
  EXPECT_EQ(p.Read("missing.ini", "Sec", "alpha"), "");
}

TEST(DescCommandLine, FileIsTheRestOfTheLine) {
  struct Case {
    const char* tail;
    const char* file;
  } cases[] = {
      {" -a report.txt", "report.txt"},
      {"-a My Notes.txt ", "My Notes.txt"},
      {"\"C:\\x y\\a.txt\"", "C:\\x y\\a.txt"},
      {"-A \"q.txt\"", "q.txt"},
      {"-about.txt", "-about.txt"},
      {"  ", ""},
      {"-a", ""},
  };
  // "-a" or "-A" is dropped only when a blank or the end follows it, so "-about.txt" stays a file
  // name; quotes are removed and surrounding blanks trimmed.
  for (const Case& c : cases) EXPECT_EQ(tools::DescFileArgument(c.tail), c.file) << c.tail;
}

}  // namespace
}  // namespace vp::panes
