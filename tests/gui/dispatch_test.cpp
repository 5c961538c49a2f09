// The command table: every command of the program's menus and controls has a row, every row can
// be reached, every command id reaches its row, and a command whose feature is not built yet says
// so; the Selections commands, the popup context, the keys, "<" and ">", help and its failure
// message.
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

// The menus of velopak.exe as the program loads them: the main menu "VPWIN" and the list popups
// "pops" ("files", "zipfile", "content"), read from the program file.
class ProgramMenus {
 public:
  ProgramMenus() {
    module_ = LoadLibraryExA(VelopakExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module_) return;
    main_ = LoadMenuA(module_, "VPWIN");
    pops_ = LoadMenuA(module_, "pops");
  }
  ~ProgramMenus() {
    if (main_) DestroyMenu(main_);
    if (pops_) DestroyMenu(pops_);
    if (module_) FreeLibrary(module_);
  }
  ProgramMenus(const ProgramMenus&) = delete;
  ProgramMenus& operator=(const ProgramMenus&) = delete;

  HMENU Main() const { return main_; }
  // The popup of list `list_id`.
  HMENU Popup(int list_id) const {
    const char* name = list_id == IDC_FILELIST ? "files" : list_id == IDC_ZIPLIST ? "zipfile" : "content";
    for (int i = 0; pops_ && i < GetMenuItemCount(pops_); ++i) {
      char text[64] = "";
      GetMenuStringA(pops_, UINT(i), text, sizeof text, MF_BYPOSITION);
      if (lstrcmpA(text, name) == 0) return GetSubMenu(pops_, i);
    }
    return nullptr;
  }
  HMENU Pops() const { return pops_; }

 private:
  HMODULE module_ = nullptr;
  HMENU main_ = nullptr, pops_ = nullptr;
};

// The command ids of a menu and its submenus.
void CollectMenuIds(HMENU menu, std::set<int>& ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectMenuIds(sub, ids);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id != UINT(-1)) ids.insert(int(id));  // separators have 0
  }
}

