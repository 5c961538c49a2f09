// The command table: every command id of the window reaches a row of the table, and a command
// whose feature is not built yet says so; the Selections commands, the popup context, the keys,
// "<" and ">", help and its failure message.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every command id of the window's command list; ranges by their ends and one inner id.  "describe"
// (134) goes first, while the info line names no file, so it starts no program.
std::vector<int> AllCommandIds() {
  std::vector<int> ids = {134, 1,   2,   127, 101, 102, 103, 109, 110, 111, 113, 114, 116,  181,  119,  124, 128, 131,
                          132, 135, 136, 137, 138, 139, 141, 142, 143, 144, 159, 145, 146,  147,  148,  149, 151, 152,
                          153, 184, 185, 157, 258, 266, 267, 278, 160, 162, 163, 166, 164,  165,  168,  169, 170, 171,
                          173, 175, 201, 176, 177, 178, 179, 182, 183, 198, 202, 203, 205,  206,  207,  208, 211, 212,
                          214, 215, 216, 217, 250, 251, 254, 255, 256, 257, 260, 261, 262,  263,  264,  265, 275, 276,
                          277, 280, 281, 282, 299, 300, 315, 329, 350, 371, 399, 901, 4000, 4001, 4050, 4098};
  return ids;
}

// Commands that end the window (rebuild or exit); sent last, one at a time.
const std::vector<int> kRebuilding = {155, 156, 174, 186, 172, 209};

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("zips");
    box_.WriteFile("zips\\one.zip");
    box_.WriteFile("work\\a.txt", "alpha");
    box_.WriteFile("work\\b.txt", "beta");
    box_.MakeFolder("work\\sub");
    box_.RememberFolders(box_.Path("zips"), box_.Work());
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.WaitMainWindow());
  }

  // Answers every dialog the command opens with Cancel, No or OK (in that order of preference)
  // until none is left; returns the texts of the message boxes seen.
  std::vector<MessageBoxInfo> DismissAll() {
    std::vector<MessageBoxInfo> seen;
    int quiet = 0;
    while (quiet < 4) {
      std::vector<HWND> open;
      for (HWND h : DialogsOf(app_.Pid()))
        if (IsWindowVisible(h)) open.push_back(h);
      if (open.empty()) {
        ++quiet;
        std::this_thread::sleep_for(50ms);
        continue;
      }
      quiet = 0;
      HWND box = open.front();
      seen.push_back(ReadMessageBox(box));
      for (int button : {IDCANCEL, IDNO, IDOK})
        if (GetDlgItem(box, button) && app_.PressButton(box, button)) break;
    }
    return seen;
  }

  Sandbox box_{"dispatch"};
  Velopak app_{box_};
};

TEST_F(Dispatch, EveryCommandReachesItsRowOrSaysItIsNotBuiltYet) {
  for (int id : AllCommandIds()) {
    SCOPED_TRACE(id);
    LRESULT kind = app_.Query(VPM_QUERY_COMMAND, WPARAM(id));
    ASSERT_TRUE(kind == 1 || kind == 2) << "no row for command " << id;
    LRESULT before = app_.Query(VPM_QUERY_DISPATCHED, WPARAM(id));
    app_.Command(id);
    ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, WPARAM(id)) == before + 1; }));
    std::vector<MessageBoxInfo> seen = DismissAll();
    if (kind == 2) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_TRUE(EndsWith(seen[0].text, " is not built yet.")) << seen[0].text;
      EXPECT_EQ(seen[0].caption, "Velopak");
    }
    ASSERT_TRUE(IsWindow(app_.Main()));
  }
  // An id outside the table reaches no row and shows nothing.
  EXPECT_EQ(app_.Query(VPM_QUERY_COMMAND, 4099), 0);
  EXPECT_EQ(app_.Query(VPM_QUERY_COMMAND, 330), 0);

  // Commands that rebuild the window end the old one and a new one comes up.
  for (int id : kRebuilding) {
    SCOPED_TRACE(id);
    EXPECT_EQ(app_.Query(VPM_QUERY_COMMAND, WPARAM(id)), 1);
    HWND old = app_.Main();
    app_.Command(id);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(old); }));
    ASSERT_TRUE(app_.WaitMainWindow());
  }
  EXPECT_EQ(app_.Query(VPM_QUERY_COMMAND, IDC_EXIT), 1);
  app_.Command(IDC_EXIT);
  EXPECT_EQ(app_.WaitExit(), 0u);
}

TEST_F(Dispatch, NotBuiltMessagesNameTheFeature) {
  struct Case {
    int id;
    const char* text;
  };
  const Case cases[] = {
      {141, "Sync is not built yet."},
      {116, "Find is not built yet."},
      {151, "Printing is not built yet."},
      {169, "Split and merge is not built yet."},
  };
  for (const Case& c : cases) {
    app_.Command(c.id);
    auto msg = app_.WaitMessageBox();
    ASSERT_TRUE(msg) << c.id;
    EXPECT_EQ(msg->text, c.text);
    app_.PressButton(msg->hwnd, IDOK);
  }
  // The centre button follows the mode: in compress mode it belongs to a feature not built yet.
  app_.SendCommand(IDM_MODE_COMPRESS);
  app_.Command(IDC_ZIP);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Compress and expand is not built yet.");
  app_.PressButton(msg->hwnd, IDOK);
}

