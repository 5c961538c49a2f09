// The Win32 layer every Windows target links: UTF-8/UTF-16, window and list-box text, the message
// pump and the device-context and selection scopes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/command_tail.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/list_order.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/text.h"
#include "platform/win32/transparent_image.h"
#include "platform/win32/window_text.h"

namespace vp {
namespace {

// Two private message ids above WM_APP, told apart in the delivery record.
constexpr UINT kMsgCount = WM_APP + 1;
constexpr UINT kMsgOther = WM_APP + 2;

// Messages that reached the test window's procedure, in order.
std::vector<UINT>& Delivered() {
  // Shared by RecordingProc and the tests; SetUp clears it after the window's own creation
  // messages are handled.
  static std::vector<UINT> seen;
  return seen;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Only the two test messages and WM_TIMER are recorded, and they are answered without
  // DefWindowProcW; everything else gets default handling.
  if (msg == kMsgCount || msg == kMsgOther || msg == WM_TIMER) {
    Delivered().push_back(msg);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Handles anything waiting in the thread's queue (paints included) and drops a WM_QUIT.
void DrainQueue() {
  // WM_QUIT is removed but not dispatched, so a quit posted by one test cannot end the next test's
  // pump.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
}

class Win32Layer : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VpPlatformTestHost";
    // The result is not checked: in later tests the class is already registered, and the existing
    // one is used.
    RegisterClassW(&wc);
    // The window is visible, so it gets paint messages and an update region, which the paint test
    // needs.
    window_ = CreateWindowExW(0, wc.lpszClassName, L"platform", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    // Drains the creation messages, then clears the record, so each test sees only the messages it
    // caused.
    DrainQueue();
    Delivered().clear();
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    // Drains what the test left queued before the next test's window exists.
    DrainQueue();
  }

  // Children of window_ are destroyed with it in TearDown, so tests never free them.
  HWND Child(const wchar_t* cls, DWORD style) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, window_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

  HWND window_ = nullptr;
};

// What FindFirstFileW says of a folder, as the listing's items: the reference for the batches.
std::vector<FolderItem> FoundItems(const std::string& folder) {
  // The reference keeps "." and "..", joins the size halves into 64 bits and keeps the raw
  // FILETIME write time as one 64-bit number.
  std::vector<FolderItem> items;
  WIN32_FIND_DATAW fd;
  // "\\*" is appended, so "C:" becomes "C:\\*", the same pattern a root listing uses.
  HANDLE h = FindFirstFileW(Wide(folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return items;
  do {
    items.push_back({Utf8(fd.cFileName), fd.dwFileAttributes, (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow,
                     (uint64_t(fd.ftLastWriteTime.dwHighDateTime) << 32) | fd.ftLastWriteTime.dwLowDateTime});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return items;
}

std::vector<FolderItem> ListedItems(const std::string& folder, bool* read = nullptr) {
  std::vector<FolderItem> items;
  // The callback returns true to keep the walk going; ForEachInFolder's own result goes to read
  // when asked for.
  bool ok = ForEachInFolder(folder, [&](const FolderItem& e) {
    items.push_back(e);
    return true;
  });
  if (read) *read = ok;
  return items;
}

// Each item becomes one line of all four facts, and the lines are sorted, so the listing order
// does not matter and any differing fact shows as a mismatch.
std::vector<std::string> Described(std::vector<FolderItem> items) {
  std::vector<std::string> out;
  for (const FolderItem& e : items)
    out.push_back(e.name + " " + std::to_string(e.attributes) + " " + std::to_string(e.size) + " " +
                  std::to_string(e.write_time));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FolderItems, EveryEntryWithTheFactsFindFirstFileGives) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string folder = Utf8(temp) + "vp-folder-items";
  const std::wstring w = Wide(folder);
  CreateDirectoryW(w.c_str(), nullptr);
  CreateDirectoryW((w + L"\\sub folder").c_str(), nullptr);
  // Enough names for several batches, one of them outside ASCII, and files of different sizes.
  const std::string odd = "\xc3\x9cber \xc5\xbe\xe6\x97\xa5.txt";
  std::vector<std::string> names{odd};
  for (int i = 0; i < 3000; ++i) names.push_back("file with a longish name number " + std::to_string(i) + ".dat");
  for (size_t i = 0; i < names.size(); ++i) {
    HANDLE f = CreateFileW(Wide(folder + "\\" + names[i]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << names[i];
    DWORD wrote = 0;
    // Sizes cycle from 0 to 96 bytes, so the size field is tested on many values, zero included.
    std::string data(i % 97, 'x');
    WriteFile(f, data.data(), DWORD(data.size()), &wrote, nullptr);
    CloseHandle(f);
  }
  std::vector<std::string> expected = Described(FoundItems(folder));
  ASSERT_EQ(expected.size(), names.size() + 3);  // ".", ".." and the sub-folder too
  bool read = false;
  EXPECT_EQ(Described(ListedItems(folder, &read)), expected);
  EXPECT_TRUE(read);
  // The same listing must come back when the folder name ends in a backslash.
  EXPECT_EQ(Described(ListedItems(folder + "\\")), expected) << "with a closing backslash";
  EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const std::string& e) { return e.starts_with(odd + " "); }))
      << "the name outside ASCII comes back as UTF-8";

  // The walk stops when the caller says so.
  size_t seen = 0;
  // On the tenth call ++seen makes 10, so the callback returns false; exactly 10 items seen means
  // the walk stopped right there.
  ForEachInFolder(folder, [&](const FolderItem&) { return ++seen < 10; });
  EXPECT_EQ(seen, 10u);

  // A drive root lists like any folder.
  EXPECT_EQ(Described(ListedItems("C:\\")), Described(FoundItems("C:")));

  for (const std::string& n : names) DeleteFileW(Wide(folder + "\\" + n).c_str());
  RemoveDirectoryW((w + L"\\sub folder").c_str());
  RemoveDirectoryW(w.c_str());
  // With the folder deleted, nothing is listed and the result is false.
  EXPECT_FALSE(ListedItems(folder, &read).size());
  EXPECT_FALSE(read) << "a folder that is gone cannot be read";
}

// A prepared image draws what TransparentBlt draws: the picture, with the left-out colour showing
// what was under it.
TEST(TransparentImageDraw, MatchesTransparentBlt) {
  // Grey is the colour left out of the picture.
  const COLORREF grey = RGB(192, 192, 192);
  // The last colour differs from grey by one in blue, so only an exact match may count as the
  // left-out colour.
  const COLORREF colours[] = {grey, RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 128, 255), RGB(192, 192, 193)};
  // A null window gives the screen DC, whose format the memory DCs and bitmaps copy.
  WindowDC screen(nullptr);
  MemoryDC source(CreateCompatibleDC(screen.get()));
  GdiObject bitmap(CreateCompatibleBitmap(screen.get(), 6, 4));
  {
    // The scope deselects the bitmap again before TransparentImage takes it, since a bitmap can be
    // selected into only one DC at a time.
    SelectedObject selected(source.get(), bitmap.get());
    // Pixel (x,y) takes colour (x+y)%6, so grey falls on every sixth diagonal; for example (0,0),
    // (1,5) and (5,1) are grey.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) SetPixel(source.get(), x, y, colours[(x + y) % 6]);
  }
  TransparentImage image(static_cast<HBITMAP>(bitmap.get()), grey);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.width(), 6);
  EXPECT_EQ(image.height(), 4);
  // Three backgrounds, black and white among them, so a left-out pixel cannot match the background
  // by chance.
  for (COLORREF under : {RGB(10, 200, 30), RGB(255, 255, 255), RGB(0, 0, 0)}) {
    // Two canvases of the same background: one drawn on by the image, one by TransparentBlt.
    MemoryDC ours(CreateCompatibleDC(screen.get())), theirs(CreateCompatibleDC(screen.get()));
    GdiObject ours_bits(CreateCompatibleBitmap(screen.get(), 10, 8)), theirs_bits(CreateCompatibleBitmap(screen.get(), 10, 8));
    SelectedObject a(ours.get(), ours_bits.get()), b(theirs.get(), theirs_bits.get());
    GdiObject brush(CreateSolidBrush(under));
    RECT all{0, 0, 10, 8};
    FillRect(ours.get(), &all, HBRUSH(brush.get()));
    FillRect(theirs.get(), &all, HBRUSH(brush.get()));
    SetTextColor(ours.get(), RGB(1, 2, 3));  // the target's colours do not leak into the picture
    SetBkColor(ours.get(), RGB(4, 5, 6));
    // The picture lands at (2,3), covering x 2 to 7 and y 3 to 6 of the 10 by 8 canvas.
    image.Draw(ours.get(), 2, 3);
    {
      SelectedObject selected(source.get(), bitmap.get());
      // The bitmap is selected into source again only for the length of this call.
      TransparentBlt(theirs.get(), 2, 3, 6, 4, source.get(), 0, 0, 6, 4, grey);
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) {
        COLORREF want = GetPixel(theirs.get(), x, y);
        // Inside the picture, TransparentBlt's own output is checked first; for example (2,3) is
        // colour 0, grey, so it must show the background.
        if (x >= 2 && x < 8 && y >= 3 && y < 7) {
          COLORREF c = colours[(x - 2 + y - 3) % 6];
          ASSERT_EQ(want, c == grey ? under : c) << "TransparentBlt itself at " << x << "," << y;
        }
        // Every pixel is compared, so outside the picture both canvases must also keep the
        // background.
        EXPECT_EQ(GetPixel(ours.get(), x, y), want) << "at " << x << "," << y;
      }
    // Drawing must leave the target's text and background colours as they were.
    EXPECT_EQ(GetTextColor(ours.get()), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(ours.get()), RGB(4, 5, 6));
  }
}

TEST(Utf16Text, RoundTripsNonAsciiAndSurrogatePairs) {
  const std::string utf8 = "Grüße_日本 \xF0\x9F\x93\xA6.txt";  // U+1F4E6 needs a surrogate pair
  std::wstring wide = Wide(utf8);
  EXPECT_EQ(wide, L"Grüße_日本 \xD83D\xDCE6.txt");
  EXPECT_EQ(Utf8(wide), utf8);
}

TEST(Utf16Text, EmptyAndEmbeddedNul) {
  EXPECT_EQ(Wide(""), L"");
  EXPECT_EQ(Utf8(L""), "");
  // The explicit length keeps the NUL that a plain C string would end at.
  std::wstring w = Wide(std::string_view("a\0b", 3));
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[1], L'\0');
  EXPECT_EQ(Utf8(w), std::string("a\0b", 3));
}

TEST(Utf16Text, IllFormedInputBecomesReplacementCharacter) {
  // The literal is split because "\xFFb" would be read as a single hex escape; 0xFF is never valid
  // in UTF-8.
  EXPECT_EQ(Wide("a\xFF"
                 "b"),
            L"a\xFFFD"
            L"b");
  // A lone high surrogate has no pair, so it becomes U+FFFD, which is three bytes in UTF-8.
  EXPECT_EQ(Utf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CommandTail, SkipsQuotedOrPlainProgramName) {
  // The tail starts right after the program name, so the separator whitespace is kept.
  EXPECT_EQ(CommandTail(L"\"C:\\Program Files\\Velopak\\desc.exe\" -a \"Grüße.txt\""), " -a \"Grüße.txt\"");
  EXPECT_EQ(CommandTail(L"unzip.exe  a.zip\tb "), "  a.zip\tb ");
  EXPECT_EQ(CommandTail(L"zip.exe\t+"), "\t+");
}

TEST(CommandTail, NameAloneOrUnclosedQuoteLeavesNothing) {
  EXPECT_EQ(CommandTail(L"zip.exe"), "");
  // With no closing quote, the whole line counts as the name.
  EXPECT_EQ(CommandTail(L"\"C:\\odd name.exe"), "");
  EXPECT_EQ(CommandTail(L""), "");
}

TEST(CommandTail, OfThisProcessIsTheEndOfItsCommandLine) {
  std::wstring line = GetCommandLineW();
  // Without an argument, CommandTail reads this process's command line.
  std::wstring tail = Wide(CommandTail());
  ASSERT_LE(tail.size(), line.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  // Strictly shorter, because the program name is always present.
  EXPECT_LT(tail.size(), line.size());  // the program name is gone
}

TEST_F(Win32Layer, ListBoxTextReadsEachRowAsUtf8) {
  // LBS_HASSTRINGS makes the box keep each row's text, which ListBoxText reads back.
  HWND list = Child(L"LISTBOX", LBS_HASSTRINGS);
  ASSERT_NE(list, nullptr);
  // A row far longer than the others checks that the whole row is read back.
  const std::wstring long_row(5000, L'x');
  for (const wchar_t* row : {L"readme.txt", L"Grüße_日本.txt", L""}) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(row));
  SendMessageW(list, LB_ADDSTRING, 0, LPARAM(long_row.c_str()));
  EXPECT_EQ(ListBoxText(list, 0), "readme.txt");
  EXPECT_EQ(ListBoxText(list, 1), "Grüße_日本.txt");
  EXPECT_EQ(ListBoxText(list, 2), "");
  EXPECT_EQ(ListBoxText(list, 3), std::string(5000, 'x'));
}

TEST_F(Win32Layer, ListBoxTextOfMissingRowIsEmpty) {
  HWND list = Child(L"LISTBOX", LBS_HASSTRINGS);
  ASSERT_NE(list, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, LPARAM(L"only"));
  // Row 1 is past the only row, and -1 is no row; both give empty text.
  EXPECT_EQ(ListBoxText(list, 1), "");
  EXPECT_EQ(ListBoxText(list, -1), "");
}

TEST_F(Win32Layer, WindowTextReadsControlsAndCaptions) {
  HWND edit = Child(L"EDIT", ES_MULTILINE);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(WindowText(edit), "");
  SetWindowTextW(edit, L"Grüße\r\nzweite Zeile");
  EXPECT_EQ(WindowText(edit), "Grüße\r\nzweite Zeile");
  EXPECT_EQ(WindowText(window_), "platform");
  // A null window gives empty text.
  EXPECT_EQ(WindowText(nullptr), "");
}

TEST_F(Win32Layer, PumpDispatchesEveryWaitingMessage) {
  for (int i = 0; i < 3; ++i) PostMessageW(window_, kMsgCount, 0, 0);
  PostMessageW(window_, kMsgOther, 0, 0);
  EXPECT_TRUE(DispatchPendingMessages());
  // Posted messages arrive in the order they were posted, and all of them in one call.
  EXPECT_EQ(Delivered(), (std::vector<UINT>{kMsgCount, kMsgCount, kMsgCount, kMsgOther}));
  MSG msg;
  // Nothing may be left in the queue afterwards.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Win32Layer, InputPumpLeavesPostedMessagesAndTimersForLater) {
  PostMessageW(window_, kMsgCount, 0, 0);
  // A 1 ms timer and a 30 ms sleep make sure WM_TIMER is due before the input pump runs.
  SetTimer(window_, 1, 1, nullptr);
  Sleep(30);
  DispatchPendingInput();
  EXPECT_TRUE(Delivered().empty());
  KillTimer(window_, 1);
  // A message another thread sends is answered meanwhile (the test driver's questions are such).
  HWND window = window_;
  // SendMessageTimeoutW from another thread waits until this thread takes in messages, so it can
  // only be answered inside DispatchPendingInput.
  std::thread sender([window] {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, kMsgOther, 0, 0, SMTO_NORMAL, 8000, &result);
  });
  // Up to 500 tries of 10 ms each, about 5 s, which is below the sender's 8000 ms timeout.
  for (int i = 0; i < 500 && Delivered().empty(); ++i) {
    DispatchPendingInput();
    Sleep(10);
  }
  sender.join();
  EXPECT_EQ(Delivered(), std::vector<UINT>{kMsgOther}) << "the sent message was handled by the input pump";
  // The timer was killed, so the full pump delivers only the posted message.
  EXPECT_TRUE(DispatchPendingMessages());
  EXPECT_EQ(Delivered(), (std::vector<UINT>{kMsgOther, kMsgCount})) << "the posted message waited for the full pump";
}

TEST_F(Win32Layer, PumpFilterKeepsWhatItHandles) {
  PostMessageW(window_, kMsgCount, 0, 0);
  PostMessageW(window_, kMsgOther, 0, 0);
  PostMessageW(window_, kMsgCount, 0, 0);
  int filtered = 0;
  // A filter that returns true has handled the message, which is then not dispatched; one that
  // returns false lets it through to the window.
  EXPECT_TRUE(DispatchPendingMessages([&](MSG& msg) {
    if (msg.message != kMsgOther) return false;
    ++filtered;
    return true;
  }));
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(Delivered(), (std::vector<UINT>{kMsgCount, kMsgCount}));
}

TEST_F(Win32Layer, PumpStopsAtQuitAndLeavesItForTheLoop) {
  PostMessageW(window_, kMsgCount, 0, 0);
  PostQuitMessage(7);
  // Returns false on reaching WM_QUIT; messages posted before the quit are still dispatched.
  EXPECT_FALSE(DispatchPendingMessages());
  EXPECT_EQ(Delivered(), std::vector<UINT>{kMsgCount});
  MSG msg;
  // The quit stays queued, with the exit code in wParam.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, WPARAM(7));
}

TEST_F(Win32Layer, MessageLoopRunsUntilQuitAndReturnsItsCode) {
  PostMessageW(window_, kMsgCount, 0, 0);
  PostMessageW(window_, kMsgOther, 0, 0);
  PostQuitMessage(5);
  std::vector<UINT> seen_by_filter;
  // The filter sees each message before it would be dispatched; kMsgOther is kept by it, so only
  // kMsgCount reaches the window, and the quit code is returned.
  int code = RunMessageLoop(nullptr, [&](MSG& msg) {
    if (msg.message == kMsgCount || msg.message == kMsgOther) seen_by_filter.push_back(msg.message);
    return msg.message == kMsgOther;
  });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(seen_by_filter, (std::vector<UINT>{kMsgCount, kMsgOther}));
  EXPECT_EQ(Delivered(), std::vector<UINT>{kMsgCount});
}

TEST_F(Win32Layer, MemoryDcIsDeletedWithItsOwner) {
  HDC dc = nullptr;
  {
    MemoryDC mem(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(mem);
    dc = mem.get();
    // GetObjectType returns 0 for a handle that no longer exists.
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
  }
  EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST_F(Win32Layer, SelectedObjectPutsThePreviousObjectBack) {
  MemoryDC mem(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(mem);
  // The font a new memory DC starts with.
  HGDIOBJ before = GetCurrentObject(mem.get(), OBJ_FONT);
  GdiObject font(CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  ASSERT_TRUE(font);
  {
    SelectedObject selected(mem.get(), font.get());
    EXPECT_EQ(GetCurrentObject(mem.get(), OBJ_FONT), font.get());
  }
  EXPECT_EQ(GetCurrentObject(mem.get(), OBJ_FONT), before);
  {
    // Selecting nullptr changes nothing, and nothing is put back at the end of the scope.
    SelectedObject nothing(mem.get(), nullptr);
    EXPECT_EQ(GetCurrentObject(mem.get(), OBJ_FONT), before);
  }
  EXPECT_EQ(GetCurrentObject(mem.get(), OBJ_FONT), before);
}

TEST_F(Win32Layer, WindowDcBelongsToTheWindow) {
  WindowDC dc(window_);
  ASSERT_TRUE(dc);
  EXPECT_EQ(WindowFromDC(dc.get()), window_);
}

TEST_F(Win32Layer, PaintDcValidatesTheUpdateRegion) {
  // UpdateWindow paints away what creation left, so the region checked next comes only from
  // InvalidateRect.
  UpdateWindow(window_);
  InvalidateRect(window_, nullptr, FALSE);
  ASSERT_TRUE(GetUpdateRect(window_, nullptr, FALSE));
  {
    PaintDC dc(window_);
    EXPECT_NE(dc.get(), nullptr);
    EXPECT_EQ(WindowFromDC(dc.get()), window_);
  }
  // The PaintDC scope must leave no update region behind.
  EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE));
}

}  // namespace
}  // namespace vp

namespace vp {
namespace {

// The order rows are sorted in before they go into a list is the order a sorted list box gives
// them: random rows of letters, digits, punctuation, hyphens and umlauts put into a real sorted list
// box come out in the order ListBoxBefore sorts them into.
TEST(ListOrder, AgreesWithASortedListBox) {
  // A top-level sorted list box with no parent, destroyed at the end of the test.
  HWND list = CreateWindowExW(0, L"LISTBOX", L"", LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(list);
  const char* pieces[] = {"a", "B", "z", "0", "9", ".", "_", "-", "'", " ", "~", "(", "\xc3\xa4", "\xc3\x84", "ch", "f"};
  // The fixed seed gives the same rows on every run.
  std::mt19937 rng(7);
  std::vector<std::string> rows;
  std::vector<std::wstring> folded;
  while (rows.size() < 3000) {
    std::string row;
    // Each row joins one to six random pieces.
    for (int n = 1 + int(rng() % 6); n > 0; --n) row += pieces[rng() % std::size(pieces)];
    // Rows equal to the locale keep no fixed order in a list box; one of each is kept.
    std::wstring w = Wide(row);
    bool twin = false;
    // Each new row is compared with every row kept so far; an equal one under NORM_IGNORECASE is
    // dropped.
    for (const std::wstring& f : folded)
      if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, f.c_str(), -1, w.c_str(), -1) == CSTR_EQUAL) {
        twin = true;
        break;
      }
    if (twin) continue;
    folded.push_back(w);
    rows.push_back(row);
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(w.c_str()));
  }
  std::vector<std::string> sorted = rows;
  // stable_sort with ListBoxBefore, then row i of the result must equal row i of the list box.
  std::stable_sort(sorted.begin(), sorted.end(), ListBoxBefore);
  for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], ListBoxText(list, int(i))) << "row " << i;
  DestroyWindow(list);
}

}  // namespace
}  // namespace vp
