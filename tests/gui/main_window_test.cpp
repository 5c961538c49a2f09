// The main window as a user meets it: both views at their template sizes, the five modes, fonts,
// saved positions, the minimum size, the splitter, flat buttons, the busy state, tips and the
// install helper's offer and its suppress key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

// Linear search by exact string equality, used to ask whether a row is shown at all, whatever its
// position in the list.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Pixel size of a rectangle in dialog units of the templates' font, measured in this process.
RECT DialogUnitsToPixels(int width, int height) {
  // A DLGTEMPLATE followed by the words a DS_SETFONT template carries in memory: menu, class and
  // title (all zero here, so none), then point size and face name. Zero-initialising with {} also
  // leaves the item count at zero, so the dialog has no controls. The 14-character face array
  // holds "MS Sans Serif" and its terminator.
  struct {
    DLGTEMPLATE t;
    WORD menu, cls, title, point;
    wchar_t face[14];
  } tmpl{};
  // DS_SETFONT makes the dialog read point and face from the template, so its base units come from
  // that font. Without WS_VISIBLE the dialog is never shown, and the 100 by 100 size plays no part
  // in the mapping.
  tmpl.t.style = DS_SETFONT | WS_POPUP;
  tmpl.t.cx = 100;
  tmpl.t.cy = 100;
  tmpl.point = 8;
  wcscpy(tmpl.face, L"MS Sans Serif");
  // The dialog procedure returns FALSE for every message; the dialog exists only so MapDialogRect
  // has a window whose font it can use.
  HWND dlg = CreateDialogIndirectParamA(
      GetModuleHandleA(nullptr), &tmpl.t, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  RECT r{0, 0, width, height};
  // MapDialogRect scales x by the horizontal base unit over 4 and y by the vertical base unit over
  // 8. Because the rectangle starts at 0,0, right and bottom come back as the pixel width and
  // height. For example, with a horizontal base unit of 6, a width of 288 becomes 288 * 6 / 4 =
  // 432.
  MapDialogRect(dlg, &r);
  // Destroyed at once, since only the mapped rectangle is returned.
  DestroyWindow(dlg);
  return r;
}

// The window size a template of that many dialog units gets, plus the layout's extra 10 pixels.
SIZE ExpectedWindowSize(HWND window, int width, int height) {
  RECT r = DialogUnitsToPixels(width, height);
  // Grows the client rectangle by the frame and caption that the window's current style and
  // extended style imply; TRUE adds the height of a single-line menu bar.
  AdjustWindowRectEx(&r, DWORD(GetWindowLongA(window, GWL_STYLE)), TRUE, DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
  return {r.right - r.left, r.bottom - r.top + 10};
}

// The outer size, frame included, taken from the window's screen rectangle.
SIZE WindowSize(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

struct ZipFolderFixture {
  // box is declared before app, so it is built first, as app(box) needs. The zip folder gets one
  // zip and one text file so the mode tests can see which of the two each mode lists; the working
  // folder gets one file.
  explicit ZipFolderFixture(const char* name) : box(name), app(box) {
    box.MakeFolder("zips");
    box.WriteFile("zips\\one.zip");
    box.WriteFile("zips\\note.txt");
    box.WriteFile("work\\a.txt");
    box.RememberFolders(box.Path("zips"), box.Work());
  }
  // Short-circuits: if the launch fails, the main window is not waited for.
  bool Start() { return app.Start() && app.WaitMainWindow(); }
  Sandbox box;
  Velopak app;
};

// Opens zip `name` of the zip folder as a click on its row does, and waits for its entries.
void OpenZip(const Velopak& app, const std::string& name, const std::vector<std::string>& entries) {
  std::vector<std::string> rows = app.ListItems(IDC_ZIPLIST);
  auto at = std::find(rows.begin(), rows.end(), name);
  // An ASSERT in this void helper returns only from OpenZip, not from the calling test, which goes
  // on with its next statements.
  ASSERT_NE(at, rows.end()) << name;
  HWND list = app.Control(IDC_ZIPLIST);
  // With FALSE and index -1, LB_SETSEL clears every selection of a multiple-selection list box, so
  // only the named row ends up selected; the caret is then moved to it as a click would move it.
  SendMessageW(list, LB_SETSEL, FALSE, -1);
  SendMessageW(list, LB_SETSEL, TRUE, at - rows.begin());
  SendMessageW(list, LB_SETCARETINDEX, at - rows.begin(), FALSE);
  // A selection set by messages raises no LBN_SELCHANGE, so the notification a click would send is
  // posted to the main window by hand, naming the zip list as sender.
  PostMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(list));
  // The content rows must equal the given entries exactly, in order, within WaitFor's default
  // time.
  ASSERT_TRUE(WaitFor([&] { return app.ListItems(IDC_CONTENTLIST) == entries; })) << name;
}

TEST(MainWindow, BothViewsOpenAtTheirTemplateSizes) {
  Sandbox box("views");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  ASSERT_EQ(app.State(VPQ_BASE_UNIT), 8) << "the expected sizes below assume small fonts";
  // The full view's template is 288 by 225 dialog units. Only the client width is compared; the
  // height is checked through the window size, which includes the layout's extra 10 pixels.
  RECT full = DialogUnitsToPixels(288, 225);
  SIZE client = app.ClientSize();
  EXPECT_EQ(client.cx, full.right);
  EXPECT_EQ(WindowSize(app.Main()).cx, ExpectedWindowSize(app.Main(), 288, 225).cx);
  EXPECT_EQ(WindowSize(app.Main()).cy, ExpectedWindowSize(app.Main(), 288, 225).cy);
  // Only the file list's width is checked against its 134 dialog units, not its position.
  RECT files = app.ControlRect(IDC_FILELIST);
  RECT expected_files = DialogUnitsToPixels(134, 170);
  EXPECT_EQ(files.right - files.left, expected_files.right);
  // Every full-view control is there; the container button is not.
  for (int id : {101, 102, 103, 108, 109, 110, 111, 113, 131, 132, 134, 140, 141, 148, 149, 151, 154,
                 181, 182, 183, 201, 202, 205, 206, 207, 208, 210, 211, 212, 220, 221, 222, 223, 224})
    EXPECT_NE(app.Control(id), nullptr) << id;
  // The full-view button is absent here but present in the container view; the same command
  // switches between the two views.
  EXPECT_EQ(app.Control(IDC_FULLVIEW), nullptr);
  EXPECT_EQ(app.Text(IDC_ZIPCAPTION), "Zip:");
  EXPECT_EQ(app.Text(IDC_FILESCAPTION), "Files:");

  // Switching views destroys the main window and creates a new one. The old handle is kept and
  // awaited until it dies; otherwise WaitMainWindow could return the window that is about to go.
  HWND old = app.Main();
  app.Command(IDC_FULLVIEW);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(old); }));
  ASSERT_TRUE(app.WaitMainWindow());
  // The narrow window's menu bar takes two lines, so compare window sizes.
  RECT container = DialogUnitsToPixels(191, 187);
  EXPECT_EQ(app.ClientSize().cx, container.right);
  EXPECT_EQ(WindowSize(app.Main()).cx, ExpectedWindowSize(app.Main(), 191, 187).cx);
  EXPECT_EQ(WindowSize(app.Main()).cy, ExpectedWindowSize(app.Main(), 191, 187).cy);
  EXPECT_EQ(app.ButtonBitmap(IDC_FULLVIEW), "b_ctls");
  EXPECT_EQ(app.ButtonBitmap(IDC_EXIT), "b_exit");
  // The container view has no IDC_ZIP button.
  EXPECT_EQ(app.Control(IDC_ZIP), nullptr);
  // The file list lies outside the visible area.
  EXPECT_LT(app.ControlRect(IDC_FILELIST).right, 0);
}