// The command ids the main window's controls send: the ids of its buttons, lists and combo boxes,
// and the other command a flat button may send instead of its own id.
std::set<int> ControlCommandIds(const Velopak& app) {
  std::set<int> ids;
  for (HWND c = GetWindow(app.Main(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    int id = GetDlgCtrlID(c);
    bool button = lstrcmpiA(cls, "Button") == 0 && (GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX;
    if (button || lstrcmpiA(cls, "ListBox") == 0 || lstrcmpiA(cls, "ComboBox") == 0) ids.insert(id);
    LRESULT command = app.Query(VPM_QUERY_BUTTONCMD, WPARAM(id));
    if (button && command > 0) ids.insert(int(command));
  }
  return ids;
}

// Command ids that reach the window from elsewhere than a menu resource or a control.
struct OtherSource {
  int first, last;
  const char* from;
};
const OtherSource kOtherSources[] = {
    {IDM_ENTER, IDM_ESCAPE, "the Enter and Esc keys"},
    {IDM_REMOVEDRAG, IDM_REMOVEDRAG, "entries dragged out of the content list with a move"},
    {IDM_SYNCREMOVE, IDM_SYNCVIEW, "the buttons of the sync dialogs"},
    {IDM_REMEMBERPATHS_LAST, IDM_REMEMBERPATHS_LAST, "a double click in the sync folder dialog's computer list"},
    {IDM_RUNWITH_FIRST, IDM_RUNWITH_LAST, "the programs added to the \"Run with\" popups"},
    {IDM_NEWDOC_FIRST, IDM_NEWDOC_LAST, "the document types added to the \"New\" popups"},
    {IDM_DRIVE_NOT_READY, IDM_DRIVE_NOT_READY, "the drawing of a drive entry"},
    {IDM_MEMORIZED + 1, IDM_MEMORIZED_LAST, "the jobs added to the Memory/Recent menu"},
};

struct Row {
  int first, last;
};

// The rows of the command table, read from the running program.
std::vector<Row> CommandTable(const Velopak& app) {
  std::vector<Row> rows;
  for (WPARAM i = 0;; ++i) {
    LRESULT r = app.Query(VPM_QUERY_COMMAND_TABLE, i);
    if (r == 0) break;
    rows.push_back({LOWORD(r), HIWORD(r)});
  }
  return rows;
}

// Commands that end the window (rebuild or exit); sent last, one at a time.
const std::vector<int> kRebuilding = {IDM_SELECT_ONECLICK, IDM_SELECT_EXTENDED, IDM_RESETSIZE,
                                      IDM_SYSFONT,         IDM_VIEW_CONTAINER,  IDC_FULLVIEW};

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
      // The Find dialog's Cancel is "Stop/Clear" and keeps it open: it is closed.
      if (seen.back().caption == "Find...") {
        PostMessageA(box, WM_CLOSE, 0, 0);
        WaitFor([&] { return !IsWindow(box); });
        continue;
      }
      for (int button : {IDCANCEL, IDNO, IDOK})
        if (GetDlgItem(box, button) && app_.PressButton(box, button)) break;
    }
    return seen;
  }

  // Every id a user can reach (menus, controls and the other sources) and, for each row of the
  // command table, its first, last and one inner id.  "describe" goes first, while the info line
  // names no file, so it starts no program; the commands that end the window are left out.
  std::vector<int> CommandIdsToSend() {
    std::set<int> ids;
    CollectMenuIds(menus_.Main(), ids);
    CollectMenuIds(menus_.Pops(), ids);
    for (int id : ControlCommandIds(app_)) ids.insert(id);
    for (const OtherSource& o : kOtherSources) ids.insert({o.first, o.last});
    for (const Row& r : CommandTable(app_)) ids.insert({r.first, (r.first + r.last) / 2, r.last});
    for (int id : kRebuilding) ids.erase(id);
    ids.erase(IDC_EXIT);
    ids.erase(IDC_DESCRIBE);
    // These start programs of their own (Explorer, the browser, the viewers) that would stay open
    // beside the tests; the launcher's tests start them on purpose.
    for (int id : {IDM_EXPLORE, IDM_CHECKVERSION, IDM_VIEWTEXT, IDM_VIEWBINARY, IDM_ANNOTATE}) ids.erase(id);
    std::vector<int> ordered = {IDC_DESCRIBE};
    ordered.insert(ordered.end(), ids.begin(), ids.end());
    return ordered;
  }

  // A right click on list `list_id` (the button-down the list acts on) and `command` chosen from
  // its popup with the arrow keys and Enter, as a user does; the item's place is read from the
  // popup in the program file.
  void ChooseFromPopup(int list_id, int command) {
    HMENU popup = menus_.Popup(list_id);
    ASSERT_TRUE(popup);
    int presses = 0;
    bool found = false;
    for (int i = 0; i < GetMenuItemCount(popup) && !found; ++i) {
      if (GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
      ++presses;
      found = !GetSubMenu(popup, i) && GetMenuItemID(popup, i) == UINT(command);
    }
    ASSERT_TRUE(found) << command << " is not an item of the popup of list " << list_id;
    LRESULT before = app_.Query(VPM_QUERY_DISPATCHED, WPARAM(command));
    PostMessageA(app_.Control(list_id), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitFor([&] { return PopupShown() && InMenuLoop(app_.Main()); }));
    EXPECT_EQ(app_.State(VPQ_POPUP_CONTEXT), list_id);
    for (int i = 0; i < presses; ++i) PostMessageA(app_.Main(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(app_.Main(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, WPARAM(command)) == before + 1; }));
    ASSERT_TRUE(WaitFor([&] { return !PopupShown(); }));
  }
  bool PopupShown() const {
    for (HWND h : TopWindowsOf(app_.Pid(), "#32768"))
      if (IsWindowVisible(h)) return true;
    return false;
  }

  ProgramMenus menus_;
  Sandbox box_{"dispatch"};
  Velopak app_{box_};
};

// Every command of the menus and controls has a row of the command table, and every row can be
// reached: one of its ids is on a menu or a control or comes from one of the other sources.
TEST_F(Dispatch, EveryMenuItemAndControlHasARowAndEveryRowCanBeReached) {
  ASSERT_TRUE(menus_.Main()) << "no menu VPWIN in " << VelopakExe();
  ASSERT_TRUE(menus_.Pops()) << "no menu pops in " << VelopakExe();
  std::set<int> main_menu, popups;
  CollectMenuIds(menus_.Main(), main_menu);
  CollectMenuIds(menus_.Pops(), popups);
  for (HMENU popup : {menus_.Popup(IDC_FILELIST), menus_.Popup(IDC_ZIPLIST), menus_.Popup(IDC_CONTENTLIST)})
    EXPECT_TRUE(popup);
  std::set<int> controls = ControlCommandIds(app_);
  ASSERT_FALSE(main_menu.empty());
  ASSERT_FALSE(popups.empty());
  ASSERT_FALSE(controls.empty());

  for (int id : main_menu) {
    SCOPED_TRACE("main menu " + std::to_string(id));
    EXPECT_NE(app_.Query(VPM_QUERY_MENU, WPARAM(id)), -1) << "not on the running window's menu";
    EXPECT_NE(app_.Query(VPM_QUERY_COMMAND, WPARAM(id)), 0) << "no row";
  }
  for (int id : popups) EXPECT_NE(app_.Query(VPM_QUERY_COMMAND, WPARAM(id)), 0) << "popup item " << id << ": no row";
  for (int id : controls) EXPECT_NE(app_.Query(VPM_QUERY_COMMAND, WPARAM(id)), 0) << "control " << id << ": no row";
  for (const OtherSource& o : kOtherSources)
    for (int id = o.first; id <= o.last; ++id)
      EXPECT_NE(app_.Query(VPM_QUERY_COMMAND, WPARAM(id)), 0) << id << " from " << o.from << ": no row";

  std::vector<Row> rows = CommandTable(app_);
  ASSERT_FALSE(rows.empty());
  auto reachable = [&](int id) {
    if (main_menu.count(id) || popups.count(id) || controls.count(id)) return true;
    for (const OtherSource& o : kOtherSources)
      if (id >= o.first && id <= o.last) return true;
    return false;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE("row " + std::to_string(r.first) + "-" + std::to_string(r.last));
    EXPECT_LE(r.first, r.last);
    bool any = false;
    for (int id = r.first; id <= r.last && !any; ++id) any = reachable(id);
    EXPECT_TRUE(any) << "no id of the row can be reached";
    // An id is taken by the first row that holds it, so a later row must not hold it too.
    for (size_t k = 0; k < i; ++k)
      EXPECT_TRUE(r.last < rows[k].first || r.first > rows[k].last)
          << "overlaps row " << rows[k].first << "-" << rows[k].last;
  }
}

TEST_F(Dispatch, EveryCommandReachesItsRowOrSaysItIsNotBuiltYet) {
  std::vector<int> ids = CommandIdsToSend();
  ASSERT_GT(ids.size(), 1u);
  for (int id : ids) {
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
  EXPECT_EQ(app_.Query(VPM_QUERY_COMMAND, IDM_MEMORIZED_LAST + 1), 0);
  EXPECT_EQ(app_.Query(VPM_QUERY_COMMAND, IDM_RUNWITH_LAST + 1), 0);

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
      {IDM_SYNCVIEW, "Sync is not built yet."},
  };
  for (const Case& c : cases) {
    app_.Command(c.id);
    auto msg = app_.WaitMessageBox();
    ASSERT_TRUE(msg) << c.id;
    EXPECT_EQ(msg->text, c.text);
    app_.PressButton(msg->hwnd, IDOK);
  }
  // The centre button follows the mode: in mime mode it decodes attachments, and says so when no
  // mail is open.
  app_.SendCommand(IDM_MODE_MIME);
  app_.Command(IDC_UNZIP);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Select a mail or news file on the left side; its attachments are listed below it.");
  app_.PressButton(msg->hwnd, IDOK);
}

TEST_F(Dispatch, SelectionsActOnEveryListOrOnlyOnThePopupsList) {
  auto all_selected = [&](int id) { return app_.SelectedItems(id).size() == app_.ListItems(id).size(); };
  app_.SendCommand(IDM_SELECTALL);
  EXPECT_TRUE(all_selected(IDC_FILELIST));
  EXPECT_TRUE(all_selected(IDC_ZIPLIST));
  // "Clear Selection" of the zip list's popup leaves the file list alone.
  ChooseFromPopup(IDC_ZIPLIST, IDC_CLEAR);
  EXPECT_TRUE(app_.SelectedItems(IDC_ZIPLIST).empty());
  EXPECT_TRUE(all_selected(IDC_FILELIST));
  EXPECT_EQ(app_.State(VPQ_POPUP_CONTEXT), 0) << "the context ends with the popup";
  // Clear from the menu bar clears both side lists.
  app_.SendCommand(IDM_SELECTALL);
  app_.SendCommand(IDM_CLEAR);
  EXPECT_TRUE(app_.SelectedItems(IDC_FILELIST).empty());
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
  ChooseFromPopup(IDC_ZIPLIST, IDC_INVERT);
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"one.zip"});
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"b.txt"});
}

