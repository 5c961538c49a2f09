#pragma once
#include <windows.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "app/model/shell_model.h"
#include "platform/win32/handles.h"

namespace vp {

// State of the main window while it exists (rebuilt with the window).
struct MainWindow {
  HWND hwnd = nullptr;
  std::string workdir;
  std::string zipdir;
  std::string zipfile;        // zip open in the content list
  std::string zip_installer;  // "install.exe" or "setup.exe" at the top level of the open zip, else ""
  std::string file_filter = "*.*";
  Mode mode = Mode::Zip;
  bool split = false;
  bool content_hidden = false;
  bool used = false;       // a command other than refresh and exit since the window was built
  bool in_layout = false;  // size messages are ignored while the scaled layout runs
  bool initialised = false;
  int font_size = 17;
  int font_weight = 400;
  bool system_font = false;
  int base_unit = 8;
  SIZE client{};  // client size at the last size message
  int content_right_at_start = 0;
  bool splitting = false;
  int context_command = 0;  // command of button 181 when the context buttons were last set
  bool mail_available = false;
  int command_count = 0;  // commands dispatched (read by the tests)
  int last_command = 0;
  int dispatch_count = 0;         // commands that reached a row of the command table
  int last_dispatched = 0;        // the last of them
  std::map<int, int> dispatched;  // times each command id reached a row (read by the tests)
  int popup_context = 0;          // list whose popup menu is being tracked
  int last_clicked = 0;           // list whose selection changed last
  int current_file_row = -1;      // file-list row last shown in the info line: "the file" of commands
  std::string describe_pending;   // file handed to desc.exe; its description is read again on activation
  // The row the info line (108) shows the facts of: its name, and the line as it was put there.
  // Describe acts on that name while the line still shows it; a status text replaces it.
  struct {
    std::string name;
    std::string line;
  } info_row;
  GdiObject caption_font, main_font, small_font, info_font;
};

MainWindow& Main();

// Busy state and cancel flag of long operations.
struct BusyState {
  bool busy = false;
  bool cancel = false;
  HWND progress = nullptr;  // the progress dialog of a running copy
  int listings = 0;         // zip listings running (they pump messages)
};
BusyState& Busy();
// A zip listing is running: what would start another one waits or only updates the info lines.
bool ListingInProgress();
class ListingScope {
 public:
  ListingScope() { ++Busy().listings; }
  ~ListingScope() { --Busy().listings; }
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;
};
void EnterBusy();
void LeaveBusy();
// Dispatches every waiting message; with `ms` > 0 first waits for timer 1001 to fire.
void PumpMessages(int ms = 0);

// The main font (nullptr with the system font), for dialogs that match the main window.
HFONT MainFont();
// Answer of the static, button and dialog colour messages.
HBRUSH OnDialogColour(HDC dc, UINT msg);

void ListWorkingSide();
void ListZipSide();
void SetWorkingFolder(const std::string& folder);
void SetZipFolder(const std::string& folder);
void HideContentList();
void ShowContentList();
void InterpretStartCommandLine();

// main_window_layout.cpp
void ApplyScaledLayout(HWND hwnd);
void RecordListRects(HWND hwnd);
void RestoreWindowPosition(HWND hwnd);
void OnSizeMessage(HWND hwnd, WPARAM kind, int width, int height);
void OnMoveMessage(HWND hwnd);
void MoveSplitter(HWND hwnd, int delta);
bool OnSplitterMouse(HWND hwnd, UINT msg, int x, int y);
bool OnSplitterCursor(HWND hwnd);
void WriteWindowRect(HWND hwnd);

// main_window_fonts.cpp
void BuildFonts(HWND hwnd);
void OnFontCommand(HWND hwnd, int id);

// main_window_modes.cpp
void ApplyMode(HWND hwnd, Mode mode, bool from_selector);
void MimeSwitch(HWND hwnd);
void OnModeDefault(HWND hwnd);
void UpdateContextButtons(HWND hwnd);
void CheckModeMenu(HWND hwnd, Mode mode);

// main_window_paint.cpp
void PaintMainWindow(HWND hwnd);
INT_PTR OnColourMessage(HWND hwnd, UINT msg, HDC dc, HWND control);

// main_window_commands.cpp
void OnCommand(HWND hwnd, int id, int code, HWND control);
// 1: the command has a handler; 2: its feature is not built yet; 0: no row of the table.
int CommandKind(int id);
// The ids of row `index` of the command table, in table order; nullopt past the last row.
struct CommandRange {
  int first = 0, last = 0;
};
std::optional<CommandRange> CommandTableRow(size_t index);

// Checks or unchecks a menu item of the main menu.
void CheckMenuId(HWND hwnd, int id, bool checked);

}  // namespace vp
