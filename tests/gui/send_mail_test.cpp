// "Send as mail" with a Simple MAPI library of the test's own beside a copy of the program: the
// selected zip's path and name reach MAPISendDocuments with the window and the delimiter; a zero
// answer shows nothing, any other the advice with the code; no zip selected still makes the call.
// Without a library, or with one that lacks the call, the messaging box names what is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

constexpr const char* kAdvice =
    "If your mail program did not run, then run it manually and make sure it is set as the default mail handler, and "
    "try your operation again.";

std::string TestLibrary(const std::string& variant) {
  return TestProgramPath("mapi_" + variant + "\\MAPI32.DLL");
}

// Sets an environment variable for the programs started while it lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    char old[1024];
    DWORD n = GetEnvironmentVariableA(name, old, sizeof old);
    if (n && n < sizeof old) previous_ = std::string(old, n);
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedEnvironment() { SetEnvironmentVariableA(name_, previous_ ? previous_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The prefix's DLL load order for mapi32 in one program (by its file name), removed again.
class MapiLoadOrder {
 public:
  MapiLoadOrder(const std::string& exe, const std::string& order)
      : key_("Software\\Wine\\AppDefaults\\" + exe + "\\DllOverrides") {
    HKEY h;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
      return;
    RegSetValueExA(h, "mapi32", 0, REG_SZ, reinterpret_cast<const BYTE*>(order.c_str()), DWORD(order.size() + 1));
    RegCloseKey(h);
  }
  ~MapiLoadOrder() {
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.substr(0, key_.rfind('\\')).c_str());
  }
  MapiLoadOrder(const MapiLoadOrder&) = delete;
  MapiLoadOrder& operator=(const MapiLoadOrder&) = delete;

 private:
  std::string key_;
};

// The icon a message box of another process shows (its icon control, 1088), or null when none.
HICON BoxIcon(HWND box) {
  HWND icon = GetDlgItem(box, 1088);
  if (!icon || !IsWindowVisible(icon)) return nullptr;
  return reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
}

class SendMail : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("zips");
    WriteStoredZip(box_.Path("zips\\a.zip"), {"one.txt"}, 1);
    WriteStoredZip(box_.Path("zips\\b.zip"), {"two.txt"}, 1);
    WriteStoredZip(box_.Path("zips\\c;d.zip"), {"three.txt"}, 1);
    box_.MakeFolder("prog");
    box_.MakeFolder("mapi");
    box_.RememberFolders(box_.Path("zips"), box_.Work());
  }
  // Starts a copy of the program named `exe` in the prog folder, with the test library `variant`
  // beside it when one is named.  Wine prefers its own mapi32 to one beside a program, and takes no
  // load order from a child's environment, so the prefix's per-program setting names the order
  // (`order`: "native,builtin", or "" for no library at all).  The copy has a name of its own so
  // the setting reaches no other program.  The companion programs are found in the program folder.
  bool StartCopy(const std::string& exe, const std::string& variant, const std::string& order) {
    std::string path = box_.Path("prog\\" + exe);
    if (!CopyFileA(VelopakExe().c_str(), path.c_str(), FALSE)) return false;
    if (!variant.empty() && !CopyFileA(TestLibrary(variant).c_str(), box_.Path("prog\\MAPI32.DLL").c_str(), FALSE))
      return false;
    overrides_.emplace(exe, order);
    box_.WriteSetting("Paths", "mydir", ProgramFolder());
    return app_.Start("", "", path) && app_.WaitMainWindow();
  }
  bool SelectZip(const std::string& zip) {
    return WaitFor([&] { return app_.ClickRow(IDC_ZIPLIST, zip); }) &&
           WaitFor([&] { return app_.SelectedItems(IDC_ZIPLIST) == std::vector<std::string>{zip}; });
  }
  // What the library was called with, once it has been called.
  std::map<std::string, std::string> Call() {
    std::string file = box_.Path("mapi\\call.txt");
    std::map<std::string, std::string> fields;
    if (!WaitFor([&] { return PathExists(file); })) return fields;
    std::istringstream in(ReadWholeFile(file));
    std::string line;
    while (std::getline(in, line)) {
      size_t eq = line.find('=');
      if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    DeleteFileA(file.c_str());
    return fields;
  }
  void Answer(const std::string& code) { box_.WriteFile("mapi\\result.txt", code); }
  // The messaging box: its text and caption checked, closed, and no other box after it.
  void ExpectMessagingBox(const std::string& caption) {
    app_.Command(IDC_SEND);
    auto msg = app_.WaitMessageBox();
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text, "Unable to load Windows messaging services.");
    EXPECT_EQ(msg->caption, caption);
    EXPECT_NE(BoxIcon(msg->hwnd), nullptr) << "the box has an icon";
    app_.PressButton(msg->hwnd, IDOK);
    EXPECT_TRUE(WaitFor([&] { return DialogsOf(app_.Pid()).empty(); }));
    EXPECT_TRUE(IsWindow(app_.Main()));
  }

  Sandbox box_{"sendmail"};
  ScopedEnvironment mapi_dir_{"VP_TEST_MAPI_DIR", box_.Path("mapi")};
  std::optional<MapiLoadOrder> overrides_;  // outlives the program
  Velopak app_{box_};
};

