// Zip and unzip jobs run by the real companion programs: zipping into new and existing zips and
// into a folder of a zip, unzipping all or some entries (also into a new folder), removing
// entries, repairing a damaged zip, cancelling, repeating a memorized job, viewing an entry and
// writing it back, the install helper, and a job over thousands of files.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::vector<DWORD> ProcessesNamed(std::initializer_list<const char*> names) {
  std::vector<DWORD> pids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return pids;
  PROCESSENTRY32 pe{};
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
    for (const char* n : names)
      if (lstrcmpiA(pe.szExeFile, n) == 0) pids.push_back(pe.th32ProcessID);
  CloseHandle(snap);
  return pids;
}

std::vector<DWORD> Companions() {
  return ProcessesNamed({"zip.exe", "unzip.exe"});
}

void KillAll(const char* name) {
  for (DWORD pid : ProcessesNamed({name})) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) continue;
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
  }
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string TempFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  return temp;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName, path = folder + "\\" + name;
      if (name == "." || name == "..") continue;
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(folder.c_str());
}

class ZipJob : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("zips");
    box_.MakeFolder("work\\docs");
    box_.WriteFile("work\\a.txt", "alpha");
    box_.WriteFile("work\\b.txt", "beta");
    box_.WriteFile("work\\docs\\c.txt", "gamma");
    box_.RememberFolders(box_.Path("zips"), box_.Work());
    box_.WriteSetting("Paths", "CopyPrompt", "0");
    box_.WriteSetting("Paths", "ihelp", "0");
    // Copies left by an earlier run would make the companion ask before replacing them.
    for (const char* folder : {"~installhelper", "~tmpunzp"}) RemoveTree(TempFolder() + folder);
  }
  void TearDown() override {
    KillAll("notepad.exe");
    KillAll("zip.exe");
    KillAll("unzip.exe");
  }

  std::string Zip(const std::string& name) const { return box_.Path("zips\\" + name); }
  // pack.zip: a.txt and docs/c.txt.
  void MakePack() { ASSERT_TRUE(MakeZip(box_.Work(), "-q " + Zip("pack.zip") + " a.txt docs\\c.txt")); }

  void Start() {
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.WaitMainWindow());
  }

  int IndexOf(int list, const std::string& row) const {
    auto items = app_.ListItems(list);
    auto it = std::find(items.begin(), items.end(), row);
    return it == items.end() ? -1 : int(it - items.begin());
  }
  void Select(int list, const std::vector<std::string>& rows) const {
    for (const std::string& row : rows) {
      int index = IndexOf(list, row);
      ASSERT_GE(index, 0) << row;
      SendMessageW(app_.Control(list), LB_SETSEL, TRUE, index);
    }
  }
  // A click on a row: selected, the caret on it, and the list's notification.
  void Click(int list, const std::string& row, WORD code = LBN_SELCHANGE) const {
    int index = IndexOf(list, row);
    ASSERT_GE(index, 0) << row;
    HWND h = app_.Control(list);
    SendMessageW(h, LB_SETSEL, TRUE, index);
    SendMessageW(h, LB_SETCARETINDEX, index, FALSE);
    PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(list, code), LPARAM(h));
  }
  void OpenZip(const std::string& name) {
    Click(IDC_ZIPLIST, name);
    ASSERT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "zipfile") == name; }));
    ASSERT_TRUE(WaitFor([&] { return !app_.ListItems(IDC_CONTENTLIST).empty(); }));
  }
  // Notepad's window once it is shown and its program waits for input: a window that is only
  // created can still take the front from a window brought forward before it.
  static HWND WaitViewer() {
    HWND viewer = nullptr;
    if (!WaitFor(
            [&] {
              viewer = FindWindowA("Notepad", nullptr);
              return viewer && IsWindowVisible(viewer);
            },
            20s))
      return nullptr;
    DWORD pid = 0;
    GetWindowThreadProcessId(viewer, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, pid);
    if (!process) return nullptr;
    const DWORD idle = WaitForInputIdle(process, 20000);
    CloseHandle(process);
    return idle == 0 ? viewer : nullptr;
  }
  // The user goes to another program's window and comes back to ours: a real activation.
  void ComeBackFrom(HWND other) const {
    ASSERT_TRUE(other);
    // Wine now and then refuses a change of the foreground window between processes: without
    // the other window really in front first, coming back would be no activation at all.
    bool away = false;
    for (int round = 0; round < 5 && !away; ++round) {
      SetForegroundWindow(other);
      if (!WaitFor([&] { return GetForegroundWindow() == other; }, 3s)) continue;
      // The user stays there a moment, as one does, and it is still in front after it.
      std::this_thread::sleep_for(600ms);
      away = GetForegroundWindow() == other;
    }
    ASSERT_TRUE(away) << "the other window never came to the front";
    SetForegroundWindow(app_.Main());
    // The window, or a box it shows on the way back, is in front.
    ASSERT_TRUE(WaitFor(
        [&] {
          DWORD pid = 0;
          GetWindowThreadProcessId(GetForegroundWindow(), &pid);
          return pid == app_.Pid();
        },
        5s));
  }
  bool WaitJobStarted() const {
    return WaitFor([&] { return app_.State(VPQ_JOB_RUNNING) == 1; }, 30s);
  }
  // Waits for the job's program to end and for the window to show the results by itself.
  void FinishJob() {
    ASSERT_TRUE(WaitJobStarted()) << OpenBox();
    ASSERT_TRUE(WaitFor([] { return Companions().empty(); }, 60s)) << "companion program still running";
    ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_JOB_RUNNING) == 0 && app_.State(VPQ_BUSY) == 0; }, 30s))
        << OpenBox();
  }
  // What a box left open says, for failure messages.
  std::string OpenBox() const {
    auto box = app_.WaitMessageBox(0ms);
    return box ? "open box \"" + box->caption + "\": " + box->text : "no box open";
  }
  MessageBoxInfo Box(const std::string& caption) {
    auto box = app_.WaitMessageBox();
    EXPECT_TRUE(box) << "no box for " << caption;
    if (!box) return {};
    EXPECT_EQ(box->caption, caption);
    return *box;
  }

  // The caption of the delete confirmation DELEDLG.
  static constexpr const char* kDeleteCaption = "WARNING: Deletion by this method does NOT allow recycle!";
  Sandbox box_{"zipjob"};
  Velopak app_{box_};
};

