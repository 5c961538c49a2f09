// The side lists as a user meets them: the file-list filter, folder and drive entries and their
// order, the parent entry at and below a drive root, the path combo's chain and previous folder,
// the info line of a file and which shortcuts the zip list shows.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The file entries of a list (everything that is not a folder, drive or special entry).
std::vector<std::string> Files(const std::vector<std::string>& rows) {
  // Rows whose text starts with '<' are folders, drives or special entries and are dropped; an
  // empty row is kept as a file. The sort lets each case list its files alphabetically, whatever
  // order the list shows them in.
  std::vector<std::string> out;
  for (const std::string& r : rows)
    if (r.empty() || r.front() != '<') out.push_back(r);
  std::sort(out.begin(), out.end());
  return out;
}

void Notify(const Velopak& app, int id, int code) {
  // Sends the notification a control would, with the control's own handle as lParam; SendMessageW
  // returns only once the window has handled it, so a test can read the lists right afterwards.
  SendMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(id, code), LPARAM(app.Control(id)));
}

// Selects `entry` alone in list `id`; false when the list does not hold it.
bool SelectOnly(const Velopak& app, int id, const std::string& entry) {
  HWND list = app.Control(id);
  LRESULT at = app.RowIndex(id, entry);
  if (at < 0) return false;
  // An index of -1 with FALSE clears every selection, so the entry that follows ends up selected
  // alone.
  SendMessageW(list, LB_SETSEL, FALSE, -1);
  SendMessageW(list, LB_SETSEL, TRUE, at);
  return true;
}

// Double-clicks a folder entry.
bool Open(const Velopak& app, int id, const std::string& entry) {
  if (!SelectOnly(app, id, entry)) return false;
  Notify(app, id, LBN_DBLCLK);
  return true;
}

void TypeFilter(const Velopak& app, const std::string& word) {
  // The text is set first and CBN_EDITCHANGE sent after, as typing does; each call replaces the
  // whole word, so one case's filter never adds to the previous one.
  SetWindowTextA(app.Control(IDC_FILTER), word.c_str());
  Notify(app, IDC_FILTER, CBN_EDITCHANGE);
}

