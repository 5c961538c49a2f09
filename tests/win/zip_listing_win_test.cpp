// The content list filled from real zips in a real list box: count, order as the list box itself
// sorts, folder rows, cancel, the comment fields, and desc.exe editing a description.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panes/content_list_win.h"
#include "platform/win32/handles.h"
#include "platform/win32/list_order.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/text.h"
#include "platform/win32/window_text.h"
#include "store/profile_folder.h"
#include "store/settings.h"
#include "zip/entry_details.h"
#include "zip/records.h"
#include "zip/u8path.h"

namespace vp::zip {
namespace {

namespace fs = std::filesystem;
using namespace ::vp::panes;

// The list keeps no texts: row i is row i of the content pane, while the two hold the same count.
std::string Row(HWND list, int i) {
  const PaneRow* row = RowAt(list, ContentPane(), i);
  // An index past the pane's rows gives an empty text rather than failing.
  return row ? row->text : std::string();
}

std::wstring RowW(HWND list, int i) {
  return Wide(Row(list, i));
}

std::string FieldText(HWND window, int id) {
  return WindowText(GetDlgItem(window, id));
}

// Formats up to two ints into 64 characters; longer output is cut by snprintf.
std::string Printed(const char* format, int a, int b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

struct EntrySpec {
  EntrySpec(std::string n, std::string c = "") : name(std::move(n)), comment(std::move(c)) {}
  std::string name;
  std::string comment;
};

// The file is only central directory records followed by the end record, with no entry data, so a
// listing reads nothing but the directory.
std::string BuildZip(const std::vector<EntrySpec>& entries, std::string_view zip_comment = "") {
  std::string cd;
  for (const EntrySpec& e : entries) {
    WriteInfo w;
    w.name = e.name;
    // These sizes come back in the detail field as "1,234,567 bytes > 4,567".
    w.size = 1234567;
    w.compressed_size = 4567;
    w.comment = e.comment;
    // The DOS date is (year-1980)<<9 | month<<5 | day, so 18, 3, 7 is 03/07/1998. The time is
    // hour<<11 | minute<<5 | seconds/2, so 9, 5, 1 is 09:05:02.
    w.dos_date = uint16_t((18 << 9) | (3 << 5) | 7);
    w.dos_time = uint16_t((9 << 11) | (5 << 5) | 1);
    cd += CentralHeaderBytes(w);
  }
  return cd + EndRecordBytes(entries.size(), 0, cd.size(), zip_comment);
}

// The owner-drawn fixed list box asks its parent for a row height through WM_MEASUREITEM; 16
// pixels is given, and everything else gets the default handling.
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 16;
    return TRUE;
  }
  return DefWindowProcW(h, m, w, l);
}

class ContentList : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id and the test name make the folder unique per run and per test, and remove_all
    // clears any leftovers from an earlier run.
    dir_ = fs::temp_directory_path() / ("vp_listing_" + std::to_string(GetCurrentProcessId()) + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "profile");
    SetEnvironmentVariableW(L"VELOPAK_PROFILE_DIR", (dir_ / "profile").wstring().c_str());
    // Called after every change of VELOPAK_PROFILE_DIR, here and in TearDown, so the profile
    // functions use the per-test folder.
    ResetProfileFolderCache();
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VpListingHost";
    // From the second test on, the class already exists and registering fails; the result is
    // ignored, and the existing class serves.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"VpListingHost", L"listing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400,
                              nullptr, nullptr, wc.hInstance, nullptr);
    // With LBS_NODATA the list box holds only a count and no strings, which is why Row reads texts
    // from the content pane. LBS_EXTENDEDSEL allows the select-all of LB_SELITEMRANGEEX below.
    list_ = CreateWindowExW(0, L"LISTBOX", L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOTIFY |
                                LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL,
                            0, 0, 300, 300, window_, HMENU(INT_PTR(kContentListId)), wc.hInstance, nullptr);
    // The detail and comment fields the listing code reaches by id through GetDlgItem on the host
    // window.
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 300, 300, 20, window_, HMENU(INT_PTR(kDetailFieldId)), wc.hInstance,
                    nullptr);
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 320, 300, 20, window_, HMENU(INT_PTR(kCommentFieldId)),
                    wc.hInstance, nullptr);
  }
  // Destroying the host also destroys the list and the fields. The folder is removed with an error
  // code so that a file still in use does not fail the test.
  void TearDown() override {
    DestroyWindow(window_);
    SetEnvironmentVariableW(L"VELOPAK_PROFILE_DIR", nullptr);
    ResetProfileFolderCache();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Folder() const { return U8String(dir_); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / U8Path(name), std::ios::binary) << bytes;
  }
  int Count() const { return int(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
  // Gives the wall time of one plain listing in milliseconds, for the printed figures.
  double Read(const std::string& name, const ZipReadHooks& hooks = {}) {
    auto t0 = std::chrono::steady_clock::now();
    ReadZipDirectory(window_, name, Folder(), kContentListId, 0, nullptr, "", hooks);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  // Every neighbouring pair is in the order the list box's own comparison gives.
  void ExpectListBoxOrder(int from) {
    // CompareStringW ignoring case in the user's locale; a result of at most CSTR_EQUAL means
    // "less or equal". The ASSERT stops at the first pair out of order.
    std::wstring prev = RowW(list_, from);
    for (int i = from + 1; i < Count(); ++i) {
      std::wstring cur = RowW(list_, i);
      ASSERT_LE(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, prev.c_str(), -1, cur.c_str(), -1), CSTR_EQUAL)
          << "rows " << i - 1 << " and " << i;
      prev = std::move(cur);
    }
  }

  fs::path dir_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
};

// 7919 has no factor in common with 100000 (2^5·5^5), so (i*7919)%100000 yields each number from 0
// to 99999 once, in scrambled order.
TEST_F(ContentList, HundredThousandEntriesInOneFolder) {
  std::vector<EntrySpec> entries;
  for (int i = 0; i < 100000; ++i) entries.push_back({Printed("Files/F%d.txt", (i * 7919) % 100000)});
  entries.push_back({"Files/Äpfel.txt"});
  entries.push_back({"Files/_under.txt"});
  entries.push_back({"Files/zz-last.txt"});
  Write("one.zip", BuildZip(entries));
  double top_ms = Read("one.zip");
  // At the top level, everything under Files becomes a single folder row.
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Row(list_, 0), "<Files>");

  ZipReadHooks in_files;
  in_files.dir_in_zip = "Files";
  double ms = Read("one.zip", in_files);
  std::printf("[ listing ] 100,003 entries in one folder: %.0f ms (top level %.0f ms)\n", ms, top_ms);
  // The 100,003 files plus the top row "<Files>"; ExpectListBoxOrder(1) leaves that top row out of
  // the sort check.
  ASSERT_EQ(Count(), 100004);
  EXPECT_EQ(Row(list_, 0), "<Files>");
  ExpectListBoxOrder(1);
  EXPECT_FALSE(ContentPane().reading);

  // Every row is in the list at once, and row i of the list is row i of the pane.
  EXPECT_EQ(SendMessageW(list_, LB_SELITEMRANGEEX, 0, Count() - 1), 0);
  // LB_SELITEMRANGEEX from 0 to the last index selects every row; all of them count as selected
  // both in the list box and through SelectedRows.
  EXPECT_EQ(SendMessageW(list_, LB_GETSELCOUNT, 0, 0), 100004);
  EXPECT_EQ(SelectedRows(list_, ContentPane()).size(), 100004u);
  // The search ignores case: 'Z' finds "zz-last.txt".
  EXPECT_EQ(FindRowByFirstLetter(ContentPane(), 1, L'Z'), Count() - 1) << "zz-last.txt is the last row";
  int first_f = 0;
  while (first_f < Count() && tolower(static_cast<unsigned char>(Row(list_, first_f)[0])) != 'f') ++first_f;
  ASSERT_LT(first_f, 5);
  EXPECT_EQ(FindRowByFirstLetter(ContentPane(), Count() - 1, L'f'), first_f) << "the search wraps round";
  EXPECT_EQ(FindRowByFirstLetter(ContentPane(), 0, L'q'), -1);
}