TEST_F(ZipJob, ZipSelectedFilesIntoANewZip) {
  box_.WriteSetting("Paths", "CopyPrompt", "1");
  Start();
  Select(IDC_FILELIST, {"a.txt", "b.txt"});
  app_.Command(IDC_ZIP);
  MessageBoxInfo newdir = Box("New Folder or ZIP File");
  ASSERT_TRUE(newdir.hwnd);
  HWND edit = GetDlgItem(newdir.hwnd, 106);
  EXPECT_EQ(WindowText(edit), "work.zip") << "two names that differ propose the working folder's name";
  SetWindowTextA(edit, "fresh");
  ASSERT_TRUE(app_.PressButton(newdir.hwnd, IDOK));
  MessageBoxInfo confirm = Box("Add Files to fresh.zip");
  EXPECT_EQ(confirm.text, "a.txt|b.txt");
  ASSERT_TRUE(app_.PressButton(confirm.hwnd, IDOK));
  FinishJob();

  EXPECT_EQ(EntryNames(Zip("fresh.zip")), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(Contains(app_.ListItems(IDC_ZIPLIST), "fresh.zip"));
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"fresh.zip"});
  auto content = app_.ListItems(IDC_CONTENTLIST);
  EXPECT_TRUE(Contains(content, "a.txt") && Contains(content, "b.txt"));
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(WindowText(app_.Main()), "fresh.zip");
  // What the job left for the companion program and for later syncs and replays.
  EXPECT_EQ(box_.ReadSetting("Paths", "hWnd"), std::to_string(reinterpret_cast<uintptr_t>(app_.Main())));
  EXPECT_EQ(box_.ReadSetting("Paths", "Error"), "");
  EXPECT_EQ(box_.ReadSetting("Paths", "dir_in_zip"), "");
  EXPECT_EQ(box_.ReadSetting("Memorized", "zfile1"), "fresh.zip");
  EXPECT_EQ(box_.ReadSetting("Memorized", "sel1"), "a.txt|b.txt");
  EXPECT_EQ(box_.ReadSetting("Memorized", "workdir1"), box_.Work());
  EXPECT_EQ(box_.ReadSetting("Memorized", "date1").size(), 19u);
  EXPECT_EQ(app_.Query(VPM_QUERY_MENU, 4001), 0) << "the Memory/Recent menu holds the zip";
  char value[512];
  std::string dirs = box_.Profile() + "\\vpwdirs.ini";
  GetPrivateProfileStringA("work_from_zip", "fresh.zip", "", value, sizeof value, dirs.c_str());
  EXPECT_EQ(std::string(value), box_.Work());
  std::string base = box_.Profile() + "\\vpwbase.ini";
  std::string base_text = ReadFileText(base);
  EXPECT_NE(base_text.find("a.txt=1"), std::string::npos) << base_text;
  EXPECT_NE(base_text.find("b.txt=1"), std::string::npos);
  EXPECT_EQ(base_text.find("<docs>"), std::string::npos) << "folder rows have no sync base record";
}

TEST_F(ZipJob, ZipIntoAnExistingZipAndIntoItsDocsFolder) {
  MakePack();
  Start();
  OpenZip("pack.zip");
  Click(IDC_CONTENTLIST, "<docs>");
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "c.txt"); }));
  Select(IDC_FILELIST, {"b.txt"});
  app_.Command(IDC_ZIP);
  FinishJob();
  EXPECT_EQ(EntryNames(Zip("pack.zip")), (std::set<std::string>{"a.txt", "docs/c.txt", "docs/b.txt"}));
  EXPECT_EQ(box_.ReadSetting("Paths", "dir_in_zip"), "docs");
  EXPECT_EQ(box_.ReadSetting("Memorized", "sel1"), "b.txt|*docs");
  auto content = app_.ListItems(IDC_CONTENTLIST);
  EXPECT_TRUE(Contains(content, "b.txt") && Contains(content, "c.txt")) << "the zip is read again in its folder";
  EXPECT_FALSE(Contains(content, "a.txt"));
  // Repeating the job opens that folder of the zip again, so the next zip goes there too.
  Click(IDC_CONTENTLIST, "<docs>");
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "a.txt"); }));
  app_.Command(4001);
  EXPECT_TRUE(WaitFor([&] {
    auto rows = app_.ListItems(IDC_CONTENTLIST);
    return !rows.empty() && rows.front() == "<docs>";
  }));
  EXPECT_TRUE(Contains(app_.ListItems(IDC_CONTENTLIST), "c.txt"));
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"b.txt"});
}

// A folder row zipped takes every name in the folder: those starting with a dot are names too.
TEST_F(ZipJob, ZippingAFolderTakesItsDotFilesAndFolders) {
  box_.MakeFolder("work\\proj");
  box_.MakeFolder("work\\proj\\.git");
  box_.WriteFile("work\\proj\\main.c", "int main;");
  box_.WriteFile("work\\proj\\.env", "KEY=1");
  box_.WriteFile("work\\proj\\.git\\config", "[core]");
  MakePack();
  Start();
  OpenZip("pack.zip");
  Select(IDC_FILELIST, {"<proj>"});
  app_.Command(IDC_ZIP);
  FinishJob();
  EXPECT_EQ(EntryNames(Zip("pack.zip")), (std::set<std::string>{"a.txt", "docs/c.txt", "proj/main.c", "proj/.env",
                                                                "proj/.git/config"}));
}

TEST_F(ZipJob, UnzipAllEntriesThenSelectedEntries) {
  MakePack();
  box_.MakeFolder("out");
  box_.RememberFolders(box_.Path("zips"), box_.Path("out"));
  Start();
  OpenZip("pack.zip");
  app_.Command(IDC_UNZIP);  // nothing selected: every entry
  FinishJob();
  EXPECT_EQ(ReadFileText(box_.Path("out\\a.txt")), "alpha");
  EXPECT_EQ(ReadFileText(box_.Path("out\\docs\\c.txt")), "gamma");
  auto files = app_.ListItems(IDC_FILELIST);
  EXPECT_TRUE(Contains(files, "a.txt") && Contains(files, "<docs>")) << "the file list is read again";

  DeleteFileA(box_.Path("out\\a.txt").c_str());
  DeleteFileA(box_.Path("out\\docs\\c.txt").c_str());
  RemoveDirectoryA(box_.Path("out\\docs").c_str());
  // The folder row stands for every entry below it.
  Select(IDC_CONTENTLIST, {"<docs>"});
  app_.Command(IDC_UNZIP);
  FinishJob();
  EXPECT_EQ(ReadFileText(box_.Path("out\\docs\\c.txt")), "gamma");
  EXPECT_FALSE(Exists(box_.Path("out\\a.txt")));
}

