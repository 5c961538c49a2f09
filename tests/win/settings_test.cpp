// The settings store over real profile files, in a private profile folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "store/profile_folder.h"
#include "store/settings.h"
#include "store/settings_table.h"

namespace vp {
namespace {

class SettingsStore : public ::testing::Test {
 protected:
  // The folder name holds the process id and the test name, so each test has its own profile
  // folder.
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "vpsettings-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The store takes its folder from this variable; the cache reset follows every change of the
    // variable.
    SetEnvironmentVariableA("VELOPAK_PROFILE_DIR", folder_.c_str());
    ResetProfileFolderCache();
  }
  void TearDown() override {
    // Only the two files the tests write are deleted; RemoveDirectoryA fails if anything else is
    // left.
    DeleteFileA((folder_ + "\\vpwin.ini").c_str());
    DeleteFileA((folder_ + "\\other.ini").c_str());
    RemoveDirectoryA(folder_.c_str());
    // A null value removes the variable.
    SetEnvironmentVariableA("VELOPAK_PROFILE_DIR", nullptr);
    ResetProfileFolderCache();
  }
  std::string folder_;
};

TEST_F(SettingsStore, ProfileFolderFollowsTheEnvironment) {
  EXPECT_EQ(ProfileFolder(), folder_);
  EXPECT_EQ(ProfilePath("vpwin.ini"), folder_ + "\\vpwin.ini");
  EXPECT_EQ(RecordFilePath("vpwbase.ini"), folder_ + "\\vpwbase.ini");
  // The folder exists after these calls, though no setting was written.
  EXPECT_NE(GetFileAttributesA(folder_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsStore, MissingFileGivesEveryDefault) {
  for (const SettingKey& k : AllSettings()) {
    if (k.file != ProfileFile::Main) continue;
    // Keys of other files and keys with a dynamic default are skipped; some of those are checked
    // one by one below.
    if (k.dynamic != DynamicDefault::None) continue;
    EXPECT_EQ(SettingText(k.key), k.default_value) << k.key;
  }
  EXPECT_EQ(SettingInt("View"), 2);
  EXPECT_EQ(SettingInt("lastmode"), -1);
  EXPECT_EQ(SettingInt("FontStyle"), 400);
  EXPECT_EQ(SettingText("Error"), "NONE");
  EXPECT_EQ(SettingInt("splitsize"), 1457);
  EXPECT_EQ(SettingText("workdir"), ProgramDriveRoot());
  EXPECT_EQ(SettingInt("FontSize"), 17);
  EXPECT_EQ(GetFileAttributesA((folder_ + "\\vpwin.ini").c_str()), INVALID_FILE_ATTRIBUTES)
      << "reading must not create the file";
}

TEST_F(SettingsStore, WritesAtOnceAndDeletesWithoutValue) {
  WriteSetting("workdir", "C:\\work\\Grüße");
  EXPECT_EQ(SettingText("workdir"), "C:\\work\\Grüße");
  WriteSettingInt("WindowVary", 3);
  EXPECT_EQ(SettingInt("WindowVary"), 3);
  char raw[64];
  // The raw file is read to show the integer is written at once, as "3", under [Paths].
  GetPrivateProfileStringA("Paths", "WindowVary", "", raw, sizeof raw, (folder_ + "\\vpwin.ini").c_str());
  EXPECT_STREQ(raw, "3");
  EraseSetting("WindowVary");
  // An erased setting reads as 0.
  EXPECT_EQ(SettingInt("WindowVary"), 0);
  WriteSetting("parms", "a.txt|b.txt");
  GetPrivateProfileStringA("User", "parms", "", raw, sizeof raw, (folder_ + "\\vpwin.ini").c_str());
  EXPECT_STREQ(raw, "a.txt|b.txt") << "parms lives in [User]";
}

// A value, key or section holding a line break is never written: it would add keys of its own.
TEST_F(SettingsStore, LineBreaksNeverReachAProfileFile) {
  EXPECT_FALSE(WriteProfile("vpwin.ini", "Paths", "dir_in_zip", "x\r\nzopts=-d"));
  EXPECT_FALSE(WriteProfile("vpwin.ini", "Paths", "a\nzopts", "-d"));
  EXPECT_FALSE(WriteProfile("vpwin.ini", "Paths]\r\n[Other", "k", "v"));
  // None of the refused writes may have added a zopts key.
  EXPECT_EQ(ProfileText("vpwin.ini", "Paths", "zopts", "<none>", 64), "<none>");
  EXPECT_TRUE(WriteProfile("vpwin.ini", "Paths", "dir_in_zip", "docs/inner"));
  EXPECT_EQ(ProfileText("vpwin.ini", "Paths", "dir_in_zip", "", 64), "docs/inner");
}

TEST_F(SettingsStore, FontSizeDefaultFollowsTheSystemVersion) {
  // "4.90 A" as the system version gives a default of 19; "10.0 " gives 17, the same as with no
  // file.
  WriteSetting("OSver", "4.90 A");
  EXPECT_EQ(SettingInt("FontSize"), 19);
  WriteSetting("OSver", "10.0 ");
  EXPECT_EQ(SettingInt("FontSize"), 17);
}

TEST_F(SettingsStore, NonNumbersReadAsZeroAndOtherFilesWork) {
  WriteSetting("WindowLeftDelta", "abc");
  // Text that is not a number reads as 0.
  EXPECT_EQ(SettingInt("WindowLeftDelta"), 0);
  EXPECT_TRUE(WriteProfile("other.ini", "Sizes", "C:\\x", "12"));
  EXPECT_EQ(ProfileInt("other.ini", "Sizes", "C:\\x"), 12);
  // std::nullopt as the value deletes the key, so the default comes back.
  EXPECT_TRUE(WriteProfile("other.ini", "Sizes", "C:\\x", std::nullopt));
  EXPECT_EQ(ProfileText("other.ini", "Sizes", "C:\\x", "none"), "none");
}

TEST_F(SettingsStore, SystemProfileDefaults) {
  EXPECT_EQ(SystemSettingText("Velopak", "Version"), "4.95");
}

}  // namespace
}  // namespace vp
