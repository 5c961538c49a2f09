// The user's guide from the window: F1, pressed on the keyboard, opens the guide's page for the
// current mode in the program registered for .html pages; an old vpwin.hlp beside the program is
// opened instead; with neither, the start failure is shown.  A recorder stands in for the browser
// and the help viewer: it is registered in the classes of the test prefix for the test and the
// previous registration is put back afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

std::string Recorder() {
  return TestProgramPath("arg_recorder.exe");
}

std::optional<std::string> ReadDefault(const std::string& key) {
  HKEY h;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::nullopt;
  char value[1024] = "";
  DWORD size = sizeof value, type = 0;
  LONG r = RegQueryValueExA(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || type != REG_SZ) return std::string();
  return std::string(value);
}

bool SetDefault(const std::string& key, const std::string& value) {
  HKEY h;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h) != ERROR_SUCCESS) return false;
  LONG r = RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

// Points a file extension at the recorder for the life of the object, then puts back what was
// registered before (or removes the extension when nothing was).
class RecordedType {
 public:
  RecordedType(std::string extension, std::string prog_id)
      : extension_(std::move(extension)), prog_id_(std::move(prog_id)), before_(ReadDefault(extension_)) {
    ok_ = SetDefault(extension_, prog_id_) &&
          SetDefault(prog_id_ + "\\shell\\open\\command", "\"" + Recorder() + "\" \"%1\"");
  }
  ~RecordedType() {
    if (before_)
      SetDefault(extension_, *before_);
    else
      RegDeleteTreeA(HKEY_CLASSES_ROOT, extension_.c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, prog_id_.c_str());
  }
  RecordedType(const RecordedType&) = delete;
  RecordedType& operator=(const RecordedType&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string extension_, prog_id_;
  std::optional<std::string> before_;
  bool ok_ = false;
};

bool SameText(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

class Guide : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.RememberFolders(box_.Work(), box_.Work());
    DeleteFileA(Args().c_str());
    ASSERT_TRUE(html_.ok());
  }
  std::string Args() const { return box_.Path("profile\\args.txt"); }
  // A program folder of its own: velopak.exe finds its companions through mydir.
  std::string PrivateProgramFolder() {
    box_.MakeFolder("prog");
    EXPECT_TRUE(CopyFileA(VelopakExe().c_str(), box_.Path("prog\\velopak.exe").c_str(), FALSE));
    box_.WriteSetting("Paths", "mydir", ProgramFolder());
    return box_.Path("prog");
  }
  void Start(const std::string& exe = "") {
    ASSERT_TRUE(app_.Start("", "", exe));
    ASSERT_TRUE(app_.WaitMainWindow());
  }
  // F1 through the system's input queue, with the main window in front.
  void PressF1() {
    SetForegroundWindow(app_.Main());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == app_.Main(); }, 5s));
    INPUT key[2] = {};
    for (INPUT& in : key) {
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = VK_F1;
    }
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, key, sizeof(INPUT)), 2u);
  }
  // The path the recorder was started with (its quotes dropped), once it ran.
  std::string Opened() {
    std::string args;
    EXPECT_TRUE(WaitFor([&] { return !(args = ReadWholeFile(Args())).empty(); }, 20s)) << "nothing was opened";
    DeleteFileA(Args().c_str());
    if (args.size() >= 2 && args.front() == '"' && args.back() == '"') args = args.substr(1, args.size() - 2);
    return args;
  }
  Sandbox box_{"guide"};
  RecordedType html_{".html", "VelopakTestPage"};
  Velopak app_{box_};
};

// One session: F1 in every mode opens that mode's page of the guide built into the program
// folder, and the Help menu's command does the same.
TEST_F(Guide, F1OpensTheGuidePageOfTheCurrentMode) {
  ASSERT_FALSE(PathExists(ProgramFolder() + "\\vpwin.hlp"));
  Start();
  struct Case {
    int mode_command;
    int mode;
    const char* page;
  };
  const Case cases[] = {
      {IDM_MODE_COMPRESS, 1, "compress.html"}, {IDM_MODE_COPY, 2, "copy.html"}, {IDM_MODE_SPLIT, 3, "split.html"},
      {IDM_MODE_MIME, 4, "mail.html"},         {IDM_MODE_ZIP, 0, "zip.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    app_.SendCommand(c.mode_command);
    ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_MODE) == c.mode; }));
    const std::string page = ProgramFolder() + "\\help\\" + c.page;
    ASSERT_TRUE(PathExists(page)) << "the build copies the guide into the program folder";
    PressF1();
    const std::string opened = Opened();
    EXPECT_TRUE(SameText(opened, page)) << opened;
    EXPECT_NE(ReadWholeFile(opened).find("<title>"), std::string::npos) << "a page of the guide";
  }
  app_.Command(IDM_HELP);
  const std::string opened = Opened();
  EXPECT_TRUE(SameText(opened, ProgramFolder() + "\\help\\zip.html")) << opened;
  EXPECT_TRUE(DialogsOf(app_.Pid()).empty()) << "no failure was shown";
}

// An older installation's help file beside the program is still the first choice.
TEST_F(Guide, AnOldHelpFileBesideTheProgramComesFirst) {
  RecordedType hlp(".hlp", "VelopakTestHelp");
  ASSERT_TRUE(hlp.ok());
  const std::string folder = PrivateProgramFolder();
  box_.WriteFile("prog\\vpwin.hlp", "old help");
  box_.MakeFolder("prog\\help");
  box_.WriteFile("prog\\help\\zip.html", "<title>guide</title>");
  Start(folder + "\\velopak.exe");
  PressF1();
  const std::string opened = Opened();
  EXPECT_TRUE(SameText(opened, folder + "\\vpwin.hlp")) << opened;
}

// Neither the help file nor the guide: the start failure names the guide's page.
TEST_F(Guide, WithoutHelpFileOrGuideTheStartFailureIsShown) {
  const std::string folder = PrivateProgramFolder();
  Start(folder + "\\velopak.exe");
  PressF1();
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text,
            "Executable invalid or not found.  Possibly due to lack of an associated application for this file "
            "type.");
  EXPECT_TRUE(SameText(msg->caption, folder + "\\help\\zip.html")) << msg->caption;
  app_.PressButton(msg->hwnd, IDOK);
  EXPECT_FALSE(PathExists(Args())) << "nothing was started";
}

}  // namespace
}  // namespace vpt