TEST(MainWindow, ModesSetButtonsContentListFilterAndMenuChecks) {
  ZipFolderFixture f("modes");
  ASSERT_TRUE(f.Start());
  Velopak& app = f.app;
  EXPECT_EQ(app.State(VPQ_MODE), 0);
  EXPECT_EQ(app.ButtonBitmap(IDC_ZIP), "b_zip");
  EXPECT_EQ(app.ButtonBitmap(IDC_UNZIP), "b_unzip");

  // b206 and b207 are the bitmaps expected on IDC_ZIP and IDC_UNZIP, empty where the button shows
  // none. content_hidden is the expected state of the content list, lists_zip and lists_txt say
  // whether one.zip and note.txt appear in the zip list, and split is the expected split flag.
  struct Case {
    int command;
    const char* b206;
    const char* b207;
    bool content_hidden;
    bool lists_zip, lists_txt;
    bool split;
  };
  // Split/merge leaves the content list as the mode before left it (hidden by compress mode).
  const Case cases[] = {
      {IDM_MODE_COPY, "b_copy1", "b_copy2", true, true, true, false},
      {IDM_MODE_ZIP, "b_zip", "b_unzip", false, true, false, false},
      {IDM_MODE_COMPRESS, "b_cmprs", "b_expan", true, true, true, false},
      {IDM_MODE_SPLIT, "b_merge", "b_split", true, true, true, true},
      {IDM_MODE_MIME, "", "b_mime", false, false, true, false},
      {IDM_MODE_SPLIT, "b_merge", "b_split", false, true, true, true},
  };
  // The cases run in order on one window, so each starts from the state the case before it left;
  // the two split rows differ only in content_hidden for that reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    app.SendCommand(c.command);
    // The mode number is the command's offset from IDM_MODE_ZIP. Zip gives 0, and copy gives 2, as
    // the selector and default-mode tests below also show.
    int mode = c.command - IDM_MODE_ZIP;
    EXPECT_EQ(app.State(VPQ_MODE), mode);
    EXPECT_EQ(app.ButtonBitmap(IDC_ZIP), c.b206);
    EXPECT_EQ(app.ButtonBitmap(IDC_UNZIP), c.b207);
    EXPECT_EQ(app.State(VPQ_CONTENT_HIDDEN) != 0, c.content_hidden);
    // The window's own flag and the control's real visibility are both checked, so the two must
    // agree.
    EXPECT_EQ(IsWindowVisible(app.Control(IDC_CONTENTLIST)) != 0, !c.content_hidden);
    auto zips = app.ListItems(IDC_ZIPLIST);
    EXPECT_EQ(Contains(zips, "one.zip"), c.lists_zip);
    EXPECT_EQ(Contains(zips, "note.txt"), c.lists_txt);
    EXPECT_EQ(app.State(VPQ_SPLIT_FLAG) != 0, c.split);
    // Among the contiguous ids from IDM_MODE_ZIP to IDM_MODE_MIME, only the mode command just sent
    // may be checked.
    for (int id = IDM_MODE_ZIP; id <= IDM_MODE_MIME; ++id) EXPECT_EQ(app.MenuChecked(id), id == c.command) << id;
  }
  // The Options menu does not touch lastmode; the selector does.
  EXPECT_EQ(f.box.ReadSetting("Paths", "lastmode"), "0");
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's pick would raise is
  // sent by hand. Index 2 selects mode 2, copy, whose IDC_ZIP bitmap is b_copy1.
  SendMessageW(app.Control(IDC_MODE), CB_SETCURSEL, 2, 0);
  SendMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_MODE, CBN_SELCHANGE), LPARAM(app.Control(IDC_MODE)));
  EXPECT_EQ(app.State(VPQ_MODE), 2);
  EXPECT_EQ(f.box.ReadSetting("Paths", "lastmode"), "2");
  EXPECT_EQ(app.ButtonBitmap(IDC_ZIP), "b_copy1");
}