TEST_F(ContentList, HundredThousandEntriesOverAThousandFolders) {
  std::vector<EntrySpec> entries;
  // i % 1000 spreads 100 files over each folder; d42 holds f42, f1042, …, f99042.
  for (int i = 0; i < 100000; ++i) entries.push_back({Printed("d%d/f%d.txt", i % 1000, i)});
  Write("spread.zip", BuildZip(entries));
  double ms = Read("spread.zip");
  std::printf("[ listing ] 100,000 entries in 1,000 folders, top level: %.0f ms\n", ms);
  ASSERT_EQ(Count(), 1000);
  ExpectListBoxOrder(0);
  ZipReadHooks in_d42;
  in_d42.dir_in_zip = "d42";
  Read("spread.zip", in_d42);
  // 100 files plus the top row. "f10042" sorts first because the comparison goes character by
  // character, not by number: at the fourth character '0' comes before the '4' of "f1042".
  ASSERT_EQ(Count(), 101);
  EXPECT_EQ(Row(list_, 0), "<d42>");
  EXPECT_EQ(Row(list_, 1), "f10042.txt");
  ExpectListBoxOrder(1);
}

TEST_F(ContentList, CancelKeepsTheRowsSoFarWithoutTheTopRow) {
  std::vector<EntrySpec> entries;
  for (int i = 0; i < 20000; ++i) entries.push_back({Printed("d/f%d.txt", i)});
  Write("c.zip", BuildZip(entries));
  int polls = 0;
  bool busy = false, was_busy = false;
  ZipReadHooks hooks;
  hooks.dir_in_zip = "d";
  // Cancel is asked for from the fourth poll on, so the read stops part way through the 20,000
  // entries.
  hooks.cancel_requested = [&] { return ++polls > 3; };
  hooks.poll_every_ms = 0;  // a poll every few hundred entries
  hooks.set_busy = [&](bool on) {
    busy = on;
    was_busy = was_busy || on;
  };
  Read("c.zip", hooks);
  EXPECT_GT(Count(), 0);
  EXPECT_LT(Count(), 20000);
  // After a cancel, the rows read so far stay in the list, but the "<d>" row is not added.
  EXPECT_NE(Row(list_, 0), "<d>");
  EXPECT_TRUE(was_busy);
  // The busy state must have been switched on at some point and switched off again by the end.
  EXPECT_FALSE(busy);
}

