/*
 * Drives the program's windows from a separate test process, so GUI tests can start it, wait for
 * its windows, send it commands and read back what it shows. A Sandbox builds a throwaway folder
 * tree under the temp path, with a profile folder holding the ini file and a work folder, and
 * removes it on destruction. A Velopak starts the executable with box_'s profile folder in the
 * environment. WaitMainWindow must run before the calls that use main_, because they all target
 * that window. Free helpers poll conditions, read window and list text, write and parse small zip
 * files, and make shortcuts.
 */
#include "tests/gui/driver.h"

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "app/model/shell_model.h"
#include "resources/resource_ids.h"

namespace vpt {
namespace {

// The first call only measures the UTF-8 length and the second converts into a buffer of exactly
// that size. An empty input returns early because a zero-length conversion reports failure.
std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// Turns the build's slash-separated path into a drive path; for example "/opt/vp" becomes
// "Z:\opt\vp".
std::string UnixToWindows(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return "Z:" + p;
}

// Deletes depth-first: files and subfolders go first, so the final RemoveDirectoryA meets an empty
// folder. Failures are ignored, so anything left behind stays on disk.
void DeleteTreeW(const std::string& path) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = path + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteTreeW(full);
      else {
        // Clears attributes such as read-only first, because DeleteFileA refuses a read-only file.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(path.c_str());
}

// Carries the filter (process id and class name) into the enumeration callback, and carries the
// matching windows back out.
struct FindData {
  DWORD pid;
  const char* cls;
  std::vector<HWND> found;
};

// Returns TRUE in every case, so EnumWindows visits all top-level windows. The class comparison
// ignores case, and the class name is cut to 63 characters.
BOOL CALLBACK CollectWindows(HWND hwnd, LPARAM lp) {
  auto* d = reinterpret_cast<FindData*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != d->pid) return TRUE;
  char cls[64] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  if (lstrcmpiA(cls, d->cls) == 0) d->found.push_back(hwnd);
  return TRUE;
}

// Lists the top-level windows of process `pid` whose class is `cls`, in the order EnumWindows
// gives them.
std::vector<HWND> TopWindows(DWORD pid, const char* cls) {
  FindData d{pid, cls, {}};
  EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&d));
  return d.found;
}

}  // namespace

std::string ProgramFolder() {
  return UnixToWindows(VP_PROGRAM_FOLDER);
}
std::string VelopakExe() {
  return ProgramFolder() + "\\velopak.exe";
}
std::string TestProgramPath(const std::string& relative) {
  return UnixToWindows(VP_TEST_BIN_DIR) + "\\" + relative;
}

// Checks the condition before checking the clock, so even a zero timeout evaluates it once. After
// that it polls every 20 ms until the condition holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Asks for the length first and allows one more character for the terminator, then trims to the
// count actually copied. Each message gives up after 2 s, or at once if the target is hung. A
// failed length query yields an empty string.
std::string WindowText(HWND hwnd) {
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &len)) return {};
  std::wstring w(len + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(w.data()), SMTO_ABORTIFHUNG, 2000, &got);
  w.resize(got);
  return Utf8(w);
}

std::string DialogItemText(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  return item ? WindowText(item) : std::string();
}

// Opens the file without sharing and replaces it if it exists. If it can't be opened, nothing is
// written and nothing is reported.
void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

// Produces deterministic bytes for a given seed through a linear congruential step, taking each
// byte from the top 8 bits. Example: with seed 0 the first step gives 1013904223, and 1013904223
// >> 24 is 60, so the first byte is 60.
std::string Noise(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = char(seed >> 24);
  }
  return s;
}

// Shares read and write access, so a file the program still has open for writing can be read. An
// empty result means either a failed open or an empty file.
std::string ReadWholeFile(const std::string& path) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

// Returns -1 when the attributes can't be read. Otherwise it joins the two halves; for example,
// high 1 and low 5 give 4294967301.
long long FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return -1;
  return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<HWND> TopWindowsOf(DWORD pid, const char* cls) {
  return TopWindows(pid, cls);
}

