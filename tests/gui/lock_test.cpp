// The file lock from the window: lock with a password (the confirmation, its mismatch and its
// once-per-run rule), unlock, the overwrite question with a new name, the advisory without a
// key, and "No file selected!".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fileops/vkey.h"
#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

constexpr const char* kCaption = "V-Key: Convenient High-Entropy File Privacy";

void SetItemText(HWND dlg, int id, const std::string& text) {
  std::wstring w(text.begin(), text.end());
  DWORD_PTR r;
  SendMessageTimeoutW(GetDlgItem(dlg, id), WM_SETTEXT, 0, LPARAM(w.c_str()), SMTO_NORMAL, 5000, &r);
}

// Presses a button of the lock dialog without waiting for what it opens (a message box over the
// dialog would hold a sent click until it closes).
void Press(HWND dlg, int id) {
  PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id)));
}

// What the lock must write: the cipher over `plain` with the password-only base text.
std::string Locked(const std::string& plain, const std::string& base, const std::string& password) {
  vp::vkey::KeyStream key(base, password);
  std::string out = plain;
  for (size_t at = 0; at < out.size(); at += vp::vkey::kBlock)
    key.LockBlock(reinterpret_cast<unsigned char*>(&out[at]), std::min(vp::vkey::kBlock, out.size() - at));
  return out;
}

class Lock : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("zips");
    box_.RememberFolders(box_.Path("zips"), box_.Work());
  }
  std::string work(const std::string& rel) const { return box_.Path("work\\" + rel); }
  // Opens the dialog on `file` of the file list.
  HWND OpenOn(const std::string& file) {
    app_.SendCommand(IDC_REFRESH);
    EXPECT_TRUE(WaitFor([&] { return app_.Select(IDC_FILELIST, {file}); })) << file;
    app_.Command(IDC_KEY);
    auto dlg = app_.WaitDialog(kCaption, 20s);
    EXPECT_TRUE(dlg) << file;
    return dlg ? dlg->hwnd : nullptr;
  }
  // The next message box (its text checked), answered with `button`.
  MessageBoxInfo Answer(const std::string& text, int button) {
    // The lock dialog stays open under its messages: it is no message box.
    std::optional<MessageBoxInfo> box;
    WaitFor(
        [&] {
          for (HWND d : DialogsOf(app_.Pid()))
            if (IsWindowVisible(d) && WindowText(d) != kCaption) {
              MessageBoxInfo info = ReadMessageBox(d);
              if (info.text.empty()) continue;  // still being made
              box = info;
              return true;
            }
          return false;
        },
        20s);
    EXPECT_TRUE(box) << text;
    if (!box) return {};
    EXPECT_EQ(box->text, text);
    app_.PressButton(box->hwnd, button);
    WaitFor([&] { return !IsWindow(box->hwnd); });
    return *box;
  }
  bool Closed(HWND dlg) {
    return WaitFor([&] { return !IsWindow(dlg); }, 20s);
  }

  Sandbox box_{"lock"};
  Velopak app_{box_};
};

