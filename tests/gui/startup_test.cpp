// Start-up as a user meets it: first start, crash guard, single-instance hand-off, zip arguments,
// the command-line length limit, the companion-program check and the view loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

// Exact, case-sensitive match by linear search, so "A.txt" does not match "a.txt".
bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(Startup, FirstStartWritesDefaultsAndListsBothSides) {
  Sandbox box("first");
  box.WriteFile("work\\readme.txt");
  box.WriteFile("work\\data.zip");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_EQ(WindowText(app.Main()), "Velopak");
  // Without a vpwin.ini both sides show the root of the program's drive.
  std::string root = ProgramFolder().substr(0, 3);
  // The first three characters of the program folder are its drive root: "D:\tools\vp" gives
  // "D:\".
  EXPECT_EQ(app.Text(IDC_WORKPATH), root);
  EXPECT_EQ(app.Text(IDC_ZIPPATH), root);
  // Polled rather than read once, because the flag may be written after the window appears; a
  // "yes" left in vpwin.ini at start sends the next run down the crash-guard path.
  EXPECT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "startflag") == "no"; }));
  // Checks only that OSver was written, whatever its value.
  EXPECT_NE(box.ReadSetting("Paths", "OSver"), "<missing>");
  EXPECT_EQ(box.ReadSetting("Paths", "cmdline"), "");
  EXPECT_EQ(box.ReadSetting("Paths", "workdir"), root);
  EXPECT_EQ(box.ReadSetting("Paths", "zipdir"), root);
  EXPECT_EQ(box.ReadSetting("Paths", "FMhandle"), "0");
  // Settings nobody wrote keep their defaults: the mode selector and the filter combo.
  EXPECT_EQ(app.ComboItems(IDC_MODE),
            (std::vector<std::string>{"ZIP/UNZIP", "cmprs/expnd", "copy/browse", "split/merge", "mime/uue"}));
  EXPECT_EQ(app.ComboItems(IDC_FILTER), (std::vector<std::string>{"ALL", "exe", "txt,doc", "bmp,tif,avi,fli"}));
  // A clean close ends with exit code 0 and leaves myWnd empty.
  EXPECT_EQ(app.CloseAndWait(), 0u);
  EXPECT_EQ(box.ReadSetting("Paths", "myWnd"), "");
}

TEST(Startup, RemembersFoldersAndWalksUpToAnExistingParent) {
  Sandbox box("walkup");
  box.MakeFolder("zips");
  box.WriteFile("zips\\one.zip");
  box.WriteFile("zips\\note.txt");
  box.WriteFile("work\\a.txt");
  box.MakeFolder("work\\sub");
  // The remembered work folder work\gone\deeper does not exist. Start drops "deeper", then "gone",
  // and stops at work, which WriteFile created, so the work side shows box.Work().
  box.RememberFolders(box.Path("zips"), box.Path("work\\gone\\deeper"));
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_EQ(app.Text(IDC_WORKPATH), box.Work());
  EXPECT_EQ(app.Text(IDC_ZIPPATH), box.Path("zips"));
  auto files = app.ListItems(IDC_FILELIST);
  EXPECT_TRUE(Contains(files, "a.txt"));
  // Sub-folders are listed by name in angle brackets.
  EXPECT_TRUE(Contains(files, "<sub>"));
  // The zip list shows zip files (and folders), not other files.
  auto zips = app.ListItems(IDC_ZIPLIST);
  EXPECT_TRUE(Contains(zips, "one.zip"));
  EXPECT_FALSE(Contains(zips, "note.txt"));
  EXPECT_EQ(box.ReadSetting("Paths", "workdir"), box.Work());
}

TEST(Startup, CrashGuardResetsBothFoldersToC) {
  Sandbox box("crash");
  box.RememberFolders(box.Work(), box.Work());
  box.WriteSetting("Paths", "startflag", "yes");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_EQ(app.Text(IDC_WORKPATH), "C:\\");
  EXPECT_EQ(app.Text(IDC_ZIPPATH), "C:\\");
  EXPECT_EQ(box.ReadSetting("Paths", "workdir"), "C:\\");
  EXPECT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "startflag") == "no"; }));
}

