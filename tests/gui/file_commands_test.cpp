// File commands: delete with each of its questions, a whole zip's deletion, remove folder, rename
// from either list, the new folder dialog for folders and a new empty zip, save as, and the file
// date commands with the hour carried into the next day.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

// Linear search for an exact match, so a row text must equal `s` in full, not merely contain it.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Each test gets its own sandbox named "filecmd" and a driver bound to it, so files, settings and
// the running program never carry over between tests.
class FileCommands : public ::testing::Test {
 protected:
  // The zips folder is made before any test body so that tests can write zips into it and Start
  // can pass it as the remembered zip folder.
  void SetUp() override { box_.MakeFolder("zips"); }
  // The folders are remembered before the start because the program begins in the last remembered
  // ones; false when the process did not start or no main window showed within the default 15
  // seconds.
  bool Start() {
    box_.RememberFolders(box_.Path("zips"), box_.Work());
    return app_.Start() && app_.WaitMainWindow() != nullptr;
  }
  std::string work(const std::string& rel) const { return box_.Path("work\\" + rel); }
  std::string zips(const std::string& rel) const { return box_.Path("zips\\" + rel); }
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot stand in a
  // function that returns a value. The box is returned even when its text differs, so callers can
  // also check its caption; nullopt when no box showed within 10 seconds.
  std::optional<MessageBoxInfo> Expect(const std::string& text, int button) {
    auto msg = app_.WaitMessageBox();
    EXPECT_TRUE(msg) << text;
    if (!msg) return msg;
    EXPECT_EQ(msg->text, text);
    app_.PressButton(msg->hwnd, button);
    return msg;
  }
  // Both conditions are needed: a dialog can close while its command is still working, so checking
  // files or lists right after the last dialog goes could race the program.
  bool WaitNoDialog() {
    return WaitFor([&] { return DialogsOf(app_.Pid()).empty() && app_.State(VPQ_BUSY) == 0; });
  }

  // box_ is declared before app_, so it is built first and destroyed last; app_ keeps a reference
  // to it for its whole life.
  Sandbox box_{"filecmd"};
  Velopak app_{box_};
};

TEST_F(FileCommands, DeleteFilesAndFoldersThroughEachQuestion) {
  box_.WriteFile("work\\a.txt");
  box_.WriteFile("work\\b.txt");
  box_.MakeFolder("work\\tree");
  box_.MakeFolder("work\\tree\\deep");
  box_.WriteFile("work\\tree\\deep\\y.txt");
  ASSERT_TRUE(Start());

  // Cancel in the warning deletes nothing.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt"}));
  // Posted, not sent: the handler opens a modal warning, and a sent command would not return until
  // that warning closed.
  app_.Command(IDC_DELETE);
  auto dlg = app_.WaitDialog("WARNING: Deletion by this method does NOT allow recycle!");
  ASSERT_TRUE(dlg);
  // The heading carries the working folder exactly as Start remembered it.
  EXPECT_EQ(DialogItemText(dlg->hwnd, 75), "Delete FILES Permanently from folder - " + box_.Work());
  EXPECT_EQ(DialogItemText(dlg->hwnd, 76), "a.txt");
  app_.PressButton(dlg->hwnd, IDCANCEL);
  // The file is checked only after the program is idle again, so a late deletion cannot slip past
  // the check.
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(work("a.txt")));

  // OK deletes the file and takes its row out of the list.
  app_.Command(IDC_DELETE);
  // No new Select: the test relies on the a.txt selection surviving the cancelled delete.
  dlg = app_.WaitDialog("WARNING: Deletion by this method does NOT allow recycle!");
  ASSERT_TRUE(dlg);
  app_.PressButton(dlg->hwnd, IDOK);
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_FALSE(PathExists(work("a.txt")));
  EXPECT_FALSE(Contains(app_.ListItems(IDC_FILELIST), "a.txt"));

  // A folder: the subfolder question, the warning with the folder caption, the folder question.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"<tree>", "b.txt"}));
  // With a folder (shown as "<tree>") in the selection the heading changes and a second question
  // follows the warning.
  app_.Command(IDC_DELETE);
  dlg = app_.WaitDialog("WARNING: Deletion by this method does NOT allow recycle!");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg->hwnd, 75), "PERMANENTLY Delete DIRs./FILES fr. " + box_.Work());
  app_.PressButton(dlg->hwnd, IDOK);
  // No at the folder question deletes nothing at all, not even b.txt; the box caption lists the
  // selected rows joined by '|'.
  auto msg = Expect("Deletion list contains one or more folders.  Are you sure?", IDNO);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "<tree>|b.txt");
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(work("tree\\deep\\y.txt")));

  // The same two rows are still selected, so this run goes through the same two questions, now
  // answered Yes.
  app_.Command(IDC_DELETE);
  dlg = app_.WaitDialog("WARNING: Deletion by this method does NOT allow recycle!");
  ASSERT_TRUE(dlg);
  app_.PressButton(dlg->hwnd, IDOK);
  Expect("Deletion list contains one or more folders.  Are you sure?", IDYES);
  ASSERT_TRUE(WaitNoDialog());
  // The folder goes with its nested folder and file, not only when empty.
  EXPECT_FALSE(PathExists(work("tree")));
  EXPECT_FALSE(PathExists(work("b.txt")));
  auto rows = app_.ListItems(IDC_FILELIST);
  EXPECT_FALSE(Contains(rows, "<tree>"));
  EXPECT_FALSE(Contains(rows, "b.txt"));
}

