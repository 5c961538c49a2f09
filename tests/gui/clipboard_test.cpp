// The clipboard and drag-and-drop with other programs: a second process (clip_helper) reads and
// writes the file-drop format, posts WM_DROPFILES and drags files with OLE; Copy, Cut and Paste,
// moves only after their copy, drops onto the lists, onto a folder row and onto a zip.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <ole2.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

const char kChangeFolderQuestion[] =
    "Do you want to change the working folder to the source of your\nselected files (above)?\n\nIf you meant to "
    "MOVE files to current working folder, click 'No'.\nIf NONE of the above, click 'Cancel'.";

std::string HelperExe() {
  return TestProgramPath("clip_helper.exe");
}

// Runs clip_helper with `args` (UTF-8) and returns its exit code (-1 when it did not end).
int RunHelper(const std::string& args) {
  std::wstring line = Wide("\"" + HelperExe() + "\" " + args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  DWORD code = DWORD(-1);
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return int(code);
}

// Starts clip_helper with `args` without waiting for it.
PROCESS_INFORMATION StartHelper(const std::string& args) {
  std::wstring line = Wide("\"" + HelperExe() + "\" " + args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  return pi;
}

std::string Quoted(const std::vector<std::string>& paths) {
  std::string args;
  for (const std::string& p : paths) args += " \"" + p + "\"";
  return args;
}

void EmptyTheClipboard() {
  for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(50);
  EmptyClipboard();
  CloseClipboard();
}

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyTheClipboard();
    box_.MakeFolder("zips");
    box_.MakeFolder("src");
    box_.WriteSetting("Paths", "CopyPrompt", "0");
    box_.WriteSetting("Paths", "OverPrompt", "0");
    box_.WriteSetting("Paths", "ihelp", "0");
  }
  // Later tests of the session must not find these files on the clipboard.
  void TearDown() override { EmptyTheClipboard(); }

  void Start() {
    box_.RememberFolders(box_.Path("zips"), box_.Work());
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.WaitMainWindow());
  }
  std::string Work(const std::string& rel) const { return box_.Path("work\\" + rel); }
  std::string Zips(const std::string& rel) const { return box_.Path("zips\\" + rel); }
  std::string Src(const std::string& rel) const { return box_.Path("src\\" + rel); }

  // What the clipboard offers other programs: the effect, then the paths.
  std::vector<std::string> ClipboardSeenByAnotherProgram() {
    std::string out = box_.Path("clip.txt");
    DeleteFileA(out.c_str());
    int code = RunHelper("get \"" + out + "\"");
    if (code != 0) return {"exit " + std::to_string(code)};
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(out));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The screen point at the middle of the first row of list `id`, or of the row showing `row`.
  POINT ScreenPointOf(int id, const std::string& row = "") const {
    HWND list = app_.Control(id);
    RECT r{};
    int index = 0;
    if (!row.empty()) {
      auto items = app_.ListItems(id);
      index = int(std::find(items.begin(), items.end(), row) - items.begin());
    }
    SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    POINT p{std::min<LONG>(r.left + 30, (r.left + r.right) / 2), (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
  }
  // Puts the pointer over list `id` with the window in front, as a user pasting there would.
  void HoldCursorOver(int id, const std::string& row = "") {
    SetForegroundWindow(app_.Main());
    POINT p = ScreenPointOf(id, row);
    SetCursorPos(p.x, p.y);
    ASSERT_TRUE(WaitFor([&] { return WindowFromPoint(p) == app_.Control(id); }, 5s));
  }
  // The mark row `row` of the file list shows: 1 copy, 2 cut, 0 none.
  LRESULT Mark(const std::string& row) const {
    auto items = app_.ListItems(IDC_FILELIST);
    auto at = std::find(items.begin(), items.end(), row);
    if (at == items.end()) return -1;
    return app_.Query(VPM_QUERY_ROWMARK, IDC_FILELIST, LPARAM(at - items.begin()));
  }
  // A key as typed into list `id`: Ctrl+C, Ctrl+X and Ctrl+V arrive as their control characters.
  void Type(int id, char control) { app_.PostChar(id, WPARAM(control)); }

  void Answer(const std::string& text, int button) {
    auto box = app_.WaitMessageBox();
    ASSERT_TRUE(box) << text;
    EXPECT_EQ(box->text, text);
    app_.PressButton(box->hwnd, button);
  }
  bool WaitIdle() {
    return WaitFor([&] {
      return app_.State(VPQ_BUSY) == 0 && app_.State(VPQ_PROGRESS_SHOWN) == 0 && app_.State(VPQ_JOB_RUNNING) == 0 &&
             DialogsOf(app_.Pid()).empty();
    });
  }
  // The zip job started by a drop or paste ran to its end.
  bool WaitZipJob() {
    WaitFor([&] { return app_.State(VPQ_JOB_RUNNING) == 1; }, 10s);
    return WaitFor([&] { return app_.State(VPQ_JOB_RUNNING) == 0 && app_.State(VPQ_BUSY) == 0; }, 60s);
  }
  // pack.zip in the zip folder, holding old.txt.
  void MakePack() {
    box_.WriteFile("src\\old.txt", "old");
    ASSERT_TRUE(MakeZip(box_.Path("src"), "-q " + Zips("pack.zip") + " old.txt"));
    DeleteFileA(Src("old.txt").c_str());
  }

  Sandbox box_{"clip"};
  Velopak app_{box_};
};

TEST_F(Clipboard, CopyAndCutOfferTheSelectedRowsToOtherPrograms) {
  box_.WriteFile("work\\a.txt", "alpha");
  box_.WriteFile("work\\b.txt", "beta");
  box_.WriteFile("work\\Grüße_日本.txt", "wide");
  box_.MakeFolder("work\\tree");
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_FILELIST, "a.txt"));
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "Grüße_日本.txt", "<tree>"}));
  Type(IDC_FILELIST, 0x03);
  ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, IDM_COPY) == 1; }));
  std::vector<std::string> seen = ClipboardSeenByAnotherProgram();
  std::set<std::string> paths(seen.begin() + (seen.empty() ? 0 : 1), seen.end());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "1") << "a copy offers the copy effect";
  EXPECT_EQ(paths, (std::set<std::string>{Work("a.txt"), Work("Grüße_日本.txt"), Work("tree")}));
  EXPECT_EQ(Mark("a.txt"), 1) << "rows on offer show the copy mark";
  EXPECT_EQ(Mark("<tree>"), 1);
  EXPECT_EQ(Mark("b.txt"), 0);

  Type(IDC_FILELIST, 0x18);
  ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, IDM_CUT) == 1; }));
  seen = ClipboardSeenByAnotherProgram();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "2") << "a cut offers a move";
  EXPECT_EQ(Mark("a.txt"), 2) << "and shows the cut mark";
  EXPECT_TRUE(PathExists(Work("a.txt"))) << "nothing moves before a paste";
  // A reader of the clipboard (a viewer) leaves the Cut on offer, well after the lists were read again.
  Sleep(2500);
  EXPECT_EQ(Mark("a.txt"), 2) << "the Cut is still on offer after being read";
  seen = ClipboardSeenByAnotherProgram();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "2");
  EXPECT_EQ(std::set<std::string>(seen.begin() + 1, seen.end()), paths);
  // That read lists the sides again 1.5 s later, which clears their selection: let it pass before
  // selecting rows for the next step.
  Sleep(2500);

  // Another program's copy replaces the group on offer: shown with a Copy, which nothing clears by itself.
  // (The lists were read again meanwhile, which clears their selection.)
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "Grüße_日本.txt", "<tree>"}));
  app_.Command(IDM_COPY);
  ASSERT_TRUE(WaitFor([&] { return Mark("a.txt") == 1; })) << "the Copy replaced the Cut";
  ASSERT_EQ(RunHelper("put 1" + Quoted({Work("b.txt")})), 0);
  EXPECT_TRUE(WaitFor([&] { return Mark("a.txt") == 0; }));

  // With nothing selected there is nothing to offer.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {}));
  app_.Command(IDM_COPY);
  Answer("Nothing selected!", IDOK);
}

