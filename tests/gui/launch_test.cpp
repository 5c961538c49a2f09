// Files started with the programs their registered types name: double-click opening with the
// type's command template, a program that is missing, the "Run with" items of a type with many
// verbs, and a new file from a registered template.  The types are registered for this test in
// the classes of the test prefix, with test-only extensions, and removed again.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

std::string Recorder() {
  return TestProgramPath("arg_recorder.exe");
}

void SetDefault(const std::string& key, const std::string& value) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h), ERROR_SUCCESS) << key;
  RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(h);
}

void SetValue(const std::string& key, const char* name, const std::string& value) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h), ERROR_SUCCESS) << key;
  RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(h);
}

void DeleteClass(const std::string& key) {
  RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.RememberFolders(box_.Work(), box_.Work());
    DeleteFileA(Args().c_str());
  }
  void TearDown() override {
    for (const char* key : {".vpdoc", "VelopakTestDoc", ".vpgone", "VelopakGoneDoc", ".vpvrb", "VelopakVerbs",
                            ".vpnew", "VelopakNewDoc"})
      DeleteClass(key);
  }
  std::string Args() const { return box_.Path("profile\\args.txt"); }
  void Start() {
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.WaitMainWindow());
  }
  void DoubleClick(const std::string& row) {
    ASSERT_TRUE(app_.Select(IDC_FILELIST, {row}));
    PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE), LPARAM(app_.Control(IDC_FILELIST)));
    PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_DBLCLK), LPARAM(app_.Control(IDC_FILELIST)));
  }
  // Selects `row` of a list, opens the list's popup with a real right click (which fills its
  // "Run with" submenu) and closes it with Escape.
  void OpenAndClosePopup(const std::string& row, int list_id = IDC_FILELIST) {
    HWND list = app_.Control(list_id);
    ASSERT_TRUE(app_.Select(list_id, {row}));
    if (list_id != IDC_CONTENTLIST)
      PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(list_id, LBN_SELCHANGE), LPARAM(list));
    const std::vector<std::string> rows = app_.ListItems(list_id);
    const int index = int(std::find(rows.begin(), rows.end(), row) - rows.begin());
    ASSERT_LT(index, int(rows.size()));
    RECT r;
    SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    POINT p{r.left + 10, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    // A right click where the row is, once the window is in front and the point is the list's; a
    // click that a busy desktop swallowed is given again, as a user would.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      SetForegroundWindow(app_.Main());
      WaitFor([&] { return GetForegroundWindow() == app_.Main(); }, 2s);
      SetCursorPos(p.x, p.y);
      WaitFor([&] { return WindowFromPoint(p) == list; }, 2s);
      INPUT click[2] = {};
      for (INPUT& in : click) in.type = INPUT_MOUSE;
      click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
      click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
      SendInput(2, click, sizeof(INPUT));
      opened = WaitFor([&] { return app_.State(VPQ_POPUP_CONTEXT) == list_id; }, 4s);
    }
    ASSERT_TRUE(opened) << "the popup opened";
    INPUT esc[2] = {};
    for (INPUT& in : esc) {
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = VK_ESCAPE;
    }
    esc[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, esc, sizeof(INPUT));
    ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_POPUP_CONTEXT) == 0; }, 5s));
  }
  Sandbox box_{"launch"};
  Velopak app_{box_};
};

// The type's template (a quoted program, a switch and "%1") starts that program with those
// parameters; the attempt is recorded under ShellFix.
TEST_F(Launch, DoubleClickStartsTheTypesProgramWithItsParameters) {
  SetDefault(".vpdoc", "VelopakTestDoc");
  SetDefault("VelopakTestDoc\\shell\\open\\command", "\"" + Recorder() + "\" /p \"%1\"");
  box_.WriteFile("work\\report 1.vpdoc", "text");
  Start();
  DoubleClick("report 1.vpdoc");
  ASSERT_TRUE(WaitFor([&] { return !ReadText(Args()).empty(); }, 20s)) << "the type's program ran";
  EXPECT_EQ(ReadText(Args()), "/p \"" + box_.Path("work\\report 1.vpdoc") + "\"");
}