TEST_F(SendMail, SelectedZipGoesToTheMailClient) {
  ASSERT_TRUE(StartCopy("vpmail.exe", "full", "native,builtin"));
  ASSERT_TRUE(SelectZip("b.zip"));

  // A zero answer: the call and nothing else (the command returns without a box).
  Answer("0");
  app_.SendCommand(IDC_SEND);
  std::map<std::string, std::string> call = Call();
  ASSERT_FALSE(call.empty()) << "the library was not called";
  EXPECT_EQ(std::strtoull(call["window"].c_str(), nullptr, 10), reinterpret_cast<uintptr_t>(app_.Main()));
  EXPECT_EQ(call["delimiters"], ";");
  EXPECT_EQ(call["paths"], box_.Path("zips\\b.zip"));
  EXPECT_EQ(call["names"], "b.zip");
  EXPECT_EQ(call["reserved"], "0");
  EXPECT_TRUE(DialogsOf(app_.Pid()).empty());

  // Any other answer gives the advice with the code in the caption.
  for (const char* code : {"2", "26"}) {
    SCOPED_TRACE(code);
    Answer(code);
    app_.Command(IDC_SEND);
    auto msg = app_.WaitMessageBox();
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text, kAdvice);
    EXPECT_EQ(msg->caption, std::string("Mail return code: ") + code);
    EXPECT_EQ(BoxIcon(msg->hwnd), nullptr) << "a plain box";
    app_.PressButton(msg->hwnd, IDOK);
    ASSERT_TRUE(WaitFor([&] { return DialogsOf(app_.Pid()).empty(); }));
    EXPECT_EQ(Call()["names"], "b.zip");
  }

  // A ';' in the name would split the path at the usual delimiter: that name goes with '|'.
  Answer("0");
  ASSERT_TRUE(SelectZip("c;d.zip"));
  app_.SendCommand(IDC_SEND);
  call = Call();
  ASSERT_FALSE(call.empty());
  EXPECT_EQ(call["delimiters"], "|");
  EXPECT_EQ(call["paths"], box_.Path("zips\\c;d.zip"));
  EXPECT_EQ(call["names"], "c;d.zip");

  // With no zip selected the call is still made: the zip folder and an empty title.
  Answer("0");
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {}));
  app_.SendCommand(IDC_SEND);
  call = Call();
  ASSERT_FALSE(call.empty());
  EXPECT_EQ(call["paths"], box_.Path("zips") + "\\");
  EXPECT_EQ(call["names"], "");
  EXPECT_TRUE(DialogsOf(app_.Pid()).empty());
}

TEST_F(SendMail, LibraryWithoutTheCallIsReported) {
  ASSERT_TRUE(StartCopy("vpmail.exe", "noexport", "native,builtin"));
  ASSERT_TRUE(SelectZip("a.zip"));
  ExpectMessagingBox("MAPISendDocuments");
  EXPECT_FALSE(PathExists(box_.Path("mapi\\call.txt")));
}

TEST_F(SendMail, MissingLibraryIsReported) {
  // No library beside the program and the prefix's own switched off for it.
  ASSERT_TRUE(StartCopy("vpnomapi.exe", "", ""));
  ASSERT_TRUE(SelectZip("a.zip"));
  ExpectMessagingBox("MAPI32.DLL");
}

}  // namespace
}  // namespace vpt
