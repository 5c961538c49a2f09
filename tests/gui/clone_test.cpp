// The clone wizard walked page by page in the real program: the clone files it makes in the zip
// folder from the template, the partner folders it records, clone_folders.ini, the special
// folders it reads from the user's registry keys (written by the test under a key of its own,
// which the program is pointed at), Cancel on every page, and the logon page's questions.
// Nothing here logs off, restarts or keeps a new computer name: the last question is always
// answered with Cancel, and the program then sets the old name back.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

const char* const kPage[] = {"",
                             "Clone & Transfer Wizard Step 1 - Logon Name",
                             "Clone & Transfer Wizard Step 2 - Location",
                             "Clone & Transfer Wizard Step 3 - Special Folders",
                             "Clone & Transfer Wizard Step 4 - Special Files",
                             "Clone & Transfer Wizard Step 5 - User Data Folders",
                             "Clone & Transfer Wizard Step 6 - Clone Folder Paths"};
// The button that goes on from each page without making anything.
const int kForward[] = {0, IDOK, IDOK, IDC_CLONE_BUTTON7, IDC_CLONE_BUTTON7, IDOK};

const char* const kStatus = "Clone Wizard: Special Folders Status";

std::string LocalUserName() {
  char name[256] = "";
  DWORD size = sizeof name;
  GetUserNameA(name, &size);
  return name;
}

std::string LocalComputerName() {
  char name[256] = "";
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  return name;
}

void SetValue(HKEY root, const std::string& key, const char* name, const std::string& value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS) << key;
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(k);
}

std::string Recorded(const std::string& dirs_ini, const std::string& clone) {
  char value[2048] = "";
  GetPrivateProfileStringA("work_from_zip", clone.c_str(), "<none>", value, sizeof value, dirs_ini.c_str());
  return value;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

std::string JoinList(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& r : rows) all += r + "|";
  return all;
}

const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

class CloneWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("zips");
    box_.MakeFolder("favs");
    box_.WriteFile("favs\\news.url", "[InternetShortcut]\r\nURL=http://example.invalid/\r\n");
    box_.WriteFile("favs\\tools.url", "[InternetShortcut]\r\nURL=http://tools.invalid/\r\n");
    box_.MakeFolder("desk");
    box_.MakeFolder("user");
    box_.MakeFolder("user\\Documents");
    box_.MakeFolder("user\\AppData");
    box_.MakeFolder("books");
    box_.WriteFile("books\\tester.wab", "book");
    box_.RememberFolders(box_.Path("zips"), box_.Work());
    box_.WriteSetting("Paths", "SyncPrompt", "0");
    box_.WriteSetting("Paths", "ihelp", "0");

    // The user's keys, under a key of this test's own.
    root_ = "Software\\VelopakTests\\" + NameOf(box_.Root());
    const std::string shell = root_ + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    SetValue(HKEY_CURRENT_USER, shell, "Desktop", box_.Path("desk"));
    SetValue(HKEY_CURRENT_USER, shell, "Personal", box_.Path("user\\Documents"));
    SetValue(HKEY_CURRENT_USER, shell, "Favorites", box_.Path("favs"));
    SetValue(HKEY_CURRENT_USER, shell, "AppData", box_.Path("user\\AppData"));
    SetValue(HKEY_CURRENT_USER, root_ + "\\Identities", "Last User ID", "{T-1}");
    // The old mail program's store does not exist on this computer.
    SetValue(HKEY_CURRENT_USER, root_ + "\\Identities\\{T-1}\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root",
             "%UserProfile%\\Mail");
    SetValue(HKEY_CURRENT_USER, root_ + "\\Software\\Microsoft\\WAB\\WAB4\\Wab File Name", nullptr,
             box_.Path("books\\tester.wab"));
    SetEnvironmentVariableA("VELOPAK_REGISTRY_ROOT", root_.c_str());
  }
  void TearDown() override {
    if (app_.Running()) app_.Kill();
    SetEnvironmentVariableA("VELOPAK_REGISTRY_ROOT", nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
  }
  static std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

  void Start() {
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.WaitMainWindow());
  }
  HWND WaitPage(int page) {
    auto d = app_.WaitDialog(kPage[page]);
    return d ? d->hwnd : nullptr;
  }
  // The next message box with `caption`: its text is checked, then it is answered.
  void Expect(const std::string& text, const std::string& caption, int answer = IDOK) {
    auto box = app_.WaitDialog(caption);
    ASSERT_TRUE(box) << "no message: " << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->caption, caption);
    // Whatever the test expected, a restart is never agreed to.
    if (box->text.rfind("Successfully changed computer name", 0) == 0) answer = IDCANCEL;
    ASSERT_TRUE(app_.PressButton(box->hwnd, answer));
  }
  void Tick(HWND page, int box) {
    PostMessageA(GetDlgItem(page, box), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(GetDlgItem(page, box), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  }
  std::string Zips(const std::string& name) const { return box_.Path("zips\\" + name); }
  std::string DirsIni() const { return box_.Path("profile\\vpwdirs.ini"); }

  Sandbox box_{"clone"};
  Velopak app_{box_};
  std::string root_;
};

// All six pages in order; then a sync of the favorites clone file with the folder it was given.
TEST_F(CloneWizard, WalkMakesRecordsAndSyncsTheCloneFiles) {
  box_.WriteFile("zips\\clone_mailusers.zip", "made earlier");
  Start();
  // The special folders the listing shows come from the same keys.
  std::vector<std::string> rows = app_.ListItems(IDC_FILELIST);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "<-desktop->"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "<-my documents->"), rows.end()) << JoinList(rows);

  app_.Command(IDM_CLONEWIZARD);
  HWND page = WaitPage(1);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_TITLE), LocalUserName());
  EXPECT_EQ(DialogItemText(page, IDC_GEN_ENTRY), LocalComputerName());
  ASSERT_TRUE(app_.PressButton(page, IDOK));

  page = WaitPage(2);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_TITLE), box_.Path("zips"));
  ASSERT_TRUE(app_.PressButton(page, IDOK));

  page = WaitPage(3);
  ASSERT_TRUE(page);
  EXPECT_EQ(SendMessageW(GetDlgItem(page, IDC_GEN_CHECK1), BM_GETCHECK, 0, 0), BST_CHECKED) << "favorites by default";
  EXPECT_EQ(SendMessageW(GetDlgItem(page, IDC_GEN_CHECK2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Tick(page, IDC_GEN_CHECK2);
  Tick(page, IDC_GEN_CHECK4);
  Tick(page, IDC_GEN_CHECK8);
  ASSERT_TRUE(app_.PressButton(page, IDOK));
  Expect("The favorites clone file has been created and associated with the Windows Favorites folder.", kStatus);
  Expect("This computer has no Outlook Express mail folders, so no mailfolders clone file was made.", kStatus);
  Expect("The addressbook clone file has been created and associated with the Windows Address Book folder.", kStatus);
  Expect("The mailusers clone file has been associated with the current zip folder.", kStatus);
  Expect(
      "The first time you run the Sync Wizard on the mail related items you have selected,\nyou'll receive "
      "additional assistance in selecting the correct files to sync.",
      "Clone Wizard: Special Folders Setup Finalization");

  page = WaitPage(4);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_TITLE), "dic");
  EXPECT_EQ(DialogItemText(page, IDC_GEN_ENTRY), "QDATA");
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON7));
  page = WaitPage(5);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDOK));

  page = WaitPage(6);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_TITLE), LocalComputerName());
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON6));
  Expect(
      "The file clone_folders.ini has been created to remember folder paths.  Include this file along with the "
      "clone zipfiles when transferring data to another machine.",
      "Folder Path Memory & Auto-Creation");
  page = WaitPage(6);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON6));
  Expect(
      "The file clone_folders.ini already exists.  Include this file along with the clone zipfiles when "
      "transferring data to another machine.",
      "Folder Path Memory & Auto-Creation");
  page = WaitPage(6);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON7));

  // The zips are the template's copies; the one made earlier is untouched; no file for the
  // missing mail store.
  EXPECT_EQ(FilesIn(box_.Path("zips")), (std::vector<std::string>{"clone_addressbook.zip", "clone_favorites.zip",
                                                                  "clone_folders.ini", "clone_mailusers.zip"}));
  EXPECT_EQ(ReadWholeFile(Zips("clone_favorites.zip")), kEmptyZip);
  EXPECT_EQ(ReadWholeFile(Zips("clone_addressbook.zip")), kEmptyZip);
  EXPECT_EQ(ReadWholeFile(Zips("clone_mailusers.zip")), "made earlier");
  EXPECT_EQ(Recorded(DirsIni(), "clone_favorites.zip"), box_.Path("favs"));
  EXPECT_EQ(Recorded(DirsIni(), "clone_addressbook.zip"), box_.Path("books"));
  EXPECT_EQ(Recorded(DirsIni(), "clone_mailusers.zip"), box_.Path("zips"));
  EXPECT_EQ(Recorded(DirsIni(), "clone_mailfolders.zip"), "<none>");
  // The zip list shows them.
  rows = app_.ListItems(IDC_ZIPLIST);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "clone_favorites.zip"), rows.end());

  // A sync of the favorites clone file goes to the recorded folder and offers the favorites.
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"clone_favorites.zip"}));
  PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(app_.Control(IDC_ZIPLIST)));
  ASSERT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "zipfile") == "clone_favorites.zip"; }));
  app_.Command(IDC_SYNCUPD);
  auto with = app_.WaitDialog("Sync With . . .");
  ASSERT_TRUE(with);
  EXPECT_EQ(DialogItemText(with->hwnd, IDC_GEN_TITLE), box_.Path("favs"));
  ASSERT_TRUE(app_.PressButton(with->hwnd, IDYES));
  auto sync = app_.WaitDialog("clone_favorites.zip - possible added files...", 20s);
  ASSERT_TRUE(sync);
  HWND dlg = sync->hwnd;
  ASSERT_TRUE(WaitFor([&] { return DialogItemText(dlg, IDOK) == "OK"; }, 30s));
  // Clone files have help pages, and a hint says so.
  auto hint = app_.WaitDialog("Special Folder Help Available...");
  ASSERT_TRUE(hint);
  EXPECT_EQ(DialogItemText(hint->hwnd, IDC_GEN_TITLE), "clone_favorites.zip");
  ASSERT_TRUE(app_.PressButton(hint->hwnd, IDOK));
  EXPECT_EQ(DialogItemText(dlg, IDC_SYNC_HELP), "WIZARD>>");
  EXPECT_EQ(ListBoxItems(GetDlgItem(dlg, IDC_SYNC_NEWRIGHT)), (std::vector<std::string>{"news.url", "tools.url"}));
  SendMessageW(GetDlgItem(dlg, IDC_SYNC_NEWRIGHT), LB_SETSEL, TRUE, -1);
  ASSERT_TRUE(app_.PressButton(dlg, IDOK));
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == box_.Path("favs"); }));
  EXPECT_TRUE(WaitFor([&] {
    return app_.SelectedItems(IDC_FILELIST) == std::vector<std::string>{"news.url", "tools.url"};
  }));
  // clone_folders.ini now holds this computer's section.
  char value[2048] = "";
  GetPrivateProfileStringA(LocalComputerName().c_str(), "clone_favorites.zip", "", value, sizeof value,
                           Zips("clone_folders.ini").c_str());
  EXPECT_EQ(std::string(value), box_.Path("favs"));
}