TEST(MainWindow, DefaultModeCommandWritesModeAndSaysSo) {
  ZipFolderFixture f("modedefault");
  ASSERT_TRUE(f.Start());
  // The default startup mode is stored under "mode", apart from "lastmode". The message text,
  // space before the period included, is compared as the window writes it.
  f.app.SendCommand(IDM_MODE_COPY);
  f.app.Command(IDM_MODEDEFAULT);
  auto msg = f.app.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Default startup mode has been changed to COPY .");
  f.app.PressButton(msg->hwnd, IDOK);
  // Read after the box is dismissed: copy is stored as its mode number 2.
  EXPECT_EQ(f.box.ReadSetting("Paths", "mode"), "2");
}

TEST(MainWindow, StartModeAndExitLastmodeRule) {
  ZipFolderFixture f("lastmode");
  // lastmode -1 makes the start fall back to the "mode" setting, here 2. That is copy mode, which
  // hides the content list.
  f.box.WriteSetting("Paths", "lastmode", "-1");
  f.box.WriteSetting("Paths", "mode", "2");
  ASSERT_TRUE(f.Start());
  EXPECT_EQ(f.app.State(VPQ_MODE), 2);
  EXPECT_EQ(f.app.ButtonBitmap(IDC_ZIP), "b_copy1");
  EXPECT_TRUE(f.app.State(VPQ_CONTENT_HIDDEN));
  // Refresh does not count as use: Exit writes lastmode -1.
  f.app.SendCommand(IDC_REFRESH);
  EXPECT_FALSE(f.app.State(VPQ_USED));
  // Written just before Exit to show that an unused window overwrites lastmode rather than leaving
  // it alone.
  f.box.WriteSetting("Paths", "lastmode", "3");
  f.app.Command(IDC_EXIT);
  ASSERT_EQ(f.app.WaitExit(), 0u);
  EXPECT_EQ(f.box.ReadSetting("Paths", "lastmode"), "-1");

  // lastmode wins over mode; a used window leaves lastmode alone.
  Velopak again(f.box);
  // Written before the second run's Start, against the same sandbox, while "mode" still holds 2.
  f.box.WriteSetting("Paths", "lastmode", "3");
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitMainWindow());
  EXPECT_EQ(again.State(VPQ_MODE), 3);
  // Invert counts as use, unlike Refresh.
  again.SendCommand(IDC_INVERT);
  EXPECT_TRUE(again.State(VPQ_USED));
  again.Command(IDC_EXIT);
  ASSERT_EQ(again.WaitExit(), 0u);
  EXPECT_EQ(f.box.ReadSetting("Paths", "lastmode"), "3");
}

