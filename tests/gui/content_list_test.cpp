// The content list: the entries of a zip opened from the command line or from the zip list.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

bool HasRowWith(const std::vector<std::string>& rows, const std::string& part) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(part) != std::string::npos; });
}

class ContentList : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("archives");
    box_.MakeFolder("work\\docs");
    box_.WriteFile("work\\a.txt", "alpha");
    box_.WriteFile("work\\docs\\b.txt", "beta");
    ASSERT_TRUE(MakeZip(box_.Work(), "-q " + box_.Path("archives\\pack.zip") + " a.txt docs\\b.txt"));
  }
  Sandbox box_{"content"};
};

TEST_F(ContentList, ZipArgumentListsItsEntries) {
  Velopak app(box_);
  ASSERT_TRUE(app.Start(box_.Path("archives\\pack.zip")));
  ASSERT_TRUE(app.WaitMainWindow());
  ASSERT_TRUE(WaitFor([&] { return HasRowWith(app.ListItems(IDC_CONTENTLIST), "a.txt"); }))
      << "content list has " << app.ListItems(IDC_CONTENTLIST).size() << " rows";
  auto rows = app.ListItems(IDC_CONTENTLIST);
  EXPECT_TRUE(HasRowWith(rows, "docs"));
  EXPECT_FALSE(HasRowWith(rows, "b.txt")) << "entries below a folder stay inside it";
  EXPECT_TRUE(IsWindowVisible(app.Control(IDC_CONTENTLIST)));
}

TEST_F(ContentList, ChoosingAZipInTheZipListOpensIt) {
  box_.RememberFolders(box_.Path("archives"), box_.Work());
  Velopak app(box_);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_TRUE(app.ListItems(IDC_CONTENTLIST).empty());
  HWND zips = app.Control(IDC_ZIPLIST);
  auto items = app.ListItems(IDC_ZIPLIST);
  auto it = std::find(items.begin(), items.end(), "pack.zip");
  ASSERT_NE(it, items.end());
  int index = int(it - items.begin());
  SendMessageW(zips, LB_SETSEL, TRUE, index);
  SendMessageW(zips, LB_SETCARETINDEX, index, FALSE);
  PostMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(zips));
  EXPECT_TRUE(WaitFor([&] { return HasRowWith(app.ListItems(IDC_CONTENTLIST), "a.txt"); }));
  EXPECT_EQ(box_.ReadSetting("Paths", "zipfile"), "pack.zip");
}

// A folder stored as an entry of its own shows as a folder row, also when nothing is below it, and
// a click goes into it.
TEST_F(ContentList, AnEmptyFolderEntryIsAFolderRow) {
  WriteStoredZip(box_.Path("archives\\folders.zip"), {"emptydir/", "keep.txt", "docs/", "docs/c.txt"}, 4);
  Velopak app(box_);
  ASSERT_TRUE(app.Start(box_.Path("archives\\folders.zip")));
  ASSERT_TRUE(app.WaitMainWindow());
  ASSERT_TRUE(WaitFor([&] { return HasRowWith(app.ListItems(IDC_CONTENTLIST), "keep.txt"); }));
  EXPECT_EQ(app.ListItems(IDC_CONTENTLIST), (std::vector<std::string>{"<docs>", "<emptydir>", "keep.txt"}));
  HWND list = app.Control(IDC_CONTENTLIST);
  SendMessageW(list, LB_SETSEL, TRUE, 1);
  SendMessageW(list, LB_SETCARETINDEX, 1, FALSE);
  PostMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_CONTENTLIST, LBN_SELCHANGE), LPARAM(list));
  EXPECT_TRUE(WaitFor([&] { return app.ListItems(IDC_CONTENTLIST) == std::vector<std::string>{"<emptydir>"}; }))
      << app.ListItems(IDC_CONTENTLIST).size() << " rows";
}

// A real key press (with Shift held when asked) through the system's input queue.
bool PressKey(WORD vk, bool shift = false) {
  std::vector<INPUT> in;
  auto key = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (k == VK_END || k == VK_HOME) i.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    in.push_back(i);
  };
  if (shift) key(VK_SHIFT, false);
  key(vk, false);
  key(vk, true);
  if (shift) key(VK_SHIFT, true);
  return SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

// A folder of 100,002 rows (its top row and 100,001 entries): every row is reachable by keyboard
// at once, End and Shift+Home select them all.
TEST_F(ContentList, EndAndShiftHomeSelectEveryRowOfAHundredThousand) {
  std::vector<std::string> names;
  for (int i = 0; i <= 100000; ++i) names.push_back("files/f" + std::to_string(100000 + i) + ".txt");
  WriteStoredZip(box_.Path("archives\\big.zip"), names, int(names.size()));
  box_.RememberFolders(box_.Path("archives"), box_.Work());
  box_.WriteSetting("Paths", "SelectStyle", "1");  // extended selection: Shift ranges
  Velopak app(box_);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  ASSERT_TRUE(app.ClickRow(IDC_ZIPLIST, "big.zip")) << ::testing::PrintToString(app.ListItems(IDC_ZIPLIST));
  ASSERT_TRUE(WaitFor([&] { return app.ListItems(IDC_CONTENTLIST) == std::vector<std::string>{"<files>"}; }));
  HWND content = app.Control(IDC_CONTENTLIST);
  ASSERT_TRUE(app.ClickRow(IDC_CONTENTLIST, "<files>"));
  SendMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_CONTENTLIST, LBN_DBLCLK), LPARAM(content));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(content, LB_GETCOUNT, 0, 0) == 100002; }));
  auto rows = app.ListItems(IDC_CONTENTLIST);
  ASSERT_EQ(rows.size(), 100002u);
  EXPECT_EQ(rows.front(), "<files>");
  EXPECT_EQ(rows.back(), "f200000.txt");

  // The keys go to the list that has the focus: a click on a row gives it that.
  ASSERT_TRUE(app.ClickRow(IDC_CONTENTLIST, "f100000.txt"));
  ASSERT_TRUE(PressKey(VK_END));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(content, LB_GETCARETINDEX, 0, 0) == 100001; }));
  EXPECT_EQ(SendMessageW(content, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_GT(SendMessageW(content, LB_GETSEL, 100001, 0), 0);
  ASSERT_TRUE(PressKey(VK_HOME, true));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(content, LB_GETSELCOUNT, 0, 0) == 100002; }));
  EXPECT_EQ(SendMessageW(content, LB_GETCARETINDEX, 0, 0), 0);
  auto selected = app.SelectedItems(IDC_CONTENTLIST);
  ASSERT_EQ(selected.size(), 100002u);
  EXPECT_EQ(selected[1], "f100000.txt");
  // Type-to-find moves to the next row starting with the letter.
  ASSERT_TRUE(PressKey('F'));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(content, LB_GETCARETINDEX, 0, 0) == 1; }));
  EXPECT_EQ(SendMessageW(content, LB_GETSELCOUNT, 0, 0), 1);
}

}  // namespace
}  // namespace vpt