TEST(Startup, StartSelectionFromHandOverIsSelectedAndCleared) {
  Sandbox box("parms");
  box.WriteFile("work\\a.txt");
  box.WriteFile("work\\b.txt");
  box.WriteFile("work\\c.txt");
  box.MakeFolder("work\\docs");
  box.RememberFolders(box.Work(), box.Work());
  // Names are separated by "|". b.txt is not named, so it stays unselected, and the folder is
  // selected as its list entry "<docs>".
  box.WriteSetting("User", "parms", "a.txt|docs|c.txt");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  // The expected order is the list's order, with the folder row first, not the order in parms.
  EXPECT_EQ(app.SelectedItems(IDC_FILELIST), (std::vector<std::string>{"<docs>", "a.txt", "c.txt"}));
  // Emptied after use, so the next start does not select these names again.
  EXPECT_EQ(box.ReadSetting("User", "parms"), "");
}

TEST(Startup, FiveFilesOpenedAtOnceEndUpSelectedInOneWindow) {
  Sandbox box("five");
  std::vector<std::string> names = {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt"};
  for (auto& n : names) box.WriteFile("work\\" + n);
  box.WriteFile("work\\other.txt");
  std::vector<std::unique_ptr<Velopak>> apps;
  for (auto& n : names) {
    apps.push_back(std::make_unique<Velopak>(box));
    // Five starts in quick succession, each with one quoted path. One process keeps a window; the
    // others hand their name to it and exit.
    ASSERT_TRUE(apps.back()->Start("\"" + box.Work() + "\\" + n + "\""));
  }
  // Exactly one process keeps a window; the other four end without one.
  Velopak* server = nullptr;
  // Each poll counts the running processes. On the poll where exactly one runs, server is set only
  // to that process.
  ASSERT_TRUE(WaitFor(
      [&] {
        int running = 0;
        for (auto& a : apps)
          if (a->Running()) {
            ++running;
            server = a.get();
          }
        return running == 1;
      },
      20s))
      << [&] {
           std::string states;
           for (auto& a : apps) {
             // A zero wait only samples the state; an empty result means still running.
             auto code = a->WaitExit(0ms);
             states += code ? "exit " + std::to_string(*code) : std::string("running");
             if (!code && !DialogsOf(a->Pid()).empty())
               states += " with a box: " + ReadMessageBox(DialogsOf(a->Pid())[0]).text;
             states += "; ";
           }
           return states;
         }();
  ASSERT_TRUE(server->WaitMainWindow());
  for (auto& a : apps)
    if (a.get() != server) EXPECT_EQ(a->WaitExit(1s), 0u);
  // The names can arrive one hand-off at a time, so the test waits for all five before it
  // compares.
  EXPECT_TRUE(WaitFor([&] { return server->SelectedItems(IDC_FILELIST).size() == 5; }, 10s))
      << "selected: " << server->SelectedItems(IDC_FILELIST).size();
  // Only f1 to f5 are selected, in list order; other.txt is not.
  EXPECT_EQ(server->SelectedItems(IDC_FILELIST), names);
  // Compared without case, because the start folds the command line to lower case.
  EXPECT_EQ(lstrcmpiA(server->Text(IDC_WORKPATH).c_str(), box.Work().c_str()), 0) << server->Text(IDC_WORKPATH);
}

TEST(Startup, HandedOverNameMissingFromTheListIsReported) {
  Sandbox box("missing");
  box.WriteFile("work\\here.txt");
  box.MakeFolder("elsewhere");
  box.WriteFile("elsewhere\\gone.txt");
  Velopak server(box);
  ASSERT_TRUE(server.Start("\"" + box.Work() + "\\here.txt\""));
  ASSERT_TRUE(server.WaitMainWindow());
  Velopak client(box);
  // gone.txt is not in the server's list. The client still exits 0, and the server reports the
  // bare file name.
  ASSERT_TRUE(client.Start("\"" + box.Path("elsewhere\\gone.txt") + "\""));
  EXPECT_EQ(client.WaitExit(10s), 0u);
  auto msg = server.WaitMessageBox(5s);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "Problem finding file:");
  EXPECT_EQ(msg->text, "gone.txt");
  // Dismisses the report so the server is not left blocked in a modal box.
  server.PressButton(msg->hwnd, IDOK);
}