TEST_F(ZipJob, UnzipIntoANewFolder) {
  MakePack();
  Start();
  OpenZip("pack.zip");
  app_.Command(IDC_UNZIP);
  MessageBoxInfo ask = Box("Unzip");
  EXPECT_EQ(ask.text, "Make a new folder to hold unzipped files?");
  ASSERT_TRUE(app_.PressButton(ask.hwnd, IDYES));
  MessageBoxInfo newdir = Box("New Folder or ZIP File");
  EXPECT_EQ(WindowText(GetDlgItem(newdir.hwnd, 106)), "pack");
  ASSERT_TRUE(app_.PressButton(newdir.hwnd, IDOK));
  FinishJob();
  EXPECT_EQ(ReadFileText(box_.Path("work\\pack\\a.txt")), "alpha");
  EXPECT_EQ(ReadFileText(box_.Path("work\\pack\\docs\\c.txt")), "gamma");
  EXPECT_EQ(box_.ReadSetting("Paths", "workdir"), box_.Path("work\\pack"));
  EXPECT_TRUE(Contains(app_.ListItems(IDC_FILELIST), "a.txt"));
}

TEST_F(ZipJob, RemoveEntriesThenTheWholeZip) {
  MakePack();
  Start();
  OpenZip("pack.zip");
  Select(IDC_CONTENTLIST, {"a.txt"});
  app_.Command(IDC_REMOVE);
  MessageBoxInfo confirm = Box(kDeleteCaption);
  EXPECT_EQ(WindowText(GetDlgItem(confirm.hwnd, 75)), "Permanently Erase from pack.zip");
  EXPECT_NE(WindowText(GetDlgItem(confirm.hwnd, 76)).find("a.txt"), std::string::npos);
  ASSERT_TRUE(app_.PressButton(confirm.hwnd, IDOK));
  FinishJob();
  EXPECT_EQ(EntryNames(Zip("pack.zip")), std::set<std::string>{"docs/c.txt"});
  EXPECT_FALSE(Contains(app_.ListItems(IDC_CONTENTLIST), "a.txt"));
  EXPECT_TRUE(Contains(app_.ListItems(IDC_CONTENTLIST), "<docs>"));

  // Nothing selected in the content list: the zip file itself goes, after the warning.
  SendMessageW(app_.Control(IDC_CONTENTLIST), LB_SETSEL, FALSE, -1);
  app_.Command(IDC_REMOVE);
  MessageBoxInfo warning = Box(Zip("pack.zip"));
  EXPECT_NE(warning.text.find("You are about to DELETE an entire .ZIP file from the disk !"), std::string::npos);
  ASSERT_TRUE(app_.PressButton(warning.hwnd, IDOK));
  EXPECT_TRUE(WaitFor([&] { return !Exists(Zip("pack.zip")); }));
  EXPECT_TRUE(WaitFor([&] { return !Contains(app_.ListItems(IDC_ZIPLIST), "pack.zip"); }));
}

TEST_F(ZipJob, FixRepairsADamagedZip) {
  MakePack();
  // Cut the central directory off: the local records are all that is left.
  std::string data = ReadFileText(Zip("pack.zip"));
  size_t cd = data.find("PK\x01\x02");
  ASSERT_NE(cd, std::string::npos);
  std::ofstream(Zip("pack.zip"), std::ios::binary | std::ios::trunc) << data.substr(0, cd);
  ASSERT_TRUE(ZipEntries(Zip("pack.zip")).empty());
  Start();
  Select(IDC_ZIPLIST, {"pack.zip"});
  app_.Command(IDM_FIX);
  FinishJob();
  EXPECT_EQ(EntryNames(Zip("pack.zip")), (std::set<std::string>{"a.txt", "docs/c.txt"}));
  auto content = app_.ListItems(IDC_CONTENTLIST);
  EXPECT_TRUE(Contains(content, "a.txt") && Contains(content, "<docs>")) << "the repaired zip is read";
}

TEST_F(ZipJob, CancelLeavesTheCompanionRunningAndSaysSo) {
  MakePack();
  Start();
  OpenZip("pack.zip");
  // a.txt exists in the working folder: unzip asks before replacing it and keeps running.
  Select(IDC_CONTENTLIST, {"a.txt"});
  app_.Command(IDC_UNZIP);
  ASSERT_TRUE(WaitJobStarted());
  ASSERT_TRUE(WaitFor([] { return !Companions().empty(); }));
  EXPECT_EQ(app_.ButtonBitmap(IDC_EXIT), "b_cancel");
  app_.Command(IDC_EXIT);
  MessageBoxInfo said = Box("Velopak");
  EXPECT_EQ(said.text, "Transaction cancelled at your request.");
  EXPECT_FALSE(Companions().empty()) << "the companion program keeps running";
  ASSERT_TRUE(app_.PressButton(said.hwnd, IDOK));
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 0);
  EXPECT_EQ(app_.ButtonBitmap(IDC_EXIT), "b_exit");
  KillAll("unzip.exe");
  EXPECT_EQ(ReadFileText(box_.Path("work\\a.txt")), "alpha");
}

TEST_F(ZipJob, RepeatAMemorizedJob) {
  MakePack();
  box_.WriteSetting("Memorized", "zfile2", "gone.zip");
  box_.WriteSetting("Memorized", "zipdir2", box_.Path("zips"));
  Start();
  EXPECT_EQ(box_.ReadSetting("Memorized", "zfile2"), "") << "a zip that no longer exists is forgotten";
  EXPECT_EQ(box_.ReadSetting("Paths", "First40"), "0");
  EXPECT_EQ(app_.Query(VPM_QUERY_MENU, 4002), -1);
  OpenZip("pack.zip");
  Select(IDC_FILELIST, {"a.txt", "b.txt"});
  app_.Command(IDC_ZIP);
  FinishJob();
  ASSERT_EQ(box_.ReadSetting("Memorized", "zfile1"), "pack.zip");

  // With the selections gone and b.txt deleted, the transaction brings back what it can.
  DeleteFileA(box_.Path("work\\b.txt").c_str());
  SendMessageW(app_.Control(IDC_FILELIST), LB_SETSEL, FALSE, -1);
  SendMessageW(app_.Control(IDC_ZIPLIST), LB_SETSEL, FALSE, -1);
  app_.Command(4001);
  MessageBoxInfo missing = Box("Memorized Transaction");
  EXPECT_EQ(missing.text, "File 'b.txt'  was not found.");
  ASSERT_TRUE(app_.PressButton(missing.hwnd, IDOK));
  ASSERT_TRUE(WaitFor([&] { return app_.SelectedItems(IDC_ZIPLIST) == std::vector<std::string>{"pack.zip"}; }));
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(box_.ReadSetting("Paths", "workdir"), box_.Work());
  EXPECT_EQ(box_.ReadSetting("Paths", "zipdir"), box_.Path("zips"));
  EXPECT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "a.txt"); }));

  app_.Command(4000);
  MessageBoxInfo help = Box("Memorized Zip Transactions");
  EXPECT_EQ(help.text.rfind("For info on an item, select it while depressing the shift key.", 0), 0u);
  app_.PressButton(help.hwnd, IDOK);
}