// Cancel on each page, reached by going forward without acting: nothing is made or recorded.
// Back returns to the page before.
TEST_F(CloneWizard, CancelOnAnyPageLeavesNothingBehind) {
  Start();
  for (int last = 1; last <= 6; ++last) {
    SCOPED_TRACE(last);
    app_.Command(IDM_CLONEWIZARD);
    for (int p = 1; p < last; ++p) {
      HWND page = WaitPage(p);
      ASSERT_TRUE(page);
      ASSERT_TRUE(app_.PressButton(page, kForward[p]));
    }
    HWND page = WaitPage(last);
    ASSERT_TRUE(page);
    if (last > 1) {
      ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BACK));
      ASSERT_TRUE(WaitPage(last - 1));
      page = WaitPage(last - 1);
      ASSERT_TRUE(app_.PressButton(page, kForward[last - 1]));
      page = WaitPage(last);
      ASSERT_TRUE(page);
    }
    ASSERT_TRUE(app_.PressButton(page, IDCANCEL));
    EXPECT_TRUE(WaitFor([&] {
      for (HWND h : DialogsOf(app_.Pid()))
        if (IsWindowVisible(h)) return false;
      return true;
    }));
  }
  EXPECT_TRUE(FilesIn(box_.Path("zips")).empty());
  EXPECT_EQ(ReadWholeFile(DirsIni()).find("clone_"), std::string::npos);
  EXPECT_TRUE(IsWindow(app_.Main()));
}