TEST_F(ContentList, SelectingRowsShowsDetailsCommentsAndNavigates) {
  Write("k.zip",
        BuildZip({{"a/b/c.txt", "in c"}, {"a/d.txt", "line one\r\nline two"}, {"top.txt", ""}}, "zip comment"));
  std::string shown;
  ZipReadHooks hooks;
  hooks.comment_shown = [&](bool text) { shown = text ? "text" : "empty"; };
  Read("k.zip", hooks);
  EXPECT_EQ(FieldText(window_, kCommentFieldId), "zip comment");
  EXPECT_EQ(shown, "text");
  // The top level shows "<a>" and "top.txt"; the file deeper down appears only under a.
  ASSERT_EQ(Count(), 2);

  std::string cur;
  // A folder row opens that folder and returns true, and the folder reached comes back in cur.
  ASSERT_TRUE(SelectContentRow(window_, 0, cur, "k.zip", Folder(), 0, hooks));  // "<a>"
  EXPECT_EQ(cur, "a");
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Row(list_, 0), "<a>");
  EXPECT_EQ(Row(list_, 1), "<b>");
  EXPECT_EQ(Row(list_, 2), "d.txt");

  // A file row returns false and fills the detail and comment fields instead.
  EXPECT_FALSE(SelectContentRow(window_, 2, cur, "k.zip", Folder(), 0, hooks));
  EXPECT_EQ(FieldText(window_, kDetailFieldId), "d.txt - 09:05:02 - 03/07/1998 - 1,234,567 bytes > 4,567");
  // The CR LF of the entry comment shows as ";;", and the same text is kept in desctemp.ini under
  // file2.
  EXPECT_EQ(FieldText(window_, kCommentFieldId), "line one;;line two");
  EXPECT_EQ(ProfileText("desctemp.ini", "ZipComments", "file2"), "line one;;line two");
  EXPECT_EQ(ProfileText("desc.ini", "File Descriptions", "D.TXT"), "") << "only style 'u' records";

  ASSERT_TRUE(SelectContentRow(window_, 0, cur, "k.zip", Folder(), 0, hooks));  // the top row goes up
  EXPECT_EQ(cur, "");
  EXPECT_EQ(Count(), 2);

  // After an unzip the comments become descriptions, shown cut for the file lists.
  ReadZipDirectory(window_, "k.zip", Folder(), kContentListId, kStyleAfterUnzip, nullptr, "", {});
  // The file name d.txt picks the description, and its line breaks come back as CR LF.
  ShowDescription(GetDlgItem(window_, kCommentFieldId), "C:\\work\\d.txt");
  EXPECT_EQ(FieldText(window_, kCommentFieldId), "line one\r\nline two");
}