TEST_F(Dispatch, RightClickTracksThePopupAndItsChoiceActsOnThatList) {
  app_.SendCommand(IDM_SELECTALL);
  // The content popup's first item is "Clear Selections"; on the file list's popup it is too.
  PostMessageA(app_.Control(IDC_FILELIST), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  ASSERT_TRUE(WaitFor([&] { return !TopWindowsOf(app_.Pid(), "#32768").empty() && InMenuLoop(app_.Main()); }));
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
  // The desktop moves the pointer a moment later: the paste waits until it is off the lists.
  ASSERT_TRUE(WaitFor([&] {
    POINT at;
    GetCursorPos(&at);
    HWND under = WindowFromPoint(at);
    for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST})
      if (under == app_.Control(id)) return false;
    return true;
  }));
  app_.PostChar(IDC_FILELIST, 0x16);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text,
            "Hold cursor over target window when pasting.\n\nIf you are pasting outside of Velopak, click there "
            "first\nto deselect Velopak window.");
  app_.PressButton(msg->hwnd, IDOK);
}

// The guide is there, but the test prefix has no program for .html pages: the start failure
// names the page that could not be opened.
TEST_F(Dispatch, HelpWithoutABrowserGivesTheStartFailure) {
  ASSERT_FALSE(PathExists(ProgramFolder() + "\\vpwin.hlp"));
  HKEY html;
  ASSERT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".html", 0, KEY_READ, &html), ERROR_SUCCESS)
      << "the test prefix registers no browser";
  app_.Command(IDM_HELP);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text,
            "Executable invalid or not found.  Possibly due to lack of an associated application for this file "
            "type.");
  EXPECT_EQ(msg->caption, ProgramFolder() + "\\help\\zip.html");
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
