// Zips of other writers in the content list: folder navigation inside a zip, comments and details
// in the info panel, long comments, Zip64 records, UTF-8 names, a self-extractor's stub in front,
// and the installer check.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

// A committed fixture, through Wine's view of the Linux file system.
std::string FixturePath(const std::string& name) {
  // VP_SOURCE_DIR is a Unix path, and Z: is Wine's drive for the Unix root. The slashes are turned
  // into backslashes so Windows calls accept the path.
  std::string path = std::string("Z:") + VP_SOURCE_DIR + "/tests/fixtures/listing/" + name;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool Contains(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

class ZipArchives : public ::testing::Test {
 protected:
  void SetUp() override { box_.MakeFolder("archives"); }

  // Copies fixture `fixture` into the zip folder as `name` and opens it from the command line.
  void Open(const std::string& fixture, const std::string& name) {
    ASSERT_TRUE(CopyFileA(FixturePath(fixture).c_str(), box_.Path("archives\\" + name).c_str(), FALSE))
        << FixturePath(fixture);
    // Both folders are passed to box_.RememberFolders before the program starts.
    box_.RememberFolders(box_.Path("archives"), box_.Work());
    ASSERT_TRUE(app_.Start(box_.Path("archives\\" + name)));
    ASSERT_TRUE(app_.WaitMainWindow());
    // The main window can appear before the zip is listed, so the wait goes on until the content
    // list has at least one row.
    ASSERT_TRUE(WaitFor([&] { return !app_.ListItems(IDC_CONTENTLIST).empty(); }));
  }

  // Selects content row `row` alone, as a click does.
  void Click(const std::string& row) {
    auto rows = app_.ListItems(IDC_CONTENTLIST);
    auto it = std::find(rows.begin(), rows.end(), row);
    ASSERT_NE(it, rows.end()) << row;
    HWND list = app_.Control(IDC_CONTENTLIST);
    int index = int(it - rows.begin());
    // Index -1 clears the selection on every row. Then only `row` is selected and given the caret.
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    SendMessageW(list, LB_SETSEL, TRUE, index);
    SendMessageW(list, LB_SETCARETINDEX, index, FALSE);
    // LB_SETSEL does not notify the parent, so the LBN_SELCHANGE that a click would produce is
    // sent to the main window by hand.
    SendMessageW(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_CONTENTLIST, LBN_SELCHANGE), LPARAM(list));
  }

  Sandbox box_{"archives"};
  Velopak app_{box_};
};

TEST_F(ZipArchives, FolderRowsLeadIntoTheZipAndTheTopRowLeadsBack) {
  Open("infozip_tree.zip", "tree.zip");
  auto rows = app_.ListItems(IDC_CONTENTLIST);
  // Folders appear as names in angle brackets. d.txt belongs to a subfolder, so it must not appear
  // at the top level.
  EXPECT_TRUE(Contains(rows, "<a>"));
  EXPECT_TRUE(Contains(rows, "readme.txt"));
  EXPECT_FALSE(Contains(rows, "d.txt"));
  Click("<a>");
  rows = app_.ListItems(IDC_CONTENTLIST);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "<a>") << "the zip's current folder heads the list";
  EXPECT_TRUE(Contains(rows, "<b>"));
  EXPECT_TRUE(Contains(rows, "d.txt"));
  EXPECT_FALSE(Contains(rows, "readme.txt"));
  Click("<b>");
  rows = app_.ListItems(IDC_CONTENTLIST);
  // Inside a/b the list holds exactly the folder's own row and c.txt.
  EXPECT_EQ(rows, (std::vector<std::string>{"<a/b>", "c.txt"}));
  // Clicking the top row, which names the current folder, goes up one level: from a/b to a, then
  // from a to the zip's top.
  Click("<a/b>");
  Click("<a>");
  rows = app_.ListItems(IDC_CONTENTLIST);
  EXPECT_TRUE(Contains(rows, "readme.txt"));
  EXPECT_TRUE(Contains(rows, "<a>"));
  EXPECT_FALSE(Contains(rows, "d.txt"));
}