// The first instance reads the mailslot for its whole life: also when it was started with a
// quoted zip path, and after its window was rebuilt in the other view.
TEST(Startup, HandOffReachesAnInstanceStartedWithAZipAndARebuiltWindow) {
  Sandbox box("handoffzip");
  box.MakeFolder("archives");
  box.WriteFile("archives\\pack.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  box.WriteFile("archives\\one.txt");
  box.WriteFile("archives\\two.txt");
  Velopak server(box);
  ASSERT_TRUE(server.Start("\"" + box.Path("archives\\pack.zip") + "\""));
  HWND first = server.WaitMainWindow();
  ASSERT_TRUE(first);
  // Waiting for the zip to be recorded makes the hand-off reach an instance that has already
  // finished opening its zip.
  ASSERT_TRUE(WaitFor([&] { return box.ReadSetting("Paths", "zipfile") == "pack.zip"; }));
  Velopak client(box);
  ASSERT_TRUE(client.Start("\"" + box.Path("archives\\one.txt") + "\""));
  EXPECT_EQ(client.WaitExit(10s), 0u);
  EXPECT_TRUE(WaitFor([&] { return server.SelectedItems(IDC_FILELIST) == std::vector<std::string>{"one.txt"}; }))
      << "selected: " << server.SelectedItems(IDC_FILELIST).size();

  // Switching view destroys the window and builds a new one in the same process. The old handle
  // going invalid is the sign that the rebuild has begun.
  server.Command(IDC_FULLVIEW);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(first); }));
  ASSERT_TRUE(server.WaitMainWindow());
  Velopak later(box);
  ASSERT_TRUE(later.Start("\"" + box.Path("archives\\two.txt") + "\""));
  EXPECT_EQ(later.WaitExit(10s), 0u);
  // Only membership is checked, since the rebuild may keep or drop the earlier one.txt selection.
  EXPECT_TRUE(WaitFor([&] {
    auto selected = server.SelectedItems(IDC_FILELIST);
    return std::find(selected.begin(), selected.end(), "two.txt") != selected.end();
  })) << "the rebuilt window still reads the mailslot";
  EXPECT_EQ(server.CloseAndWait(), 0u);
}

TEST(Startup, ZipArgumentOpensAWindowOnThatZipsFolder) {
  Sandbox box("zipfolder");
  box.MakeFolder("archives");
  box.WriteFile("archives\\pack.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  box.WriteFile("archives\\notes.txt");
  Velopak app(box);
  // Unquoted, unlike the hand-off tests. Both sides open on the zip's folder, compared without
  // case.
  ASSERT_TRUE(app.Start(box.Path("archives\\pack.zip")));
  ASSERT_TRUE(app.WaitMainWindow());
  // The command line is taken in lower case.
  std::string folder = box.Path("archives");
  EXPECT_TRUE(lstrcmpiA(app.Text(IDC_ZIPPATH).c_str(), folder.c_str()) == 0) << app.Text(IDC_ZIPPATH);
  EXPECT_TRUE(lstrcmpiA(app.Text(IDC_WORKPATH).c_str(), folder.c_str()) == 0) << app.Text(IDC_WORKPATH);
  EXPECT_EQ(app.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"pack.zip"});
  EXPECT_EQ(box.ReadSetting("Paths", "zipfile"), "pack.zip");
  // A second zip start is a window of its own (no hand-off).
  Velopak second(box);
  // A zip argument never hands off: the second process gets a main window of its own.
  ASSERT_TRUE(second.Start(box.Path("archives\\pack.zip")));
  EXPECT_TRUE(second.WaitMainWindow());
}

TEST(Startup, CommandLineOf2048CharactersIsRefused) {
  Sandbox box("toolong");
  // 3 for "C:\" plus 2041 x plus 4 for ".zip" is 2048, one past the longest accepted line.
  std::string arg = "C:\\" + std::string(2048 - 3 - 4, 'x') + ".zip";
  ASSERT_EQ(arg.size(), 2048u);
  Velopak app(box);
  ASSERT_TRUE(app.Start(arg));
  auto msg = app.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "The following command line is too long:");
  // Only the first ten characters are compared, e.g. "C:\xxxxxxx".
  EXPECT_EQ(msg->text.substr(0, 10), arg.substr(0, 10));
  app.PressButton(msg->hwnd, IDOK);
  EXPECT_EQ(app.WaitExit(), 0u);
  // A refused start shows no main window at all.
  EXPECT_EQ(app.FindMainWindow(), nullptr);
}

TEST(Startup, CommandLineOf2047CharactersStarts) {
  Sandbox box("longest");
  // 3 plus 2040 plus 4 is 2047, the longest line that starts.
  std::string arg = "C:\\" + std::string(2047 - 3 - 4, 'x') + ".zip";
  ASSERT_EQ(arg.size(), 2047u);
  Velopak app(box);
  ASSERT_TRUE(app.Start(arg));
  // No such zip exists: the start goes on after the reader says so.
  auto msg = app.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Unable to Open File");
  app.PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(app.WaitMainWindow());
  // The zip side falls back to the argument's drive root, lower-cased like the whole command line.
  EXPECT_EQ(app.Text(IDC_ZIPPATH), "c:\\");
  // The full line is stored, not cut short.
  EXPECT_EQ(box.ReadSetting("Paths", "cmdline").size(), 2047u);
}