TEST_F(Dispatch, SelectionsActOnEveryListOrOnlyOnThePopupsList) {
  auto all_selected = [&](int id) { return app_.SelectedItems(id).size() == app_.ListItems(id).size(); };
  app_.SendCommand(IDM_SELECTALL);
  EXPECT_TRUE(all_selected(IDC_FILELIST));
  EXPECT_TRUE(all_selected(IDC_ZIPLIST));
  // Clear from the zip list's popup leaves the file list alone.
  SendMessageW(app_.Main(), VPM_TEST_POPUP, IDC_ZIPLIST, IDM_CLEAR);
  EXPECT_TRUE(app_.SelectedItems(IDC_ZIPLIST).empty());
  EXPECT_TRUE(all_selected(IDC_FILELIST));
  EXPECT_EQ(app_.State(VPQ_POPUP_CONTEXT), 0) << "the context ends with the popup";
  // Clear from the menu bar clears both side lists.
  app_.SendCommand(IDM_SELECTALL);
  app_.SendCommand(IDM_CLEAR);
  EXPECT_TRUE(app_.SelectedItems(IDC_FILELIST).empty());
  EXPECT_TRUE(app_.SelectedItems(IDC_ZIPLIST).empty());
  // Select all from the file list's popup selects only there.
  SendMessageW(app_.Main(), VPM_TEST_POPUP, IDC_FILELIST, IDM_SELECTALL);
  EXPECT_TRUE(all_selected(IDC_FILELIST));
  EXPECT_TRUE(app_.SelectedItems(IDC_ZIPLIST).empty());
  // Clear all closes the open zip and hides the content list.
  app_.SendCommand(IDC_CLEAR);
  EXPECT_TRUE(app_.SelectedItems(IDC_FILELIST).empty());
  EXPECT_TRUE(app_.State(VPQ_CONTENT_HIDDEN));
}

TEST_F(Dispatch, InvertSelectsTheFilesThatWereNotSelectedAndNoFolders) {
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "<sub>"}));
  app_.SendCommand(IDC_INVERT);
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"b.txt"});
  EXPECT_FALSE(app_.State(VPQ_BUSY));
  // From the zip list's popup it inverts the zip list instead.
  SendMessageW(app_.Main(), VPM_TEST_POPUP, IDC_ZIPLIST, IDC_INVERT);
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"one.zip"});
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"b.txt"});
}

TEST_F(Dispatch, RightClickTracksThePopupAndItsChoiceActsOnThatList) {
  app_.SendCommand(IDM_SELECTALL);
  // The content popup's first item is "Clear Selections"; on the file list's popup it is too.
  PostMessageA(app_.Control(IDC_FILELIST), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  ASSERT_TRUE(WaitFor([&] { return !TopWindowsOf(app_.Pid(), "#32768").empty(); }));
  EXPECT_EQ(app_.State(VPQ_POPUP_CONTEXT), IDC_FILELIST);
  PostMessageA(app_.Main(), WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(app_.Main(), WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitFor([&] { return app_.SelectedItems(IDC_FILELIST).empty(); }));
  EXPECT_FALSE(app_.SelectedItems(IDC_ZIPLIST).empty()) << "only the clicked list is cleared";
  EXPECT_EQ(app_.State(VPQ_POPUP_CONTEXT), 0);
}

TEST_F(Dispatch, KeysReachTheirCommandsOncePerPress) {
  struct Case {
    WPARAM key;
    bool is_char;
    int command;
  };
  const Case cases[] = {
      {VK_F2, false, IDM_RENAME}, {VK_F3, false, IDM_FIND},  {VK_F5, false, IDC_REFRESH}, {VK_F1, false, IDM_HELP},
      {0x04, true, IDM_COPYDATE}, {0x06, true, IDM_SETDATE}, {0x16, true, IDM_PASTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    LRESULT before = app_.Query(VPM_QUERY_DISPATCHED, WPARAM(c.command));
    if (c.is_char)
      app_.PostChar(IDC_FILELIST, c.key);
    else
      app_.PostKey(IDC_FILELIST, c.key);
    ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, WPARAM(c.command)) > before; }));
    DismissAll();
    EXPECT_EQ(app_.Query(VPM_QUERY_DISPATCHED, WPARAM(c.command)), before + 1);
  }
  // A held key repeats without counting again.
  LRESULT before = app_.Query(VPM_QUERY_DISPATCHED, IDC_REFRESH);
  PostMessageA(app_.Control(IDC_FILELIST), WM_KEYDOWN, VK_F5, 1 | (1L << 30));
  app_.PostKey(IDC_FILELIST, VK_F5);
  ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, IDC_REFRESH) > before; }));
  // Both keys were taken in order, so the count is final here.
  EXPECT_EQ(app_.Query(VPM_QUERY_DISPATCHED, IDC_REFRESH), before + 1) << "the repeat did not count";
  // F4, F6, F7 and F8 open and close the drop-downs of the mode, zip path, working path and filter.
  const std::pair<WPARAM, int> drop_downs[] = {
      {VK_F4, IDC_MODE}, {VK_F6, IDC_ZIPPATH}, {VK_F7, IDC_WORKPATH}, {VK_F8, IDC_FILTER}};
  for (const auto& [key, id] : drop_downs) {
    SCOPED_TRACE(id);
    HWND combo = app_.Control(id);
    app_.PostKey(IDC_FILELIST, key);
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    PostMessageA(combo, WM_KEYDOWN, key, 1);
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }));
  }
  // Escape is the cancel command.
  app_.PostKey(IDC_FILELIST, VK_ESCAPE);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Transaction cancelled at your request.");
  app_.PressButton(msg->hwnd, IDOK);
}

