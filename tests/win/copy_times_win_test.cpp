// The copy engine's Windows disk: all three file times travel with a copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_fs_win.h"

namespace vp {
namespace {

TEST(CopyTimesWin, CopyCarriesCreationAndWriteTimes) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "vpcopytimes-" + std::to_string(GetCurrentProcessId());
  const std::string src = folder + "\\src", dst = folder + "\\dst";
  FileSystem& disk = WinDisk();
  ASSERT_TRUE(disk.MakeFolder(folder));
  ASSERT_TRUE(disk.MakeFolder(src));
  ASSERT_TRUE(disk.MakeFolder(dst));
  const std::string name = "Grüße_日本.txt";
  {
    auto w = disk.Create(src + "\\" + name);
    ASSERT_TRUE(w && w->Write("times", 5) && w->Close());
  }
  // 1999-03-07 and 2001-02-03, in file-time ticks.
  const FileTimes set{125'650'000'000'000'000LL, 126'000'000'000'000'000LL, 126'258'000'000'000'000LL};
  ASSERT_TRUE(disk.SetTimes(src + "\\" + name, set));

  CopySession s(disk);
  ASSERT_EQ(CopyOneFile(s, name, src, dst), 1);
  FileTimes got;
  ASSERT_TRUE(disk.GetTimes(dst + "\\" + name, got));
  // Creation times only where the file system keeps them (Wine on a Linux disk does not).
  FileTimes source_times;
  ASSERT_TRUE(disk.GetTimes(src + "\\" + name, source_times));
  EXPECT_EQ(got.created, source_times.created);
  EXPECT_EQ(got.written, set.written);
  EXPECT_EQ(got.accessed, set.written);

  // A read-only file is made normal before it is deleted (a move's last step).
  const std::string ro = src + "\\ro.txt";
  {
    auto w = disk.Create(ro);
    ASSERT_TRUE(w && w->Close());
  }
  ASSERT_TRUE(SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(disk.RemoveFile(ro));
  EXPECT_EQ(GetFileAttributesA(ro.c_str()), INVALID_FILE_ATTRIBUTES);

  // Copied again over the file it made: the new copy replaces it in one rename, with its times,
  // and nothing is left beside it.
  {
    auto w = disk.Create(src + "\\" + name);
    ASSERT_TRUE(w && w->Write("second", 6) && w->Close());
  }
  ASSERT_TRUE(disk.SetTimes(src + "\\" + name, set));
  ASSERT_EQ(CopyOneFile(s, name, src, dst), 1);
  auto r = disk.OpenRead(dst + "\\" + name);
  ASSERT_TRUE(r);
  char text[16] = {};
  EXPECT_EQ(r->Read(text, sizeof text), 6);
  EXPECT_EQ(std::string(text), "second");
  r.reset();
  ASSERT_TRUE(disk.GetTimes(dst + "\\" + name, got));
  EXPECT_EQ(got.written, set.written);
  std::vector<FolderEntry> left;
  ASSERT_TRUE(disk.ListFolder(dst, left));
  EXPECT_EQ(left.size(), 1u);

  EXPECT_TRUE(disk.RemoveFile(dst + "\\" + name));
  EXPECT_TRUE(disk.RemoveFile(src + "\\" + name));
  EXPECT_TRUE(disk.RemoveFolder(src));
  EXPECT_TRUE(disk.RemoveFolder(dst));
  EXPECT_TRUE(disk.RemoveFolder(folder));
}

}  // namespace
}  // namespace vp