TEST(Startup, MissingCompanionProgramsAreReportedAndStartContinues) {
  Sandbox box("nozip");
  box.MakeFolder("prog");
  std::string exe = box.Path("prog\\velopak.exe");
  // The copy sits alone in prog, with no companion programs beside it.
  ASSERT_TRUE(CopyFileA(VelopakExe().c_str(), exe.c_str(), FALSE));
  Velopak app(box);
  ASSERT_TRUE(app.Start("", "", exe));
  auto msg = app.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text,
            "ZIP/UNZIP not found in above path - if you have moved ZU-Rev/Velopak you need to re-install it.");
  // The caption is the folder that was searched.
  EXPECT_EQ(msg->caption, box.Path("prog"));
  app.PressButton(msg->hwnd, IDOK);
  EXPECT_TRUE(app.WaitMainWindow());
}

TEST(Startup, CompanionProgramsFoundThroughMydir) {
  Sandbox box("mydir");
  box.MakeFolder("prog");
  std::string exe = box.Path("prog\\velopak.exe");
  ASSERT_TRUE(CopyFileA(VelopakExe().c_str(), exe.c_str(), FALSE));
  // mydir points at the real program folder, so the companions are found there and no box appears.
  box.WriteSetting("Paths", "mydir", ProgramFolder());
  Velopak app(box);
  ASSERT_TRUE(app.Start("", "", exe));
  ASSERT_TRUE(app.WaitMainWindow());
  EXPECT_TRUE(DialogsOf(app.Pid()).empty());
}

// A document type with a "ShellNew" template, registered for the test under the machine's classes.
class RegisteredDocumentType {
 public:
  // Three entries: the extension names the class, the class carries the description, and ShellNew
  // holds an empty NullFile value.
  RegisteredDocumentType() {
    Set(".vptestdoc", nullptr, "VpTest.Document");
    Set("VpTest.Document", nullptr, "Velopak Test Document");
    Set(".vptestdoc\\ShellNew", "NullFile", "");
  }
  // Deleting the .vptestdoc tree also removes its ShellNew key.
  ~RegisteredDocumentType() {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.vptestdoc");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\VpTest.Document");
  }

 private:
  static void Set(const std::string& key, const char* value, const std::string& data) {
    HKEY h;
    std::string full = "Software\\Classes\\" + key;
    // When a key cannot be created under the machine's classes, for want of write access, nothing
    // is written and NewDocumentTypesAreStoredFromId350 later fails on found.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, full.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != 0) return;
    // A null value name sets the key's default value. The size counts the terminating zero of the
    // REG_SZ string.
    RegSetValueExA(h, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
    RegCloseKey(h);
  }
};

TEST(Startup, NewDocumentTypesAreStoredFromId350) {
  RegisteredDocumentType type;
  Sandbox box("shellnew");
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  bool found = false;
  // The machine's own types can come first, so ids 350 to 449 are scanned, stopping at the first
  // match.
  for (int id = 350; id < 450 && !found; ++id) {
    if (box.ReadSetting("ShellNew-Types", std::to_string(id)) == "Velopak Test Document") {
      // The stored file pattern is "*" plus the registered extension.
      EXPECT_EQ(box.ReadSetting("ShellNew-Files", std::to_string(id)), "*.vptestdoc");
      found = true;
    }
  }
  EXPECT_TRUE(found);
  EXPECT_NE(box.ReadSetting("ShellNew-Types", "350"), "<missing>") << "the first type takes id 350";
}

TEST(Startup, ViewLoopRebuildsTheWindowInTheOtherView) {
  Sandbox box("view");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  HWND first = app.WaitMainWindow();
  ASSERT_TRUE(first);
  RECT full;
  // The full view's width, compared after the switch.
  GetWindowRect(first, &full);
  app.Command(IDC_FULLVIEW);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(first); }));
  HWND second = app.WaitMainWindow();
  ASSERT_TRUE(second);
  // The same process survives the rebuild; only its window changes.
  EXPECT_TRUE(app.Running());
  RECT container;
  GetWindowRect(second, &container);
  // The zip-container template is narrower; the folders stay as they were.
  EXPECT_LT(container.right - container.left, full.right - full.left);
  // The folder settings carry over into the rebuilt window.
  EXPECT_EQ(app.Text(IDC_ZIPPATH), box.Work());
  EXPECT_EQ(app.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace vpt