TEST_F(Clipboard, PasteFromAnotherProgramCopiesOrMovesIntoTheListUnderTheCursor) {
  box_.WriteFile("src\\one.txt", "first");
  box_.WriteFile("src\\Grüße.txt", "grüße");
  box_.MakeFolder("src\\deep");
  box_.WriteFile("src\\deep\\two.txt", "second");
  Start();
  // Nothing on the clipboard.
  HoldCursorOver(IDC_FILELIST);
  Type(IDC_FILELIST, 0x16);
  Answer("No file group found on clipboard.", IDOK);

  ASSERT_EQ(RunHelper("put 1" + Quoted({Src("one.txt"), Src("Grüße.txt"), Src("deep")})), 0);
  HoldCursorOver(IDC_FILELIST);
  Type(IDC_FILELIST, 0x16);
  ASSERT_TRUE(WaitFor([&] { return PathExists(Work("deep\\two.txt")); }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(Work("one.txt")), "first");
  EXPECT_EQ(ReadWholeFile(Work("Grüße.txt")), "grüße");
  EXPECT_EQ(ReadWholeFile(Work("deep\\two.txt")), "second");
  EXPECT_TRUE(PathExists(Src("one.txt"))) << "a copy leaves the sources";

  // The other program's Cut: the paste moves, into the zip folder under the cursor.
  ASSERT_EQ(RunHelper("put 2" + Quoted({Src("one.txt"), Src("deep")})), 0);
  HoldCursorOver(IDC_ZIPLIST);
  Type(IDC_ZIPLIST, 0x16);
  ASSERT_TRUE(WaitFor([&] { return PathExists(Zips("deep\\two.txt")) && !PathExists(Src("one.txt")); }));
  EXPECT_EQ(ReadWholeFile(Zips("one.txt")), "first");
  EXPECT_FALSE(PathExists(Src("deep")));
}

TEST_F(Clipboard, CutAndPasteMovesOnlyWhatWasCopied) {
  box_.WriteSetting("Paths", "OverPrompt", "1");
  box_.WriteFile("work\\a.txt", "alpha");
  box_.WriteFile("work\\b.txt", "beta");
  box_.WriteFile("zips\\b.txt", "older");
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_FILELIST, "a.txt"));
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "b.txt"}));
  Type(IDC_FILELIST, 0x18);
  ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, IDM_CUT) == 1; }));
  HoldCursorOver(IDC_ZIPLIST);
  Type(IDC_ZIPLIST, 0x16);
  // b.txt is there already: the user keeps the old one, so its source must stay.
  auto dlg = app_.WaitDialog("Overwrite File?");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(PathExists(Work("b.txt")));
  app_.PressButton(dlg->hwnd, IDC_OVER_NO);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(Zips("a.txt")), "alpha");
  EXPECT_FALSE(PathExists(Work("a.txt"))) << "moved";
  EXPECT_EQ(ReadWholeFile(Work("b.txt")), "beta") << "not copied, so not deleted";
  EXPECT_EQ(ReadWholeFile(Zips("b.txt")), "older");
}