// Gives a file a write time of 2020, so that a copy edited now is newer by more than the
// two seconds a zip entry's time can tell apart.
void MakeOld(const std::string& path) {
  SYSTEMTIME st{2020, 1, 0, 1, 12, 0, 0, 0};
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
}

TEST_F(ZipJob, ViewAnEntryChangeItAndWriteItBack) {
  MakeOld(box_.Path("work\\a.txt"));
  MakePack();
  std::string temp_file = TempFolder() + "~tmpunzp\\a.txt";
  DeleteFileA(temp_file.c_str());
  Start();
  OpenZip("pack.zip");
  Click(IDC_CONTENTLIST, "a.txt", LBN_DBLCLK);
  // Extracted, then opened with its program as soon as the extraction has ended.
  ASSERT_TRUE(WaitJobStarted());
  ASSERT_TRUE(WaitFor([&] { return ReadFileText(temp_file) == "alpha"; }, 20s))
      << "the entry is extracted; companions running: " << Companions().size() << "; " << OpenBox();
  HWND viewer = WaitViewer();
  ASSERT_TRUE(viewer) << "opened with its program";
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 1) << "the opened file is awaited";
  { std::ofstream(temp_file, std::ios::binary | std::ios::app) << " changed"; }
  // Back from the editor to the window: the change is offered for the zip.
  ComeBackFrom(viewer);
  MessageBoxInfo ask = Box(temp_file);
  EXPECT_EQ(ask.text, "The above file has changed after you viewed it.  Do you want to update it in the .zip file?");
  ASSERT_TRUE(app_.PressButton(ask.hwnd, IDYES));
  FinishJob();
  std::vector<Entry> entries = ZipEntries(Zip("pack.zip"));
  auto a = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.name == "a.txt"; });
  ASSERT_NE(a, entries.end());
  EXPECT_EQ(a->size, std::string("alpha changed").size());
  EXPECT_EQ(entries.size(), 2u);
}

// Writing a viewed entry back changes that entry alone, not another of the same name.
TEST_F(ZipJob, WriteBackChangesOnlyTheViewedEntry) {
  box_.MakeFolder("work\\src");
  box_.WriteFile("work\\docs\\readme.txt", "docs text");
  box_.WriteFile("work\\src\\readme.txt", "src text");
  MakeOld(box_.Path("work\\docs\\readme.txt"));
  MakeOld(box_.Path("work\\src\\readme.txt"));
  ASSERT_TRUE(MakeZip(box_.Work(), "-q " + Zip("two.zip") + " docs\\readme.txt src\\readme.txt"));
  std::string temp_file = TempFolder() + "~tmpunzp\\docs\\readme.txt";
  Start();
  OpenZip("two.zip");
  Click(IDC_CONTENTLIST, "<docs>");
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "readme.txt"); }));
  Click(IDC_CONTENTLIST, "readme.txt", LBN_DBLCLK);
  ASSERT_TRUE(WaitFor([&] { return ReadFileText(temp_file) == "docs text"; }, 20s)) << OpenBox();
  HWND viewer = WaitViewer();
  ASSERT_TRUE(viewer);
  { std::ofstream(temp_file, std::ios::binary | std::ios::app) << " changed"; }
  ComeBackFrom(viewer);
  MessageBoxInfo ask = Box(temp_file);
  ASSERT_TRUE(app_.PressButton(ask.hwnd, IDYES));
  FinishJob();
  std::map<std::string, uint32_t> sizes;
  for (const Entry& e : ZipEntries(Zip("two.zip"))) sizes[e.name] = e.size;
  EXPECT_EQ(sizes["docs/readme.txt"], std::string("docs text changed").size());
  EXPECT_EQ(sizes["src/readme.txt"], std::string("src text").size()) << "the other readme.txt is left alone";
  EXPECT_EQ(sizes.size(), 2u);
}

TEST_F(ZipJob, RunAProgramEntryWithItsWholeZipThenCleanUp) {
  std::string setup = std::string(VP_TEST_BIN_DIR);
  for (char& c : setup)
    if (c == '/') c = '\\';
  box_.MakeFolder("kit");
  ASSERT_TRUE(CopyFileA(("Z:" + setup + "\\fake_setup.exe").c_str(), box_.Path("kit\\setup.exe").c_str(), FALSE));
  box_.WriteFile("kit\\readme.txt", "read me");
  ASSERT_TRUE(MakeZip(box_.Path("kit"), "-q " + Zip("inst.zip") + " setup.exe readme.txt"));
  std::string view = TempFolder() + "~tmpunzp";
  Start();
  OpenZip("inst.zip");
  Click(IDC_CONTENTLIST, "setup.exe", LBN_DBLCLK);
  MessageBoxInfo whole = Box(view + "\\setup.exe");
  EXPECT_EQ(whole.text, "Temporarily unzip entire context for above program?");
  ASSERT_TRUE(app_.PressButton(whole.hwnd, IDYES));
  ASSERT_TRUE(WaitFor([&] { return ReadFileText(view + "\\readme.txt") == "read me"; }, 20s)) << "the whole zip";
  std::string marker = box_.Profile() + "\\setup-ran.txt";
  ASSERT_TRUE(WaitFor([&] { return !ReadFileText(marker).empty(); }, 20s)) << "the program is run";
  EXPECT_EQ(lstrcmpiA(ReadFileText(marker).c_str(), view.c_str()), 0) << ReadFileText(marker);
  // Once the user is back in the window, a program run with its zip always offers the update.
  SetForegroundWindow(app_.Main());
  MessageBoxInfo update = Box(view + "\\setup.exe");
  EXPECT_EQ(update.text,
            "After running above program, do you want to update the zip file with any changes it might have made?");
  ASSERT_TRUE(app_.PressButton(update.hwnd, IDNO));
  EXPECT_TRUE(WaitFor([&] { return !Exists(view + "\\readme.txt") && !Exists(view + "\\setup.exe"); }))
      << "the files of the run are deleted";
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 0);
}

