#pragma once
// The state of the main window and the services every part of the window uses: the busy state and
// its message pump, the fonts and colours, listing the sides again.  The window layer builds and
// wires them; the feature folders use them through this header alone.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/model/shell_model.h"
#include "panes/pane.h"
#include "platform/win32/handles.h"

namespace vp {

// State of the main window while it exists (rebuilt with the window).
struct MainWindow {
  HWND hwnd = nullptr;
  // The three lists' panes, each with its folder: the working folder (files), the zip folder
  // (zips), and the folder inside the zip on show (content).  The content pane's zip and folder are
  // the one record of the zip the window shows and the jobs act on; its rows are that folder's.
  panes::Pane files, zips, content;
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
  std::string pending_zip;        // a zip clicked in the zip list, opened when its timer fires
  LPARAM command_lparam = 0;      // the lParam of the command being dispatched
  std::string date_clipboard;     // Copy File Date's text, kept for the run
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
  // Shows the state on the window (the exit button becomes Cancel); the window wires it.
  std::function<void(HWND hwnd, bool busy)> shown;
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

// The side lists and the content list, as every command finds them: listing a side again, moving a
// side to another folder, hiding and showing the content list.
void ListWorkingSide();
void ListZipSide();
void SetWorkingFolder(const std::string& folder);
void SetZipFolder(const std::string& folder);
void HideContentList();
void ShowContentList();

// The list a command acts on while a list's popup menu is tracked (0 without a popup).
int PopupContext();
// The list that was clicked last (101, 102 or 103).
int LastClickedList();
void SetLastClickedList(int id);
// The lParam of the command being dispatched.
LPARAM CommandLParam();
// The progress dialog of a running copy, or null.
HWND ProgressDialog();
// Makes `zip` (a name of the zip folder, "" for none) the zip on show: another zip than the one
// shown starts at its top folder with no rows until it is read, and vpwin.ini records it.
void SetShownZip(const std::string& zip);

// Deletes a file the user chose; false after a message that names it and says why (a file another
// program holds open, say).
bool DeleteChosenFile(const std::string& path);

// Checks or unchecks an item of the main menu.
void CheckMenuId(HWND hwnd, int id, bool checked);

}  // namespace vp
