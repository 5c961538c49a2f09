// Sync of a zip with the working folder and of two folders, through the real sync dialog: which
// sides are selected, what is offered, disregard and consider all, duplicates, a sub-folder sync
// collapsed to the top level, and the jobs of the changed-items dialog checked on disk.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

// Sets a file's last-write time to a local date and time.
void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME st{WORD(year), WORD(month), 0, WORD(day), WORD(hour), WORD(minute), WORD(second), 0};
  FILETIME local, utc;
  SystemTimeToFileTime(&st, &local);
  LocalFileTimeToFileTime(&local, &utc);
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  SetFileTime(h, nullptr, nullptr, &utc);
  CloseHandle(h);
}

std::vector<std::string> DialogList(HWND dlg, int id) {
  return ListBoxItems(GetDlgItem(dlg, id));
}

void SelectAllIn(HWND dlg, int id) {
  SendMessageW(GetDlgItem(dlg, id), LB_SETSEL, TRUE, -1);
}

// A real drag with the left button from one screen point to another.
void Drag(POINT from, POINT to) {
  auto input = [](POINT p, DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(p.x * 65535 / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(p.y * 65535 / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return in;
  };
  SetCursorPos(from.x, from.y);
  INPUT down[2] = {input(from, MOUSEEVENTF_MOVE), input(from, MOUSEEVENTF_LEFTDOWN)};
  SendInput(2, down, sizeof(INPUT));
  std::this_thread::sleep_for(100ms);
  INPUT move[2] = {input({(from.x + to.x) / 2, to.y}, MOUSEEVENTF_MOVE), input(to, MOUSEEVENTF_MOVE)};
  SendInput(2, move, sizeof(INPUT));
  std::this_thread::sleep_for(100ms);
  INPUT up = input(to, MOUSEEVENTF_LEFTUP);
  SendInput(1, &up, sizeof(INPUT));
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// One side of a file: its content and local time.
struct Side {
  std::string content;
  int hour = 10, minute = 0, second = 0;
  int day = 10;
};
// A file of the zip (left) and of the working folder (right); an empty content leaves that side out.
struct Pair {
  std::string zip_name, disk_name;
  Side left, right;
};

class Sync : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("zips");
    box_.MakeFolder("stage");
    box_.RememberFolders(box_.Path("zips"), box_.Work());
    box_.WriteSetting("Paths", "CopyPrompt", "0");
    box_.WriteSetting("Paths", "ihelp", "0");
  }
  // Makes zips\<zip> from the left sides (with zip.exe, from a staging folder) and the working
  // folder's files from the right sides.
  void MakePairs(const std::string& zip, const std::vector<Pair>& pairs) {
    std::string names;
    for (const Pair& p : pairs) {
      if (!p.left.content.empty()) {
        std::string rel = "stage\\" + p.zip_name;
        box_.WriteFile(rel, p.left.content);
        SetLocalTime(box_.Path(rel), 2024, 3, p.left.day, p.left.hour, p.left.minute, p.left.second);
        names += " " + p.zip_name;
      }
      if (!p.right.content.empty()) {
        std::string rel = "work\\" + p.disk_name;
        box_.WriteFile(rel, p.right.content);
        SetLocalTime(box_.Path(rel), 2024, 3, p.right.day, p.right.hour, p.right.minute, p.right.second);
      }
    }
    ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + box_.Path("zips\\" + zip) + names));
    RecordPairs({{zip, box_.Work()}});
  }
  // Records the partner folders of pairs in vpwdirs.ini, as an earlier sync would have.
  void RecordPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::ofstream out(box_.Path("profile\\vpwdirs.ini"), std::ios::binary);
    out << "[work_from_zip]\r\n";
    for (const auto& [key, folder] : pairs) out << key << "=" << folder << "\r\n";
  }
  void Start() {
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.WaitMainWindow());
  }
  void OpenZip(const std::string& name) {
    ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {name}));
    PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(app_.Control(IDC_ZIPLIST)));
    ASSERT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "zipfile") == name; }));
    ASSERT_TRUE(WaitFor([&] { return !app_.ListItems(IDC_CONTENTLIST).empty(); }));
  }
  // The sync dialog once its scan has ended (its first button reads "OK").
  HWND WaitSyncDialog(const std::string& caption) {
    std::optional<MessageBoxInfo> dlg = app_.WaitDialog(caption, 20s);
    if (!dlg) return nullptr;
    HWND h = dlg->hwnd;
    if (WaitFor([&] { return DialogItemText(h, IDOK) == "OK"; }, 30s)) return h;
    for (HWND other : DialogsOf(app_.Pid()))
      if (IsWindowVisible(other)) ADD_FAILURE() << "open: \"" << WindowText(other) << "\"";
    return nullptr;
  }
  std::optional<MessageBoxInfo> Answer(const std::string& caption, int button) {
    auto box = app_.WaitDialog(caption);
    if (box) EXPECT_TRUE(app_.PressButton(box->hwnd, button)) << caption;
    return box;
  }
  std::string Zip(const std::string& name) const { return box_.Path("zips\\" + name); }
  // Starts, opens `zip` and syncs it; no folder is recorded for it, so the folder path dialog asks.
  HWND SyncUntilTheFolderDialog(const std::string& zip) {
    if (!app_.Start() || !app_.WaitMainWindow()) return nullptr;
    OpenZip(zip);
    app_.Command(IDC_SYNCUPD);
    auto dialog = app_.WaitDialog(zip);
    return dialog ? dialog->hwnd : nullptr;
  }

  Sandbox box_{"sync"};
  Velopak app_{box_};
};