TEST_F(ZipJob, InstallHelperRunsTheInstallerAndRemovesItsFolder) {
  std::string setup = std::string(VP_TEST_BIN_DIR);
  for (char& c : setup)
    if (c == '/') c = '\\';
  box_.MakeFolder("kit");
  ASSERT_TRUE(CopyFileA(("Z:" + setup + "\\fake_setup.exe").c_str(), box_.Path("kit\\setup.exe").c_str(), FALSE));
  box_.WriteFile("kit\\readme.txt", "read me");
  ASSERT_TRUE(MakeZip(box_.Path("kit"), "-q " + Zip("inst.zip") + " setup.exe readme.txt"));
  box_.WriteSetting("Paths", "ihelp", "1");
  std::string helper = TempFolder() + "~installhelper";
  Start();
  OpenZip("inst.zip");
  MessageBoxInfo offer = Box("Install Helper");
  EXPECT_NE(WindowText(GetDlgItem(offer.hwnd, 76)).find("run setup.exe ?"), std::string::npos);
  ASSERT_TRUE(app_.PressButton(offer.hwnd, IDYES));
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == helper; }));
  FinishJob();
  MessageBoxInfo wait = Box("Unzip & Run Helper:");
  EXPECT_EQ(wait.text, "Click OK when process is finished to delete temporary files.    ");
  std::string marker = box_.Profile() + "\\setup-ran.txt";
  ASSERT_TRUE(WaitFor([&] { return !ReadFileText(marker).empty(); }, 20s));
  EXPECT_EQ(lstrcmpiA(ReadFileText(marker).c_str(), helper.c_str()), 0) << ReadFileText(marker);
  EXPECT_EQ(ReadFileText(helper + "\\readme.txt"), "read me");
  ASSERT_TRUE(app_.PressButton(wait.hwnd, IDOK));
  MessageBoxInfo cleanup = Box(kDeleteCaption);
  EXPECT_EQ(WindowText(GetDlgItem(cleanup.hwnd, 75)), "Delete temporary files used by install ? (recommended)");
  ASSERT_TRUE(app_.PressButton(cleanup.hwnd, IDOK));
  EXPECT_TRUE(WaitFor([&] { return !Exists(helper); })) << "the temporary folder is removed";
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == box_.Work(); }));
}

TEST_F(ZipJob, CancelDuringTheInstallHelpersUnzipGivesTheWorkingFolderBack) {
  box_.MakeFolder("kit");
  box_.WriteFile("kit\\setup.exe", "not really");
  box_.WriteFile("kit\\readme.txt", "read me");
  ASSERT_TRUE(MakeZip(box_.Path("kit"), "-q " + Zip("inst.zip") + " setup.exe readme.txt"));
  box_.WriteSetting("Paths", "ihelp", "1");
  // A file already there makes the companion ask, so it is still running when Cancel comes.
  std::string helper = TempFolder() + "~installhelper";
  CreateDirectoryA(helper.c_str(), nullptr);
  { std::ofstream(helper + "\\readme.txt") << "old"; }
  Start();
  OpenZip("inst.zip");
  MessageBoxInfo offer = Box("Install Helper");
  ASSERT_TRUE(app_.PressButton(offer.hwnd, IDYES));
  ASSERT_TRUE(WaitJobStarted());
  EXPECT_EQ(box_.ReadSetting("Paths", "workdir"), helper);
  app_.Command(IDC_EXIT);
  MessageBoxInfo said = Box("Velopak");
  EXPECT_EQ(said.text, "Transaction cancelled at your request.");
  app_.PressButton(said.hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == box_.Work(); }));
  EXPECT_EQ(app_.Text(IDC_WORKPATH), box_.Work());
}

TEST_F(ZipJob, UnzipAndRunAsksForTheProgram) {
  box_.MakeFolder("kit");
  box_.WriteFile("kit\\setup.exe", "not really");
  box_.WriteFile("kit\\readme.txt", "read me");
  ASSERT_TRUE(MakeZip(box_.Path("kit"), "-q " + Zip("inst.zip") + " setup.exe readme.txt"));
  Start();
  app_.Command(IDM_UNZIPRUN);
  MessageBoxInfo no_zip = Box("Unzip & Run Helper");
  EXPECT_EQ(no_zip.text, "Please select a zip file.");
  app_.PressButton(no_zip.hwnd, IDOK);
  OpenZip("inst.zip");
  app_.Command(IDM_UNZIPRUN);
  MessageBoxInfo input = Box("Run Zipped Folder:");
  HWND edit = GetDlgItem(input.hwnd, IDC_INPUT_EDIT);
  EXPECT_EQ(WindowText(edit), "setup.exe") << "the installer the zip holds is proposed";
  SetWindowTextA(edit, "other");
  app_.PressButton(input.hwnd, IDOK);
  MessageBoxInfo missing = Box("other.exe");
  EXPECT_EQ(missing.text, "Cannot find this file.  Review zipfile content, and be sure you have typed it correctly.");
  app_.PressButton(missing.hwnd, IDOK);
  // Cancel ends it without a job.
  app_.Command(IDM_UNZIPRUN);
  input = Box("Run Zipped Folder:");
  app_.PressButton(input.hwnd, IDCANCEL);
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 0);
  EXPECT_EQ(box_.ReadSetting("Paths", "workdir"), box_.Work());
}