// "Unzip & run with" on an entry: the entry is extracted to a temporary copy, which is then
// started with the chosen verb's program.
TEST_F(Launch, AnEntryIsExtractedThenStartedWithTheChosenVerb) {
  SetDefault(".vpdoc", "VelopakTestDoc");
  SetDefault("VelopakTestDoc\\shell\\open\\command", "\"" + Recorder() + "\" /p \"%1\"");
  box_.MakeFolder("stage");
  box_.WriteFile("stage\\inside.vpdoc", "from the zip");
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + box_.Path("work\\pack.zip") + " inside.vpdoc"));
  Start();
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"pack.zip"}));
  PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(app_.Control(IDC_ZIPLIST)));
  ASSERT_TRUE(WaitFor([&] { return !app_.ListItems(IDC_CONTENTLIST).empty(); }));
  OpenAndClosePopup("inside.vpdoc", IDC_CONTENTLIST);
  app_.Command(IDM_RUNWITH_FIRST);
  ASSERT_TRUE(WaitFor([&] { return !ReadText(Args()).empty(); }, 30s)) << "the copy was started";
  const std::string args = ReadText(Args());
  EXPECT_EQ(args.rfind("/p \"", 0), 0u) << args;
  EXPECT_NE(args.find("~tmpunzp\\inside.vpdoc\""), std::string::npos) << args;
  const std::string copy = args.substr(4, args.size() - 5);
  EXPECT_EQ(ReadText(copy), "from the zip");
}

// The type names a program that is not there: "Run with" gives the launch error naming the
// program, its parameters and the folder; a double click offers Notepad.
TEST_F(Launch, AMissingProgramGivesTheLaunchError) {
  SetDefault(".vpgone", "VelopakGoneDoc");
  SetDefault("VelopakGoneDoc\\shell\\open\\command", "\"C:\\nowhere\\missing.exe\" /q \"%1\"");
  box_.WriteFile("work\\a.vpgone", "text");
  Start();
  app_.Command(IDM_RUNWITH_FIRST);
  auto range = app_.WaitMessageBox();
  ASSERT_TRUE(range) << "no Run-with items before a popup was built";
  EXPECT_EQ(range->caption, "Run App Error");
  EXPECT_EQ(range->text, "Requested menu item number out of range.");
  ASSERT_TRUE(app_.PressButton(range->hwnd, IDOK));

  OpenAndClosePopup("a.vpgone");
  app_.Command(IDM_RUNWITH_FIRST);
  auto error = app_.WaitMessageBox(20s);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->caption, "Application Launch Error:");
  EXPECT_NE(error->text.find("\n\nC:\\nowhere\\missing.exe\n\nbut got an error."), std::string::npos) << error->text;
  EXPECT_NE(error->text.find("/q \"" + box_.Path("work\\a.vpgone") + "\""), std::string::npos) << error->text;
  ASSERT_TRUE(app_.PressButton(error->hwnd, IDCANCEL));

  DoubleClick("a.vpgone");
  auto offer = app_.WaitMessageBox(20s);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->caption, "a.vpgone");
  EXPECT_EQ(offer->text, "Unable to run above file.  Use Center Buttons if you're trying to run ZIP/UNZIP.  Do you "
                         "want to view file with Notepad?");
  ASSERT_TRUE(app_.PressButton(offer->hwnd, IDNO));
}