// Both sides updated and added to: the newer side of each pair is selected, one-sided files are
// offered, equal stamps within the tolerance (also an hour apart) are left alone, equal stamps of
// different lengths are reported; the changed-items dialog then unzips and zips, checked on disk.
TEST_F(Sync, NewerSidesAreSelectedOneSidedFilesOfferedAndBothJobsRun) {
  MakePairs("proj.zip", {
                            {"same.txt", "same.txt", {"same"}, {"same", 10, 0, 4}},
                            {"zipnewer.txt", "zipnewer.txt", {"zip side", 12}, {"old disk", 10}},
                            {"disknewer.txt", "disknewer.txt", {"old zip"}, {"disk side", 10, 0, 6}},
                            {"dst.txt", "dst.txt", {"dst", 14}, {"dst", 15, 0, 2}},
                            {"sizes.txt", "sizes.txt", {"short"}, {"much longer"}},
                            {"README.TXT", "readme.txt", {"readme"}, {"readme"}},
                            {"onlyzip.txt", "", {"only in zip"}, {}},
                            {"", "onlydisk.txt", {}, {"only on disk"}},
                        });
  Start();
  OpenZip("proj.zip");
  app_.Command(IDC_SYNCUPD);
  auto mismatch = Answer("sizes.txt", IDOK);
  ASSERT_TRUE(mismatch) << "equal stamps with different lengths are reported";
  EXPECT_EQ(mismatch->text, "Date/time is the same but file lengths do not match for above file.");
  HWND dlg = WaitSyncDialog("proj.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(app_.Text(IDC_INFO1), "Updated only files shown.");
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWLEFT), std::vector<std::string>{"onlyzip.txt"});
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWRIGHT), std::vector<std::string>{"onlydisk.txt"});
  EXPECT_EQ(app_.SelectedItems(IDC_CONTENTLIST), std::vector<std::string>{"zipnewer.txt"});
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"disknewer.txt"});
  EXPECT_EQ(app_.State(VPQ_SYNC_STATE), 1);

  // Both offered files are taken; the changed-items dialog sees both sides.
  SelectAllIn(dlg, IDC_SYNC_NEWLEFT);
  SelectAllIn(dlg, IDC_SYNC_NEWRIGHT);
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  auto chg = app_.WaitDialog("proj.zip");
  ASSERT_TRUE(chg);
  EXPECT_EQ(DialogItemText(chg->hwnd, IDC_CHG_NOW), "Unzip/Zip Now");
  EXPECT_NE(DialogItemText(chg->hwnd, IDC_CHG_NOTE).find("BOTH SIDES"), std::string::npos);
  EXPECT_EQ(Sorted(DialogList(chg->hwnd, IDC_CHG_LIST)), (std::vector<std::string>{"onlyzip.txt", "zipnewer.txt"}));
  SendMessageW(GetDlgItem(chg->hwnd, IDC_CHG_OVERWRITE), BM_SETCHECK, BST_CHECKED, 0);
  ASSERT_TRUE(app_.PressButton(chg->hwnd, IDC_CHG_NOW));
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "AutoOverwrite") == "1"; }));

  // The unzip, then the zip: the folder and the zip's directory have the newer files.
  EXPECT_TRUE(WaitFor(
      [&] {
        return ReadText(box_.Path("work\\zipnewer.txt")) == "zip side" &&
               ReadText(box_.Path("work\\onlyzip.txt")) == "only in zip";
      },
      60s));
  ASSERT_TRUE(WaitFor(
      [&] {
        std::set<std::string> names = EntryNames(Zip("proj.zip"));
        return names.count("onlydisk.txt") == 1;
      },
      60s));
  std::map<std::string, uint32_t> sizes;
  for (const Entry& e : ZipEntries(Zip("proj.zip"))) sizes[e.name] = e.size;
  EXPECT_EQ(sizes["disknewer.txt"], std::string("disk side").size());
  EXPECT_EQ(sizes["zipnewer.txt"], std::string("zip side").size());
  EXPECT_EQ(sizes.count("same.txt"), 1u);
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 0 && app_.State(VPQ_JOB_RUNNING) == 0; }, 30s));

  // The pair is recorded for later syncs.
  const std::string dirs = ReadText(box_.Path("profile\\vpwdirs.ini"));
  EXPECT_NE(dirs.find("proj.zip=" + box_.Work()), std::string::npos) << dirs;
}