// The commands of single pages, and the key button, which starts the wizard while no file is
// selected.
TEST_F(CloneWizard, SinglePagesAndTheKeyButton) {
  Start();
  EXPECT_EQ(app_.ButtonBitmap(IDC_KEY), "b_wizard");
  EXPECT_EQ(app_.Query(VPM_QUERY_BUTTONCMD, IDC_KEY), IDM_CLONEWIZARD);
  RECT r;
  GetClientRect(app_.Control(IDC_KEY), &r);
  PostMessageA(app_.Control(IDC_KEY), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom / 2));
  PostMessageA(app_.Control(IDC_KEY), WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom / 2));
  HWND page = WaitPage(1);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDCANCEL));

  // "Associate special folders" alone: Favorites only, and its forward button ends the command.
  app_.Command(IDM_CLONE_ASSOCIATE);
  page = WaitPage(3);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON6));
  Expect("The favorites clone file has been created and associated with the Windows Favorites folder.", kStatus);
  EXPECT_FALSE(app_.WaitDialog("", 1s)) << "no page follows";
  EXPECT_EQ(Recorded(DirsIni(), "clone_favorites.zip"), box_.Path("favs"));
  // A second time the file is there: it is kept and the status says so.
  WriteBytes(Zips("clone_favorites.zip"), kEmptyZip + "kept");
  app_.Command(IDM_CLONE_ASSOCIATE);
  page = WaitPage(3);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON6));
  Expect("The favorites clone file has been associated with the Windows Favorites folder.", kStatus);
  EXPECT_EQ(ReadWholeFile(Zips("clone_favorites.zip")), kEmptyZip + "kept");

  // "Remember clone folder paths" alone.
  app_.Command(IDM_REMEMBERPATHS);
  page = WaitPage(6);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDCANCEL));
  EXPECT_FALSE(PathExists(Zips("clone_folders.ini")));

  // Undo on the user-folders page with nothing made there.
  app_.Command(IDM_CLONE_LAST);
  page = WaitPage(5);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_UNDO));
  Expect(
      "To perform additional undo's:\n\n   - cancel the wizard,\n   - delete the files you don't want,\n   - "
      "re-start the wizard.",
      "No more undo information available.");
  page = WaitPage(5);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDCANCEL));
}

// The folder dialog of the user-folders page opens at the working folder, which is taken.
::testing::AssertionResult AcceptFolderDialog(const Velopak& app) {
  auto dlg = app.WaitDialog("Browse for Folder", 30s);
  if (!dlg) return ::testing::AssertionFailure() << "no folder chooser";
  HWND tree = FindWindowExA(dlg->hwnd, nullptr, "SysTreeView32", nullptr);
  if (!tree) return ::testing::AssertionFailure() << "the folder chooser has no tree";
  // The tree has moved from its root (the desktop) to the start folder.
  if (!WaitFor(
          [&] {
            LRESULT caret = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
            return caret != 0 && caret != SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
          },
          30s))
    return ::testing::AssertionFailure() << "the folder chooser never went to the start folder";
  if (!app.PressButton(dlg->hwnd, IDOK)) return ::testing::AssertionFailure() << "OK of the folder chooser";
  return ::testing::AssertionSuccess();
}