TEST(MainWindow, FontSizeSetsItemHeightAndFontCommandsChangeIt) {
  Sandbox box("fonts");
  // useSysFont 0 makes the stored FontSize apply; with 21, every list's item height is 25.
  box.WriteSetting("Paths", "FontSize", "21");
  box.WriteSetting("Paths", "useSysFont", "0");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  auto item_height = [&](int id) { return SendMessageW(app.Control(id), LB_GETITEMHEIGHT, 0, 0); };
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST}) EXPECT_EQ(item_height(id), 25) << id;

  // Each smaller step lowers FontSize by 2 and rewrites the key: 21 becomes 19, with item height
  // 22. useSysFont is then expected to come back as ReadSetting's "<missing>" result.
  app.SendCommand(IDM_SMALLER);
  EXPECT_EQ(box.ReadSetting("Paths", "FontSize"), "19");
  EXPECT_EQ(item_height(IDC_FILELIST), 22);
  EXPECT_EQ(box.ReadSetting("Paths", "useSysFont"), "<missing>");

  // Bold is stored as weight 600 and survives a later size change; larger raises 19 back to 21.
  app.SendCommand(IDM_BOLD);
  EXPECT_EQ(box.ReadSetting("Paths", "FontStyle"), "600");
  EXPECT_TRUE(app.MenuChecked(IDM_BOLD));
  app.SendCommand(IDM_LARGER);
  EXPECT_EQ(box.ReadSetting("Paths", "FontSize"), "21");
  EXPECT_EQ(box.ReadSetting("Paths", "FontStyle"), "600");

  // The default font is size 17 with weight 400, and its item height is 19.
  app.SendCommand(IDM_DEFAULTFONT);
  EXPECT_EQ(box.ReadSetting("Paths", "FontSize"), "17");
  EXPECT_EQ(box.ReadSetting("Paths", "FontStyle"), "400");
  EXPECT_FALSE(app.MenuChecked(IDM_BOLD));
  EXPECT_EQ(item_height(IDC_ZIPLIST), 19);
  // Far too small: the item height stays at its minimum.
  for (int i = 0; i < 5; ++i) app.SendCommand(IDM_SMALLER);
  // Five further smaller steps from size 17 leave the item height at 15, its floor.
  EXPECT_EQ(item_height(IDC_ZIPLIST), 15);
}

TEST(MainWindow, SavedPositionRoundTripWithVaryOffset) {
  Sandbox box("position");
  // The stored rectangle is left, top, right, bottom in screen pixels. With WindowVary 0 the
  // window opens 20 pixels right of and below it, so 100,80 becomes 120,100, and it keeps its 640
  // by 480 size. The shifted rectangle is written back while WindowVary stays 0.
  box.WriteSetting("Paths", "WindowPosA", "100,80,740,560");
  box.WriteSetting("Paths", "WindowVary", "0");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  RECT r;
  GetWindowRect(app.Main(), &r);
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right, 760);
  EXPECT_EQ(r.bottom, 580);
  EXPECT_EQ(box.ReadSetting("Paths", "WindowPosA"), "120,100,760,580");
  EXPECT_EQ(box.ReadSetting("Paths", "WindowVary"), "0");

  // Moving the window writes its rectangle; the next start puts it there (plus the vary offset).
  SetWindowPos(app.Main(), nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The move keeps the size, so the stored rectangle becomes 200,150,840,630 once the window has
  // written it; WaitFor gives it time to do so.
  EXPECT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "WindowPosA") == "200,150,840,630"; }));
  // The first window closes before the second starts. The second opens at 220,170: the stored
  // place plus the same 20 pixels.
  ASSERT_EQ(app.CloseAndWait(), 0u);
  Velopak again(box);
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitMainWindow());
  GetWindowRect(again.Main(), &r);
  EXPECT_EQ(r.left, 220);
  EXPECT_EQ(r.top, 170);
}

TEST(MainWindow, PositionOffTheDesktopIsForgotten) {
  Sandbox box("offdesk");
  // The saved rectangle starts at x 2000, past the right edge of any desktop narrower than that.
  // The window must open on the desktop; the saved place is dropped, WindowPosB is emptied and
  // WindowVary is reset from 2 to 0.
  box.WriteSetting("Paths", "WindowPosA", "2000,100,2640,580");
  box.WriteSetting("Paths", "WindowPosB", "10,10,300,400");
  box.WriteSetting("Paths", "WindowVary", "2");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  RECT r, desk;
  GetWindowRect(app.Main(), &r);
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_LE(r.right, desk.right);
  EXPECT_LT(r.left, 2000);
  EXPECT_EQ(box.ReadSetting("Paths", "WindowPosB"), "");
  // rfind at position 0 tests for a prefix: the new WindowPosA must not start with "2000,".
  EXPECT_NE(box.ReadSetting("Paths", "WindowPosA").rfind("2000,", 0), 0u);
  EXPECT_EQ(box.ReadSetting("Paths", "WindowVary"), "0");
}