TEST(Listing, FilterWordsChooseTheFilesAndANewWordIsRemembered) {
  Sandbox box("filter");
  for (const char* name : {"a.txt", "z.txt", "abc.dat", "b.doc", "readme"}) box.WriteFile(std::string("work\\") + name);
  box.MakeFolder("work\\sub");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  struct Case {
    const char* word;
    std::vector<std::string> files;
  };
  // "txt" and ".txt" must pick the same files, a comma joins two words, and "ALL" brings back all
  // five files, including "readme" with no extension.
  const Case cases[] = {
      {"txt", {"a.txt", "z.txt"}},
      {".txt", {"a.txt", "z.txt"}},
      {"a*", {"a.txt", "abc.dat"}},
      {"txt,doc", {"a.txt", "b.doc", "z.txt"}},
      {"ALL", {"a.txt", "abc.dat", "b.doc", "readme", "z.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TypeFilter(app, c.word);
    auto rows = app.ListItems(IDC_FILELIST);
    EXPECT_EQ(Files(rows), c.files);
    // Folders stay whatever the filter.
    EXPECT_TRUE(Contains(rows, "<sub>"));
  }
  // A word typed and left is added to the combo and stored in the key fltrkey names.
  TypeFilter(app, "a*");
  // Losing focus is what stores the word: it lands in "filter_a", and "fltrkey" then names the
  // next slot, "filter_b".
  Notify(app, IDC_FILTER, CBN_KILLFOCUS);
  EXPECT_TRUE(Contains(app.ComboItems(IDC_FILTER), "a*"));
  EXPECT_EQ(box.ReadSetting("Paths", "filter_a"), "a*");
  EXPECT_EQ(box.ReadSetting("Paths", "fltrkey"), "filter_b");
  // A fixed word is not stored again.
  TypeFilter(app, "exe");
  Notify(app, IDC_FILTER, CBN_KILLFOCUS);
  EXPECT_EQ(box.ReadSetting("Paths", "fltrkey"), "filter_b");
}

TEST(Listing, FoldersDrivesAndSpecialEntriesComeFirst) {
  Sandbox box("order");
  box.WriteFile("work\\a.txt");
  box.MakeFolder("work\\sub");
  box.MakeFolder("work\\RECYCLED");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  auto rows = app.ListItems(IDC_FILELIST);
  // Below a root: the parent entry, and a "RECYCLED" folder is an ordinary folder.
  EXPECT_TRUE(Contains(rows, "<..>"));
  EXPECT_TRUE(Contains(rows, "<RECYCLED>"));
  // "." is never listed as an entry.
  EXPECT_FALSE(Contains(rows, "<.>"));
  // "<-c->" is the row for drive C.
  auto drive = std::find(rows.begin(), rows.end(), "<-c->");
  auto sub = std::find(rows.begin(), rows.end(), "<sub>");
  auto file = std::find(rows.begin(), rows.end(), "a.txt");
  ASSERT_NE(drive, rows.end());
  ASSERT_NE(sub, rows.end());
  ASSERT_NE(file, rows.end());
  // Drives ahead of folders, folders ahead of files.
  EXPECT_LT(drive - rows.begin(), sub - rows.begin());
  EXPECT_LT(sub - rows.begin(), file - rows.begin());
  // The folder must appear once, not once among the folders and again among the files.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "<sub>"), 1);
}

TEST(Listing, ParentEntryLeadsToTheRootWhichHasNone) {
  Sandbox box("root");
  // A folder straight under C:\, named with the process id so that runs at the same time do not
  // share it; one left from an earlier run is accepted below.
  std::string top = "C:\\vplisting-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(top.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  box.RememberFolders(box.Work(), top);
  {
    Velopak app(box);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.WaitMainWindow());
    ASSERT_TRUE(Contains(app.ListItems(IDC_FILELIST), "<..>"));
    ASSERT_TRUE(Open(app, IDC_FILELIST, "<..>"));
    EXPECT_EQ(app.Text(IDC_WORKPATH), "C:\\");
    auto rows = app.ListItems(IDC_FILELIST);
    // At the root there is no parent entry, and no "<RECYCLED>" row either, unlike below a root,
    // where such a folder is listed as an ordinary one.
    EXPECT_FALSE(Contains(rows, "<..>"));
    EXPECT_FALSE(Contains(rows, "<RECYCLED>"));
    EXPECT_TRUE(Contains(rows, "<vplisting-" + std::to_string(GetCurrentProcessId()) + ">"));
    // And a drive entry goes to that drive's root as well.
    ASSERT_TRUE(Open(app, IDC_FILELIST, "<vplisting-" + std::to_string(GetCurrentProcessId()) + ">"));
    EXPECT_EQ(app.Text(IDC_WORKPATH), top);
    ASSERT_TRUE(Open(app, IDC_FILELIST, "<-c->"));
    EXPECT_EQ(app.Text(IDC_WORKPATH), "C:\\");
  }
  RemoveDirectoryA(top.c_str());
}

// A folder row is opened by what it is, not by its text: a folder whose name starts with a dot
// leads into itself, not up to the parent.
TEST(Listing, AFolderNamedWithALeadingDotOpensItself) {
  Sandbox box("dotfolder");
  // The folder holds a file so that its own listing can be told apart from the parent's.
  box.MakeFolder("work\\.config");
  box.WriteFile("work\\.config\\inside.txt", "x");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  ASSERT_TRUE(Open(app, IDC_FILELIST, "<.config>"));
  EXPECT_EQ(app.Text(IDC_WORKPATH), box.Work() + "\\.config");
  // The path is checked at once, but the rows are waited for.
  EXPECT_TRUE(WaitFor([&] { return Contains(app.ListItems(IDC_FILELIST), "inside.txt"); }));
}

TEST(Listing, PathComboKeepsTheChainAndThePreviousFolder) {
  Sandbox box("chain");
  box.MakeFolder("work\\A");
  box.MakeFolder("work\\A\\B");
  box.MakeFolder("other");
  std::string w = box.Work(), a = w + "\\A", b = a + "\\B", other = box.Path("other");
  box.RememberFolders(w, w);
  // The previous folder is stored before the program starts, so it is read at startup.
  box.WriteSetting("Paths", "PrevWorkdir", other);
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  auto items = app.ComboItems(IDC_WORKPATH);
  ASSERT_FALSE(items.empty());
  // The chain begins at the drive root: the first three characters of the work path, e.g. "C:\".
  EXPECT_EQ(items.front(), w.substr(0, 3));
  EXPECT_EQ(items.back(), other);
  // Going deeper keeps the previous folder.
  ASSERT_TRUE(Open(app, IDC_FILELIST, "<A>"));
  ASSERT_TRUE(Open(app, IDC_FILELIST, "<B>"));
  items = app.ComboItems(IDC_WORKPATH);
  EXPECT_EQ(app.Text(IDC_WORKPATH), b);
  EXPECT_TRUE(Contains(items, a));
  EXPECT_TRUE(Contains(items, w));
  EXPECT_EQ(items.back(), other);
  // Going up only selects the ancestor: the way back down stays.
  ASSERT_TRUE(Open(app, IDC_FILELIST, "<..>"));
  EXPECT_EQ(app.Text(IDC_WORKPATH), a);
  EXPECT_EQ(app.ComboItems(IDC_WORKPATH), items);
  // Going elsewhere makes the old folder the previous one.
  HWND combo = app.Control(IDC_WORKPATH);
  // The last item is the previous folder, so this switches to `other`.
  SendMessageW(combo, CB_SETCURSEL, WPARAM(items.size() - 1), 0);
  Notify(app, IDC_WORKPATH, CBN_SELCHANGE);
  EXPECT_EQ(app.Text(IDC_WORKPATH), other);
  items = app.ComboItems(IDC_WORKPATH);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back(), a);
  // Leaving for another folder drops the deeper folder B from the chain, while `a`, the folder
  // left, becomes the last item and is written as "PrevWorkdir".
  EXPECT_FALSE(Contains(items, b));
  EXPECT_EQ(box.ReadSetting("Paths", "PrevWorkdir"), a);
}