// "disregard" hides a right-only file from later syncs until "consider all"; "duplicates" lists the
// pairs of equal stamp and length on both sides.
TEST_F(Sync, DisregardThenConsiderAllAndDuplicates) {
  MakePairs("proj.zip", {
                            {"same.txt", "same.txt", {"same"}, {"same"}},
                            {"", "scratch.txt", {}, {"scratch"}},
                            {"", "Thumbs.db", {}, {"thumbs"}},
                            {"", "backup.zip", {}, {"not a real zip"}},
                        });
  Start();
  OpenZip("proj.zip");
  app_.Command(IDC_SYNCUPD);
  HWND dlg = WaitSyncDialog("proj.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWRIGHT), std::vector<std::string>{"scratch.txt"})
      << "Thumbs.db and a .zip file (the zip holds none) are never offered";
  SelectAllIn(dlg, IDC_SYNC_NEWRIGHT);
  SendMessageA(dlg, WM_COMMAND, IDC_SYNC_DISREGARD, 0);
  EXPECT_TRUE(DialogList(dlg, IDC_SYNC_NEWRIGHT).empty());
  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));

  app_.Command(IDC_SYNCUPD);
  dlg = WaitSyncDialog("proj.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(DialogList(dlg, IDC_SYNC_NEWRIGHT).empty()) << "the disregarded file stays hidden";
  PostMessageA(dlg, WM_COMMAND, IDC_SYNC_CONSIDERALL, 0);
  ASSERT_TRUE(WaitFor([&] { return DialogList(dlg, IDC_SYNC_NEWRIGHT) == std::vector<std::string>{"scratch.txt"}; }));

  PostMessageA(dlg, WM_COMMAND, IDC_SYNC_DUPLICATES, 0);
  ASSERT_TRUE(WaitFor([&] { return DialogItemText(dlg, IDC_SYNC_LEFTLABEL) == "Dup in:"; }));
  EXPECT_EQ(WindowText(dlg), "Files with duplicate time stamp & length:");
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWLEFT), std::vector<std::string>{"same.txt"});
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWRIGHT), std::vector<std::string>{"same.txt"});
  EXPECT_TRUE(app_.SelectedItems(IDC_FILELIST).empty());

  // The gap between the two lists is a splitter: dragging it moves the lists' common edge.
  RECT left, right;
  GetWindowRect(GetDlgItem(dlg, IDC_SYNC_NEWLEFT), &left);
  GetWindowRect(GetDlgItem(dlg, IDC_SYNC_NEWRIGHT), &right);
  SetForegroundWindow(dlg);
  WaitFor([&] { return GetForegroundWindow() == dlg; }, 2s);
  const POINT gap{(left.right + right.left) / 2, (left.top + left.bottom) / 2};
  Drag(gap, {gap.x + 40, gap.y});
  EXPECT_TRUE(WaitFor([&] {
    RECT now;
    GetWindowRect(GetDlgItem(dlg, IDC_SYNC_NEWLEFT), &now);
    return now.right > left.right + 30;
  })) << "the left list ends further right";
  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));
}