TEST_F(ZipJob, FiveThousandSelectedFilesAllReachTheZip) {
  const int kFiles = 5000;
  box_.MakeFolder("work\\many");
  for (int i = 0; i < kFiles; ++i) box_.WriteFile("work\\many\\file_" + std::to_string(i) + ".txt", "x");
  box_.WriteFile("zips\\big.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  box_.RememberFolders(box_.Path("zips"), box_.Path("work\\many"));
  Start();
  ASSERT_GE(SendMessageW(app_.Control(IDC_FILELIST), LB_GETCOUNT, 0, 0), kFiles);
  Select(IDC_ZIPLIST, {"big.zip"});
  SendMessageW(app_.Control(IDC_FILELIST), LB_SETSEL, TRUE, -1);
  app_.Command(IDC_ZIP);
  FinishJob();
  std::set<std::string> names = EntryNames(Zip("big.zip"));
  EXPECT_EQ(names.size(), size_t(kFiles));
  EXPECT_TRUE(names.count("file_0.txt") && names.count("file_4999.txt"));
  EXPECT_EQ(SendMessageW(app_.Control(IDC_CONTENTLIST), LB_GETCOUNT, 0, 0), kFiles);
}

TEST_F(ZipJob, RefusalsAndErrors) {
  MakePack();
  box_.WriteFile("zips\\locked.zlk", "z");
  Start();
  // No zip for an unzip or a removal.
  app_.Command(IDC_UNZIP);
  MessageBoxInfo no_zip = Box("Error");
  EXPECT_EQ(no_zip.text, "Please select a .zip file(1)");
  app_.PressButton(no_zip.hwnd, IDOK);
  // A name that is no zip name.
  Select(IDC_ZIPLIST, {"locked.zlk"});
  app_.Command(IDC_ZIP);
  MessageBoxInfo bad = Box("locked.zlk");
  EXPECT_EQ(bad.text, "Error in ZIP file name");
  app_.PressButton(bad.hwnd, IDOK);
  SendMessageW(app_.Control(IDC_ZIPLIST), LB_SETSEL, FALSE, -1);
  // A selected file that has gone from the disk.
  Select(IDC_ZIPLIST, {"pack.zip"});
  Select(IDC_FILELIST, {"b.txt"});
  DeleteFileA(box_.Path("work\\b.txt").c_str());
  app_.Command(IDC_ZIP);
  MessageBoxInfo missing = Box(box_.Work() + "\\b.txt");
  EXPECT_EQ(missing.text.rfind("Above file is in use or missing.", 0), 0u);
  app_.PressButton(missing.hwnd, IDOK);
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 0);
  EXPECT_EQ(app_.State(VPQ_BUSY), 0);
  EXPECT_EQ(EntryNames(Zip("pack.zip")), (std::set<std::string>{"a.txt", "docs/c.txt"}));
  // Options must begin with '-'.
  app_.Command(IDM_ZIPOPTIONS);
  MessageBoxInfo input = Box("Zip Options");
  SetWindowTextA(GetDlgItem(input.hwnd, IDC_INPUT_EDIT), "9");
  app_.PressButton(input.hwnd, IDOK);
  MessageBoxInfo refused = Box("Error");
  EXPECT_EQ(refused.text, "You must use the '-' character before your option string.\nOptions were not changed.");
  app_.PressButton(refused.hwnd, IDOK);
  EXPECT_EQ(box_.ReadSetting("Paths", "zopts", ""), "");
  app_.Command(IDM_UNZIPOPTIONS);
  input = Box("Unzip Options");
  SetWindowTextA(GetDlgItem(input.hwnd, IDC_INPUT_EDIT), "-o");
  app_.PressButton(input.hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "uopts") == "-o"; }));
}

TEST_F(ZipJob, NothingToZipOrRemove) {
  MakePack();
  box_.MakeFolder("empty");
  box_.RememberFolders(box_.Path("zips"), box_.Path("empty"));
  Start();
  app_.Command(IDC_REMOVE);
  MessageBoxInfo no_zip = Box("Error");
  EXPECT_EQ(no_zip.text, "Please select a .zip file(2)");
  app_.PressButton(no_zip.hwnd, IDOK);
  // A working folder without files: nothing to select on the right.
  Select(IDC_ZIPLIST, {"pack.zip"});
  app_.Command(IDC_ZIP);
  MessageBoxInfo nothing = Box("Error");
  EXPECT_EQ(nothing.text, "No files selected on right side display.");
  app_.PressButton(nothing.hwnd, IDOK);
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 0);
  EXPECT_EQ(box_.ReadSetting("Memorized", "zfile1"), "<missing>");
}

TEST_F(ZipJob, NewZipFileIsAnEmptyEndRecord) {
  Start();
  app_.Command(IDM_NEWZIP);
  MessageBoxInfo newdir = Box("New Folder or ZIP File");
  SetWindowTextA(GetDlgItem(newdir.hwnd, 106), "empty");
  ASSERT_TRUE(app_.PressButton(newdir.hwnd, IDOK));
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_ZIPLIST), "empty.zip"); }));
  EXPECT_EQ(ReadFileText(Zip("empty.zip")), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"empty.zip"});
  app_.Command(IDM_NEWZIP);
  newdir = Box("New Folder or ZIP File");
  SetWindowTextA(GetDlgItem(newdir.hwnd, 106), "empty.zip");
  ASSERT_TRUE(app_.PressButton(newdir.hwnd, IDOK));
  MessageBoxInfo exists = Box("empty.zip");
  EXPECT_EQ(exists.text, "File already exists.");
  app_.PressButton(exists.hwnd, IDOK);
}

// A new zip named like an existing one is refused before anything changes: the zip shown stays
// the one the next job goes into.
TEST_F(ZipJob, ANewZipThatExistsLeavesTheZipShown) {
  MakePack();
  ASSERT_TRUE(MakeZip(box_.Work(), "-q " + Zip("other.zip") + " b.txt"));
  const std::string other_before = ReadFileText(Zip("other.zip"));
  Start();
  OpenZip("pack.zip");
  app_.Command(IDM_NEWZIP);
  MessageBoxInfo newdir = Box("New Folder or ZIP File");
  SetWindowTextA(GetDlgItem(newdir.hwnd, 106), "other");
  ASSERT_TRUE(app_.PressButton(newdir.hwnd, IDOK));
  MessageBoxInfo exists = Box("other.zip");
  EXPECT_EQ(exists.text, "File already exists.");
  app_.PressButton(exists.hwnd, IDOK);
  EXPECT_EQ(box_.ReadSetting("Paths", "zipfile"), "pack.zip");
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"pack.zip"});
  EXPECT_TRUE(Contains(app_.ListItems(IDC_CONTENTLIST), "a.txt"));
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"b.txt"}));
  app_.Command(IDC_ZIP);
  FinishJob();
  EXPECT_EQ(EntryNames(Zip("pack.zip")), (std::set<std::string>{"a.txt", "b.txt", "docs/c.txt"}));
  EXPECT_EQ(ReadFileText(Zip("other.zip")), other_before) << "the zip not shown was changed";
}

