// The content list: the entries of a zip opened from the command line or from the zip list.
#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace vpt