TEST_F(Clipboard, CutAndPasteAcrossDrivesCopiesThenDeletesTheSources) {
  // The sandbox is on C:; the Linux root is drive Z:.
  std::string other = "Z:\\tmp\\vpgui-clipmove-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  box_.MakeFolder("work\\tree");
  box_.MakeFolder("work\\tree\\deep");
  box_.WriteFile("work\\tree\\x.txt", "ex");
  box_.WriteFile("work\\tree\\deep\\y.txt", "why");
  box_.RememberFolders(other, box_.Work());
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  // A click on a folder row would open it: the row is only selected.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"<tree>"}));
  Type(IDC_FILELIST, 0x18);
  ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, IDM_CUT) == 1; }));
  HoldCursorOver(IDC_ZIPLIST);
  Type(IDC_ZIPLIST, 0x16);
  ASSERT_TRUE(WaitFor([&] { return !PathExists(Work("tree")); }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(other + "\\tree\\x.txt"), "ex");
  EXPECT_EQ(ReadWholeFile(other + "\\tree\\deep\\y.txt"), "why");
  DeleteFileA((other + "\\tree\\deep\\y.txt").c_str());
  DeleteFileA((other + "\\tree\\x.txt").c_str());
  RemoveDirectoryA((other + "\\tree\\deep").c_str());
  RemoveDirectoryA((other + "\\tree").c_str());
  RemoveDirectoryA(other.c_str());
}