TEST(DispatchClicks, FolderRowsOpenOnOneClickOrOnDoubleClickBySelectStyle) {
  struct Case {
    const char* style;
    int code;
    bool opens;
  };
  const Case cases[] = {
      {"0", LBN_SELCHANGE, true},
      {"1", LBN_SELCHANGE, false},
      {"1", LBN_DBLCLK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.code));
    Sandbox box("clicks");
    box.MakeFolder("work\\sub");
    box.WriteFile("work\\a.txt");
    box.RememberFolders(box.Work(), box.Work());
    box.WriteSetting("Paths", "SelectStyle", c.style);
    Velopak app(box);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.WaitMainWindow());
    // A file row only shows its details; it opens no folder.
    ASSERT_TRUE(app.Select(IDC_FILELIST, {"a.txt"}));
    SendMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE), LPARAM(app.Control(IDC_FILELIST)));
    EXPECT_EQ(app.Text(IDC_WORKPATH), box.Work());
    ASSERT_TRUE(app.Select(IDC_FILELIST, {"<sub>"}));
    SendMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_FILELIST, c.code), LPARAM(app.Control(IDC_FILELIST)));
    EXPECT_EQ(app.Text(IDC_WORKPATH), c.opens ? box.Work() + "\\sub" : box.Work());
  }
}

TEST_F(Dispatch, PasteAwayFromTheListsAsksToHoldTheCursorThere) {
  // The pointer rests outside the window.
  SetCursorPos(0, 0);
  RECT r;
  GetWindowRect(app_.Main(), &r);
  if (r.left <= 0 && r.top <= 0) SetCursorPos(r.right + 5, r.bottom + 5);
  app_.PostChar(IDC_FILELIST, 0x16);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text,
            "Hold cursor over target window when pasting.\n\nIf you are pasting outside of Velopak, click there "
            "first\nto deselect Velopak window.");
  app_.PressButton(msg->hwnd, IDOK);
}

TEST_F(Dispatch, HelpWithoutItsFileGivesTheStartFailure) {
  ASSERT_FALSE(PathExists(ProgramFolder() + "\\vpwin.hlp"));
  app_.Command(IDM_HELP);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text,
            "Executable invalid or not found.  Possibly due to lack of an associated application for this file "
            "type.");
  EXPECT_TRUE(EndsWith(msg->caption, "vpwin.hlp")) << msg->caption;
  app_.PressButton(msg->hwnd, IDOK);
}

TEST_F(Dispatch, ArrowsCopyOneSidesFolderToTheOther) {
  app_.SendCommand(IDC_TOZIPSIDE);
  EXPECT_EQ(app_.Text(IDC_ZIPPATH), box_.Work());
  EXPECT_EQ(box_.ReadSetting("Paths", "zipdir"), box_.Work());

  // ">" with a zip folder that has gone: the message, and the working side shows C:\.
  Sandbox other("dispatch-gone");
  other.MakeFolder("gone");
  other.RememberFolders(other.Path("gone"), other.Work());
  Velopak app2(other);
  ASSERT_TRUE(app2.Start());
  ASSERT_TRUE(app2.WaitMainWindow());
  ASSERT_EQ(app2.Text(IDC_ZIPPATH), other.Path("gone"));
  ASSERT_TRUE(RemoveDirectoryA(other.Path("gone").c_str()));
  app2.Command(IDC_TOWORKSIDE);
  auto msg = app2.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Above folder doesn't exist (1).");
  app2.PressButton(msg->hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return app2.Text(IDC_WORKPATH) == "C:\\" || app2.Text(IDC_WORKPATH) == "c:\\"; }))
      << app2.Text(IDC_WORKPATH);
}

}  // namespace
}  // namespace vpt