// A zip with a folder: with "collapse" recorded for it, the sync compares the whole trees and then
// shows one folder row per side, selected where a file below it was newer.
TEST_F(Sync, SubfolderSyncCollapsesToTheTopLevel) {
  box_.MakeFolder("stage\\docs");
  box_.MakeFolder("work\\docs");
  MakePairs("tree.zip", {
                            {"docs\\a.txt", "docs\\a.txt", {"a old"}, {"a newer", 13}},
                            {"docs\\b.txt", "docs\\b.txt", {"b"}, {"b"}},
                            {"top.txt", "top.txt", {"top"}, {"top"}},
                        });
  WritePrivateProfileStringA("SyncSubs", "tree.zip", "3", box_.Path("profile\\vpwsubsync.ini").c_str());
  Start();
  OpenZip("tree.zip");
  app_.Command(IDC_SYNCUPD);
  HWND dlg = WaitSyncDialog("tree.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(app_.State(VPQ_SYNC_STATE), 1);
  EXPECT_TRUE(Contains(app_.ListItems(IDC_FILELIST), "<docs>")) << "collapsed";
  EXPECT_FALSE(Contains(app_.ListItems(IDC_FILELIST), "docs\\a.txt"));
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"<docs>"});
  EXPECT_TRUE(app_.SelectedItems(IDC_CONTENTLIST).empty());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_SYNC_OPTIONS)));
  // Cancel gives the lists their normal view back.
  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));
  EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_SYNC_STATE) == 0; }));
  EXPECT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_FILELIST), "top.txt"); }));
}