TEST_F(Clipboard, PasteOntoTheZipListAddsTheFilesToTheSelectedZip) {
  MakePack();
  box_.WriteFile("src\\new.txt", "fresh");
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "pack.zip"));
  ASSERT_TRUE(WaitFor([&] { return !app_.ContentRows().empty(); }));
  ASSERT_EQ(RunHelper("put 1" + Quoted({Src("new.txt")})), 0);
  HoldCursorOver(IDC_ZIPLIST);
  Type(IDC_ZIPLIST, 0x16);
  ASSERT_TRUE(WaitZipJob());
  EXPECT_EQ(EntryNames(Zips("pack.zip")), (std::set<std::string>{"old.txt", "new.txt"}));
  EXPECT_TRUE(PathExists(Src("new.txt")));
}

TEST_F(Clipboard, DroppedFilesFromAProgramWithoutOle) {
  box_.WriteFile("src\\one.txt", "first");
  box_.WriteFile("src\\two.txt", "second");
  box_.MakeFolder("zips\\inbox");
  box_.WriteFile("work\\keep.txt", "kept");
  Start();
  auto post = [&](int list, const std::string& row, const std::vector<std::string>& paths) {
    POINT p = ScreenPointOf(list, row);
    ScreenToClient(app_.Main(), &p);
    char hwnd[32];
    snprintf(hwnd, sizeof hwnd, "%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(app_.Main())));
    return RunHelper(std::string("post ") + hwnd + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                     Quoted(paths));
  };
  // Onto a folder row of the zip list: copied into that folder.
  ASSERT_EQ(post(IDC_ZIPLIST, "<inbox>", {Src("one.txt")}), 0);
  ASSERT_TRUE(WaitFor([&] { return PathExists(Zips("inbox\\one.txt")); }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(PathExists(Src("one.txt")));
  // Onto the file list: the program asks whether to go to their folder; No moves them here.
  ASSERT_EQ(post(IDC_FILELIST, "keep.txt", {Src("two.txt")}), 0);
  auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, kChangeFolderQuestion);
  EXPECT_EQ(box->caption, box_.Path("src"));
  app_.PressButton(box->hwnd, IDNO);
  ASSERT_TRUE(WaitFor([&] { return PathExists(Work("two.txt")) && !PathExists(Src("two.txt")); }));
  EXPECT_EQ(ReadWholeFile(Work("two.txt")), "second");
  // Names that would leave their folder are never taken; the others are.
  ASSERT_EQ(post(IDC_FILELIST, "keep.txt", {Src("one.txt"), box_.Path("src\\..\\work\\keep.txt")}), 0);
  auto refused = app_.WaitMessageBox();
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->text.find("src\\..\\work\\keep.txt"), std::string::npos) << refused->text;
  app_.PressButton(refused->hwnd, IDOK);
  Answer(kChangeFolderQuestion, IDNO);
  ASSERT_TRUE(WaitFor([&] { return PathExists(Work("one.txt")); }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(Work("keep.txt")), "kept");
}

TEST_F(Clipboard, OleDropsFromAnotherProgram) {
  MakePack();
  box_.WriteFile("src\\one.txt", "first");
  box_.WriteFile("src\\two.txt", "second");
  box_.WriteFile("work\\keep.txt", "kept");
  box_.WriteSetting("Paths", "lastmode", "0");
  Start();
  auto drag = [&](int list, const std::string& row, const std::vector<std::string>& paths) {
    SetForegroundWindow(app_.Main());
    POINT p = ScreenPointOf(list, row);
    return RunHelper("drag " + std::to_string(p.x) + " " + std::to_string(p.y) + Quoted(paths));
  };
  // Onto a zip row: a zip job adds them.
  EXPECT_EQ(drag(IDC_ZIPLIST, "pack.zip", {Src("one.txt")}), 16 + DROPEFFECT_COPY);
  ASSERT_TRUE(WaitZipJob());
  EXPECT_EQ(EntryNames(Zips("pack.zip")), (std::set<std::string>{"old.txt", "one.txt"}));
  // Onto the file list without keys: the question, and Yes goes to their folder.
  EXPECT_EQ(drag(IDC_FILELIST, "keep.txt", {Src("two.txt")}), 16 + DROPEFFECT_LINK);
  Answer(kChangeFolderQuestion, IDYES);
  ASSERT_TRUE(WaitFor([&] { return app_.Text(IDC_WORKPATH) == box_.Path("src"); }));
  EXPECT_TRUE(PathExists(Src("two.txt")));
}

// Real mouse input through the system's queue.
void Mouse(POINT p, DWORD buttons = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = LONG(p.x * 65535 / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1));
  in.mi.dy = LONG(p.y * 65535 / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  SendInput(1, &in, sizeof in);
}

// The press on `start` and the first small moves (every second one `dy_per_step` lower) as one
// injection: nothing the program runs on a timer can come between the press and the moves.
void PressAndNudge(POINT start, int dy_per_step = 0) {
  const auto at = [](POINT p, DWORD buttons) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(p.x * 65535 / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(p.y * 65535 / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    return in;
  };
  std::vector<INPUT> inputs{at(start, MOUSEEVENTF_LEFTDOWN)};
  for (int step = 1; step <= 5; ++step)
    inputs.push_back(at(POINT{start.x + 2 * step, start.y + dy_per_step * step}, 0));
  SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

class MouseDrag : public Clipboard {
 protected:
  // Presses on `row` of list `from`, moves a few pixels so the drag starts, moves to `to` (waiting
  // there for `until` when given) and releases.
  // `start_dx` moves the press along the row (two presses on one spot would be a double click).
  void DragRow(int from, const std::string& row, POINT to, const std::function<bool()>& until = {}, int start_dx = 0) {
    SetForegroundWindow(app_.Main());
    POINT start = ScreenPointOf(from, row);
    start.x += start_dx;
    Mouse(start);
    PressAndNudge(start, 1);
    ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_DRAG_SOURCE) == from; }, 5s)) << "the drag did not start";
    for (int step = 1; step <= 8; ++step)
      Mouse(POINT{start.x + (to.x - start.x) * step / 8, start.y + (to.y - start.y) * step / 8});
    if (until) {
      EXPECT_TRUE(WaitFor(until, 5s)) << "the drag did not rest where it was taken";
    }
    Mouse(to, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_DRAG_SOURCE) == 0; }, 10s)) << "the drag did not end";
  }
  // What the program's open boxes say, for failure messages.
  std::string OpenBoxes() const {
    std::string text;
    for (HWND h : DialogsOf(app_.Pid())) {
      MessageBoxInfo info = ReadMessageBox(h);
      text += "\n[" + info.caption + "] " + info.text;
    }
    return text;
  }
  // pack.zip in the zip folder: data.bin (`data`) and docs/c.txt; zip mode.
  void MakeDataZip(const std::string& data) {
    WriteBytes(box_.Path("src\\data.bin"), data);
    box_.MakeFolder("src\\docs");
    box_.WriteFile("src\\docs\\c.txt", "gamma");
    ASSERT_TRUE(MakeZip(box_.Path("src"), "-q " + Zips("pack.zip") + " data.bin docs\\c.txt"));
    box_.WriteSetting("Paths", "lastmode", "0");
  }
  // Selects the rows of list `from` whose texts hold one of `parts`, drags them onto a window of
  // another program that takes the drop with `effect`, and returns the paths it received.
  std::vector<std::string> DragToAnotherProgram(int from, const std::vector<std::string>& parts, DWORD effect) {
    RECT mine;
    GetWindowRect(app_.Main(), &mine);
    POINT corner{20, mine.bottom + 10};
    if (corner.y + 130 > GetSystemMetrics(SM_CYSCREEN)) corner = POINT{mine.right + 10, 20};
    std::string out = box_.Path("dropped.txt");
    DeleteFileA(out.c_str());
    PROCESS_INFORMATION helper = StartHelper("target " + std::to_string(corner.x) + " " + std::to_string(corner.y) +
                                             " " + std::to_string(effect) + " \"" + out + "\"");
    EXPECT_TRUE(helper.hProcess);
    if (!helper.hProcess) return {};
    EXPECT_TRUE(WaitFor([] { return FindWindowW(L"ClipHelperTarget", nullptr) != nullptr; }));
    HWND list = app_.Control(from);
    auto rows = from == IDC_CONTENTLIST ? app_.ContentRows() : app_.ListItems(from);
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    int first = -1;
    for (int i = 0; i < int(rows.size()); ++i)
      for (const std::string& part : parts)
        if (rows[size_t(i)].find(part) != std::string::npos) {
          SendMessageW(list, LB_SETSEL, TRUE, i);
          if (first < 0) first = i;
        }
    EXPECT_GE(first, 0);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(std::max(first, 0)), LPARAM(&r));
    POINT start{r.left + 30, (r.top + r.bottom) / 2};
    ClientToScreen(list, &start);
    SetForegroundWindow(app_.Main());
    Mouse(start);
    PressAndNudge(start);
    EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_DRAG_SOURCE) == from; }, 5s)) << "the drag did not start";
    POINT to{corner.x + 80, corner.y + 60};
    for (int step = 1; step <= 8; ++step)
      Mouse(POINT{start.x + (to.x - start.x) * step / 8, start.y + (to.y - start.y) * step / 8});
    HWND target = FindWindowW(L"ClipHelperTarget", nullptr);
    // The drag loop under Wine can miss a move made before it polls the pointer; small moves
    // inside the target go on until the other program reports the drag over it.
    int wiggle = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
          if (WindowText(target) == "over") return true;
          if (++wiggle % 10 == 0) Mouse(POINT{to.x + (wiggle % 20 ? 3 : 0), to.y + (wiggle % 20 ? 2 : 0)});
          return false;
        },
        15s))
        << "the drag never reached it";
    Mouse(to);
    Mouse(to, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(WaitForSingleObject(helper.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(helper.hProcess, &code);
    CloseHandle(helper.hProcess);
    CloseHandle(helper.hThread);
    EXPECT_EQ(code, 0u) << "the other program got no drop" << OpenBoxes();
    EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_DRAG_SOURCE) == 0; }));
    std::vector<std::string> paths;
    std::istringstream in(ReadWholeFile(out));
    for (std::string line; std::getline(in, line);) paths.push_back(line);
    return paths;
  }
  LRESULT DropRowOf(int list, const std::string& row) const {
    auto items = app_.ListItems(list);
    return MAKELONG(int(std::find(items.begin(), items.end(), row) - items.begin()), list);
  }
};