// Uses "#32770", the class of standard dialogs and message boxes.
std::vector<HWND> DialogsOf(DWORD pid) {
  return TopWindows(pid, "#32770");
}

// Takes the caption from the box itself and the message from the Static child with the longest
// text, so Static children with shorter or no text lose out.
MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.hwnd = box;
  info.caption = WindowText(box);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") != 0) continue;
    std::string t = WindowText(child);
    if (t.size() > info.text.size()) info.text = t;
  }
  return info;
}

// Builds the folder name from the test name, the process id and the tick count, so concurrent or
// repeated runs get different roots, such as "vpgui-open-1234-567890". The Tips setting is written
// before any program starts, so every run sees it in the ini file.
Sandbox::Sandbox(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string base = std::string(temp) + "vpgui-" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(GetTickCount());
  root_ = base;
  CreateDirectoryA(root_.c_str(), nullptr);
  profile_ = root_ + "\\profile";
  work_ = root_ + "\\work";
  CreateDirectoryA(profile_.c_str(), nullptr);
  CreateDirectoryA(work_.c_str(), nullptr);
  WriteSetting("Paths", "Tips", "0");
}

// Removes the whole tree, including anything the program wrote into the profile or work folders.
Sandbox::~Sandbox() {
  DeleteTreeW(root_);
}

std::string Sandbox::Path(const std::string& relative) const {
  return root_ + "\\" + relative;
}

void Sandbox::WriteFile(const std::string& relative, const std::string& content) const {
  HANDLE h = CreateFileW(Wide(Path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written;
  ::WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr);
  CloseHandle(h);
}

void Sandbox::MakeFolder(const std::string& relative) const {
  CreateDirectoryA(Path(relative).c_str(), nullptr);
}

std::string Sandbox::Ini() const {
  return profile_ + "\\vpwin.ini";
}

// GetPrivateProfileStringA returns the number of characters copied without the terminator, which
// is why the string is built with `n`. When the key is absent, `def` comes back. Values longer
// than 8191 characters are cut.
std::string Sandbox::ReadSetting(const std::string& section, const std::string& key, const std::string& def) const {
  char buf[8192];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf, sizeof buf, Ini().c_str());
  return std::string(buf, n);
}

void Sandbox::WriteSetting(const std::string& section, const std::string& key, const std::string& value) const {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), Ini().c_str());
}

void Sandbox::RememberFolders(const std::string& zipdir, const std::string& workdir) const {
  WriteSetting("Paths", "zipdir", zipdir);
  WriteSetting("Paths", "workdir", workdir);
}