// A selected name is the whole name: nothing in front of it is read as a separator or a blank.
// A file another program holds open (without sharing its deletion, as editors and scanners do)
// is not deleted: the user is told which file, and its row stays.  The same for a whole zip, which
// stays shown.
TEST_F(FileCommands, ADeleteThatFailsSaysSoAndKeepsTheRow) {
  // Each file holds its own name as content, so the two cannot be mistaken for each other.
  box_.WriteFile("work\\held.txt", "held");
  box_.WriteFile("work\\free.txt", "free");
  // Only the four signature bytes of a zip's end record, which is enough for the zip list to show
  // the file.
  box_.WriteFile("zips\\held.zip", "PK\x05\x06");
  // Opened without FILE_SHARE_DELETE, so Windows refuses any deletion while this handle stays
  // open.
  HANDLE held = CreateFileA(work("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HANDLE held_zip =
      CreateFileA(zips("held.zip").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held_zip, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Start());
  // One deletable and one held file in the same run: the free one must go even though the other
  // fails.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"free.txt", "held.txt"}));
  app_.Command(IDC_DELETE);
  auto dlg = app_.WaitDialog("WARNING: Deletion by this method does NOT allow recycle!");
  ASSERT_TRUE(dlg);
  app_.PressButton(dlg->hwnd, IDOK);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg) << "a failed delete said nothing";
  EXPECT_EQ(msg->caption, work("held.txt"));
  // rfind with position 0 is a starts-with test; anything the program adds after the sentence is
  // not checked.
  EXPECT_EQ(msg->text.rfind("The above file could not be deleted; it is left as it was.", 0), 0u) << msg->text;
  app_.PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_FALSE(PathExists(work("free.txt")));
  EXPECT_TRUE(PathExists(work("held.txt")));
  auto rows = app_.ListItems(IDC_FILELIST);
  EXPECT_TRUE(Contains(rows, "held.txt")) << "the row of the file that stayed went";
  EXPECT_FALSE(Contains(rows, "free.txt"));

  // LB_SETSEL with index -1 clears every row of the file list, leaving the zip list's row as the
  // only selection for the next delete.
  SendMessageW(app_.Control(IDC_FILELIST), LB_SETSEL, FALSE, -1);
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"held.zip"}));
  app_.Command(IDC_DELETE);
  msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  // Only the key sentence is checked here; the full warning text is compared in
  // DeleteOfASelectedZipWarnsAboutTheWholeFile.
  ASSERT_NE(msg->text.find("You are about to DELETE an entire .ZIP file from the disk !"), std::string::npos);
  app_.PressButton(msg->hwnd, IDOK);
  msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg) << "a failed delete of a zip said nothing";
  EXPECT_EQ(msg->caption, zips("held.zip"));
  app_.PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(zips("held.zip")));
  EXPECT_TRUE(Contains(app_.ListItems(IDC_ZIPLIST), "held.zip"));
  CloseHandle(held);
  CloseHandle(held_zip);
}

TEST_F(FileCommands, DeleteTakesNamesAsTheyAre) {
  // Each odd name has a plain twin; if a leading comma or blank were read as a separator or
  // trimmed, the twin would be deleted instead.
  for (const char* name : {",foo.txt", "foo.txt", " bar.txt", "bar.txt"}) box_.WriteFile(std::string("work\\") + name);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {",foo.txt", " bar.txt"}));
  app_.Command(IDC_DELETE);
  auto dlg = app_.WaitDialog("WARNING: Deletion by this method does NOT allow recycle!");
  ASSERT_TRUE(dlg);
  app_.PressButton(dlg->hwnd, IDOK);
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_FALSE(PathExists(work(",foo.txt")));
  EXPECT_FALSE(PathExists(work(" bar.txt")));
  EXPECT_TRUE(PathExists(work("foo.txt")));
  EXPECT_TRUE(PathExists(work("bar.txt")));
}