// Removing a folder row removes the entries inside it and nothing else; an entry below it whose
// name the argument list cannot carry stops the job with a message naming it.
TEST_F(ZipJob, RemovingAFolderRowTouchesOnlyTheFolder) {
  vpt::WriteStoredZip(Zip("bar.zip"), {"b.txt", "keep.txt", "docs/c.txt", "docs/a|b.txt"}, 4);
  vpt::WriteStoredZip(Zip("plain.zip"), {"b.txt", "plain.txt", "docs/c.txt", "docs/d.txt"}, 4);
  const std::string bar_before = ReadFileText(Zip("bar.zip"));
  Start();
  OpenZip("bar.zip");
  HWND content = app_.Control(IDC_CONTENTLIST);
  SendMessageW(content, LB_SETSEL, TRUE, IndexOf(IDC_CONTENTLIST, "<docs>"));
  app_.Command(IDC_REMOVE);
  MessageBoxInfo confirm = Box(kDeleteCaption);
  ASSERT_TRUE(app_.PressButton(confirm.hwnd, IDOK));
  auto refusal = app_.WaitMessageBox();
  ASSERT_TRUE(refusal) << "no message for the entry the job cannot carry";
  EXPECT_EQ(refusal->caption, "docs/a|b.txt");
  EXPECT_NE(refusal->text.find("a '|'"), std::string::npos) << refusal->text;
  app_.PressButton(refusal->hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 0; }));
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 0);
  EXPECT_EQ(ReadFileText(Zip("bar.zip")), bar_before) << "the zip was changed";

  // A folder whose names all travel: exactly its entries go.
  OpenZip("plain.zip");
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "plain.txt"); }));
  SendMessageW(content, LB_SETSEL, FALSE, -1);
  SendMessageW(content, LB_SETSEL, TRUE, IndexOf(IDC_CONTENTLIST, "<docs>"));
  app_.Command(IDC_REMOVE);
  confirm = Box(kDeleteCaption);
  ASSERT_TRUE(app_.PressButton(confirm.hwnd, IDOK));
  FinishJob();
  EXPECT_EQ(EntryNames(Zip("plain.zip")), (std::set<std::string>{"b.txt", "plain.txt"}));
}

// The window acts on the zip it shows: a real click on another zip deselects the first, and a job
// goes into the zip on screen.  The job's end is noticed without any activation of the window.
TEST_F(ZipJob, OneZipAtATimeAndTheJobGoesIntoTheZipShown) {
  MakePack();
  ASSERT_TRUE(MakeZip(box_.Work(), "-q " + Zip("other.zip") + " b.txt"));
  const std::string other_before = ReadFileText(Zip("other.zip"));
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "other.zip"));
  ASSERT_TRUE(WaitFor([&] { return app_.ListItems(IDC_CONTENTLIST) == std::vector<std::string>{"b.txt"}; }));
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "pack.zip"));
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "a.txt"); }));
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"pack.zip"});
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"b.txt"}));
  app_.Command(IDC_ZIP);
  FinishJob();
  EXPECT_EQ(EntryNames(Zip("pack.zip")), (std::set<std::string>{"a.txt", "b.txt", "docs/c.txt"}));
  EXPECT_EQ(ReadFileText(Zip("other.zip")), other_before) << "the zip not shown is left alone";
  // The lists show the result, and the window is no longer busy.
  EXPECT_EQ(app_.ListItems(IDC_CONTENTLIST), (std::vector<std::string>{"<docs>", "a.txt", "b.txt"}));
  EXPECT_EQ(app_.ButtonBitmap(IDC_EXIT), "b_exit");
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"b.txt"});
}

// A job that fails says why, in the companion program's words, and leaves the lists as they were.
TEST_F(ZipJob, AFailedJobShowsTheCompanionsReason) {
  // crc.zip: a.txt stored, one byte of its data changed.
  ASSERT_TRUE(MakeZip(box_.Work(), "-q -0 " + Zip("crc.zip") + " a.txt"));
  {
    std::string bytes = ReadFileText(Zip("crc.zip"));
    size_t data = 30 + std::string("a.txt").size() + (uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8);
    ASSERT_EQ(bytes.substr(data, 5), "alpha");
    bytes[data] = 'A';
    std::ofstream(Zip("crc.zip"), std::ios::binary) << bytes;
  }
  ASSERT_TRUE(CopyFileA((std::string("Z:") + VP_SOURCE_DIR + "/tests/fixtures/zip/zipcrypto.zip").c_str(),
                        Zip("secret.zip").c_str(), FALSE));
  MakePack();
  SetFileAttributesA(Zip("pack.zip").c_str(), FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char* zip;
    int command;
    const char* uopts;
    const char* reason;  // part of the message
  } cases[] = {{"crc.zip", IDC_UNZIP, "-o", "CRC"},
               {"secret.zip", IDC_UNZIP, "-P wrong", "password"},
               {"pack.zip", IDC_ZIP, "", "pack.zip"}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zip);
    box_.WriteSetting("Paths", "uopts", c.uopts);
    OpenZip(c.zip);
    const std::vector<std::string> rows = app_.ListItems(IDC_CONTENTLIST);
    ASSERT_TRUE(app_.Select(IDC_CONTENTLIST, rows));
    ASSERT_TRUE(app_.Select(IDC_FILELIST, {"b.txt"}));
    app_.Command(c.command);
    auto box = app_.WaitMessageBox(60s);
    ASSERT_TRUE(box) << "no message for the failed job";
    const std::string error = box_.ReadSetting("Paths", "Error");
    EXPECT_NE(error, "");
    EXPECT_EQ(box->text, error) << "the companion's own line";
    EXPECT_NE(box->text.find(c.reason), std::string::npos) << box->text;
    EXPECT_EQ(box->caption, std::string(c.command == IDC_ZIP ? "Zip" : "Unzip") + " - " + c.zip);
    ASSERT_TRUE(app_.PressButton(box->hwnd, IDOK));
    EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 0 && app_.State(VPQ_JOB_RUNNING) == 0; }));
    EXPECT_EQ(app_.ListItems(IDC_CONTENTLIST), rows);
    EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), std::vector<std::string>{"b.txt"}) << "ready to try again";
  }
  EXPECT_EQ(EntryNames(Zip("pack.zip")), (std::set<std::string>{"a.txt", "docs/c.txt"}));
  SetFileAttributesA(Zip("pack.zip").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// `count` entries "f<n>.txt".
void WriteStoredZip(const std::string& path, int count, int claimed) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(i) + ".txt");
  vpt::WriteStoredZip(path, names, claimed);
}

TEST_F(ZipJob, AMiscountedDirectoryListsItsReadableRowsAndSaysSo) {
  WriteStoredZip(Zip("count.zip"), 3, 5);
  Start();
  Click(IDC_ZIPLIST, "count.zip");
  auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "count.zip");
  EXPECT_NE(box->text.find("damaged"), std::string::npos) << box->text;
  EXPECT_NE(box->text.find("Fix"), std::string::npos) << box->text;
  ASSERT_TRUE(app_.PressButton(box->hwnd, IDOK));
  EXPECT_TRUE(WaitFor([&] {
    return app_.ListItems(IDC_CONTENTLIST) == std::vector<std::string>{"f0.txt", "f1.txt", "f2.txt"};
  }));
}