// The special-files page hands the Find dialog "*." + the type, or the name pattern; what was
// typed is kept for the next time the page shows.
TEST_F(CloneWizard, SpecialFilesPageSearchesByTypeOrName) {
  Start();
  struct Case {
    int button;
    const char* type;
    const char* name;
    int find_field;
    const char* looked_for;
  } cases[] = {
      {IDC_CLONE_BUTTON6, "xyz", "QDATA", IDC_FIND_TYPE, "*.xyz"},
      {IDOK, "xyz", "MYDATA", IDC_FIND_NAME, "MYDATA"},
  };
  app_.Command(IDM_CLONE_FINDSPECIAL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.looked_for);
    HWND page = WaitPage(4);
    ASSERT_TRUE(page);
    SendMessageW(GetDlgItem(page, IDC_GEN_TITLE), WM_SETTEXT, 0, LPARAM(Wide(c.type).c_str()));
    SendMessageW(GetDlgItem(page, IDC_GEN_ENTRY), WM_SETTEXT, 0, LPARAM(Wide(c.name).c_str()));
    ASSERT_TRUE(app_.PressButton(page, c.button));
    auto find = app_.WaitDialog("Find...");
    ASSERT_TRUE(find);
    EXPECT_TRUE(WaitFor([&] { return DialogItemText(find->hwnd, c.find_field) == c.looked_for; }))
        << DialogItemText(find->hwnd, c.find_field);
    PostMessageA(find->hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(find->hwnd); }, 20s));
  }
  HWND page = WaitPage(4);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_TITLE), "xyz");
  EXPECT_EQ(DialogItemText(page, IDC_GEN_ENTRY), "MYDATA");
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON7));
  EXPECT_FALSE(app_.WaitDialog("", 1s)) << "run alone, the page's forward button ends the command";
}

// A program folder without the template: the copy's message, and the record is written all the
// same.  A registry value that would add lines to the record file is not a folder at all.
TEST_F(CloneWizard, MissingTemplateAndHostileValues) {
  SetValue(HKEY_CURRENT_USER, root_ + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
           "Favorites", box_.Path("favs") + "\r\n[zip_from_work]\r\nevil=C:\\");
  box_.MakeFolder("prog");
  const std::string exe = box_.Path("prog\\velopak.exe");
  ASSERT_TRUE(CopyFileA(VelopakExe().c_str(), exe.c_str(), FALSE));
  box_.WriteSetting("Paths", "mydir", ProgramFolder());  // the companion programs
  ASSERT_TRUE(app_.Start("", "", exe));
  ASSERT_TRUE(app_.WaitMainWindow());

  app_.Command(IDM_CLONE_ASSOCIATE);
  HWND page = WaitPage(3);
  ASSERT_TRUE(page);
  Tick(page, IDC_GEN_CHECK8);
  ASSERT_TRUE(app_.PressButton(page, IDOK));
  Expect("This computer has no Favorites folder, so no favorites clone file was made.", kStatus);
  Expect("Could not find above file.", box_.Path("prog\\vpwnew.zip"));
  Expect("The mailusers clone file has been associated with the current zip folder.", kStatus);
  Expect(
      "The first time you run the Sync Wizard on the mail related items you have selected,\nyou'll receive "
      "additional assistance in selecting the correct files to sync.",
      "Clone Wizard: Special Folders Setup Finalization");
  EXPECT_TRUE(FilesIn(box_.Path("zips")).empty());
  EXPECT_EQ(Recorded(DirsIni(), "clone_mailusers.zip"), box_.Path("zips"));
  EXPECT_EQ(Recorded(DirsIni(), "clone_favorites.zip"), "<none>");
  const std::string dirs = ReadWholeFile(DirsIni());
  EXPECT_EQ(dirs.find("evil"), std::string::npos) << dirs;
  EXPECT_EQ(dirs.find("zip_from_work"), std::string::npos) << dirs;
}