// COPY/BROWSE mode syncs the zip folder with the working folder after its confirmation; the copy
// to the right is checked on disk.
TEST_F(Sync, FolderToFolderSyncCopiesTheNewerFile) {
  box_.WriteSetting("Paths", "OverPrompt", "0");
  box_.WriteFile("zips\\a.txt", "left newer");
  SetLocalTime(box_.Path("zips\\a.txt"), 2024, 3, 10, 12, 0, 0);
  box_.WriteFile("zips\\b.txt", "left only");
  box_.WriteFile("work\\a.txt", "right old");
  SetLocalTime(box_.Path("work\\a.txt"), 2024, 3, 10, 10, 0, 0);
  box_.WriteFile("work\\c.txt", "right only");
  RecordPairs({{box_.Path("zips"), box_.Work()}});
  Start();
  app_.Command(IDM_MODE_COPY);
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_MODE) == 2; }));
  app_.Command(IDC_SYNCUPD);
  ASSERT_TRUE(Answer("Sync Mode Confirmation:", IDYES));
  HWND dlg = WaitSyncDialog("zips - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWLEFT), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWRIGHT), std::vector<std::string>{"c.txt"});
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(app_.SelectedItems(IDC_FILELIST).empty());
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  auto chg = app_.WaitDialog(box_.Path("zips"));
  ASSERT_TRUE(chg);
  EXPECT_EQ(DialogItemText(chg->hwnd, IDC_CHG_NOW), "Copy Now ->");
  ASSERT_TRUE(app_.PressButton(chg->hwnd, IDC_CHG_NOW));
  EXPECT_TRUE(WaitFor([&] { return ReadText(box_.Path("work\\a.txt")) == "left newer"; }, 30s));
  EXPECT_FALSE(PathExists(box_.Path("work\\b.txt"))) << "an offered file not taken is not copied";
}

// "Compare contents": a pair whose times and lengths agree but whose data differ is not taken as
// equal; without it, it is.
TEST_F(Sync, CompareContentsFindsAPairWithEqualTimesAndDifferentData) {
  MakePairs("proj.zip", {
                            {"same.txt", "same.txt", {"aaaa"}, {"bbbb"}},
                            {"twin.txt", "twin.txt", {"cccc"}, {"cccc"}},
                        });
  Start();
  OpenZip("proj.zip");
  for (const char* contents : {"0", "1"}) {
    SCOPED_TRACE(contents);
    WritePrivateProfileStringA("SyncContents", "proj.zip", contents, box_.Path("profile\\vpwsubsync.ini").c_str());
    app_.Command(IDC_SYNCUPD);
    HWND dlg = WaitSyncDialog("proj.zip - possible added files...");
    ASSERT_TRUE(dlg);
    const std::vector<std::string> expected =
        contents[0] == '1' ? std::vector<std::string>{"same.txt"} : std::vector<std::string>{};
    EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), expected);
    EXPECT_TRUE(app_.SelectedItems(IDC_CONTENTLIST).empty());
    ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));
  }
}

std::string ThisComputer() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  return name;
}

// A run over every zip of the zip folder: each goes to its recorded folder, one recorded as
// always skipped is passed over, one with nothing to offer goes by without a stop, and the run
// says when it is complete.
TEST_F(Sync, MultiProjectRunSyncsEachZipWithItsFolderAndSkipsOne) {
  box_.MakeFolder("work\\a");
  box_.MakeFolder("work\\b");
  box_.MakeFolder("work\\c");
  box_.WriteFile("stage\\a1.txt", "a1");
  box_.WriteFile("stage\\c1.txt", "c1");
  SetLocalTime(box_.Path("stage\\c1.txt"), 2024, 3, 10, 10, 0, 0);
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zip("a.zip") + " a1.txt"));
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zip("b.zip") + " a1.txt"));
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zip("c.zip") + " c1.txt"));
  box_.WriteFile("work\\a\\a-only.txt", "on disk only");
  box_.WriteFile("work\\c\\c1.txt", "c1");
  SetLocalTime(box_.Path("work\\c\\c1.txt"), 2024, 3, 10, 10, 0, 0);
  RecordPairs({{"a.zip", box_.Path("work\\a")}, {"b.zip", "<skip>"}, {"c.zip", box_.Path("work\\c")}});
  Start();
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {}));
  app_.Command(IDC_SYNCUPD);
  HWND dlg = WaitSyncDialog("a.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(app_.State(VPQ_SYNC_STATE), 1);
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == box_.Path("work\\a"); }))
      << "a.zip's recorded folder";
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWRIGHT), std::vector<std::string>{"a-only.txt"});
  EXPECT_EQ(app_.ButtonBitmap(IDC_SYNCUPD), "b_syncnx");
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  auto done = app_.WaitDialog("Sync Status", 30s);
  ASSERT_TRUE(done) << "the run ends";
  EXPECT_EQ(done->text, "Multi-project sync scan complete.");
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == box_.Path("work\\c"); }))
      << "c.zip was synced; b.zip passed over";
  ASSERT_TRUE(app_.PressButton(done->hwnd, IDOK));
  EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_SYNC_STATE) == 0; }));
  EXPECT_EQ(app_.ButtonBitmap(IDC_SYNCUPD), "b_syncu");
  EXPECT_EQ(app_.ButtonBitmap(IDC_REFRESH), "b_reload");
}

