// The password dialog of zip.exe and unzip.exe started with "+": a wrong password is asked for
// again, the right one extracts, Cancel skips the encrypted entries, zip -e takes a new password
// twice, and the password ends up in no profile or argument file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/gui/driver.h"
#include "tools/password_dialog_win.h"
#include "zip/arg_file.h"
#include "zip/u8path.h"

namespace vpt {
namespace {

namespace fs = std::filesystem;
using vp::tools::IDC_PASSWORD_CONFIRM;
using vp::tools::IDC_PASSWORD_EDIT;
using vp::tools::IDC_PASSWORD_TEXT;

// The exit code unzip.exe must return when the password dialog is cancelled, as the cancel test
// expects.
constexpr DWORD kExitBadPassword = 82;
// Long and distinctive, so finding it anywhere in the profile or the argument file can only mean
// the password was stored there.
const char kPassword[] = "Tr0ub4dor&3 horse";

// The same path serves StartPlus, which writes the items there, and ExpectPasswordNowhere, which
// reads the file back afterwards.
std::string TempArgFile() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  return vp::ArgFilePath(temp);
}

// Every file under the profile folder, and the argument file, without the password.
void ExpectPasswordNowhere(const Sandbox& box) {
  // The argument file comes first; then every regular file found recursively under the profile
  // folder is added, converted through the UTF-8 path helpers.
  std::vector<std::string> files = {TempArgFile()};
  for (const auto& e : fs::recursive_directory_iterator(vp::zip::U8Path(box.Profile())))
    if (e.is_regular_file()) files.push_back(vp::zip::U8String(e.path()));
  for (const std::string& f : files) EXPECT_EQ(ReadWholeFile(f).find(kPassword), std::string::npos) << f;
}

// Each test starts from a fresh sandbox whose secret.zip holds a.txt and b.txt, both encrypted
// with kPassword.
class PasswordDialog : public ::testing::Test {
 protected:
  PasswordDialog() : box_("password_dialog") {}
  void SetUp() override {
    box_.WriteFile("work\\a.txt", "alpha contents");
    box_.WriteFile("work\\b.txt", std::string(50000, 'b'));
    zip_ = box_.Path("secret.zip");
    // The zip is built with the password on zip.exe's command line, outside the dialog under test.
    ASSERT_TRUE(MakeZip(box_.Work(), std::string("-q -P \"") + kPassword + "\" \"" + zip_ + "\" a.txt b.txt"));
  }

  // Starts `program` with "+" and `items` in vpwin.arg.
  bool StartPlus(Velopak& p, const std::string& program, const std::string& items) {
    // The argument file must be written before the program starts, because "+" makes it read its
    // items from there. Items are separated by "|". If the write fails, nothing is started.
    return vp::WriteArgFile(TempArgFile(), items) && p.Start("+", box_.Work(), ProgramFolder() + "\\" + program);
  }

  Sandbox box_;
  std::string zip_;
};

TEST_F(PasswordDialog, WrongPasswordAskedAgainThenFilesArrive) {
  Velopak unzip(box_);
  const std::string dest = box_.Path("out");
  ASSERT_TRUE(StartPlus(unzip, "unzip.exe", "-o|" + zip_ + "|-d|" + dest));
  auto dlg = unzip.WaitDialog("Velopak unzip - password", 20s);
  ASSERT_TRUE(dlg);
  EXPECT_NE(DialogItemText(dlg->hwnd, IDC_PASSWORD_TEXT).find("secret.zip"), std::string::npos);
  // The edit box must mask what is typed.
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dlg->hwnd, IDC_PASSWORD_EDIT), GWL_STYLE) & ES_PASSWORD);
  ASSERT_TRUE(unzip.EnterText(dlg->hwnd, IDC_PASSWORD_EDIT, "not it"));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dlg->hwnd); }));
  auto again = unzip.WaitDialog("Velopak unzip - password", 20s);
  ASSERT_TRUE(again);
  EXPECT_NE(DialogItemText(again->hwnd, IDC_PASSWORD_TEXT).find("Wrong password"), std::string::npos);
  // Checked while the second dialog is still open, so the wrong answer alone has produced nothing.
  EXPECT_FALSE(PathExists(dest + "\\a.txt")) << "nothing is written with a wrong password";
  ASSERT_TRUE(unzip.EnterText(again->hwnd, IDC_PASSWORD_EDIT, kPassword));
  EXPECT_EQ(unzip.WaitExit(30s), DWORD(0));
  EXPECT_EQ(ReadWholeFile(dest + "\\a.txt"), "alpha contents");
  EXPECT_EQ(ReadWholeFile(dest + "\\b.txt"), std::string(50000, 'b'));
  ExpectPasswordNowhere(box_);
}

