// Links to folders are never walked into by a delete, a move or a listing: what they point to
// keeps its files.  The links are made natively by the win.LinkFixture test (a Unix symbolic link
// reads under Wine as a folder with the reparse-point attribute).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fileops/copy_engine.h"
#include "fileops/copy_fs_win.h"
#include "platform/win32/files.h"

namespace vp {
namespace {

std::string LinkDir() {
  std::string dir = std::string("Z:") + VP_LINK_DIR;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FileExists(Target() + "\\keep.txt")) GTEST_SKIP() << "no link fixture (run through ctest)";
  }
  static std::string Target() { return LinkDir() + "\\target"; }
  static std::string Tree(int n) { return LinkDir() + "\\tree" + std::to_string(n); }
};

TEST_F(Links, TheFixtureLinkReadsAsALink) {
  ASSERT_TRUE(IsLink(Tree(3) + "\\link"));
  EXPECT_FALSE(IsLink(Tree(3) + "\\sub"));
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(WinDisk().ListFolder(Tree(3), entries));
  ASSERT_EQ(entries.size(), 2u);
  for (const FolderEntry& e : entries) EXPECT_EQ(e.folder, e.name == "sub") << e.name << " is listed as a folder";
}

TEST_F(Links, DeleteTreeNeverGoesIntoALink) {
  ASSERT_TRUE(IsLink(Tree(1) + "\\link"));
  DeleteTree(Tree(1));
  EXPECT_FALSE(FileExists(Tree(1) + "\\sub\\x.txt"));
  EXPECT_TRUE(FileExists(Target() + "\\keep.txt")) << "the link's target keeps its files";
}

TEST_F(Links, CopyEngineDeleteOfAFolderHoldingALinkLeavesItsTarget) {
  ASSERT_TRUE(IsLink(Tree(2) + "\\link"));
  CopySession s(WinDisk());
  WalkFolder(s, Tree(2), "*.*", "", WalkMode::Move);
  EXPECT_FALSE(FileExists(Tree(2) + "\\sub\\x.txt"));
  EXPECT_TRUE(FileExists(Target() + "\\keep.txt")) << "the link's target keeps its files";
  // The folder link itself, when selected: not walked into either.
  WalkFolder(s, Tree(3) + "\\link", "*.*", "", WalkMode::Move);
  EXPECT_TRUE(FileExists(Target() + "\\keep.txt"));
}

}  // namespace
}  // namespace vp