// A handle is present only after a successful Start. A running program is first asked to close and
// given 3 s; only then is it terminated.
Velopak::~Velopak() {
  if (pi_.hProcess) {
    if (Running()) {
      CloseAndWait(3s);
      if (Running()) Kill();
    }
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
}

// The executable path is quoted in the command line so that folders with spaces parse as one
// argument. CreateProcessA may write into the command line, which is why it gets a writable
// buffer. The profile variable is set in this process, and the child inherits it because no
// environment block is passed. The work folder is the default working directory.
bool Velopak::Start(const std::string& args, const std::string& cwd, const std::string& exe) {
  std::string program = exe.empty() ? VelopakExe() : exe;
  std::string line = "\"" + program + "\"";
  if (!args.empty()) line += " " + args;
  SetEnvironmentVariableA("VELOPAK_PROFILE_DIR", box_.Profile().c_str());
  STARTUPINFOA si{};
  si.cb = sizeof si;
  std::string dir = cwd.empty() ? box_.Work() : cwd;
  // Under load Wine now and then fails a process start it makes the next moment; a start is tried
  // a few times, and the reason of the last failure is printed.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi_))
      return true;
    std::fprintf(stderr, "CreateProcess of %s failed (error %lu)\n", program.c_str(), GetLastError());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return false;
}

// Only visible windows of the main class count; the first one found is returned.
HWND Velopak::FindMainWindow() const {
  auto found = TopWindows(pi_.dwProcessId, "VPWinDlgClass");
  for (HWND h : found)
    if (IsWindowVisible(h)) return h;
  return nullptr;
}

HWND Velopak::WaitMainWindow(std::chrono::milliseconds timeout) {
  main_ = nullptr;
  // Stores each candidate in main_ as it polls, so main_ is nullptr if the timeout expires.
  WaitFor([&] { return (main_ = FindMainWindow()) != nullptr; }, timeout);
  // Let the first listing finish: the window answers once its initialisation is done.
  if (main_) {
    DWORD_PTR r;
    // The answer itself and a 10 s timeout are both ignored; main_ is returned either way.
    SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
  }
  return main_;
}

// Takes the first visible dialog of the process, whatever its caption. The result stays empty on
// timeout.
std::optional<MessageBoxInfo> Velopak::WaitMessageBox(std::chrono::milliseconds timeout) const {
  std::optional<MessageBoxInfo> info;
  WaitFor(
      [&] {
        for (HWND h : DialogsOf(pi_.dwProcessId)) {
          if (!IsWindowVisible(h)) continue;
          info = ReadMessageBox(h);
          return true;
        }
        return false;
      },
      timeout);
  return info;
}

// Posts the same WM_COMMAND a real click sends, with the button's handle in lParam. Success means
// the dialog was destroyed within 5 s, so a button that leaves the dialog open reports false.
bool Velopak::PressButton(HWND box, int button_id) const {
  HWND button = GetDlgItem(box, button_id);
  if (!button) return false;
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button_id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return WaitFor([&] { return !IsWindow(box); }, 5s);
}

// Posted, so the call returns before the command runs; SendCommand waits up to 10 s instead, and
// gives 0 on timeout.
void Velopak::Command(int id) const {
  PostMessageA(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

LRESULT Velopak::SendCommand(int id) const {
  DWORD_PTR r = 0;
  SendMessageTimeoutA(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_NORMAL, 10000, &r);
  return LRESULT(r);
}

std::vector<std::string> Velopak::ContentRows() const {
  return RowsOf(IDC_CONTENTLIST);
}

// The block's name carries this process's id, and that id also goes as lParam, so the window can
// open the same block. The first 8 bytes hold the capacity. The answer is the byte count of rows
// placed after them, separated by NUL. If the rows don't fit, the block is made again four times
// as large: 1 MiB, 4 MiB, 16 MiB and so on. Example: an answer of 3,000,000 bytes needs 3,000,008,
// so 1 MiB fails and 4 MiB fits.
std::vector<std::string> Velopak::RowsOf(int id) const {
  // The window writes the rows into a block this process shares with it (VPM_QUERY_ROWS).
  std::string name = "Local\\VelopakRows." + std::to_string(GetCurrentProcessId());
  for (uint64_t capacity = uint64_t(1) << 20;; capacity *= 4) {
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(capacity >> 32),
                                    DWORD(capacity), name.c_str());
    if (!map) return {};
    auto* view = static_cast<char*>(MapViewOfFile(map, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view) {
      CloseHandle(map);
      return {};
    }
    memcpy(view, &capacity, sizeof capacity);
    DWORD_PTR written = 0;
    bool answered = SendMessageTimeoutA(main_, VPM_QUERY_ROWS, WPARAM(id), LPARAM(GetCurrentProcessId()),
                                        SMTO_NORMAL, 20000, &written) != 0;
    std::vector<std::string> rows;
    // A negative answer or a timeout ends the loop with no rows, because retrying with a larger
    // block would not help.
    bool fits = answered && LRESULT(written) >= 0 && uint64_t(written) + sizeof capacity <= capacity;
    if (fits) {
      const char* p = view + sizeof capacity;
      const char* end = p + written;
      while (p < end) {
        // strnlen is bounded by the end of the data, so a last row without its NUL is still read.
        // For example, "ab\0cd\0" yields "ab" and "cd".
        size_t n = strnlen(p, size_t(end - p));
        rows.emplace_back(p, n);
        p += n + 1;
      }
    }
    UnmapViewOfFile(view);
    CloseHandle(map);
    if (fits || !answered || LRESULT(written) < 0) return rows;
  }
}

// Returns the position of the first matching row, or -1 when the row is absent.
int Velopak::RowIndex(int id, const std::string& row) const {
  std::vector<std::string> rows = ListItems(id);
  auto at = std::find(rows.begin(), rows.end(), row);
  return at == rows.end() ? -1 : int(at - rows.begin());
}

std::vector<std::string> Velopak::ListItems(int id) const {
  // These three lists are read through the shared block; any other list is read item by item with
  // list-box messages.
  if (id == IDC_CONTENTLIST || id == IDC_FILELIST || id == IDC_ZIPLIST) return RowsOf(id);
  HWND list = Control(id);
  std::vector<std::string> out;
  LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    LRESULT len = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    std::wstring w(len + 1, L'\0');
    LRESULT got = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(w.data()));
    w.resize(got < 0 ? 0 : got);
    out.push_back(Utf8(w));
  }
  return out;
}

// Pairs the selected indexes with the texts from ListItems and skips indexes outside that list. A
// count of zero or less, including the error a single-selection list returns, gives an empty
// result.
std::vector<std::string> Velopak::SelectedItems(int id) const {
  HWND list = Control(id);
  std::vector<std::string> all = ListItems(id), out;
  LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return out;
  std::vector<int> indexes(size_t(count), -1);
  count = SendMessageW(list, LB_GETSELITEMS, WPARAM(count), LPARAM(indexes.data()));
  for (LRESULT i = 0; i < count; ++i)
    if (indexes[size_t(i)] >= 0 && size_t(indexes[size_t(i)]) < all.size())
      out.push_back(all[size_t(indexes[size_t(i)])]);
  return out;
}

std::vector<std::string> Velopak::ComboItems(int id) const {
  HWND combo = Control(id);
  std::vector<std::string> out;
  LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    LRESULT len = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    std::wstring w(len + 1, L'\0');
    LRESULT got = SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(w.data()));
    w.resize(got < 0 ? 0 : got);
    out.push_back(Utf8(w));
  }
  return out;
}