// A type with 25 verbs: "Run with" offers the first 20 in registry order and never "printto" or
// "openas"; the chosen item starts its own command.
TEST_F(Launch, RunWithOffersTwentyVerbsAndNeverPrinttoOrOpenas) {
  SetDefault(".vpvrb", "VelopakVerbs");
  for (const char* skipped : {"openas", "printto"})
    SetDefault(std::string("VelopakVerbs\\shell\\") + skipped + "\\command", "\"" + Recorder() + "\" " + skipped + " \"%1\"");
  for (int i = 0; i < 25; ++i) {
    char verb[16];
    wsprintfA(verb, "verb%02d", i);
    SetDefault(std::string("VelopakVerbs\\shell\\") + verb + "\\command", "\"" + Recorder() + "\" " + verb + " \"%1\"");
  }
  box_.WriteFile("work\\many.vpvrb", "x");
  Start();
  OpenAndClosePopup("many.vpvrb");

  struct Case {
    int id;
    const char* verb;
  };
  for (const Case& c : {Case{IDM_RUNWITH_FIRST, "verb00"}, Case{IDM_RUNWITH_FIRST + 19, "verb19"}}) {
    DeleteFileA(Args().c_str());
    app_.Command(c.id);
    ASSERT_TRUE(WaitFor([&] { return !ReadText(Args()).empty(); }, 20s)) << c.verb;
    EXPECT_EQ(ReadText(Args()), std::string(c.verb) + " \"" + box_.Path("work\\many.vpvrb") + "\"");
  }
  app_.Command(IDM_RUNWITH_FIRST + 20);
  auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box) << "a 21st item is not there";
  EXPECT_EQ(box->text, "Requested menu item number out of range.");
  app_.PressButton(box->hwnd, IDOK);
}

// A registered new-file template: "New" proposes "New <type>.<ext>" and makes the file.
TEST_F(Launch, NewTemplateCreatesTheFileWithTheProposedName) {
  SetDefault(".vpnew", "VelopakNewDoc");
  SetDefault("VelopakNewDoc", "Velopak Test Note");
  SetValue(".vpnew\\ShellNew", "NullFile", "");
  Start();
  // The start-up collected the type under one of the ids of the "New" popups.
  int id = 0;
  for (int i = IDM_NEWDOC_FIRST; i <= IDM_NEWDOC_LAST && !id; ++i)
    if (box_.ReadSetting("ShellNew-Types", std::to_string(i), "") == "Velopak Test Note") id = i;
  ASSERT_NE(id, 0) << "the type is offered";
  app_.Command(id);
  auto input = app_.WaitDialog("File Rename");
  ASSERT_TRUE(input);
  EXPECT_EQ(DialogItemText(input->hwnd, IDC_INPUT_EDIT), "New Velopak Test Note.vpnew");
  ASSERT_TRUE(app_.PressButton(input->hwnd, IDOK));
  EXPECT_TRUE(WaitFor([&] { return PathExists(box_.Path("work\\New Velopak Test Note.vpnew")); }));
  EXPECT_TRUE(WaitFor([&] {
    auto selected = app_.SelectedItems(IDC_FILELIST);
    return selected == std::vector<std::string>{"New Velopak Test Note.vpnew"};
  }));
}

// "Binary view" opens the selected file in hex.exe, which maps the file: a file of 3 GB opens at
// once and the viewer's memory stays small.
TEST_F(Launch, BinaryViewShowsAHugeFileWithoutReadingItWhole) {
  const std::string path = box_.Path("work\\huge.bin");
  ASSERT_TRUE(MakeSparseFile(path, 3'000'000'000LL));
  {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(h, "HEXVIEW", 7, &written, nullptr);
    CloseHandle(h);
  }
  Start();
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"huge.bin"}));
  PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE), LPARAM(app_.Control(IDC_FILELIST)));
  app_.Command(IDM_VIEWBINARY);
  HWND viewer = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowA("VelopakHexView", nullptr)) != nullptr; }, 20s));
  EXPECT_EQ(WindowText(viewer), path + " - hex");
  DWORD pid = 0;
  GetWindowThreadProcessId(viewer, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, pid);
  ASSERT_TRUE(process);
  // Paging to the end shows the last lines without touching the rest.
  PostMessageA(viewer, WM_KEYDOWN, VK_END, 0);
  std::this_thread::sleep_for(500ms);
  PROCESS_MEMORY_COUNTERS pmc{};
  ASSERT_TRUE(K32GetProcessMemoryInfo(process, &pmc, sizeof pmc));
  EXPECT_LT(pmc.PeakWorkingSetSize, SIZE_T(200) << 20) << "the viewer read the file whole";
  PostMessageA(viewer, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  CloseHandle(process);
}

}  // namespace
}  // namespace vpt