TEST_F(MouseDrag, FilesDraggedOntoAZipRowAreAddedToIt) {
  MakePack();
  box_.WriteFile("work\\a.txt", "alpha");
  box_.WriteFile("work\\b.txt", "beta");
  box_.WriteSetting("Paths", "lastmode", "0");
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_FILELIST, "a.txt"));
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "b.txt"}));
  const LRESULT zip_row = DropRowOf(IDC_ZIPLIST, "pack.zip");
  DragRow(IDC_FILELIST, "a.txt", ScreenPointOf(IDC_ZIPLIST, "pack.zip"),
          [&] { return app_.State(VPQ_DROP_ROW) == zip_row; });
  ASSERT_TRUE(WaitZipJob());
  EXPECT_EQ(EntryNames(Zips("pack.zip")), (std::set<std::string>{"old.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), (std::vector<std::string>{"a.txt", "b.txt"}))
      << "the press that started the drag kept the selection";
  EXPECT_TRUE(PathExists(Work("a.txt"))) << "a copy";
}

TEST_F(MouseDrag, ContentRowsDraggedOntoTheFileListAreUnzippedThere) {
  std::string data = Noise(70000, 7);
  WriteBytes(box_.Path("src\\data.bin"), data);
  box_.WriteFile("src\\note.txt", "note");
  ASSERT_TRUE(MakeZip(box_.Path("src"), "-q " + Zips("pack.zip") + " data.bin note.txt"));
  box_.WriteFile("work\\keep.txt", "kept");
  box_.WriteSetting("Paths", "lastmode", "0");
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "pack.zip"));
  ASSERT_TRUE(WaitFor([&] { return app_.ContentRows().size() >= 2; }));
  auto rows = app_.ContentRows();
  auto data_row = std::find_if(rows.begin(), rows.end(),
                               [](const std::string& r) { return r.find("data.bin") != std::string::npos; });
  ASSERT_NE(data_row, rows.end());
  HWND content = app_.Control(IDC_CONTENTLIST);
  int index = int(data_row - rows.begin());
  SendMessageW(content, LB_SETSEL, TRUE, index);
  RECT r{};
  SendMessageW(content, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
  POINT start{r.left + 30, (r.top + r.bottom) / 2};
  ClientToScreen(content, &start);
  SetForegroundWindow(app_.Main());
  Mouse(start);
  PressAndNudge(start);
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_DRAG_SOURCE) == IDC_CONTENTLIST; }, 5s));
  POINT to = ScreenPointOf(IDC_FILELIST, "keep.txt");
  for (int step = 1; step <= 8; ++step)
    Mouse(POINT{start.x + (to.x - start.x) * step / 8, start.y + (to.y - start.y) * step / 8});
  Mouse(to, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitFor([&] { return PathExists(Work("data.bin")); }, 30s));
  ASSERT_TRUE(WaitZipJob());
  EXPECT_EQ(ReadWholeFile(Work("data.bin")), data) << "byte for byte";
  EXPECT_FALSE(PathExists(Work("note.txt"))) << "only the dragged row";
  EXPECT_EQ(EntryNames(Zips("pack.zip")), (std::set<std::string>{"data.bin", "note.txt"})) << "a copy";
}