// No folder recorded: the folder path dialog lists the computers of clone_folders.ini; a double
// click fills in that computer's clone path, which is created on confirmation and takes every
// entry; the path is then recorded for this computer, and the dialog offers it from then on.
TEST_F(Sync, PartnerFolderChosenFromAnotherComputerAndRecordedForThisOne) {
  const std::string target = box_.Path("work\\clone\\proj");
  const std::string clone_file = Zip("clone_folders.ini");
  WritePrivateProfileStringA("OTHERPC", "proj.zip", target.c_str(), clone_file.c_str());
  box_.WriteFile("stage\\x.txt", "from the zip");
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zip("proj.zip") + " x.txt"));
  HWND paths = SyncUntilTheFolderDialog("proj.zip");
  ASSERT_TRUE(paths);
  EXPECT_EQ(DialogList(paths, IDC_GEN_LIST), std::vector<std::string>{"OTHERPC"});
  SendDlgItemMessageA(paths, IDC_GEN_LIST, LB_SETCURSEL, 0, 0);
  PostMessageA(paths, WM_COMMAND, MAKEWPARAM(IDC_GEN_LIST, LBN_DBLCLK), LPARAM(GetDlgItem(paths, IDC_GEN_LIST)));
  ASSERT_TRUE(WaitFor([&] { return DialogItemText(paths, IDC_GEN_ENTRY) == target; }));
  ASSERT_TRUE(app_.PressButton(paths, IDOK));
  ASSERT_TRUE(Answer("Confirm Folder Path:", IDOK)) << "a path that does not exist is confirmed first";
  HWND dlg = WaitSyncDialog("proj.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(PathExists(target));
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == target; }));
  HWND left = GetDlgItem(dlg, IDC_SYNC_NEWLEFT);
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWLEFT), std::vector<std::string>{"x.txt"});
  EXPECT_EQ(SendMessageW(left, LB_GETSELCOUNT, 0, 0), 1) << "a new folder takes every entry";
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  auto chg = app_.WaitDialog("proj.zip");
  ASSERT_TRUE(chg);
  EXPECT_EQ(DialogItemText(chg->hwnd, IDC_CHG_NOW), "Unzip Now");
  ASSERT_TRUE(app_.PressButton(chg->hwnd, IDC_CHG_NOW));
  EXPECT_TRUE(WaitFor([&] { return ReadText(target + "\\x.txt") == "from the zip"; }, 60s));
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 0 && app_.State(VPQ_JOB_RUNNING) == 0; }, 30s));

  char recorded[MAX_PATH] = "";
  GetPrivateProfileStringA(ThisComputer().c_str(), "proj.zip", "", recorded, MAX_PATH, clone_file.c_str());
  EXPECT_EQ(recorded, target) << "this computer's entry";

  // Set folder: this computer is offered now, with its path.
  app_.Command(IDM_SETSOURCE);
  auto path_dialog = app_.WaitDialog("proj.zip");
  ASSERT_TRUE(path_dialog);
  paths = path_dialog->hwnd;
  std::vector<std::string> computers = DialogList(paths, IDC_GEN_LIST);
  auto mine = std::find(computers.begin(), computers.end(), ThisComputer());
  ASSERT_NE(mine, computers.end());
  SendDlgItemMessageA(paths, IDC_GEN_LIST, LB_SETCURSEL, WPARAM(mine - computers.begin()), 0);
  SetDlgItemTextA(paths, IDC_GEN_ENTRY, "");
  PostMessageA(paths, WM_COMMAND, MAKEWPARAM(IDC_GEN_LIST, LBN_DBLCLK), LPARAM(GetDlgItem(paths, IDC_GEN_LIST)));
  EXPECT_TRUE(WaitFor([&] { return DialogItemText(paths, IDC_GEN_ENTRY) == target; }));
  ASSERT_TRUE(app_.PressButton(paths, IDCANCEL));
}