TEST(MainWindow, TooSmallWindowSnapsBackToTheMinimum) {
  Sandbox box("minsize");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  // Asking for 300 by 200 leaves the window at its minimum outer size of 434 by 337 pixels.
  SetWindowPos(app.Main(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r{};
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(app.Main(), &r);
    return r.right - r.left == 434 && r.bottom - r.top == 337;
  }));
  // Larger sizes are kept, and the lists follow the new height.
  RECT files_before = app.ControlRect(IDC_FILELIST);
  SIZE client_before = app.ClientSize();
  SetWindowPos(app.Main(), nullptr, 0, 0, 700, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(app.Main(), &r);
    return r.right - r.left == 700 && r.bottom - r.top == 600;
  }));
  RECT files_after = app.ControlRect(IDC_FILELIST);
  SIZE client_after = app.ClientSize();
  // The file list's bottom and right edges move by exactly the client area's growth, so the list
  // is anchored to the window's bottom-right.
  EXPECT_EQ(files_after.bottom - files_before.bottom, client_after.cy - client_before.cy);
  EXPECT_EQ(files_after.right - files_before.right, client_after.cx - client_before.cx);
}

TEST(MainWindow, SplitterMovesTheBoundaryAndRemembersIt) {
  Sandbox box("splitter");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  RECT content = app.ControlRect(IDC_CONTENTLIST), files = app.ControlRect(IDC_FILELIST);
  RECT exit_button = app.ControlRect(IDC_EXIT);
  // Client coordinates one pixel right of the content list fall in the gap between the lists,
  // which acts as the splitter on the main window itself.
  int x = content.right + 1, y = content.top + 20;
  // Press, a drag 30 pixels right and release are posted to the main window in this order;
  // MAKELPARAM packs x in the low word and y in the high word.
  PostMessageA(app.Main(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(app.Main(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(content.right + 30, y));
  PostMessageA(app.Main(), WM_LBUTTONUP, 0, MAKELPARAM(content.right + 30, y));
  // Waiting on the stored delta also ensures all three messages were handled before the rectangles
  // are read.
  ASSERT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "WindowLeftDelta") == "30"; }));
  EXPECT_EQ(app.ControlRect(IDC_CONTENTLIST).right, content.right + 30);
  // The file list's left edge follows the splitter while its right edge stays, so the list narrows
  // by 30; the exit button moves with the boundary.
  EXPECT_EQ(app.ControlRect(IDC_FILELIST).left, files.left + 30);
  EXPECT_EQ(app.ControlRect(IDC_FILELIST).right, files.right);
  EXPECT_EQ(app.ControlRect(IDC_EXIT).left, exit_button.left + 30);
  ASSERT_EQ(app.CloseAndWait(), 0u);
  // The next window starts with the same split.
  Velopak again(box);
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitMainWindow());
  // The stored delta of 30 is applied when the next window lays itself out.
  EXPECT_EQ(again.ControlRect(IDC_CONTENTLIST).right, content.right + 30);
}

