#pragma once
// The content list on a window: a view of the content pane.  The zip directory reader's rows go
// into the list box fast, the window stays live while it works, Escape or the busy state's cancel
// flag stop it, and comments go into the info panel's comment field (140).  The list shows the
// pane's rows in the pane's order: row i of the list is row i of the pane.
//
// Use from the main window:
//   vp::panes::ZipReadHooks hooks{app.dir_in_zip, [&] { return busy.cancel; },
//                               [&](bool on) { on ? EnterBusy() : LeaveBusy(); },
//                               [&](bool text) { balloon.FieldHasText(140, text); }};
//   std::string install;
//   vp::panes::ReadZipDirectory(hwnd, zip_name, zip_folder, 103, style, &install, "", hooks);
//   // on LBN_SELCHANGE of 103 (the reader ignores it while ContentPane().reading is set):
//   vp::panes::SelectContentRow(hwnd, caret_index, app.dir_in_zip, zip_name, zip_folder, style, hooks);
//   // lookups (sync, find): ReadZipDirectory(hwnd, name, folder, 0, 0, nullptr, "*.txt", {})
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "panes/pane.h"
#include "zip/zip_listing.h"

namespace vp::panes {

inline constexpr int kContentListId = 103;
inline constexpr int kDetailFieldId = 108;
inline constexpr int kCommentFieldId = 140;

// The pane of a content list whose owner names none in its hooks (a program with one list).
Pane& ContentPane();
// The rows of `pane` selected in `list`, in list order (a list that is not the pane's view gives
// none).
std::vector<const PaneRow*> SelectedRows(HWND list, const Pane& pane);
// The row of `pane` at row `index` of `list`, or null.
const PaneRow* RowAt(HWND list, const Pane& pane, int index);

struct ZipReadHooks {
  std::string dir_in_zip;                            // the zip's current folder
  std::function<bool()> cancel_requested;            // the busy state's cancel flag
  std::function<void(bool busy)> set_busy;           // enter (true) and leave (false) the busy state
  std::function<void(bool has_text)> comment_shown;  // field 140 got a text (true) or was emptied
  int poll_every_ms = 25;                            // how often the read pumps messages and asks to cancel
  bool folder_change = false;                        // a move between folders of the zip listed last
  Pane* pane = nullptr;                              // the pane the list shows; null: ContentPane()
  // An entry row's facts went into the info line (108): the name it shows and the line.
  std::function<void(const std::string& name, const std::string& line)> row_shown;
};

// Reads the directory of zip_folder\zip_name.  list_id 103 fills that list of `window`, 0 fills
// nothing; style is 0, 'z', 'u' or 'a'; output (may be null) receives the installer found at the top
// level; a non-empty pattern looks for a matching entry.  Returns 1 when the pattern matched.
int ReadZipDirectory(HWND window, std::string_view zip_name, std::string_view zip_folder, int list_id, char style,
                     std::string* output, std::string_view pattern, const ZipReadHooks& hooks = {});

// Every entry of the zip below `folder` (a folder path inside the zip), as stored; none when the
// read was cancelled.  A folder row of the content list stands for these.
std::vector<std::string> EntriesBelow(std::string_view zip_name, std::string_view zip_folder, std::string_view folder,
                                      const ZipReadHooks& hooks = {});

// Shows the rows of a listing in a list box with no data of its own (LBS_NODATA): the rows move
// into `pane`, the list gets their count and draws each row from the pane when it shows.  The top
// folder row is row 0 when the listing has one.  Returns how many rows of the listing went in.
size_t FillContentList(HWND list, zip::DirectoryListing& listing, Pane& pane);

// The first row after `after` (wrapping round) whose text starts with `typed`, case ignored; -1
// when none does.  Type-to-find of a list that keeps no texts.
int FindRowByFirstLetter(const Pane& pane, int after, wchar_t typed);


// A selection in the content list: a folder row changes dir_in_zip and reads the zip again (true);
// any other row shows its detail row in field 108 and its recorded comment in field 140.
bool SelectContentRow(HWND window, int index, std::string& dir_in_zip, std::string_view zip_name,
                      std::string_view zip_folder, char style, const ZipReadHooks& hooks = {});

// Field 140 for a file of the side lists: the first 59 bytes of its description.
void ShowDescription(HWND field, std::string_view name, const std::function<void(bool)>& comment_shown = {});

// The describe command: starts "desc.exe -a <name>" from the program folder for `name`, the row
// whose facts the info line shows ("" when it shows none).  Returns the name described, or "" after
// "No file selected.".
std::string StartDescribe(std::string_view name, std::string_view program_folder);

}  // namespace vp::panes
