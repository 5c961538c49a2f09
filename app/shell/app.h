#pragma once
// Process-wide state of the user-interface thread, created at start-up and shared with the main
// window.  One instance, reached through App().
#include <windows.h>

#include <string>

#include "platform/win32/handles.h"

namespace vp {

struct AppState {
  HINSTANCE instance = nullptr;
  std::string command_line;  // at most 2,047 characters; cleared when the window is rebuilt
  bool had_command_line = false;
  std::string program_folder;
  std::string temp_folder;        // with trailing backslash
  std::string temp_unzip_folder;  // temp folder + "~tmpunzp"
  bool full_view = true;          // full-controls view; false = zip-container view
  int select_style = 0;           // 0 one-click multi-select, 1 ctrl/shift
  std::string template_name;
  std::string zip_filter;
  FileHandle mailslot;  // server end, when this process created it
  std::string zip_to_open;
  std::string selection;  // '|' list of names to select after the first listing
  bool crash_guard_reset = false;
  bool first_build = true;
  HWND owner = nullptr;  // owner of the main dialog for a start from ~tmpunzp
  MenuHandle popups;     // the popup menu resource "pops", loaded once
};

AppState& App();

inline constexpr const char* kWindowClass = "VPWinDlgClass";
inline constexpr const char* kMailslotName = "\\\\.\\mailslot\\vpk-startup";
inline constexpr const char* kFullZipFilter = "*.zip,*.zlk,*.lnk,*.nasa";

// The program's entry after WinMain: returns the process exit code.
int RunVelopak(HINSTANCE instance, const char* command_line);

// The main dialog's procedure.
INT_PTR CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Start-up helpers (startup_*.cpp).
bool HandOffToRunningInstance(const std::string& command_line);  // true: this process should end
void PollStartupMailslot(HWND hwnd);
void CloseStartupMailslot();
void BuildNewDocumentMenus();
// The submenu of `popups` whose item text is `title` (top level, then one level down), or null.
HMENU FindSubmenu(HMENU menu, const char* title);
bool FindCompanionPrograms();
void LoadRecordFiles();
void EmptyTempUnzipFolder();

}  // namespace vp