TEST(MainWindow, FlatButtonReleasedOverAnotherSendsNothing) {
  Sandbox box("flatpress");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  HWND clear = app.Control(IDC_CLEAR), refresh = app.Control(IDC_REFRESH);
  LRESULT before = app.State(VPQ_COMMAND_COUNT);
  // The press goes to the clear button and the release to the refresh button, each in that
  // button's own client coordinates.
  PostMessageA(clear, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(refresh, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  app.Query(WM_NULL);
  app.Query(WM_NULL);
  // The unchanged count is read directly rather than waited for, since a wait for no change would
  // pass at once.
  EXPECT_EQ(app.State(VPQ_COMMAND_COUNT), before);
  // Pressed and released on the same button: its command arrives.
  PostMessageA(refresh, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(refresh, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // Each command the window handles adds one to the count, and the id of the last command is kept.
  EXPECT_TRUE(WaitFor([&] { return app.State(VPQ_COMMAND_COUNT) == before + 1; }));
  EXPECT_EQ(app.State(VPQ_LAST_COMMAND), IDC_REFRESH);
  // Released outside the button it was pressed on: nothing.
  PostMessageA(refresh, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // For a button narrower than 500 pixels, 500,5 lies outside its client area.
  PostMessageA(refresh, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  app.Query(WM_NULL);
  EXPECT_EQ(app.State(VPQ_COMMAND_COUNT), before + 1);
}

TEST(MainWindow, ContextButtonsFollowTheSelections) {
  ZipFolderFixture f("context");
  f.box.WriteFile("work\\big.001");
  ASSERT_TRUE(f.Start());
  Velopak& app = f.app;
  // With nothing selected, IDC_MULTI shows b_find and carries command 116, IDC_KEY shows b_wizard
  // with 260, and IDC_SEND shows no bitmap.
  EXPECT_TRUE(WaitFor([&] { return app.ButtonBitmap(IDC_MULTI) == "b_find"; }));
  EXPECT_EQ(app.ButtonBitmap(IDC_KEY), "b_wizard");
  EXPECT_EQ(app.ButtonBitmap(IDC_SEND), "");
  EXPECT_EQ(app.Query(VPM_QUERY_BUTTONCMD, IDC_MULTI), 116);
  EXPECT_EQ(app.Query(VPM_QUERY_BUTTONCMD, IDC_KEY), 260);

  // Unlike OpenZip, this adds a row to the selection without clearing the others and posts no
  // notification, so the WaitFor on the bitmap is what shows that the buttons follow the
  // selection.
  auto select = [&](int list, const char* row) {
    LRESULT i = app.RowIndex(list, row);
    SendMessageA(app.Control(list), LB_SETSEL, TRUE, i);
  };
  // A selected zip turns IDC_MULTI into b_split2 (169) and IDC_KEY into b_key (183).
  select(IDC_ZIPLIST, "one.zip");
  EXPECT_TRUE(WaitFor([&] { return app.ButtonBitmap(IDC_MULTI) == "b_split2"; }));
  EXPECT_EQ(app.ButtonBitmap(IDC_KEY), "b_key");
  EXPECT_EQ(app.Query(VPM_QUERY_BUTTONCMD, IDC_MULTI), 169);
  EXPECT_EQ(app.Query(VPM_QUERY_BUTTONCMD, IDC_KEY), 183);
  // With the zip still selected, a selected .001 file in the working folder turns IDC_MULTI into
  // b_merge2 (170) and IDC_KEY back into b_wizard.
  select(IDC_FILELIST, "big.001");
  EXPECT_TRUE(WaitFor([&] { return app.ButtonBitmap(IDC_MULTI) == "b_merge2"; }));
  EXPECT_EQ(app.ButtonBitmap(IDC_KEY), "b_wizard");
  EXPECT_EQ(app.Query(VPM_QUERY_BUTTONCMD, IDC_MULTI), 170);
}

// The first visible window among those TopWindowsOf returns for this process and the class
// "BCLASS", or nullptr when none is visible.
HWND VisibleBalloon(DWORD pid) {
  for (HWND h : TopWindowsOf(pid, "BCLASS"))
    if (IsWindowVisible(h)) return h;
  return nullptr;
}

// Moves the real cursor to the control's centre; GetWindowRect gives screen coordinates, as
// SetCursorPos needs.
void PointAt(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(MainWindow, HoverHelpFillsTheInfoLineAndShowsABalloonOverButtonsOnly) {
  Sandbox box("hover");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  // The window is brought to the foreground before the cursor is moved over it.
  SetForegroundWindow(app.Main());
  PointAt(app.Control(IDC_REFRESH));
  // The info line text is compared exactly, trailing spaces included.
  EXPECT_TRUE(WaitFor([&] { return app.Text(IDC_INFO2) == "Refresh view (or sync here)   "; }));
  EXPECT_TRUE(WaitFor([&] { return VisibleBalloon(app.Pid()) != nullptr; }));
  // Over a list: its help text, but no balloon.
  PointAt(app.Control(IDC_FILELIST));
  EXPECT_TRUE(
      WaitFor([&] { return app.Text(IDC_INFO2) == "Working folder: click to select files or change folder  "; }));
  // Checked at once and then for 1500 ms: EXPECT_FALSE on WaitFor passes only if no balloon shows
  // during that whole time.
  EXPECT_EQ(VisibleBalloon(app.Pid()), nullptr);
  EXPECT_FALSE(WaitFor([&] { return VisibleBalloon(app.Pid()) != nullptr; }, 1500ms));
  // Popup help off: texts still come, balloons do not.
  app.SendCommand(IDM_BALLOONS);
  EXPECT_EQ(box.ReadSetting("Paths", "Balloons"), "0");
  PointAt(app.Control(IDC_EXIT));
  EXPECT_TRUE(WaitFor([&] { return app.Text(IDC_INFO2) == "Exit program or cancel process   "; }));
  EXPECT_FALSE(WaitFor([&] { return VisibleBalloon(app.Pid()) != nullptr; }, 1500ms));
  // Leaves the cursor at the screen's top-left corner, off the window.
  SetCursorPos(0, 0);
}

// A long copy makes the window busy: the exit button turns into cancel, and pressing it cancels the
// copy instead of ending the program.
TEST(MainWindow, BusyStateTurnsExitIntoCancel) {
  Sandbox box("busy");
  box.MakeFolder("left");
  box.WriteSetting("Paths", "lastmode", "2");  // copy mode
  box.WriteSetting("Paths", "CopyPrompt", "0");
  // A large sparse source: reading it is quick, writing the copy takes a while.
  ASSERT_TRUE(MakeSparseFile(box.Path("work\\big.bin"), 768LL << 20));
  // The left folder receives the copy of the working folder's selected file, as the final check on
  // left\big.bin shows.
  box.RememberFolders(box.Path("left"), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_EQ(app.ButtonBitmap(IDC_EXIT), "b_exit");
  ASSERT_TRUE(app.Select(IDC_FILELIST, {"big.bin"}));
  app.Command(IDC_ZIP);
  // VPQ_BUSY reads 1 while the copy runs; only then is the exit button expected to show b_cancel.
  ASSERT_TRUE(WaitFor([&] { return app.State(VPQ_BUSY) == 1; }, 20s));
  EXPECT_EQ(app.ButtonBitmap(IDC_EXIT), "b_cancel");
  EXPECT_FALSE(app.State(VPQ_CANCEL_FLAG));
  // While busy, Exit brings up a "Velopak" dialog instead of closing. After OK the program keeps
  // running, the cancel flag is set and the exit button shows b_exit again.
  app.Command(IDC_EXIT);
  auto msg = app.WaitDialog("Velopak");
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Transaction cancelled at your request.");
  app.PressButton(msg->hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return app.State(VPQ_BUSY) == 0 && app.State(VPQ_PROGRESS_SHOWN) == 0; }));
  EXPECT_TRUE(app.Running());
  EXPECT_TRUE(app.State(VPQ_CANCEL_FLAG));
  EXPECT_EQ(app.ButtonBitmap(IDC_EXIT), "b_exit");
  EXPECT_TRUE(WaitFor([&] { return !PathExists(box.Path("left\\big.bin")); })) << "the partial copy is removed";
}

TEST(MainWindow, TipAfterLasttipNineteenIsTipOne) {
  Sandbox box("tips");
  // Tips 1 shows the tips dialog at start. After lasttip 19 the next tip shown is tip 1, and
  // lasttip is rewritten to 1 as it is shown.
  box.WriteSetting("Paths", "Tips", "1");
  box.WriteSetting("Paths", "lasttip", "19");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  HWND tips = nullptr;
  // The dialog is found as a visible dialog of the process whose caption is "Tips".
  ASSERT_TRUE(WaitFor([&] {
    for (HWND h : DialogsOf(app.Pid()))
      if (IsWindowVisible(h) && WindowText(h) == "Tips") tips = h;
    return tips != nullptr;
  }));
  // rfind at position 0 compares only the start of the tip text.
  EXPECT_EQ(WindowText(GetDlgItem(tips, IDC_TIPTEXT)).rfind("The Clone Wizard will help you", 0), 0u);
  EXPECT_EQ(box.ReadSetting("Paths", "lasttip"), "1");
  // A Next click is posted as the BN_CLICKED the button would send, and lasttip advances to 2.
  PostMessageA(tips, WM_COMMAND, MAKEWPARAM(IDC_NEXTTIP, BN_CLICKED), LPARAM(GetDlgItem(tips, IDC_NEXTTIP)));
  EXPECT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "lasttip") == "2"; }));
  EXPECT_EQ(WindowText(GetDlgItem(tips, IDC_TIPTEXT)).rfind(".ZIP files are shown on left side", 0), 0u);
  // Ticking "Don't display tips next time." and OK turns tips off.
  SendMessageA(GetDlgItem(tips, IDC_NOTIPS), BM_SETCHECK, BST_CHECKED, 0);
  app.PressButton(tips, IDOK);
  EXPECT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "Tips") == "0"; }));
}