TEST_F(MouseDrag, ContentRowsDraggedToAnotherProgramArriveAsUnzippedFiles) {
  std::string data = Noise(50000, 11);
  MakeDataZip(data);
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "pack.zip"));
  ASSERT_TRUE(WaitFor([&] { return app_.ContentRows().size() >= 2; }));
  // The docs row is on offer on the clipboard before the drag (not yet read by anyone).
  HWND content = app_.Control(IDC_CONTENTLIST);
  auto rows = app_.ContentRows();
  auto docs_row = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.find("docs") != std::string::npos; });
  ASSERT_NE(docs_row, rows.end());
  SendMessageW(content, LB_SETSEL, FALSE, -1);
  SendMessageW(content, LB_SETSEL, TRUE, docs_row - rows.begin());
  app_.Command(IDM_COPY);
  ASSERT_TRUE(WaitFor([&] { return app_.Query(VPM_QUERY_DISPATCHED, IDM_COPY) >= 1; }));

  std::vector<std::string> paths = DragToAnotherProgram(IDC_CONTENTLIST, {"data.bin", "docs"}, DROPEFFECT_COPY);
  ASSERT_EQ(paths.size(), 2u);
  std::sort(paths.begin(), paths.end());
  // Each offer is unzipped into a folder of its own below the temporary folder.
  const std::string own = paths[0].substr(0, paths[0].rfind('\\'));
  EXPECT_NE(own.find("~tmpunzp\\"), std::string::npos) << paths[0];
  EXPECT_EQ(paths[0], own + "\\data.bin");
  EXPECT_EQ(ReadWholeFile(paths[0]), data) << "byte for byte";
  EXPECT_EQ(paths[1], own + "\\docs") << "a folder row gives its folder once";
  EXPECT_EQ(ReadWholeFile(paths[1] + "\\c.txt"), "gamma");
  ASSERT_TRUE(WaitIdle()) << OpenBoxes();
  EXPECT_EQ(EntryNames(Zips("pack.zip")), (std::set<std::string>{"data.bin", "docs/c.txt"})) << "a copy";

  // The clipboard still hands over its own group, not what the drag rendered.
  std::vector<std::string> seen = ClipboardSeenByAnotherProgram();
  ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen) << OpenBoxes();
  EXPECT_EQ(seen[1].substr(seen[1].rfind('\\')), "\\docs");
  EXPECT_NE(seen[1].substr(0, seen[1].rfind('\\')), own) << "unzipped apart from the drag's files";
  EXPECT_EQ(ReadWholeFile(seen[1] + "\\c.txt"), "gamma");
  ASSERT_TRUE(WaitIdle()) << OpenBoxes();
}