std::string ShellFolder(const char* value) {
  // `size` is the buffer size in bytes going in; any failure, such as a missing value, yields an
  // empty string, which the caller takes as no folder.
  char buf[MAX_PATH] = "";
  DWORD size = sizeof buf;
  if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", value,
                   RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
    return {};
  return buf;
}

TEST(Listing, SpecialEntriesOpenTheirFoldersAndSetTheFolderButton) {
  std::string desktop = ShellFolder("Desktop"), documents = ShellFolder("Personal");
  if (desktop.empty() || documents.empty() || GetFileAttributesA(desktop.c_str()) == INVALID_FILE_ATTRIBUTES ||
      GetFileAttributesA(documents.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no desktop or documents folder in this prefix";
  Sandbox box("special");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  // Before any special entry is opened, the folder button shows the ordinary folder bitmap.
  EXPECT_EQ(app.ButtonBitmap(IDC_WORKFOLDERICON), "g_ofolder");
  struct Case {
    const char* entry;
    std::string folder;
    const char* button;
  };
  const Case cases[] = {
      {"<-desktop->", desktop, "g_desk"},
      {"<-my documents->", documents, "g_mydocs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(Open(app, IDC_FILELIST, c.entry));
    EXPECT_EQ(app.Text(IDC_WORKPATH), c.folder);
    EXPECT_EQ(app.ButtonBitmap(IDC_WORKFOLDERICON), c.button);
    // The listed folder itself is not offered again.
    EXPECT_FALSE(Contains(app.ListItems(IDC_FILELIST), c.entry));
  }
  // Going up from a special folder gives the button its ordinary folder bitmap back.
  ASSERT_TRUE(Open(app, IDC_FILELIST, "<..>"));
  EXPECT_EQ(app.ButtonBitmap(IDC_WORKFOLDERICON), "g_ofolder");
}

TEST(Listing, InfoLineShowsTheSizeWithThousandsSeparators) {
  Sandbox box("info");
  box.WriteFile("work\\big.bin", std::string(1234567, 'x'));
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  ASSERT_TRUE(SelectOnly(app, IDC_FILELIST, "big.bin"));
  Notify(app, IDC_FILELIST, LBN_SELCHANGE);
  std::string line = app.Text(IDC_INFO1);
  // rfind at position 0 tests that the line starts with the name.
  EXPECT_EQ(line.rfind("big.bin - ", 0), 0u) << line;
  // The check guards the substr below: " - 1,234,567 bytes" is 18 characters, 3 for " - ", 9 for
  // the number and 6 for " bytes".
  ASSERT_GE(line.size(), 20u);
  EXPECT_EQ(line.substr(line.size() - 18), " - 1,234,567 bytes") << line;
}

TEST(Listing, ZipListShowsShortcutsToFoldersOnly) {
  Sandbox box("links");
  box.MakeFolder("zips");
  box.MakeFolder("target");
  box.WriteFile("target\\file.txt");
  box.WriteFile("zips\\one.zip");
  // One shortcut points at a folder and one at a file, so both sides of the rule are shown.
  ASSERT_TRUE(MakeShortcut(box.Path("zips\\tofolder.lnk"), box.Path("target")));
  ASSERT_TRUE(MakeShortcut(box.Path("zips\\tofile.lnk"), box.Path("target\\file.txt")));
  box.RememberFolders(box.Path("zips"), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  auto zips = app.ListItems(IDC_ZIPLIST);
  EXPECT_TRUE(Contains(zips, "one.zip"));
  EXPECT_TRUE(Contains(zips, "tofolder.lnk"));
  EXPECT_FALSE(Contains(zips, "tofile.lnk"));
}

size_t IndexOf(const std::vector<std::string>& rows, const std::string& entry) {
  // A missing entry gives rows.size(), which ranks after every listed row.
  return size_t(std::find(rows.begin(), rows.end(), entry) - rows.begin());
}

void SetWriteTime(const std::string& path, WORD year) {
  // Noon on 1 June of `year`; SystemTimeToFileTime takes the fields as UTC. Only the last-write
  // time is changed.
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = 6;
  st.wDay = 1;
  st.wHour = 12;
  FILETIME ft{};
  SystemTimeToFileTime(&st, &ft);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
}

TEST(Listing, SortBySizeAndByDatePutTheLargestFirstUntilAFolderIsOpened) {
  Sandbox box("sizes");
  // Sizes: big 20,000, mid 5,000, small 100 bytes; the folder "sub" holds 6,000 + 6,400 = 12,400
  // bytes in its tree, so by size it ranks between big and mid.
  box.WriteFile("work\\small.txt", std::string(100, 's'));
  box.WriteFile("work\\mid.txt", std::string(5'000, 'm'));
  box.WriteFile("work\\big.txt", std::string(20'000, 'b'));
  box.MakeFolder("work\\sub");
  box.WriteFile("work\\sub\\one.bin", std::string(6'000, '1'));
  box.MakeFolder("work\\sub\\deeper");
  box.WriteFile("work\\sub\\deeper\\two.bin", std::string(6'400, '2'));
  // The dates run against the sizes (small newest, big oldest), so the date order cannot pass by
  // keeping the size order.
  SetWriteTime(box.Path("work\\small.txt"), 2021);
  SetWriteTime(box.Path("work\\mid.txt"), 2005);
  SetWriteTime(box.Path("work\\big.txt"), 1999);
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());

  app.SendCommand(IDC_SIZES);
  auto rows = app.ListItems(IDC_FILELIST);
  EXPECT_LT(IndexOf(rows, "big.txt"), IndexOf(rows, "<sub>"));
  EXPECT_LT(IndexOf(rows, "<sub>"), IndexOf(rows, "mid.txt"));
  EXPECT_LT(IndexOf(rows, "mid.txt"), IndexOf(rows, "small.txt"));
  // This confirms small.txt is listed, because a missing row would sort last and let the
  // comparisons above pass.
  ASSERT_LT(IndexOf(rows, "small.txt"), rows.size());
  // Sizes in thousands of bytes; a folder counts its whole tree.
  std::string sizes = box.Profile() + "\\vpwsizes.ini";
  char value[32] = "";
  GetPrivateProfileStringA("Sizes", "big.txt", "", value, sizeof value, sizes.c_str());
  // 20,000 bytes are stored as "20".
  EXPECT_STREQ(value, "20");
  GetPrivateProfileStringA("Sizes", "sub", "", value, sizeof value, sizes.c_str());
  // 12,400 bytes for the folder's whole tree are stored as "12".
  EXPECT_STREQ(value, "12");

  app.SendCommand(IDC_DATES);
  rows = app.ListItems(IDC_FILELIST);
  // Newest first: 2021, then 2005, then 1999.
  EXPECT_LT(IndexOf(rows, "small.txt"), IndexOf(rows, "mid.txt"));
  EXPECT_LT(IndexOf(rows, "mid.txt"), IndexOf(rows, "big.txt"));
  GetPrivateProfileStringA("Dates", "small.txt", "", value, sizeof value, sizes.c_str());
  EXPECT_STRNE(value, "");

  // Opening a folder ends the mode: back in the parent the folders lead again.
  ASSERT_TRUE(Open(app, IDC_FILELIST, "<sub>"));
  ASSERT_TRUE(Open(app, IDC_FILELIST, "<..>"));
  rows = app.ListItems(IDC_FILELIST);
  // With the mode ended, folders lead again and the files follow by name, big before mid.
  EXPECT_LT(IndexOf(rows, "<sub>"), IndexOf(rows, "big.txt"));
  EXPECT_LT(IndexOf(rows, "big.txt"), IndexOf(rows, "mid.txt"));
}

TEST(Listing, ADriveThatCannotBeReadIsReportedWithItsLetter) {
  Sandbox box("notready");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  // What the drawing posts for a drive without medium.
  PostMessageW(app.Main(), WM_COMMAND, IDM_DRIVE_NOT_READY, LPARAM('q'));
  auto box_info = app.WaitMessageBox();
  ASSERT_TRUE(box_info);
  EXPECT_EQ(box_info->text, "Drive [-Q-] is not ready.");
  // Closes the box so that the program can shut down.
  app.PressButton(box_info->hwnd, IDOK);
}

TEST(Listing, OpenDialogsChooseTheFolderOfASideAndAZip) {
  Sandbox box("dialogs");
  box.MakeFolder("left");
  box.MakeFolder("right");
  box.WriteFile("right\\here.txt");
  box.MakeFolder("far");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  // A folder is chosen by its path with the proposed "-" left in place...
  app.Command(IDM_OPEN_RIGHT_FOLDER);
  ASSERT_TRUE(AnswerFileDialog(app, box.Path("right") + "\\-"));
  ASSERT_TRUE(WaitFor([&] { return app.Text(IDC_WORKPATH) == box.Path("right"); })) << app.Text(IDC_WORKPATH);
  EXPECT_TRUE(Contains(app.ListItems(IDC_FILELIST), "here.txt"));
  // ...or by a file inside it.
  app.Command(IDM_OPEN_LEFT_FOLDER);
  ASSERT_TRUE(AnswerFileDialog(app, box.Path("right\\here.txt")));
  // The left folder is shown in the zip path box, and a file chosen there stands for the folder
  // that holds it.
  ASSERT_TRUE(WaitFor([&] { return app.Text(IDC_ZIPPATH) == box.Path("right"); })) << app.Text(IDC_ZIPPATH);
}

TEST(Listing, TheDrawnRowsTellWhichRowIsUnderThePointer) {
  Sandbox box("droprows");
  // Thirty files, file100.txt to file129.txt, are more than enough to fill the visible rows.
  for (int i = 0; i < 30; ++i) box.WriteFile("work\\file" + std::to_string(100 + i) + ".txt");
  box.RememberFolders(box.Work(), box.Work());
  Velopak app(box);
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.WaitMainWindow());
  HWND list = app.Control(IDC_FILELIST);
  // The list is painted first, and the program's answer is waited for until it returns a row,
  // which shows the drawn rows have been recorded.
  UpdateWindow(list);
  ASSERT_TRUE(WaitFor([&] { return app.Query(VPM_QUERY_DROPROW, IDC_FILELIST) >= 0; }));
  // Every drawn row is found again at its own rectangle, in any column.
  int top = int(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  RECT client;
  GetClientRect(list, &client);
  int checked = 0;
  for (int row = top; row < count; ++row) {
    RECT r;
    SendMessageW(list, LB_GETITEMRECT, row, LPARAM(&r));
    // A row cut off by the list's bottom or right edge is skipped.
    if (r.right > client.right || r.bottom > client.bottom) continue;
    // The centre of the row's rectangle, in the list's client coordinates.
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(SendMessageW(app.Main(), VPM_QUERY_DROPROW, IDC_FILELIST, at), row);
    ++checked;
  }
  // More than ten fully visible rows must have been checked, so the test cannot pass on a nearly
  // empty list.
  EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace vpt