TEST_F(ZipArchives, RowsShowTheirDetailsAndCommentsAndTheZipCommentComesFirst) {
  Open("python_comments.zip", "notes.zip");
  // Right after opening, before any row is clicked, the info panel shows the zip's own comment.
  EXPECT_EQ(app_.Text(IDC_INFO2), "the zip's own comment");
  Click("zz_last.txt");
  EXPECT_EQ(app_.Text(IDC_INFO2), "last entry");
  std::string detail = app_.Text(IDC_INFO1);
  // rfind(..., 0) == 0 checks only that the detail line starts with name, time, date and size;
  // anything after that is ignored.
  EXPECT_EQ(detail.rfind("zz_last.txt - 09:05:02 - 03/07/1998 - 5 bytes", 0), 0u) << detail;
  Click("plain.txt");
  // A row without a comment leaves the comment field empty instead of keeping the previous row's
  // comment.
  EXPECT_EQ(app_.Text(IDC_INFO2), "");
  Click("<docs>");
  Click("readme.txt");
  // A row's comment is shown in its stored one-line form.
  EXPECT_EQ(app_.Text(IDC_INFO2), "first line;;second line");
}

TEST_F(ZipArchives, ArchivesOfEveryShapeAreListed) {
  struct Case {
    const char* fixture;
    std::vector<std::string> rows;  // rows that must be there
  };
  const Case cases[] = {
      {"infozip_long_comment.zip", {"readme.txt"}},
      {"infozip_zip64.zip", {"<a>", "readme.txt"}},
      {"python_utf8.zip", {"<Grüße>", "café.txt"}},
      {"unicode_path_field.zip", {"Grüße.txt"}},
      {"dos_cp437.zip", {"café.txt", "<ÄÖ>"}},
      {"sfx_prefix.exe", {"<a>", "readme.txt", "SETUP.EXE"}},
      {"sfx_adjusted.exe", {"<a>", "readme.txt", "SETUP.EXE"}},
      {"7z_tree.zip", {"<a>", "<x>", "readme.txt"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // Every fixture, the .exe self-extractors included, is copied under a new .zip name, so no run
    // sees an earlier file.
    std::string name = "case" + std::to_string(n++) + ".zip";
    ASSERT_TRUE(CopyFileA(FixturePath(c.fixture).c_str(), box_.Path("archives\\" + name).c_str(), FALSE));
    // A separate instance per case, closed at the end of the loop, keeps one archive's state out
    // of the next case.
    Velopak app(box_);
    ASSERT_TRUE(app.Start(box_.Path("archives\\" + name)));
    ASSERT_TRUE(app.WaitMainWindow());
    ASSERT_TRUE(WaitFor([&] { return !app.ListItems(IDC_CONTENTLIST).empty(); }));
    auto rows = app.ListItems(IDC_CONTENTLIST);
    for (const std::string& row : c.rows) EXPECT_TRUE(Contains(rows, row)) << row;
    // Only the long-comment fixture is checked for its comment, and only its first three
    // characters.
    if (std::string(c.fixture) == "infozip_long_comment.zip") EXPECT_EQ(app.Text(IDC_INFO2).substr(0, 3), "CCC");
    // A message box appearing within 200 ms counts as an error reported for a sound archive.
    EXPECT_FALSE(app.WaitMessageBox(std::chrono::milliseconds(200))) << "no error for a sound archive";
    app.CloseAndWait();
  }
}

TEST_F(ZipArchives, FileOpenChoosesAZipAnywhere) {
  box_.MakeFolder("elsewhere");
  ASSERT_TRUE(CopyFileA(FixturePath("infozip_tree.zip").c_str(), box_.Path("elsewhere\\far.zip").c_str(), FALSE));
  box_.RememberFolders(box_.Path("archives"), box_.Work());
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  app_.Command(IDM_OPEN_ZIP);
  ASSERT_TRUE(AnswerFileDialog(app_, box_.Path("elsewhere\\far.zip")));
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "readme.txt"); }));
  // The zip path field shows the folder the file came from, not the remembered archives folder,
  // and the setting stores only the file name.
  EXPECT_EQ(app_.Text(IDC_ZIPPATH), box_.Path("elsewhere"));
  EXPECT_EQ(box_.ReadSetting("Paths", "zipfile"), "far.zip");
}

TEST_F(ZipArchives, AnInstallerAtTheTopLevelIsNoticed) {
  Open("infozip_tree.zip", "tree.zip");
  // SETUP.EXE at the top; x/install.exe is below it and does not count.
  EXPECT_EQ(app_.State(VPQ_INSTALLER), 2);
}

TEST_F(ZipArchives, AZipWithoutInstallerIsNotOffered) {
  Open("python_comments.zip", "notes.zip");
  // For a zip without an installer the same query reports 0.
  EXPECT_EQ(app_.State(VPQ_INSTALLER), 0);
}

}  // namespace
}  // namespace vpt
