// File descriptions in the info panel: shown for the selected file, edited with desc.exe through
// the describe button, and read again when the window is active again.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

void SelectFile(const Velopak& app, const std::string& name) {
  HWND list = app.Control(IDC_FILELIST);
  LRESULT at = app.RowIndex(IDC_FILELIST, name);
  ASSERT_NE(at, -1) << name;
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  SendMessageA(list, LB_SETSEL, TRUE, at);
  SendMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE), LPARAM(list));
}

// desc.exe's window, which counts as open once its edit field exists and the window is shown.
bool WaitEditor(HWND& editor, HWND& edit) {
  return WaitFor(
      [&] {
        editor = FindWindowW(L"VelopakDesc", nullptr);
        edit = editor ? GetDlgItem(editor, 100) : nullptr;
        return edit && IsWindowVisible(editor);
      },
      30s);
}

class Descriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.WriteFile("work\\a.txt", "alpha");
    box_.WriteFile("work\\b.txt", "beta");
    box_.WriteFile("work\\Report - final.txt", "gamma");
    box_.RememberFolders(box_.Work(), box_.Work());
  }
  std::string DescIni() const { return box_.Profile() + "\\desc.ini"; }
  Sandbox box_{"descriptions"};
};

TEST_F(Descriptions, TheSelectedFileShowsItsDescriptionCutTo59Characters) {
  std::string long_text(100, 'L');
  WritePrivateProfileStringA("File Descriptions", "A.TXT", long_text.c_str(), DescIni().c_str());
  WritePrivateProfileStringA("File Descriptions", "B.TXT", "two;;lines", DescIni().c_str());
  Velopak app(box_);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  SelectFile(app, "a.txt");
  EXPECT_EQ(app.Text(IDC_INFO2), std::string(59, 'L'));
  EXPECT_EQ(app.Text(IDC_INFO1).rfind("a.txt - ", 0), 0u);
  SelectFile(app, "b.txt");
  EXPECT_EQ(app.Text(IDC_INFO2), "two\r\nlines");
}

TEST_F(Descriptions, DescribeWithoutAFileSaysSo) {
  Velopak app(box_);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  SetWindowTextA(app.Control(IDC_INFO1), "");
  app.Command(IDC_DESCRIBE);
  auto box = app.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "No file selected.");
  app.PressButton(box->hwnd, IDOK);
}

TEST_F(Descriptions, DescribeEditsTheDescriptionAndTheWindowShowsItWhenActiveAgain) {
  Velopak app(box_);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  SelectFile(app, "a.txt");
  app.Command(IDC_DESCRIBE);
  HWND editor = nullptr, edit = nullptr;
  ASSERT_TRUE(WaitEditor(editor, edit)) << "desc.exe did not open";
  SetWindowTextW(edit, L"written in desc.exe");
  // The user works in desc.exe's window, then comes back to the main window: a real activation.
  SetForegroundWindow(editor);
  WaitFor([&] { return GetForegroundWindow() == editor; }, 5s);
  PostMessageW(editor, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(editor); }));
  ASSERT_TRUE(WaitFor([&] {
    char value[128] = "";
    GetPrivateProfileStringA("File Descriptions", "A.TXT", "", value, sizeof value, DescIni().c_str());
    return std::string(value) == "written in desc.exe";
  }));
  // Another window in front first, so that coming back is a change of the active window.
  HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  auto pump = [] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  };
  // Wine now and then refuses a change of the foreground window between processes; each round
  // is a real switch away and back, so the description can only appear through an activation.
  bool shown = false;
  for (int round = 0; round < 4 && !shown; ++round) {
    SetForegroundWindow(other);
    WaitFor([&] { return pump(), GetForegroundWindow() == other; }, 5s);
    SetForegroundWindow(app.Main());
    shown = WaitFor([&] { return pump(), app.Text(IDC_INFO2) == "written in desc.exe"; }, 4s);
  }
  EXPECT_TRUE(shown) << "shown when the window is active again: " << app.Text(IDC_INFO2);
  DestroyWindow(other);
}

// The file described is the row the info line shows, whatever its name holds: " - " separates
// the facts of the line, not the name from them.
TEST_F(Descriptions, DescribeTakesTheWholeNameOfTheFileShown) {
  Velopak app(box_);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  SelectFile(app, "Report - final.txt");
  ASSERT_EQ(app.Text(IDC_INFO1).rfind("Report - final.txt - ", 0), 0u) << app.Text(IDC_INFO1);
  app.Command(IDC_DESCRIBE);
  HWND editor = nullptr, edit = nullptr;
  ASSERT_TRUE(WaitEditor(editor, edit)) << "desc.exe did not open";
  SetWindowTextW(edit, L"the final report");
  PostMessageW(editor, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(editor); }));
  char value[128] = "";
  GetPrivateProfileStringA("File Descriptions", "REPORT - FINAL.TXT", "", value, sizeof value, DescIni().c_str());
  EXPECT_EQ(std::string(value), "the final report");
  GetPrivateProfileStringA("File Descriptions", "REPORT", "<none>", value, sizeof value, DescIni().c_str());
  EXPECT_EQ(std::string(value), "<none>") << "a part of the name was described";

  // A status text in the info line is no file.
  SetWindowTextA(app.Control(IDC_INFO1), "Compressing: Report - final.txt");
  app.Command(IDC_DESCRIBE);
  auto box = app.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "No file selected.");
  app.PressButton(box->hwnd, IDOK);
}

}  // namespace
}  // namespace vpt