// A recorded folder other than the working folder is offered in "Sync With"; one that is gone is
// reported, its record emptied, and the path dialog starts with it.
TEST_F(Sync, RecordedFolderIsOfferedOrReportedGone) {
  box_.MakeFolder("other");
  box_.WriteFile("stage\\x.txt", "x");
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zip("proj.zip") + " x.txt"));
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zip("lost.zip") + " x.txt"));
  RecordPairs({{"proj.zip", box_.Path("other")}, {"lost.zip", box_.Path("gone")}});
  Start();
  OpenZip("proj.zip");
  app_.Command(IDC_SYNCUPD);
  auto with = app_.WaitDialog("Sync With . . .");
  ASSERT_TRUE(with);
  EXPECT_EQ(DialogItemText(with->hwnd, IDC_GEN_TITLE), box_.Path("other"));
  EXPECT_EQ(DialogItemText(with->hwnd, IDC_GEN_ENTRY), box_.Work());
  ASSERT_TRUE(app_.PressButton(with->hwnd, IDYES));
  HWND dlg = WaitSyncDialog("proj.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == box_.Path("other"); }));
  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));

  OpenZip("lost.zip");
  app_.Command(IDM_GOTOSOURCE);
  auto gone = app_.WaitMessageBox();
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->caption, "lost.zip");
  EXPECT_NE(gone->text.find("no longer exists"), std::string::npos) << gone->text;
  EXPECT_NE(gone->text.find(box_.Path("gone")), std::string::npos) << gone->text;
  ASSERT_TRUE(app_.PressButton(gone->hwnd, IDOK));
  auto paths = app_.WaitDialog("lost.zip");
  ASSERT_TRUE(paths);
  EXPECT_EQ(DialogItemText(paths->hwnd, IDC_GEN_ENTRY), box_.Path("gone")) << "the old path, to re-create it";
  const std::string dirs = ReadText(box_.Path("profile\\vpwdirs.ini"));
  EXPECT_NE(dirs.find("lost.zip=\r\n"), std::string::npos) << dirs;
  ASSERT_TRUE(app_.PressButton(paths->hwnd, IDCANCEL));
}