// Folders of the user's own: a drive root is refused, a folder gets a clone file named after it
// and is recorded as its partner; undo removes the file made last and keeps its record.
TEST_F(CloneWizard, UserFoldersPageAddsAndUndoesAFolder) {
  // The folder chooser is opened at the working folder; it was seen to reach a folder near a
  // drive's root by its path, but not the test's temporary folder inside the user's profile.
  const std::string top = "C:\\vpgui-clone-" + std::to_string(GetCurrentProcessId());
  const std::string data = top + "\\Data";
  CreateDirectoryA(top.c_str(), nullptr);
  CreateDirectoryA(data.c_str(), nullptr);
  WriteBytes(data + "\\notes.txt", "notes");
  struct Cleanup {
    std::string top;
    ~Cleanup() {
      DeleteFileA((top + "\\Data\\notes.txt").c_str());
      RemoveDirectoryA((top + "\\Data").c_str());
      RemoveDirectoryA(top.c_str());
    }
  } cleanup{top};
  box_.RememberFolders(box_.Path("zips"), "C:\\");
  Start();
  app_.Command(IDM_CLONE_LAST);
  HWND page = WaitPage(5);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON6));
  ASSERT_TRUE(AcceptFolderDialog(app_));
  Expect("Cloning the root of a drive or an entire drive is not recommended.", "Error");
  page = WaitPage(5);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDCANCEL));

  ASSERT_TRUE(app_.CloseAndWait());

  // A second session, started in the folder to add.
  box_.RememberFolders(box_.Path("zips"), data);
  Start();
  app_.Command(IDM_CLONE_LAST);
  page = WaitPage(5);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON6));
  ASSERT_TRUE(AcceptFolderDialog(app_));
  Expect("Create Data.zip (if not existing) and associate with " + data + " ?", "User clone file:");
  page = WaitPage(5);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_TITLE), "Data.zip added to clone/sync group");
  EXPECT_EQ(ReadWholeFile(Zips("Data.zip")), kEmptyZip);
  EXPECT_EQ(Recorded(DirsIni(), "Data.zip"), data);

  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_UNDO));
  Expect("Are you sure you want to delete the above file?", "Data.zip", IDYES);
  page = WaitPage(5);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_TITLE), "Data.zip removed from clone/sync group");
  EXPECT_FALSE(PathExists(Zips("Data.zip")));
  EXPECT_EQ(Recorded(DirsIni(), "Data.zip"), data) << "the record stays";
  EXPECT_TRUE(PathExists(data + "\\notes.txt"));
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_UNDO));
  Expect(
      "To perform additional undo's:\n\n   - cancel the wizard,\n   - delete the files you don't want,\n   - "
      "re-start the wizard.",
      "No more undo information available.");
  page = WaitPage(5);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDCANCEL));
}

// A sync of a clone file, its help pages and their helper.
class CloneSync : public CloneWizard {
 protected:
  // zips\<zip> holding `entries` (made in a staging folder), recorded with the working folder.
  void MakeClone(const std::string& zip, const std::vector<std::string>& entries) {
    box_.MakeFolder("stage");
    std::string names;
    for (const std::string& e : entries) {
      box_.WriteFile("stage\\" + e, "old " + e);
      names += " \"" + e + "\"";
    }
    ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + Zips(zip) + names));
    WriteBytes(DirsIni(), "[work_from_zip]\r\n" + zip + "=" + box_.Work() + "\r\n");
  }
  // Opens the zip, syncs it and answers the clone hint; the sync dialog once its scan is done.
  // With `hint_again` off, the hint's "show this tip in the future" is unticked.
  HWND Sync(const std::string& zip, const std::string& warning = "", bool hint_again = true) {
    EXPECT_TRUE(app_.Select(IDC_ZIPLIST, {zip}));
    PostMessageA(app_.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(app_.Control(IDC_ZIPLIST)));
    if (!WaitFor([&] { return !app_.ContentRows().empty(); })) return nullptr;
    app_.Command(IDC_SYNCUPD);
    if (!warning.empty()) Expect(warning, "MAIL FOLDERS PROTOCOL ERROR !");
    auto hint = app_.WaitDialog("Special Folder Help Available...", 20s);
    if (!hint) return nullptr;
    EXPECT_EQ(DialogItemText(hint->hwnd, IDC_GEN_TITLE), zip);
    if (!hint_again) SendMessageW(GetDlgItem(hint->hwnd, IDC_GEN_FUTURE), BM_SETCHECK, BST_UNCHECKED, 0);
    app_.PressButton(hint->hwnd, IDOK);
    return WaitSyncDialog(zip);
  }
  HWND WaitSyncDialog(const std::string& zip) {
    auto dlg = app_.WaitDialog(zip + " - possible added files...");
    if (!dlg || !WaitFor([&] { return DialogItemText(dlg->hwnd, IDOK) == "OK"; }, 30s)) return nullptr;
    return dlg->hwnd;
  }
  // WIZARD>>, "source or backup", and the helper button of the help page that opens.
  void RunHelper(HWND dlg, const std::string& help_page) {
    EXPECT_EQ(DialogItemText(dlg, IDC_SYNC_HELP), "WIZARD>>");
    PostMessageA(dlg, WM_COMMAND, IDC_SYNC_HELP, 0);
    auto chooser = app_.WaitDialog("Sync Help");
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(app_.PressButton(chooser->hwnd, IDYES));
    auto page = app_.WaitDialog(help_page);
    ASSERT_TRUE(page);
    HWND button = GetDlgItem(page->hwnd, IDC_SYNC_CLONEHELPER);
    ASSERT_TRUE(button);
    PostMessageA(page->hwnd, WM_COMMAND, MAKEWPARAM(IDC_SYNC_CLONEHELPER, BN_CLICKED), LPARAM(button));
  }
};

