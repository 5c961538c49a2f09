// ResolveShortcut over shortcut files written by the platform's own shell-link object.
#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fileops/shortcut_resolver.h"

namespace vp {
namespace {

std::filesystem::path U8(const std::string& s) {
  // Going through u8string makes the path read the bytes as UTF-8 rather than in the ANSI code
  // page.
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

class ShortcutFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM must be started on this thread before CoCreateInstance; TearDown calls CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    temp_ = temp;
    base_ = temp_ + "vpshortcut-" + std::to_string(GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Anything a crashed earlier run left under the same name is removed, so CreateDirectoryA can
    // succeed.
    std::filesystem::remove_all(U8(base_));
    ASSERT_TRUE(CreateDirectoryA(base_.c_str(), nullptr));
  }
  void TearDown() override {
    // The resolver leaves the current directory in the folder it found; step out before removing.
    SetCurrentDirectoryA(temp_.c_str());
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing in TearDown.
    std::filesystem::remove_all(U8(base_), ec);
    CoUninitialize();
  }

  std::string Folder(const std::string& name) {
    std::string p = base_ + "\\" + name;
    // Creation must succeed, so each folder name is used once per test.
    EXPECT_TRUE(CreateDirectoryA(p.c_str(), nullptr)) << p;
    return p;
  }
  // The default content "MZ" gives tool.exe the two bytes an executable starts with.
  std::string File(const std::string& name, const std::string& data = "MZ") {
    std::string p = base_ + "\\" + name;
    std::ofstream(U8(p), std::ios::binary) << data;
    return p;
  }
  // Saves a shortcut to `target` with IShellLinkA and IPersistFile.
  std::string Link(const std::string& name, const std::string& target, const std::string& working_dir = "",
                   const std::string& arguments = "") {
    std::string lnk = base_ + "\\" + name;
    IShellLinkA* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link));
    EXPECT_TRUE(SUCCEEDED(hr));
    // On failure no shortcut is saved, and the path of a file that does not exist is returned.
    if (FAILED(hr)) return lnk;
    link->SetPath(target.c_str());
    if (!working_dir.empty()) link->SetWorkingDirectory(working_dir.c_str());
    if (!arguments.empty()) link->SetArguments(arguments.c_str());
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    EXPECT_TRUE(SUCCEEDED(hr));
    if (SUCCEEDED(hr)) {
      wchar_t wide[MAX_PATH];
      // Save takes a wide name, so the ANSI path is converted.
      MultiByteToWideChar(CP_ACP, 0, lnk.c_str(), -1, wide, MAX_PATH);
      EXPECT_TRUE(SUCCEEDED(file->Save(wide, TRUE))) << lnk;
      file->Release();
    }
    link->Release();
    return lnk;
  }

  std::string temp_, base_;
};

TEST_F(ShortcutFiles, ResolvesWhatTheShellWrote) {
  const std::string alpha = Folder("Alpha Folder");
  const std::string doc = File("report.txt", "text");
  const std::string tool = File("tool.exe");
  const std::string gone = Folder("Gone");
  Link("inner.lnk", alpha);
  struct Case {
    std::string lnk;
    int result;
    std::string path;  // empty: unchanged
  };
  // A folder gives 1 with the folder and a backslash; a file gives 1 with its path; the tool with
  // arguments gives 0 but still its path; a link to a link gives the final folder; a folder that
  // is gone gives 0 and leaves the path unchanged.
  const Case cases[] = {
      {Link("alpha.lnk", alpha), 1, alpha + "\\"},
      {Link("report.lnk", doc), 1, doc},
      {Link("tool.lnk", tool, base_, "-x --verbose"), 0, tool},
      {Link("outer.lnk", base_ + "\\inner.lnk"), 1, alpha + "\\"},
      {Link("gone.lnk", gone), 0, ""},
  };
  // The folder is removed only after its shortcut is saved, so that shortcut points nowhere.
  ASSERT_TRUE(RemoveDirectoryA(gone.c_str()));
  for (const Case& c : cases) {
    std::string path = c.lnk;
    EXPECT_EQ(ResolveShortcut(path), c.result) << c.lnk;
    EXPECT_EQ(path, c.path.empty() ? c.lnk : c.path) << c.lnk;
  }
  // The folder test entered the folder found.
  std::string path = base_ + "\\alpha.lnk";
  ASSERT_EQ(ResolveShortcut(path), 1);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  // The current directory has no closing backslash, while the resolved path has one.
  EXPECT_EQ(std::string(cwd) + "\\", path);
}

TEST_F(ShortcutFiles, LocationIsTheStoredFolder) {
  const std::string alpha = Folder("Alpha Folder");
  std::string path = Link("alpha.lnk", alpha);
  // The preset text proves the location is overwritten.
  std::string location = "stale";
  EXPECT_EQ(ResolveShortcut(path, &location, true), 1);
  EXPECT_EQ(location, alpha);
}

TEST_F(ShortcutFiles, RefusedFilesAreLeftAlone) {
  const std::string alpha = Folder("Alpha Folder");
  const std::string good = Link("alpha.lnk", alpha);
  std::string bytes;
  {
    std::ifstream in(U8(good), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The saved shortcut must be longer than 76 bytes for the copies below.
  ASSERT_GT(bytes.size(), 76u);
  std::string large = bytes;
  // A valid shortcut padded with zeros to 3000 bytes.
  large.resize(3000, '\0');
  // Valid bytes under a name with a leading underscore or a .txt name, a padded copy, an empty
  // file and a missing file must all give 0 and leave the path unchanged.
  for (const std::string& lnk : {File("_old.lnk", bytes), File("notes.txt", bytes), File("large.lnk", large),
                                 File("empty.lnk", ""), base_ + "\\missing.lnk"}) {
    std::string path = lnk;
    EXPECT_EQ(ResolveShortcut(path), 0) << lnk;
    EXPECT_EQ(path, lnk);
  }
}

TEST_F(ShortcutFiles, SwitchedOffDuringTheCrashGuard) {
  std::string path = Link("alpha.lnk", Folder("Alpha Folder"));
  const std::string lnk = path;
  SetShortcutResolverEnabled(false);
  EXPECT_FALSE(ShortcutResolverEnabled());
  // While switched off, even a valid shortcut gives 0 and the path stays.
  EXPECT_EQ(ResolveShortcut(path), 0);
  EXPECT_EQ(path, lnk);
  SetShortcutResolverEnabled(true);
  // Switched back on, the same shortcut resolves again.
  EXPECT_EQ(ResolveShortcut(path), 1);
}

}  // namespace
}  // namespace vp