// A zip with setup.exe at its top level offers the install helper, with "display this message in
// the future" ticked.  Unticking it and answering No turns the offer off: the option's menu check
// follows, and the next such zip is opened without the offer.
TEST(MainWindow, InstallHelperOfferTurnedOffFromItsDialogIsNotShownAgain) {
  Sandbox box("ihelp");
  box.MakeFolder("zips");
  box.MakeFolder("kit");
  box.WriteFile("kit\\setup.exe", "not really");
  box.WriteFile("kit\\readme.txt", "read me");
  // MakeZip runs in the kit folder with "-q", the archive path and then the names to add. inst.zip
  // gets both files and again.zip only setup.exe, each at the top level.
  ASSERT_TRUE(MakeZip(box.Path("kit"), "-q " + box.Path("zips\\inst.zip") + " setup.exe readme.txt"));
  ASSERT_TRUE(MakeZip(box.Path("kit"), "-q " + box.Path("zips\\again.zip") + " setup.exe"));
  // ihelp 1 turns the offer on at start, as the IDM_IHELP_ON check shows.
  box.WriteSetting("Paths", "ihelp", "1");
  box.RememberFolders(box.Path("zips"), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_TRUE(app.MenuChecked(IDM_IHELP_ON));
  // The content rows come back sorted by name, readme.txt before setup.exe.
  OpenZip(app, "inst.zip", {"readme.txt", "setup.exe"});
  auto offer = app.WaitDialog("Install Helper");
  ASSERT_TRUE(offer);
  EXPECT_EQ(DialogItemText(offer->hwnd, IDC_GEN_TITLE),
            "Zip file appears to contain installable software.  Do you want me to unzip all files and run setup.exe ?");
  HWND future = GetDlgItem(offer->hwnd, IDC_GEN_FUTURE);
  // The "future" box starts ticked; unticking it before No is what turns the offer off.
  EXPECT_EQ(SendMessageA(future, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(future, BM_SETCHECK, BST_UNCHECKED, 0);
  app.PressButton(offer->hwnd, IDNO);
  EXPECT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "ihelp") == "0"; }));
  EXPECT_TRUE(WaitFor([&] { return app.MenuChecked(IDM_IHELP_OFF); }));
  EXPECT_FALSE(app.MenuChecked(IDM_IHELP_ON));
  EXPECT_EQ(app.State(VPQ_JOB_RUNNING), 0) << "No starts nothing";

  // A second zip with setup.exe at its top level, opened after the offer was turned off.
  OpenZip(app, "again.zip", {"setup.exe"});
  EXPECT_EQ(app.State(VPQ_INSTALLER), 2);
  // WaitDialog with an empty title must find nothing within 1500 ms.
  EXPECT_FALSE(app.WaitDialog("", 1500ms)) << "no offer";
}