TEST_F(FileCommands, DeleteWithNothingSelectedOffersTheEmptyFolderItself) {
  box_.MakeFolder("work\\empty");
  // Start() is not used because it would remember the working folder itself; here the empty
  // subfolder is the working folder.
  box_.RememberFolders(box_.Path("zips"), work("empty"));
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  app_.Command(IDC_DELETE);
  // The box's caption is the full path of the empty folder being offered.
  auto msg = Expect("Folder is empty.  Do you wish to delete it?", IDNO);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, work("empty"));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(work("empty")));
  app_.Command(IDC_DELETE);
  Expect("Folder is empty.  Do you wish to delete it?", IDYES);
  // WaitFor because the deletion finishes after the box is answered, not when it closes.
  ASSERT_TRUE(WaitFor([&] { return !PathExists(work("empty")); }));
  EXPECT_EQ(app_.Text(IDC_WORKPATH), box_.Work()) << "the parent becomes the working folder";
}

TEST_F(FileCommands, DeleteOfASelectedZipWarnsAboutTheWholeFile) {
  box_.WriteFile("zips\\one.zip", "PK\x05\x06");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"one.zip"}));
  // The warning is framed above and below by a rule of 80 dashes, and the whole text, blanks
  // included, must match.
  const std::string rule(80, '-');
  const std::string warning = "WARNING-WARNING-WARNING !\n" + rule +
                              "\nYou are about to DELETE an entire .ZIP file from the disk !\nThe function you are "
                              "using does NOT provide UNDO. (drag to trash if you want undo)     \n\nAre you sure "
                              "you want to do this ?\n" +
                              rule;
  app_.Command(IDC_DELETE);
  // Cancel must leave the zip on disk; OK further down removes it.
  auto msg = Expect(warning, IDCANCEL);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, zips("one.zip"));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(zips("one.zip")));
  app_.Command(IDC_DELETE);
  Expect(warning, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !PathExists(zips("one.zip")); }));
  // The list is refreshed after the file goes, so its row is polled rather than read once.
  EXPECT_TRUE(WaitFor([&] { return !Contains(app_.ListItems(IDC_ZIPLIST), "one.zip"); }));
}

TEST_F(FileCommands, RemoveFolderAsksAndReportsAFolderThatIsNotEmpty) {
  box_.MakeFolder("work\\full");
  box_.WriteFile("work\\full\\f.txt");
  box_.RememberFolders(box_.Path("zips"), work("full"));
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  app_.Command(IDM_REMOVEFOLDER);
  // OK here only confirms; the removal then fails because the folder holds f.txt.
  auto msg = Expect("Remove " + work("full"), IDOK);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "Confirm");
  msg = Expect("Unable to remove.  Is folder empty?\nUse delete/remove buttons to remove non-empty folders.", IDOK);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, work("full"));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(work("full\\f.txt")));
  // After the failure the working folder stays the folder that could not be removed.
  EXPECT_EQ(app_.Text(IDC_WORKPATH), work("full"));
}

TEST_F(FileCommands, RenameFromTheFileListAndFromTheZipList) {
  box_.WriteFile("work\\old.txt", "content");
  box_.WriteFile("zips\\pack.zip", "PK\x05\x06");
  ASSERT_TRUE(Start());
  // Nothing selected.
  app_.Command(IDM_RENAME);
  auto msg = Expect("No item selected!", IDOK);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "Rename or Edit");

  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"old.txt"}));
  app_.Command(IDM_RENAME);
  auto dlg = app_.WaitDialog("File Rename");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_PROMPT), "Enter new name for file:");
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_EDIT), "old.txt");
  // EnterText presses IDOK by default, which starts the rename.
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, "new.txt"));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_EQ(ReadWholeFile(work("new.txt")), "content");
  EXPECT_FALSE(PathExists(work("old.txt")));
  EXPECT_TRUE(Contains(app_.ListItems(IDC_FILELIST), "new.txt"));

  // A long new name is taken whole.
  const std::string long_name = std::string(180, 'n') + ".txt";
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"new.txt"}));
  app_.Command(IDM_RENAME);
  dlg = app_.WaitDialog("File Rename");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, long_name));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_EQ(ReadWholeFile(work(long_name)), "content");
  EXPECT_TRUE(Contains(app_.ListItems(IDC_FILELIST), long_name));
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {long_name}));
  app_.Command(IDM_RENAME);
  dlg = app_.WaitDialog("File Rename");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_EDIT), long_name);
  // The file is renamed back so the later sections can select it as new.txt again.
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, "new.txt"));
  ASSERT_TRUE(WaitNoDialog());

  // From the zip list: the renamed zip stays selected.
  app_.SendCommand(IDM_CLEAR);
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"pack.zip"}));
  app_.Command(IDM_RENAMEZIP);
  dlg = app_.WaitDialog("File Rename");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, "renamed.zip"));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(zips("renamed.zip")));
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"renamed.zip"});

  // A name that cannot be used.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"new.txt"}));
  app_.Command(IDM_RENAME);
  dlg = app_.WaitDialog("File Rename");
  ASSERT_TRUE(dlg);
  // The folders in this name do not exist, so the rename fails; the message shows the name joined
  // to the working folder.
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, "no\\such\\folder\\x.txt"));
  msg = Expect(work("no\\such\\folder\\x.txt"), IDOK);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "Rename Failed");
}