TEST_F(PasswordDialog, CancelSkipsTheEncryptedEntriesWithAnError) {
  Velopak unzip(box_);
  const std::string dest = box_.Path("cancelled");
  ASSERT_TRUE(StartPlus(unzip, "unzip.exe", "-o|" + zip_ + "|-d|" + dest));
  auto dlg = unzip.WaitDialog("Velopak unzip - password", 20s);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(unzip.PressButton(dlg->hwnd, IDCANCEL));
  // Cancel makes unzip skip both encrypted entries. The reason is left in the profile's "Error"
  // setting under Paths.
  EXPECT_EQ(unzip.WaitExit(30s), kExitBadPassword);
  EXPECT_FALSE(PathExists(dest + "\\a.txt"));
  EXPECT_FALSE(PathExists(dest + "\\b.txt"));
  EXPECT_NE(box_.ReadSetting("Paths", "Error").find("no password given"), std::string::npos)
      << box_.ReadSetting("Paths", "Error");
}

TEST_F(PasswordDialog, ZipAsksForANewPasswordTwice) {
  Velopak zip(box_);
  const std::string made = box_.Path("made.zip");
  ASSERT_TRUE(StartPlus(zip, "zip.exe", "-e|" + made + "|a.txt"));
  auto dlg = zip.WaitDialog("Velopak zip - password", 20s);
  ASSERT_TRUE(dlg);
  // Only a dialog that asks for a new password has this second field; zip -e needs it.
  HWND confirm = GetDlgItem(dlg->hwnd, IDC_PASSWORD_CONFIRM);
  ASSERT_TRUE(confirm);
  // Two different entries keep the dialog open with a hint.
  SendMessageW(confirm, WM_SETTEXT, 0, LPARAM(L"other"));
  SendMessageW(GetDlgItem(dlg->hwnd, IDC_PASSWORD_EDIT), WM_SETTEXT, 0, LPARAM(Wide(kPassword).c_str()));
  PostMessageW(dlg->hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dlg->hwnd, IDOK)));
  ASSERT_TRUE(
      WaitFor([&] { return DialogItemText(dlg->hwnd, IDC_PASSWORD_TEXT).find("differ") != std::string::npos; }));
  // The confirmation is set first, so the OK pressed by EnterText submits a matching pair.
  SendMessageW(confirm, WM_SETTEXT, 0, LPARAM(Wide(kPassword).c_str()));
  ASSERT_TRUE(zip.EnterText(dlg->hwnd, IDC_PASSWORD_EDIT, kPassword));
  EXPECT_EQ(zip.WaitExit(30s), DWORD(0));
  // Only a.txt was named, so exactly one entry must be in the archive.
  auto entries = ZipEntries(made);
  ASSERT_EQ(entries.size(), 1u);
  ExpectPasswordNowhere(box_);

  // The new archive opens with the same password through the dialog of unzip.exe.
  Velopak unzip(box_);
  const std::string dest = box_.Path("back");
  // Unlike the earlier runs, no -o is passed; the destination folder is new.
  ASSERT_TRUE(StartPlus(unzip, "unzip.exe", made + "|-d|" + dest));
  auto ask = unzip.WaitDialog("Velopak unzip - password", 20s);
  ASSERT_TRUE(ask);
  ASSERT_TRUE(unzip.EnterText(ask->hwnd, IDC_PASSWORD_EDIT, kPassword));
  EXPECT_EQ(unzip.WaitExit(30s), DWORD(0));
  EXPECT_EQ(ReadWholeFile(dest + "\\a.txt"), "alpha contents");
}

}  // namespace
}  // namespace vpt