TEST_F(Lock, LockAndUnlockWithAPassword) {
  const std::string plain = "the plans for the new garden\r\nsecond line, odd length!";
  box_.WriteFile("work\\plans.txt", plain);
  box_.WriteFile("work\\notes.txt", "notes");
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());

  // Nothing selected.
  app_.Command(IDC_KEY);
  MessageBoxInfo none = Answer("No file selected!", IDOK);
  EXPECT_EQ(none.caption, "Error");

  HWND dlg = OpenOn("plans.txt");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg, IDC_KEY_FILE), work("plans.txt"));
  EXPECT_EQ(DialogItemText(dlg, IDOK), "Lock");
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, IDC_KEY_PASSONLY), BM_GETCHECK, 0, 0), BST_CHECKED);
  DWORD serial = 0;
  GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(DialogItemText(dlg, IDC_KEY_MINE), vp::vkey::ComputerKey(serial));

  // Password only without a password: back to the dialog.
  Press(dlg, IDOK);
  EXPECT_EQ(Answer("Please supply a password.", IDOK).caption, "Error");
  ASSERT_TRUE(IsWindow(dlg));

  // The confirmation typed differently: nothing changes, the dialog stays.
  SetItemText(dlg, IDC_KEY_PASSWORD, "garden 7");
  Press(dlg, IDOK);
  auto confirm = app_.WaitDialog(work("plans.txt.zlk"), 20s);
  ASSERT_TRUE(confirm) << "the confirmation is titled with the locked file";
  EXPECT_EQ(DialogItemText(confirm->hwnd, IDC_INPUT_PROMPT),
            "Re-type password for above file to make sure your data will be recoverable:");
  ASSERT_TRUE(app_.EnterText(confirm->hwnd, IDC_INPUT_EDIT, "garden 8"));
  EXPECT_EQ(Answer("Try again and be sure to enter same password both times.  If the original file were deleted and "
                   "you could not duplicate the password, the data would be lost.",
                   IDOK)
                .caption,
            "Password does not match.");
  ASSERT_TRUE(IsWindow(dlg));
  EXPECT_EQ(ReadWholeFile(work("plans.txt")), plain);
  EXPECT_FALSE(PathExists(work("plans.txt.zlk")));

  // Typed the same twice: the locked file replaces the plain one.
  Press(dlg, IDOK);
  confirm = app_.WaitDialog(work("plans.txt.zlk"), 20s);
  ASSERT_TRUE(confirm);
  ASSERT_TRUE(app_.EnterText(confirm->hwnd, IDC_INPUT_EDIT, "garden 7"));
  ASSERT_TRUE(Closed(dlg));
  EXPECT_FALSE(PathExists(work("plans.txt")));
  EXPECT_EQ(ReadWholeFile(work("plans.txt.zlk")), Locked(plain, "#9k!Rd2%", "garden 7"));
  EXPECT_EQ(box_.ReadSetting("Paths", "passonly"), "1");

  // The same password again in this run: no confirmation.
  dlg = OpenOn("notes.txt");
  ASSERT_TRUE(dlg);
  SetItemText(dlg, IDC_KEY_PASSWORD, "garden 7");
  Press(dlg, IDOK);
  ASSERT_TRUE(Closed(dlg));
  EXPECT_FALSE(PathExists(work("notes.txt")));
  EXPECT_EQ(ReadWholeFile(work("notes.txt.zlk")), Locked("notes", "#9k!Rd2%", "garden 7"));

  // Unlock: the plain file back, the locked one kept.
  dlg = OpenOn("plans.txt.zlk");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg, IDOK), "Unlock");
  SetItemText(dlg, IDC_KEY_PASSWORD, "garden 7");
  Press(dlg, IDOK);
  ASSERT_TRUE(Closed(dlg));
  EXPECT_EQ(ReadWholeFile(work("plans.txt")), plain);
  EXPECT_TRUE(PathExists(work("plans.txt.zlk")));

  // Unlock onto an existing file: No, then another name.
  dlg = OpenOn("plans.txt.zlk");
  ASSERT_TRUE(dlg);
  SetItemText(dlg, IDC_KEY_PASSWORD, "garden 7");
  Press(dlg, IDOK);
  EXPECT_EQ(Answer("Overwrite file?", IDNO).caption, work("plans.txt"));
  auto rename = app_.WaitDialog("Lock/Unlock Output", 20s);
  ASSERT_TRUE(rename);
  EXPECT_EQ(DialogItemText(rename->hwnd, IDC_INPUT_EDIT), work("plans.txt"));
  ASSERT_TRUE(app_.EnterText(rename->hwnd, IDC_INPUT_EDIT, "plans-copy.txt"));
  ASSERT_TRUE(Closed(dlg));
  EXPECT_EQ(ReadWholeFile(work("plans-copy.txt")), plain);

  // Without a key or password-only, the advisory; Cancel keeps the dialog and the file.
  dlg = OpenOn("plans.txt");
  ASSERT_TRUE(dlg);
  SendMessageA(GetDlgItem(dlg, IDC_KEY_PASSONLY), BM_SETCHECK, BST_UNCHECKED, 0);
  SetItemText(dlg, IDC_KEY_OTHER, "");
  Press(dlg, IDOK);
  EXPECT_EQ(Answer("You did not specify a key.  The file will be encrypted based on your computer's key, but anyone "
                   "using your computer can decrypt it.",
                   IDCANCEL)
                .caption,
            "Lock Advisory:");
  ASSERT_TRUE(IsWindow(dlg));
  // Another person's key instead: remembered for next time, and the lock made with it.
  SetItemText(dlg, IDC_KEY_OTHER, "k2-their-key");
  SetItemText(dlg, IDC_KEY_PASSWORD, "garden 7");
  Press(dlg, IDOK);
  EXPECT_EQ(Answer("Overwrite file?", IDYES).caption, work("plans.txt.zlk"));
  ASSERT_TRUE(Closed(dlg));
  EXPECT_EQ(box_.ReadSetting("Paths", "lastZpath"), "k2-their-key");
  EXPECT_EQ(box_.ReadSetting("Paths", "passonly"), "0");
  EXPECT_EQ(ReadWholeFile(work("plans.txt.zlk")), Locked(plain, "k2-their-key", "garden 7"));
  EXPECT_FALSE(PathExists(work("plans.txt")));
}

// A plain file that another program holds open is locked, but cannot be deleted: the user is told
// it is still there, beside the locked file.
TEST_F(Lock, APlainFileThatCannotGoIsNamed) {
  box_.WriteFile("work\\held.txt", "held text");
  HANDLE held = CreateFileA(work("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  HWND dlg = OpenOn("held.txt");
  ASSERT_TRUE(dlg);
  SetItemText(dlg, IDC_KEY_PASSWORD, "held 1");
  Press(dlg, IDOK);
  auto confirm = app_.WaitDialog(work("held.txt.zlk"), 20s);
  ASSERT_TRUE(confirm);
  ASSERT_TRUE(app_.EnterText(confirm->hwnd, IDC_INPUT_EDIT, "held 1"));
  auto msg = app_.WaitDialog(work("held.txt"), 20s);
  ASSERT_TRUE(msg) << "the plain file that stayed was not named";
  EXPECT_EQ(msg->text.rfind("The above file could not be deleted; it is left as it was.", 0), 0u) << msg->text;
  app_.PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(Closed(dlg));
  EXPECT_TRUE(PathExists(work("held.txt")));
  EXPECT_TRUE(PathExists(work("held.txt.zlk")));
  CloseHandle(held);
}

}  // namespace
}  // namespace vpt