// Commands that rebuild the window: the new window carries the changed setting.
TEST(MainWindow, SelectStyleViewOptionsAndSystemFontRebuildTheWindow) {
  Sandbox box("rebuild");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  // Each rebuilding command destroys the main window. The lambda waits for the old handle to die
  // and then for a new main window, and is true only if both happen.
  auto rebuild = [&](int command) {
    HWND old = app.Main();
    app.Command(command);
    return WaitFor([&] { return !IsWindow(old); }) && app.WaitMainWindow();
  };
  auto list_style = [&] { return GetWindowLongA(app.Control(IDC_FILELIST), GWL_STYLE); };
  // One-click selection, the default, gives the file list LBS_MULTIPLESEL; the extended style
  // replaces it with LBS_EXTENDEDSEL and stores SelectStyle 1.
  EXPECT_TRUE(list_style() & LBS_MULTIPLESEL);
  EXPECT_TRUE(app.MenuChecked(IDM_SELECT_ONECLICK));

  ASSERT_TRUE(rebuild(IDM_SELECT_EXTENDED));
  EXPECT_EQ(box.ReadSetting("Paths", "SelectStyle"), "1");
  EXPECT_TRUE(list_style() & LBS_EXTENDEDSEL);
  EXPECT_NE(app.Control(IDC_ZIP), nullptr);  // the same view
  EXPECT_TRUE(app.MenuChecked(IDM_SELECT_EXTENDED));
  EXPECT_FALSE(app.MenuChecked(IDM_SELECT_ONECLICK));

  // The system-font command also rebuilds the window, storing useSysFont 1, and keeps the
  // full-controls view.
  ASSERT_TRUE(rebuild(IDM_SYSFONT));
  EXPECT_EQ(box.ReadSetting("Paths", "useSysFont"), "1");
  EXPECT_TRUE(app.MenuChecked(IDM_SYSFONT));
  EXPECT_NE(app.Control(IDC_ZIP), nullptr);

  // View options: 171 and 173 only store the choice; 172 switches to the container view.
  app.SendCommand(IDM_VIEW_ZIPFILES);
  // View 2 moves the menu check from IDM_VIEW_FULL to IDM_VIEW_ZIPFILES.
  EXPECT_EQ(box.ReadSetting("Paths", "View"), "2");
  EXPECT_TRUE(app.MenuChecked(IDM_VIEW_ZIPFILES));
  EXPECT_FALSE(app.MenuChecked(IDM_VIEW_FULL));
  // The container view then stores View 1 and replaces IDC_ZIP with the IDC_FULLVIEW button.
  ASSERT_TRUE(rebuild(IDM_VIEW_CONTAINER));
  EXPECT_EQ(box.ReadSetting("Paths", "View"), "1");
  EXPECT_EQ(app.Control(IDC_ZIP), nullptr);
  EXPECT_NE(app.Control(IDC_FULLVIEW), nullptr);
  EXPECT_TRUE(app.MenuChecked(IDM_VIEW_CONTAINER));
}

TEST(MainWindow, ResetWindowSizeForgetsPositionsAndRebuildsTheSameView) {
  Sandbox box("resetsize");
  // A saved rectangle and a splitter offset of 20 are in place before the start, so the reset has
  // something to clear.
  box.WriteSetting("Paths", "WindowPosA", "50,50,800,700");
  box.WriteSetting("Paths", "WindowLeftDelta", "20");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  HWND old = app.Main();
  // IDM_RESETSIZE rebuilds the window like the view commands, and is waited for the same way.
  app.Command(IDM_RESETSIZE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(old); }));
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_NE(app.Control(IDC_ZIP), nullptr);  // still the full-controls view
  // The splitter offset is stored as 0, and the client width is back to the full view's 288 dialog
  // units.
  EXPECT_EQ(box.ReadSetting("Paths", "WindowLeftDelta"), "0");
  RECT full = DialogUnitsToPixels(288, 225);
  EXPECT_EQ(app.ClientSize().cx, full.right);
}

}  // namespace
}  // namespace vpt