// A click on another zip while a long listing runs only shows that zip's details: no second
// listing starts inside the first, and the list ends up showing the zip whose rows it holds.
TEST_F(ZipJob, AClickDuringALongListingStartsNoSecondOne) {
  // Long enough that the read still takes messages when the click arrives: the driver's questions
  // before the click are answered one per poll of the read.  (Reads got faster twice; each time
  // the zip had to grow to keep the click inside the read.)
  const int kEntries = 1200000;
  WriteStoredZip(Zip("zbig.zip"), kEntries, kEntries % 65536);
  MakePack();
  Start();
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "zbig.zip"));
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 1; }))
      << "the listing runs; selected " << app_.SelectedItems(IDC_ZIPLIST).size() << ", zipfile "
      << box_.ReadSetting("Paths", "zipfile") << ", rows "
      << SendMessageW(app_.Control(IDC_CONTENTLIST), LB_GETCOUNT, 0, 0) << ", " << OpenBox();
  ASSERT_TRUE(app_.ClickRow(IDC_ZIPLIST, "pack.zip"));
  ASSERT_EQ(app_.State(VPQ_BUSY), 1) << "the click landed after the listing: nothing was tested";
  // The first selected zip's details are shown (the list is in name order).
  EXPECT_TRUE(WaitFor([&] { return app_.Text(IDC_INFO1).find("pack.zip") != std::string::npos; }))
      << "the clicked zip's details: " << app_.Text(IDC_INFO1);
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 0; }, 60s));
  // Long enough for any opening the click could have scheduled.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(box_.ReadSetting("Paths", "zipfile"), "zbig.zip");
  EXPECT_EQ(SendMessageW(app_.Control(IDC_CONTENTLIST), LB_GETCOUNT, 0, 0), kEntries);
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"zbig.zip"});
  EXPECT_EQ(app_.State(VPQ_BUSY), 0);
}

// Names from inside a zip never become options, list items or profile lines: an entry whose
// folder would add a key to vpwin.ini is listed as refused and stops the job that names it, and an
// entry under a folder holding '|' items is not extracted for viewing.
TEST_F(ZipJob, HostileFolderNamesStopTheJobAndWriteNothing) {
  vpt::WriteStoredZip(Zip("hostile.zip"), {"x\r\nzopts=-d/b.txt", "run.bat|-o|-d|..|/b.txt"}, 2);
  const std::string temp = TempFolder();
  DeleteFileA((temp + "run.bat").c_str());
  const std::string refused = "x\r\nzopts=-d/b.txt (refused: control character in path)";
  const std::string folder = "<run.bat|-o|-d|..|>";
  Start();
  OpenZip("hostile.zip");
  std::vector<std::string> rows = app_.ListItems(IDC_CONTENTLIST);
  std::sort(rows.begin(), rows.end());
  ASSERT_EQ(rows, (std::vector<std::string>{folder, refused}));
  rows = app_.ListItems(IDC_CONTENTLIST);

  // The refused entry is no folder to go into, and a job naming it is not started.
  Click(IDC_CONTENTLIST, refused);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(app_.ListItems(IDC_CONTENTLIST), rows);
  ASSERT_TRUE(app_.Select(IDC_CONTENTLIST, {refused}));
  app_.Command(IDC_UNZIP);
  auto box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_NE(box->text.find("control character"), std::string::npos) << box->text;
  app_.PressButton(box->hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 0; }));

  // Into the '|' folder: its entry is not viewed.
  Click(IDC_CONTENTLIST, folder);
  ASSERT_TRUE(WaitFor([&] { return Contains(app_.ListItems(IDC_CONTENTLIST), "b.txt"); }));
  Click(IDC_CONTENTLIST, "b.txt", LBN_DBLCLK);
  box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "This entry cannot be viewed from a temporary copy.");
  app_.PressButton(box->hwnd, IDOK);
  EXPECT_EQ(app_.State(VPQ_JOB_RUNNING), 0);

  EXPECT_EQ(box_.ReadSetting("Paths", "zopts"), "<missing>") << "no key was added to vpwin.ini";
  EXPECT_EQ(ReadFileText(box_.Ini()).find("zopts=-d"), std::string::npos);
  EXPECT_FALSE(Exists(temp + "run.bat"));
  EXPECT_EQ(ReadFileText(box_.Path("work\\b.txt")), "beta") << "nothing was unzipped";
}

// A hostile archive shows its entries as what they are, and unzipping all of it writes nothing
// outside the working folder: the companion's refusals reach the user.
TEST_F(ZipJob, AHostileArchiveListsItsNamesAndWritesNothingOutside) {
  vpt::WriteStoredZip(Zip("evil.zip"), {"../evil1.txt", "C:/evil4.txt", "a/../../evil2.txt", "./d.txt"}, 4);
  DeleteFileA("C:\\evil4.txt");
  Start();
  OpenZip("evil.zip");
  const std::vector<std::string> rows = app_.ListItems(IDC_CONTENTLIST);
  ASSERT_EQ(rows, (std::vector<std::string>{"../evil1.txt (refused: \"..\" component in path)",
                                            "a/../../evil2.txt (refused: \"..\" component in path)",
                                            "C:/evil4.txt (refused: drive letter in path)", "d.txt"}));
  // A refused row is no way anywhere: clicking it leaves the zip's top folder as it is.
  Click(IDC_CONTENTLIST, rows.front());
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(app_.ListItems(IDC_CONTENTLIST), rows);
  ASSERT_TRUE(app_.Select(IDC_CONTENTLIST, rows));
  app_.Command(IDC_UNZIP);
  auto box = app_.WaitMessageBox(60s);
  ASSERT_TRUE(box) << "the refusals are reported";
  EXPECT_EQ(box->caption, "Unzip - evil.zip");
  EXPECT_EQ(box->text, box_.ReadSetting("Paths", "Error"));
  app_.PressButton(box->hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return app_.State(VPQ_BUSY) == 0; }));
  EXPECT_TRUE(Exists(box_.Work() + "\\d.txt")) << "the safe entry is extracted";
  for (const std::string& outside : {box_.Path("evil1.txt"), box_.Root() + "\\..\\evil2.txt", box_.Path("evil2.txt"),
                                     std::string("C:\\evil4.txt"), box_.Work() + "\\evil1.txt"})
    EXPECT_FALSE(Exists(outside)) << outside;
}

}  // namespace
}  // namespace vpt
