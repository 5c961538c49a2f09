#pragma once
// Drives velopak.exe like a user: a private profile folder and working tree, start with arguments,
// find the main window of our process, send commands, read lists, combos and texts, answer
// message boxes, wait for conditions, close and wait for the exit.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vpt {

using namespace std::chrono_literals;

// Windows path of the program folder (build/win/bin).
std::string ProgramFolder();
std::string VelopakExe();
// Windows path of `relative` in the folder of the test programs (build/win/tests).
std::string TestProgramPath(const std::string& relative);

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;
};

// Polls `condition` until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// UTF-16 of a UTF-8 text.
std::wstring Wide(const std::string& text);
// Reads the text of a window of another process (UTF-8).
std::string WindowText(HWND hwnd);
// Text of control `id` of dialog `dlg`.
std::string DialogItemText(HWND dlg, int id);

// Whole contents of a file ("" when it cannot be read); size or -1.
std::string ReadWholeFile(const std::string& path);
// Writes `bytes` to `path` as they are.
void WriteBytes(const std::string& path, const std::string& bytes);
// `size` bytes that do not compress, the same for the same `seed`.
std::string Noise(size_t size, uint32_t seed);
long long FileSizeOf(const std::string& path);
bool PathExists(const std::string& path);

// Top-level windows of class `cls` that belong to process `pid`.
std::vector<HWND> TopWindowsOf(DWORD pid, const char* cls);

// Finds message boxes (#32770 dialogs) that belong to process `pid`.
std::vector<HWND> DialogsOf(DWORD pid);
MessageBoxInfo ReadMessageBox(HWND box);

class Sandbox {
 public:
  // Creates a fresh folder tree under the temporary folder: root\profile and root\work.
  // Tips are off unless a test turns them on, so no tip dialog gets in the way.
  explicit Sandbox(const std::string& name);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Root() const { return root_; }
  const std::string& Profile() const { return profile_; }
  const std::string& Work() const { return work_; }
  std::string Path(const std::string& relative) const;  // under the root
  void WriteFile(const std::string& relative, const std::string& content = "x") const;
  void MakeFolder(const std::string& relative) const;

  // vpwin.ini of the private profile.
  std::string Ini() const;
  std::string ReadSetting(const std::string& section, const std::string& key,
                          const std::string& def = "<missing>") const;
  void WriteSetting(const std::string& section, const std::string& key, const std::string& value) const;
  // Starts the other processes with the working folder as the last remembered one.
  void RememberFolders(const std::string& zipdir, const std::string& workdir) const;

 private:
  std::string root_, profile_, work_;
};

class Velopak {
 public:
  explicit Velopak(const Sandbox& box) : box_(box) {}
  ~Velopak();

  // Starts velopak.exe (or `exe`) with `args` in folder `cwd` (default: the working folder).
  bool Start(const std::string& args = "", const std::string& cwd = "", const std::string& exe = "");
  DWORD Pid() const { return pi_.dwProcessId; }
  HANDLE Process() const { return pi_.hProcess; }

  // The top-level window of class "VPWinDlgClass" of our process.
  HWND FindMainWindow() const;
  HWND WaitMainWindow(std::chrono::milliseconds timeout = 15s);
  HWND Main() const { return main_; }
  HWND Control(int id) const { return GetDlgItem(main_, id); }

  // A message box of our process, when one is shown.
  std::optional<MessageBoxInfo> WaitMessageBox(std::chrono::milliseconds timeout = 10s) const;
  bool PressButton(HWND box, int button_id) const;

  void Command(int id) const;         // posts WM_COMMAND (the window may open a modal box)
  LRESULT SendCommand(int id) const;  // sends and waits for the handler

  // The rows of a list as it shows them: the window's answer to VPM_QUERY_ROWS for its three lists
  // (which keep no texts), LB_GETTEXT for any other list.
  std::vector<std::string> ListItems(int id) const;
  std::vector<std::string> ContentRows() const;
  std::vector<std::string> RowsOf(int list_id) const;
  // The index of the row `row` of list `id` as it shows it, or -1.
  int RowIndex(int id, const std::string& row) const;
  std::vector<std::string> SelectedItems(int id) const;
  std::vector<std::string> ComboItems(int id) const;
  std::string Text(int id) const;  // static text, combo edit text
  // Selects exactly `rows` of list `id` (no notification is sent); false when one is missing.
  bool Select(int id, const std::vector<std::string>& rows) const;
  // A real click on the row of list `id` that shows `row`: the row is scrolled into view, the
  // window brought to the front, the pointer moved there and the left button pressed and released
  // through the system's input queue.  False when the row is missing.
  bool ClickRow(int id, const std::string& row) const;
  // Posts a key press (WM_KEYDOWN) or a character (WM_CHAR) to control `id` of the main window.
  void PostKey(int id, WPARAM vk) const;
  void PostChar(int id, WPARAM ch) const;

  // A visible dialog of our process with caption `caption` (any dialog when empty).
  std::optional<MessageBoxInfo> WaitDialog(const std::string& caption, std::chrono::milliseconds timeout = 10s) const;
  // Types `text` into control `id` of dialog `dlg` and presses button `button`.
  bool EnterText(HWND dlg, int id, const std::string& text, int button = IDOK) const;

  // The main window's private queries (resources/resource_ids.h, VPM_*).
  LRESULT Query(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
  LRESULT State(WPARAM which) const;       // VPM_QUERY_STATE
  std::string ButtonBitmap(int id) const;  // "" when blank, "<none>" when not a flat button
  bool MenuChecked(int id) const;
  RECT ControlRect(int id) const;  // client coordinates of the main window
  SIZE ClientSize() const;

  bool Running() const;
  // Closes the window (WM_CLOSE) and waits for the process; exit code or nullopt on time-out.
  std::optional<DWORD> CloseAndWait(std::chrono::milliseconds timeout = 10s);
  std::optional<DWORD> WaitExit(std::chrono::milliseconds timeout = 10s) const;
  void Kill();

 private:
  const Sandbox& box_;
  PROCESS_INFORMATION pi_{};
  HWND main_ = nullptr;
};

// Answers the platform's file dialog of `app`: its name field gets `name`, then OK.  False when no
// such dialog showed or it did not close.
bool AnswerFileDialog(const Velopak& app, const std::string& name);

// A sparse file of `bytes` bytes: quick to make and to read, slow to copy.
bool MakeSparseFile(const std::string& path, long long bytes);

// A zip of empty stored entries named `names`, its end record claiming `claimed` entries (the
// 16-bit field keeps the count modulo 65536, as writers without Zip64 do).
void WriteStoredZip(const std::string& path, const std::vector<std::string>& names, int claimed);

// Makes a zip with our own zip.exe, started from `cwd` with plain arguments; true when it succeeded.
bool MakeZip(const std::string& cwd, const std::string& args);

// An entry of a zip's central directory, read by the tests without the program's code.
struct Entry {
  std::string name;
  uint32_t size = 0;
};
std::vector<Entry> ZipEntries(const std::string& path);
std::set<std::string> EntryNames(const std::string& path);
// True once the thread of `window` runs a menu loop (a popup or the menu bar is tracked): keys sent
// before that reach the window instead of the menu.
bool InMenuLoop(HWND window);
// The rows of a list box of another process, in list order (UTF-8).
std::vector<std::string> ListBoxItems(HWND list);
// Saves a shortcut `lnk` to `target` with the shell's own link object.
bool MakeShortcut(const std::string& lnk, const std::string& target);
}  // namespace vpt