std::string Velopak::Text(int id) const {
  return WindowText(Control(id));
}

// Clicks with real mouse input rather than list messages, so the program's own click handling
// runs. Success is judged by the caret reaching the row.
bool Velopak::ClickRow(int id, const std::string& row) const {
  std::vector<std::string> all = ListItems(id);
  auto at = std::find(all.begin(), all.end(), row);
  if (at == all.end()) return false;
  const int index = int(at - all.begin());
  HWND list = Control(id);
  RECT client;
  GetClientRect(list, &client);
  int height = std::max(1, int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
  int top = int(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  // Scrolls when the row is above the top or its bottom edge lies below the client area. Example:
  // with a row height of 16, a client bottom of 160 and top 0, row 10 ends at 176, so the list
  // scrolls.
  if (index < top || (index - top + 1) * height > client.bottom) {
    SendMessageW(list, LB_SETTOPINDEX, WPARAM(index), 0);
    top = int(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  }
  // Aims 24 pixels in, or at half the width for narrower lists, and at the vertical middle of the
  // row.
  const POINT in_list{std::min<LONG>(24, client.right / 2), LONG((index - top) * height + height / 2)};
  POINT p = in_list;
  SetForegroundWindow(main_);
  // A window that is still being placed, or one of an ending process above it, would take the
  // click: wait until the row's point is the list's, on screen, in the foreground window.
  const bool ready = WaitFor(
      [&] {
        p = in_list;
        ClientToScreen(list, &p);
        return IsWindowVisible(main_) && GetForegroundWindow() == main_ && WindowFromPoint(p) == list;
      },
      5s);
  // Clicks anyway after printing what lies under the point, so the caret check below reports the
  // outcome.
  if (!ready) {
    char cls[64] = "";
    HWND at = WindowFromPoint(p);
    GetClassNameA(at, cls, sizeof cls);
    std::fprintf(stderr, "ClickRow(%s): the row's point (%ld,%ld) is over %p (%s), foreground %p, main %p\n",
                 row.c_str(), p.x, p.y, static_cast<void*>(at), cls, static_cast<void*>(GetForegroundWindow()),
                 static_cast<void*>(main_));
  }
  SetCursorPos(p.x, p.y);
  // The position travels with the events, so they land where the pointer was put.
  INPUT in[3] = {};
  // Absolute input coordinates run from 0 to 65535 across the screen. Example: on a
  // 1024-pixel-wide screen, x 512 becomes 512*65535/1023 = 32799.
  const LONG x = LONG(p.x * 65535 / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1));
  const LONG y = LONG(p.y * 65535 / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1));
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = x;
    i.mi.dy = y;
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  if (SendInput(3, in, sizeof(INPUT)) != 3) return false;
  // The click has arrived once the row it hit holds the caret.
  if (WaitFor([&] { return SendMessageW(list, LB_GETCARETINDEX, 0, 0) == index; }, 5s)) return true;
  std::fprintf(stderr, "ClickRow(%s): the caret is on row %ld, not %d\n", row.c_str(),
               long(SendMessageW(list, LB_GETCARETINDEX, 0, 0)), index);
  return false;
}

// Clears every selection first (index -1 means all) and then selects each named row. Rows that are
// absent are skipped but make the result false. The caret ends on the last row found, and for
// duplicate texts only the first match is selected.
bool Velopak::Select(int id, const std::vector<std::string>& rows) const {
  HWND list = Control(id);
  SendMessageW(list, LB_SETSEL, FALSE, -1);
  std::vector<std::string> all = ListItems(id);
  bool found_all = true;
  for (const std::string& row : rows) {
    auto at = std::find(all.begin(), all.end(), row);
    if (at == all.end()) {
      found_all = false;
      continue;
    }
    SendMessageW(list, LB_SETSEL, TRUE, LPARAM(at - all.begin()));
    SendMessageW(list, LB_SETCARETINDEX, WPARAM(at - all.begin()), FALSE);
  }
  return found_all;
}

// lParam 1 is a repeat count of one. Like PostChar, this is posted and returns before the control
// handles it.
void Velopak::PostKey(int id, WPARAM vk) const {
  PostMessageA(Control(id), WM_KEYDOWN, vk, 1);
}

void Velopak::PostChar(int id, WPARAM ch) const {
  PostMessageA(Control(id), WM_CHAR, ch, 1);
}

// An empty caption accepts any visible dialog, which makes this behave like WaitMessageBox.
std::optional<MessageBoxInfo> Velopak::WaitDialog(const std::string& caption, std::chrono::milliseconds timeout) const {
  std::optional<MessageBoxInfo> info;
  WaitFor(
      [&] {
        for (HWND h : DialogsOf(pi_.dwProcessId)) {
          if (!IsWindowVisible(h)) continue;
          MessageBoxInfo i = ReadMessageBox(h);
          if (!caption.empty() && i.caption != caption) continue;
          info = i;
          return true;
        }
        return false;
      },
      timeout);
  return info;
}

// The conversion length of -1 includes the terminator, which is why one is subtracted. One wide
// character per input byte is always enough room.
std::wstring Wide(const std::string& text) {
  std::wstring w(text.size() + 1, L'\0');
  w.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, w.data(), int(w.size()))) - 1);
  return w;
}