// In mime mode the content rows are a mail's attachments: dragged out they arrive decoded, and a
// move leaves the mail as it was.
TEST_F(MouseDrag, AttachmentsDraggedToAnotherProgramArriveDecodedAndTheMailStays) {
  const std::string fixtures = VP_SOURCE_DIR "/tests/fixtures/mail/";
  const std::string mail = ReadWholeFile(fixtures + "basic.eml");
  ASSERT_FALSE(mail.empty());
  box_.WriteFile("zips\\letter.mim", mail);
  box_.WriteSetting("Paths", "lastmode", "4");
  Start();
  ASSERT_TRUE(WaitFor([&] { return app_.ClickRow(IDC_ZIPLIST, "letter.mim"); }));
  ASSERT_TRUE(WaitFor([&] { return app_.ContentRows().size() == 3; }, 20s));

  std::vector<std::string> paths = DragToAnotherProgram(IDC_CONTENTLIST, {"data.bin"}, DROPEFFECT_MOVE);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].substr(paths[0].rfind('\\')), "\\data.bin");
  EXPECT_EQ(ReadWholeFile(paths[0]), ReadWholeFile(fixtures + "expected/basic.1")) << "decoded byte for byte";
  ASSERT_TRUE(WaitIdle()) << OpenBoxes();
  EXPECT_EQ(ReadWholeFile(Zips("letter.mim")), mail) << "the mail is not changed by a move";
}