TEST_F(FileCommands, NewFolderAndNewEmptyZip) {
  ASSERT_TRUE(Start());
  app_.Command(IDC_NEW);
  auto dlg = app_.WaitDialog("New Folder or ZIP File");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(SendMessageW(GetDlgItem(dlg->hwnd, 102), BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, 106, "fresh"));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(PathExists(work("fresh")));
  // A new folder becomes the working folder.
  EXPECT_EQ(app_.Text(IDC_WORKPATH), work("fresh"));

  // File, New zip file: the zip radio is chosen and the zip is the 22-byte end record.
  app_.Command(IDM_NEWZIP);
  dlg = app_.WaitDialog("New Folder or ZIP File");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(SendMessageW(GetDlgItem(dlg->hwnd, 103), BM_GETCHECK, 0, 0), BST_CHECKED);
  // A name that is no zip name, or one in another folder, is refused and the dialog stays.
  for (const char* bad : {"notes.txt", "..\\elsewhere.zip"}) {
    // The OK click is posted by hand, with BN_CLICKED and the button's handle, so the test stays
    // free to find and answer the refusal box while it is modal.
    SetWindowTextA(GetDlgItem(dlg->hwnd, 106), bad);
    PostMessageA(dlg->hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dlg->hwnd, IDOK)));
    std::optional<MessageBoxInfo> refused;
    // The refusal is a #32770 dialog like the New dialog itself, so any dialog of the process
    // other than that one is taken as the refusal.
    ASSERT_TRUE(WaitFor([&] {
      for (HWND h : DialogsOf(app_.Pid()))
        if (h != dlg->hwnd) refused = ReadMessageBox(h);
      return refused.has_value();
    }));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, "Error in ZIP file name");
    // The refusal names the rejected text in its caption.
    EXPECT_EQ(refused->caption, bad);
    app_.PressButton(refused->hwnd, IDOK);
    EXPECT_TRUE(IsWindow(dlg->hwnd));
  }
  EXPECT_FALSE(PathExists(zips("notes.txt")));
  // "..\elsewhere.zip" relative to the zip folder would land in the sandbox root, so that is where
  // its absence is checked.
  EXPECT_FALSE(PathExists(box_.Path("elsewhere.zip")));
  // A bare name gets ".zip" added, as the read of archive.zip below shows.
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, 106, "archive"));
  ASSERT_TRUE(WaitNoDialog());
  std::string bytes = ReadWholeFile(zips("archive.zip"));
  // 22 bytes: the four-byte signature and 18 zero bytes, an end record that lists no entries.
  EXPECT_EQ(bytes, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  // The new zip's selection in the list may come after the dialog closes, so it is polled.
  EXPECT_TRUE(WaitFor([&] { return app_.SelectedItems(IDC_ZIPLIST) == std::vector<std::string>{"archive.zip"}; }));
}