// The text is set synchronously, with a limit of 5 s, before the button press, so the dialog sees
// the new text. The result is whether the dialog then closed.
bool Velopak::EnterText(HWND dlg, int id, const std::string& text, int button) const {
  HWND edit = GetDlgItem(dlg, id);
  if (!edit) return false;
  const std::wstring w = Wide(text);
  DWORD_PTR r;
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, LPARAM(w.c_str()), SMTO_NORMAL, 5000, &r);
  return PressButton(dlg, button);
}

// Returns -2 when the window does not answer within 10 s.
LRESULT Velopak::Query(UINT msg, WPARAM wp, LPARAM lp) const {
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutA(main_, msg, wp, lp, SMTO_NORMAL, 10000, &r)) return -2;
  return LRESULT(r);
}

LRESULT Velopak::State(WPARAM which) const {
  return Query(VPM_QUERY_STATE, which);
}

std::string Velopak::ButtonBitmap(int id) const {
  LRESULT n = Query(VPM_QUERY_BUTTON, WPARAM(id));
  if (n < 0) return "<none>";
  const char* name = vp::BitmapName(int(n));
  return name ? name : "";
}

// Only an answer of exactly 1 counts as checked.
bool Velopak::MenuChecked(int id) const {
  return Query(VPM_QUERY_MENU, WPARAM(id)) == 1;
}