TEST_F(ContentList, InstallCheckAndLookupThroughTheWindowEntry) {
  Write("s.zip", BuildZip({{"x/install.exe"}, {"Setup.EXE"}}));
  std::string out;
  ReadZipDirectory(window_, "s.zip", Folder(), kContentListId, 0, &out, "", {});
  // The name comes back in lower case: "setup.exe" from "Setup.EXE", not the install.exe inside
  // folder x.
  EXPECT_EQ(out, "setup.exe");
  // With list id 0 and a name, the call gives 1 when an entry has that name (here one inside
  // folder x) and 0 when none does.
  EXPECT_EQ(ReadZipDirectory(window_, "s.zip", Folder(), 0, 0, nullptr, "install.exe", {}), 1);
  EXPECT_EQ(ReadZipDirectory(window_, "s.zip", Folder(), 0, 0, nullptr, "readme.txt", {}), 0);
  // A folder row stands for the entries below it, each name whole.
  EXPECT_EQ(EntriesBelow("s.zip", Folder(), "x"), std::vector<std::string>{"x/install.exe"});
  EXPECT_TRUE(EntriesBelow("s.zip", Folder(), "y").empty());
}

// desc.exe beside the test programs' folder: started with "-a", its text typed, OK pressed.
TEST_F(ContentList, DescProgramEditsTheDescription) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // desc.exe is taken from the bin folder beside the folder that holds this test program.
  fs::path exe = fs::path(self).parent_path().parent_path() / L"bin" / L"desc.exe";
  ASSERT_TRUE(fs::exists(exe)) << exe.string();
  // The old description is stored with ";;", and the editor must show it as CR LF. The upper-case
  // key is what the lookup of "My Notes.txt" is expected to use.
  WriteProfile("desc.ini", "File Descriptions", "MY NOTES.TXT", "old;;text");
  // The file name is left unquoted with its blank, because desc takes the whole rest of the line
  // as the name.
  std::wstring cmd = L"\"" + exe.wstring() + L"\" -a My Notes.txt";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, hence the non-const buffer from cmd.data().
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ProcessHandle process(pi.hProcess), thread(pi.hThread);
  struct Find {
    DWORD pid;
    HWND found;
  } find{pi.dwProcessId, nullptr};
  // Waits up to 200 × 50 ms for a top-level window of the child process with desc's class. The
  // lambda returns FALSE once the window is found, which stops EnumWindows.
  for (int i = 0; i < 200 && !find.found; ++i) {
    EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
          auto* f = reinterpret_cast<Find*>(l);
          DWORD pid = 0;
          wchar_t cls[64];
          GetWindowThreadProcessId(h, &pid);
          GetClassNameW(h, cls, 64);
          if (pid == f->pid && std::wstring(cls) == L"VelopakDesc") f->found = h;
          return f->found == nullptr;
        },
        LPARAM(&find));
    if (!find.found) Sleep(50);
  }
  ASSERT_NE(find.found, nullptr);
  // The window can be found before its edit field exists and holds the description.
  HWND edit = nullptr;
  wchar_t before[64] = L"";
  // Id 100 is the edit field; this waits up to 200 × 20 ms for it to hold the loaded text.
  for (int i = 0; i < 200; ++i) {
    edit = GetDlgItem(find.found, 100);
    if (edit && SendMessageW(edit, WM_GETTEXT, 64, LPARAM(before)) > 0) break;
    Sleep(20);
  }
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(std::wstring(before), L"old\r\ntext");
  SendMessageW(edit, WM_SETTEXT, 0, LPARAM(Wide("Grüße\r\nzweite Zeile").c_str()));
  // Posted, not sent, so the test does not wait inside desc's OK handling.
  PostMessageW(find.found, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
  // Preset to 99 so that a failed GetExitCodeProcess cannot pass as exit code 0.
  DWORD code = 99;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
  // Line breaks are stored as ";;" and the umlauts survive the round trip.
  EXPECT_EQ(ProfileText("desc.ini", "File Descriptions", "MY NOTES.TXT"), "Grüße;;zweite Zeile");
}

}  // namespace
}  // namespace vp::zip