// Pause: the refresh button becomes Sync-Now, which syncs with the folder of that moment.
TEST_F(Sync, PauseThenSyncNowUsesTheCurrentFolder) {
  box_.WriteFile("stage\\x.txt", "x");
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zip("proj.zip") + " x.txt"));
  HWND paths = SyncUntilTheFolderDialog("proj.zip");
  ASSERT_TRUE(paths);
  ASSERT_TRUE(app_.PressButton(paths, IDNO));
  ASSERT_TRUE(Answer("Sync Folder Not Recorded", IDOK));
  EXPECT_TRUE(WaitFor([&] { return app_.ButtonBitmap(IDC_REFRESH) == "b_syncnow"; }));
  EXPECT_EQ(app_.Query(VPM_QUERY_BUTTONCMD, IDC_REFRESH), IDM_SYNCMORE_FIRST);
  app_.Command(IDM_SYNCMORE_FIRST);
  HWND dlg = WaitSyncDialog("proj.zip - possible added files...");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWLEFT), std::vector<std::string>{"x.txt"});

  // The help pages: the chooser, then a page beside the dialog whose button acts in the dialog.
  PostMessageA(dlg, WM_COMMAND, IDC_SYNC_HELP, 0);
  ASSERT_TRUE(Answer("Sync Help", IDNO));
  auto page = app_.WaitDialog("Sync Help: destination or restore");
  ASSERT_TRUE(page);
  PostMessageA(page->hwnd, WM_COMMAND, IDC_SYNC_SELECTLEFT, 0);
  EXPECT_TRUE(WaitFor([&] { return SendDlgItemMessageW(dlg, IDC_SYNC_NEWLEFT, LB_GETSELCOUNT, 0, 0) == 1; }));
  ASSERT_TRUE(app_.PressButton(page->hwnd, IDOK));

  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));
  EXPECT_EQ(app_.ButtonBitmap(IDC_REFRESH), "b_reload");
  const std::string dirs = ReadText(box_.Path("profile\\vpwdirs.ini"));
  EXPECT_NE(dirs.find("proj.zip=" + box_.Work()), std::string::npos) << dirs;
}

// Copy mode with folder shortcuts in the zip folder: each folder is synced with its recorded
// partner in turn, and the zip folder of before comes back at the end.
TEST_F(Sync, MultiFolderRunSyncsEachShortcutsFolder) {
  for (const char* folder : {"f1", "f2", "w1", "w2"}) box_.MakeFolder(folder);
  box_.WriteFile("f1\\one.txt", "1");
  box_.WriteFile("f2\\two.txt", "2");
  ASSERT_TRUE(MakeShortcut(Zip("first.lnk"), box_.Path("f1")));
  ASSERT_TRUE(MakeShortcut(Zip("second.lnk"), box_.Path("f2")));
  RecordPairs({{box_.Path("f1"), box_.Path("w1")}, {box_.Path("f2"), box_.Path("w2")}});
  box_.WriteSetting("Paths", "SyncModeConf", "0");
  Start();
  app_.Command(IDM_MODE_COPY);
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_MODE) == 2; }));
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_ZIPLIST), "first.lnk"); }));
  app_.Command(IDC_SYNCUPD);
  ASSERT_TRUE(Answer("Folder Sync", IDYES)) << "the shortcuts are offered as a list of folders";
  auto list = app_.WaitDialog("The following list of folders will be Sync'd:");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->text, box_.Path("f1") + "\n" + box_.Path("f2"));
  ASSERT_TRUE(app_.PressButton(list->hwnd, IDOK));
  for (const char* side : {"f1", "f2"}) {
    SCOPED_TRACE(side);
    HWND dlg = WaitSyncDialog(std::string(side) + " - possible added files...");
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == box_.Path(side[1] == '1' ? "w1" : "w2"); }));
    EXPECT_EQ(DialogList(dlg, IDC_SYNC_NEWLEFT), std::vector<std::string>{side[1] == '1' ? "one.txt" : "two.txt"});
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  }
  auto done = app_.WaitDialog("Sync Status", 30s);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->text, "Multi-project sync scan complete.");
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "zipdir") == box_.Path("zips"); }))
      << "the zip folder of before";
  ASSERT_TRUE(app_.PressButton(done->hwnd, IDOK));
}

// The start checks: no sync in split mode; a suppressed confirmation is not shown again.
TEST_F(Sync, WrongModeIsRefused) {
  Start();
  app_.Command(IDM_MODE_SPLIT);
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_MODE) == 3; }));
  app_.Command(IDC_SYNCUPD);
  auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Error");
  EXPECT_EQ(box->text,
            "Cannot perform sync in your current mode.  Please select either ZIP/UNZIP or COPY/BROWSE mode.    ");
  app_.PressButton(box->hwnd, IDOK);
  EXPECT_EQ(app_.State(VPQ_SYNC_STATE), 0);
}

}  // namespace
}  // namespace vpt