TEST_F(FileCommands, SaveAsCopiesTheSelectedZip) {
  box_.WriteFile("zips\\pack.zip", "PK-content");
  box_.MakeFolder("elsewhere");
  ASSERT_TRUE(Start());
  app_.Command(IDM_SAVEAS);
  // With no zip selected, Save as only reports and opens no file dialog.
  auto msg = Expect("No zip file selected", IDOK);
  ASSERT_TRUE(msg);
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"pack.zip"}));
  app_.Command(IDM_SAVEAS);
  auto dlg = app_.WaitDialog("Save as...");
  ASSERT_TRUE(dlg);
  // The name field's control id is taken as 0x480 when the dialog has such a control, otherwise
  // 0x47c; the second save reuses the same id.
  int edit = GetDlgItem(dlg->hwnd, 0x480) ? 0x480 : 0x47c;
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, edit, box_.Path("elsewhere\\copy.zip")));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_EQ(ReadWholeFile(box_.Path("elsewhere\\copy.zip")), "PK-content");
  // After the copy the zip folder follows the destination, and the copy is the selected zip there.
  EXPECT_EQ(app_.Text(IDC_ZIPPATH), box_.Path("elsewhere"));
  EXPECT_EQ(app_.SelectedItems(IDC_ZIPLIST), std::vector<std::string>{"copy.zip"});
  // Saved onto its own name, the zip keeps its content.
  app_.Command(IDM_SAVEAS);
  dlg = app_.WaitDialog("Save as...");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, edit, box_.Path("elsewhere\\copy.zip")));
  ASSERT_TRUE(WaitNoDialog());
  // Saving onto its own name shows no message within half a second and leaves the bytes as they
  // were.
  EXPECT_FALSE(app_.WaitMessageBox(std::chrono::milliseconds(500)));
  EXPECT_EQ(ReadWholeFile(box_.Path("elsewhere\\copy.zip")), "PK-content");
}

// Last write time as a UTC FILETIME, zero when the file cannot be opened; read and write sharing
// lets it open even when another handle has the file open for writing.
FILETIME WriteTime(const std::string& path) {
  FILETIME ft{};
  HANDLE h =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    GetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
  }
  return ft;
}

TEST_F(FileCommands, DateOfHour25CarriesIntoTheNextDayAndIsOfferedAgain) {
  box_.WriteFile("work\\a.txt");
  box_.WriteFile("work\\b.txt");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt"}));
  app_.Command(IDM_SETDATE);
  auto dlg = app_.WaitDialog("a.txt");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_PROMPT), "Enter new file date && time as\nHH:MM:SS - MM/DD/YYYY");
  // A text without ':' is refused and asked for again.
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, "tomorrow"));
  auto msg = Expect("Format error in date time string!", IDOK);
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "tomorrow");
  // The dialog comes back holding the rejected text, so the user can correct it.
  dlg = app_.WaitDialog("a.txt");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_EDIT), "tomorrow");
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, "25:00:00 - 01/15/2020"));
  msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "Date set to:");
  // The offset of this machine's clock decides the UTC hour; the carry moves the date either way.
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(&tz);
  SYSTEMTIME expected{};
  FILETIME written = WriteTime(work("a.txt"));
  FileTimeToSystemTime(&written, &expected);
  // Worked example: 25:00 local is 1500 minutes; with Bias 0 that is 1500 UTC minutes, day 16 at
  // hour 1; with Bias -60 (one hour east of UTC) 1440, day 16 at hour 0; with Bias 300 it is 1800,
  // day 16 at hour 6.
  long long local_minutes = 25 * 60;
  long long utc_minutes = local_minutes + tz.Bias;  // Bias: UTC = local + bias
  int day = 15 + int(utc_minutes >= 24 * 60 ? 1 : 0) - int(utc_minutes < 0 ? 1 : 0);
  EXPECT_EQ(expected.wYear, 2020);
  EXPECT_EQ(expected.wMonth, 1);
  EXPECT_EQ(expected.wDay, day);
  // Adding 24 before the second modulo keeps the hour in 0..23 even when the minutes are negative.
  EXPECT_EQ(expected.wHour, ((utc_minutes / 60) % 24 + 24) % 24);
  // The local part echoes the text as entered, hour 25 included, not the normalised time.
  EXPECT_EQ(msg->text.rfind("LOCAL:\n25:00:00 - 01/15/2020       \n\nGMT:\n", 0), 0u) << msg->text;
  app_.PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(WaitNoDialog());

  // Copy File Date on a.txt, then Set or Paste on b.txt offers that text.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt"}));
  app_.Command(IDM_COPYDATE);
  msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->caption, "Date Copied Was...");
  std::string copied = msg->text;
  // Eight characters of time, three of " - " and ten of date make 21, plus the trailing blank.
  EXPECT_EQ(copied.size(), 22u) << copied;  // HH:MM:SS - MM/DD/YYYY and one blank
  EXPECT_EQ(copied.back(), ' ');
  app_.PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"b.txt"}));
  app_.Command(IDM_SETDATE);
  dlg = app_.WaitDialog("b.txt");
  ASSERT_TRUE(dlg);
  // The date dialog offers the copied text exactly, trailing blank included.
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_EDIT), copied);
  // Cancel leaves b.txt's date as it was.
  app_.PressButton(dlg->hwnd, IDCANCEL);
}

}  // namespace
}  // namespace vpt