namespace vp::zip {
namespace {
using namespace ::vp::panes;

double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Figures for bench/listing_bench.sh (run with --gtest_also_run_disabled_tests): the zip named by
// VP_LISTING_ZIP listed into a fresh list box, folder by folder as given in VP_LISTING_DIRS.
TEST_F(ContentList, DISABLED_Figures) {
  char zip[1024] = "", dirs[1024] = "";
  if (!GetEnvironmentVariableA("VP_LISTING_ZIP", zip, sizeof zip)) GTEST_SKIP() << "VP_LISTING_ZIP not set";
  GetEnvironmentVariableA("VP_LISTING_DIRS", dirs, sizeof dirs);
  fs::path p = U8Path(zip);
  std::string folder = U8String(p.parent_path()), name = U8String(p.filename());
  // The leading '|' lets every pass take the text after `at` up to the next '|'. "|a|b" gives "a",
  // then "b". An unset VP_LISTING_DIRS gives one pass with "", the top level.
  std::string all = std::string("|") + dirs;
  for (size_t at = 0; at != std::string::npos;) {
    size_t next = all.find('|', at + 1);
    std::string cur = all.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    at = next;
    for (int run = 0; run < 3; ++run) {
      DirectoryRequest req;
      req.zip_folder = folder + "\\";
      req.zip_name = name;
      req.fill_list = true;
      req.dir_in_zip = cur;
      auto t0 = std::chrono::steady_clock::now();
      // The first walk has no ordering and no polling. The second sorts with ListBoxBefore and
      // polls by dispatching pending messages; holding Escape (high bit 0x8000) asks it to stop.
      DirectoryListing plain = WalkZipDirectory(req, ZipListingFlags(), nullptr);
      double walk = MsSince(t0);
      t0 = std::chrono::steady_clock::now();
      DirectoryListing keyed = WalkZipDirectory(req, ZipListingFlags(), nullptr, ListBoxBefore, [] {
        return DispatchPendingMessages(), (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
      });
      double walk_keyed = MsSince(t0);
      t0 = std::chrono::steady_clock::now();
      // The fill is timed alone, into an emptied list box and a fresh pane; `whole` then times the
      // complete read through the window entry.
      SendMessageW(list_, LB_RESETCONTENT, 0, 0);
      Pane pane;
      size_t rows = keyed.rows.size();
      size_t shown = FillContentList(list_, keyed, pane);
      double fill = MsSince(t0);
      ZipReadHooks hooks;
      hooks.dir_in_zip = cur;
      t0 = std::chrono::steady_clock::now();
      ReadZipDirectory(window_, name, folder, kContentListId, 0, nullptr, "", hooks);
      double whole = MsSince(t0);
      std::printf(
          "[ figures ] folder '%s': %zu rows; walk %.0f ms, walk with list-box order and polling %.0f ms, "
          "fill %.0f ms (%zu rows); whole read %.0f ms\n",
          cur.c_str(), rows, walk, walk_keyed, fill, shown, whole);
    }
  }
}

}  // namespace
}  // namespace vp::zip