// New mail folders without FOLDERS.DBX are warned about; the automatic selection takes the mail
// folders but the ones that must not travel.
TEST_F(CloneSync, MailFoldersWarningAndAutomaticSelection) {
  MakeClone("clone_mailfolders.zip", {"Old.dbx"});
  for (const char* name : {"Inbox.dbx", "Folders.dbx", "Outbox.dbx", "Work.dbx", "Sent Items.dbx", "notes.txt"})
    box_.WriteFile(std::string("work\\") + name, name);
  Start();
  const std::string warning =
      "When syncing mail folders, you must NOT add a new folder unless you have included the FOLDERS.DBX to force "
      "identical folder sets.\n\nIf you don't want identical folder sets, you MUST add folders to a new target this "
      "way:\n\n(1) First add them in Outlook Express, and PUT SOMETHING IN THEM which is disposable.\n(2) Exit "
      "Outlook and re-run the sync.\n(3) MANUALLY override the zip/unzip direction and select all mail folders to "
      "UN-zip.\n     ...because Outlook will have changed the folder dates after you ran it!\n\nIf you follow the "
      "procedure correctly, this message will NOT appear again, and you will\nhave to REMEMBER to reverse the sync "
      "direction to unzip instead of zip!\n\n";
  HWND dlg = Sync("clone_mailfolders.zip", warning, false);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(box_.ReadSetting("Paths", "CloneHelp"), "0");
  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));
  // The hint switched off is not shown again; the warning is.
  app_.Command(IDC_SYNCUPD);
  Expect(warning, "MAIL FOLDERS PROTOCOL ERROR !");
  dlg = WaitSyncDialog("clone_mailfolders.zip");
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(app_.WaitDialog("Special Folder Help Available...", 1s));
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"Work.dbx"}));
  RunHelper(dlg, "Sync Help: mail folders, source");
  Expect(
      "1 mail folders already in sync list.\n1 new recommended items have selected.\n\nDeleted items, Offline, Sent "
      "Items & Outbox were not selected.\n\nIf you wish to transfer ALL folders, click 'select all' and then "
      "DE-select Pop3uidl.dbx.    ",
      "Mail Folder Auto-Selection:");
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST), (std::vector<std::string>{"Inbox.dbx", "Work.dbx"}));
  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));
}