TEST_F(MouseDrag, MovedToAnotherProgramTheSourcesGo) {
  std::string data = Noise(30000, 5);
  MakeDataZip(data);
  box_.WriteFile("work\\a.txt", "alpha");
  box_.WriteFile("work\\b.txt", "beta");
  Start();
  // Content rows: the entries are removed from the zip by a job.
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "pack.zip"));
  ASSERT_TRUE(WaitFor([&] { return app_.ContentRows().size() >= 2; }));
  std::vector<std::string> paths = DragToAnotherProgram(IDC_CONTENTLIST, {"data.bin"}, DROPEFFECT_MOVE);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(ReadWholeFile(paths[0]), data);
  ASSERT_TRUE(WaitFor([&] { return EntryNames(Zips("pack.zip")) == std::set<std::string>{"docs/c.txt"}; }, 30s))
      << ::testing::PrintToString(EntryNames(Zips("pack.zip"))) << OpenBoxes();
  ASSERT_TRUE(WaitZipJob());
  // Files: deleted once the other program has them.
  paths = DragToAnotherProgram(IDC_FILELIST, {"a.txt"}, DROPEFFECT_MOVE);
  EXPECT_EQ(paths, std::vector<std::string>{Work("a.txt")});
  EXPECT_TRUE(WaitFor([&] { return !PathExists(Work("a.txt")); }));
  EXPECT_TRUE(PathExists(Work("b.txt")));
  ASSERT_TRUE(WaitIdle()) << OpenBoxes();

  // A source held open elsewhere cannot go: one message names it, the others still go.
  box_.WriteFile("work\\c.txt", "gamma");
  app_.Command(IDC_REFRESH);
  ASSERT_TRUE(WaitFor([&] { auto items = app_.ListItems(IDC_FILELIST); return std::count(items.begin(), items.end(), "c.txt") == 1; }));
  HANDLE held = CreateFileA(Work("b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  paths = DragToAnotherProgram(IDC_FILELIST, {"b.txt", "c.txt"}, DROPEFFECT_MOVE);
  EXPECT_EQ(paths.size(), 2u);
  auto box = app_.WaitMessageBox();
  CloseHandle(held);
  ASSERT_TRUE(box) << "the failed removal was not reported";
  EXPECT_NE(box->text.find("could not be removed"), std::string::npos) << box->text;
  EXPECT_NE(box->text.find(Work("b.txt")), std::string::npos) << box->text;
  EXPECT_EQ(box->text.find(Work("c.txt")), std::string::npos) << box->text;
  app_.PressButton(box->hwnd, IDOK);
  EXPECT_TRUE(PathExists(Work("b.txt")));
  EXPECT_FALSE(PathExists(Work("c.txt")));
}

TEST_F(MouseDrag, RowsDroppedOnAFolderRowOfTheirListAreCopiedThere) {
  box_.WriteFile("work\\a.txt", "alpha");
  box_.MakeFolder("work\\sub");
  Start();
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt"}));
  // Back onto the list itself: nothing happens.
  DragRow(IDC_FILELIST, "a.txt", ScreenPointOf(IDC_FILELIST, "a.txt"));
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(PathExists(Work("a_copy.txt")));
  EXPECT_FALSE(PathExists(Work("sub\\a.txt")));
  // Onto its folder row: copied into the folder.
  const LRESULT sub_row = DropRowOf(IDC_FILELIST, "<sub>");
  DragRow(
      IDC_FILELIST, "a.txt", ScreenPointOf(IDC_FILELIST, "<sub>"), [&] { return app_.State(VPQ_DROP_ROW) == sub_row; },
      12);
  ASSERT_TRUE(WaitFor([&] { return PathExists(Work("sub\\a.txt")); }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(Work("sub\\a.txt")), "alpha");
  EXPECT_EQ(ReadWholeFile(Work("a.txt")), "alpha");
}

TEST_F(MouseDrag, APressThatStaysSelectsTheRowAsUsual) {
  box_.WriteFile("work\\a.txt");
  box_.WriteFile("work\\b.txt");
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_FILELIST, "b.txt"));
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(app_.State(VPQ_DRAG_SOURCE), 0);
}

}  // namespace
}  // namespace vpt