// Maps the control's screen rectangle into the main window's client coordinates; the RECT is
// treated as two POINTs.
RECT Velopak::ControlRect(int id) const {
  RECT r{};
  GetWindowRect(Control(id), &r);
  MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A client rectangle always starts at 0,0, so right and bottom are the width and height.
SIZE Velopak::ClientSize() const {
  RECT r{};
  GetClientRect(main_, &r);
  return {r.right, r.bottom};
}

// False both before Start and once the process has ended.
bool Velopak::Running() const {
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

// Returns nothing when the wait times out or fails.
std::optional<DWORD> Velopak::WaitExit(std::chrono::milliseconds timeout) const {
  if (WaitForSingleObject(pi_.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return code;
}

// Falls back to a window search when WaitMainWindow never ran. With no window found, this only
// waits.
std::optional<DWORD> Velopak::CloseAndWait(std::chrono::milliseconds timeout) {
  HWND w = main_ ? main_ : FindMainWindow();
  if (w) PostMessageA(w, WM_CLOSE, 0, 0);
  return WaitExit(timeout);
}

// Exit code 1 marks the forced end; the wait of up to 5 s lets the process actually go away before
// the handles are closed.
void Velopak::Kill() {
  if (Running()) {
    TerminateProcess(pi_.hProcess, 1);
    WaitForSingleObject(pi_.hProcess, 5000);
  }
}

// Accepts a visible dialog that has either of the two control ids. When several match, the last
// one in enumeration order wins.
bool AnswerFileDialog(const Velopak& app, const std::string& name) {
  HWND dialog = nullptr;
  if (!WaitFor([&] {
        for (HWND d : DialogsOf(app.Pid()))
          if ((GetDlgItem(d, 0x47c) || GetDlgItem(d, 0x480)) && IsWindowVisible(d)) dialog = d;
        return dialog != nullptr;
      }))
    return false;
  // The dialog fills in its proposed name while it starts: let it finish first.
  Sleep(300);
  HWND field = GetDlgItem(dialog, 0x47c) ? GetDlgItem(dialog, 0x47c) : GetDlgItem(dialog, 0x480);
  SetWindowTextA(field, name.c_str());
  // Sends IDOK as a command without a control handle, then reports whether the dialog was
  // destroyed.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  return WaitFor([&] { return !IsWindow(dialog); });
}

// Makes a zip with our own zip.exe, started from `cwd` with plain arguments.
bool MakeZip(const std::string& cwd, const std::string& args) {
  // `args` is appended unquoted, so callers quote names that contain spaces.
  std::string exe = ProgramFolder() + "\\zip.exe";
  std::string line = "\"" + exe + "\" " + args;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi))
    return false;
  // After 30 s the code is still the running marker, which is not 0, so a process that hasn't
  // finished counts as a failure.
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code == 0;
}

// Sets the end of file at `bytes` without writing any data, so the size is reached without copying
// bytes.
bool MakeSparseFile(const std::string& path, long long bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  size.QuadPart = bytes;
  bool ok = SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  CloseHandle(h);
  return ok;
}

// Writes every local header, then every central header, then the end record, with no file data and
// all sizes and checksums zero. Each central entry stores the offset of its local header. The end
// record places the central directory right after the local headers. Its two entry counts are
// `claimed`, so they can differ from the number of names.
void WriteStoredZip(const std::string& path, const std::vector<std::string>& names, int claimed) {
  std::string local, central;
  auto put16 = [](std::string& s, uint32_t v) { s.push_back(char(v & 0xFF)), s.push_back(char(v >> 8 & 0xFF)); };
  auto put32 = [&](std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
  for (const std::string& name : names) {
    uint32_t offset = uint32_t(local.size());
    put32(local, 0x04034b50), put16(local, 10), put16(local, 0), put16(local, 0), put16(local, 0), put16(local, 0x21),
        put32(local, 0), put32(local, 0), put32(local, 0), put16(local, uint32_t(name.size())), put16(local, 0),
        local += name;
    put32(central, 0x02014b50), put16(central, 20), put16(central, 10), put16(central, 0), put16(central, 0),
        put16(central, 0), put16(central, 0x21), put32(central, 0), put32(central, 0), put32(central, 0),
        put16(central, uint32_t(name.size())), put16(central, 0), put16(central, 0), put16(central, 0),
        put16(central, 0), put32(central, 0), put32(central, offset), central += name;
  }
  std::string end;
  put32(end, 0x06054b50), put16(end, 0), put16(end, 0), put16(end, uint32_t(claimed)), put16(end, uint32_t(claimed)),
      put32(end, uint32_t(central.size())), put32(end, uint32_t(local.size())), put16(end, 0);
  std::ofstream(path, std::ios::binary) << local << central << end;
}

// The names and sizes of a zip's central directory, read here without the program's code.
std::vector<Entry> ZipEntries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::vector<Entry> out;
  if (data.size() < 22) return out;
  size_t eocd = std::string::npos;
  for (size_t i = data.size() - 22 + 1; i-- > 0;)
    if (u32(i) == 0x06054b50) {
      eocd = i;
      break;
    }
  if (eocd == std::string::npos) return out;
  size_t pos = eocd - u32(eocd + 12);
  // Stops at the first header without the central signature or one that no longer fits before the
  // end record. The size taken is the uncompressed size, 24 bytes into the header.
  while (pos + 46 <= eocd && u32(pos) == 0x02014b50) {
    size_t name_len = u16(pos + 28), extra = u16(pos + 30), comment = u16(pos + 32);
    out.push_back({data.substr(pos + 46, name_len), u32(pos + 24)});
    pos += 46 + name_len + extra + comment;
  }
  return out;
}

// Asks the GUI thread that owns the window; a menu owner or either menu-mode flag means a menu is
// open. A failed query reports false.
bool InMenuLoop(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return false;
  return info.hwndMenuOwner != nullptr || (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
}

// The set sorts the names and keeps a name once, however often it appears.
std::set<std::string> EntryNames(const std::string& path) {
  std::set<std::string> names;
  for (const Entry& e : ZipEntries(path)) names.insert(e.name);
  return names;
}

// Saves a shortcut with the shell's own link object (ole32 is loaded here only for this).
bool MakeShortcut(const std::string& lnk, const std::string& target) {
  static const CLSID kShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  static const IID kShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  static const IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  // Creates the link object in process, sets its target, and saves it through its file interface.
  // The result reflects only that save; the results of initialisation and of setting the target
  // are not checked.
  HMODULE ole = LoadLibraryA("ole32.dll");
  if (!ole) return false;
  auto co_init =
      reinterpret_cast<HRESULT(WINAPI*)(LPVOID)>(reinterpret_cast<void (*)()>(GetProcAddress(ole, "CoInitialize")));
  auto co_create = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*)>(
      reinterpret_cast<void (*)()>(GetProcAddress(ole, "CoCreateInstance")));
  if (!co_init || !co_create) return false;
  co_init(nullptr);
  IShellLinkA* link = nullptr;
  if (FAILED(co_create(kShellLink, nullptr, CLSCTX_INPROC_SERVER, kShellLinkA, reinterpret_cast<void**>(&link))))
    return false;
  link->SetPath(target.c_str());
  IPersistFile* file = nullptr;
  bool saved = false;
  if (SUCCEEDED(link->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(Wide(lnk).c_str(), TRUE));
    file->Release();
  }
  link->Release();
  return saved;
}

// Works on any list box handle. A negative length is treated as 0, so an error gives an empty row
// instead of a bad buffer size.
std::vector<std::string> ListBoxItems(HWND list) {
  std::vector<std::string> out;
  LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    LRESULT len = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    std::wstring w(size_t(len < 0 ? 0 : len) + 1, L'\0');
    LRESULT got = SendMessageW(list, LB_GETTEXT, i, LPARAM(w.data()));
    w.resize(got < 0 ? 0 : size_t(got));
    out.push_back(Utf8(w));
  }
  return out;
}

}  // namespace vpt