// The address book gets the user's name: the first one found is renamed, its backup deleted, and
// the new name offered and selected in the sync dialog.
TEST_F(CloneSync, AddressBookIsRenamedToTheUsersName) {
  MakeClone("clone_addressbook.zip", {"readme.txt"});
  box_.WriteFile("work\\notes.txt", "notes");
  box_.WriteFile("work\\Main Identity.wab", "book");
  box_.WriteFile("work\\Main Identity.wa~", "backup");
  const std::string expected = LocalUserName() + ".wab";
  Start();
  HWND dlg = Sync("clone_addressbook.zip");
  ASSERT_TRUE(dlg);
  RunHelper(dlg, "Sync Help: address book, source");
  auto ask = app_.WaitDialog(expected);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->text.rfind("An address book with the above name was not found.", 0), 0u) << ask->text;
  ASSERT_TRUE(app_.PressButton(ask->hwnd, IDYES));
  Expect("Main Identity.wab will be renamed as " + expected, "Address Book Reconciliation");
  EXPECT_TRUE(WaitFor([&] { return PathExists(box_.Path("work\\" + expected)); }));
  EXPECT_EQ(ReadWholeFile(box_.Path("work\\" + expected)), "book");
  EXPECT_FALSE(PathExists(box_.Path("work\\Main Identity.wab")));
  // The backup goes once the renamed book is listed again.
  EXPECT_TRUE(WaitFor([&] { return !PathExists(box_.Path("work\\Main Identity.wa~")); }));
  HWND right = GetDlgItem(dlg, IDC_SYNC_NEWRIGHT);
  std::vector<std::string> offered = ListBoxItems(right);
  auto at = std::find(offered.begin(), offered.end(), expected);
  ASSERT_NE(at, offered.end());
  EXPECT_GT(SendMessageW(right, LB_GETSEL, WPARAM(at - offered.begin()), 0), 0);
  EXPECT_EQ(std::find(offered.begin(), offered.end(), "Main Identity.wab"), offered.end());

  // Asked again, the name is offered and selected at once.
  SendMessageW(right, LB_SETSEL, FALSE, -1);
  for (HWND h : DialogsOf(app_.Pid()))
    if (WindowText(h) == "Sync Help: address book, source") PostMessageA(h, WM_CLOSE, 0, 0);
  RunHelper(dlg, "Sync Help: address book, source");
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(right, LB_GETSEL, WPARAM(at - offered.begin()), 0) > 0; }));
  ASSERT_TRUE(app_.PressButton(dlg, IDCANCEL));
}

// The logon page: the log-off question answered with Cancel, a rejected computer name, and an
// accepted one whose restart question is answered with Cancel, which sets the old name back.
TEST_F(CloneWizard, LogonPageQuestionsAnsweredWithCancel) {
  Start();
  const std::string user = LocalUserName(), computer = LocalComputerName();
  app_.Command(IDM_MACHINENAME);
  HWND page = WaitPage(1);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON6));
  auto logoff = app_.WaitMessageBox();
  ASSERT_TRUE(logoff);
  EXPECT_EQ(logoff->caption, user);
  EXPECT_EQ(logoff->text.rfind("This will log off your current Windows session", 0), 0u) << logoff->text;
  ASSERT_TRUE(app_.PressButton(logoff->hwnd, IDCANCEL));

  page = WaitPage(1);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON7));
  auto input = app_.WaitDialog("Computer Name");
  ASSERT_TRUE(input);
  EXPECT_EQ(DialogItemText(input->hwnd, IDC_INPUT_EDIT), computer);
  ASSERT_TRUE(app_.EnterText(input->hwnd, IDC_INPUT_EDIT, ""));
  Expect(
      "Unable to change computer name to the string above.  Be sure it does not contain strange characters, and "
      "that it doesn't duplicate other names on your network.  Also be sure that you are logged in to an account "
      "with administrator priviledges.",
      "");

  page = WaitPage(1);
  ASSERT_TRUE(page);
  ASSERT_TRUE(app_.PressButton(page, IDC_CLONE_BUTTON7));
  input = app_.WaitDialog("Computer Name");
  ASSERT_TRUE(input);
  ASSERT_TRUE(app_.EnterText(input->hwnd, IDC_INPUT_EDIT, "VPTESTPC"));
  Expect(
      "Successfully changed computer name to the above string.\n\nFor this change to take effect, Windows must "
      "reboot.",
      "VPTESTPC", IDCANCEL);
  Expect("Computer name was restored to the above string.  No changes will be made.", computer);
  page = WaitPage(1);
  ASSERT_TRUE(page);
  EXPECT_EQ(DialogItemText(page, IDC_GEN_ENTRY), computer);
  ASSERT_TRUE(app_.PressButton(page, IDCANCEL));
  EXPECT_TRUE(IsWindow(app_.Main()));
}

}  // namespace
}  // namespace vpt
