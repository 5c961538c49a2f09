#pragma once
// Handlers of the main window's commands that live outside the command table's own file.  Each
// takes the window, the command id and the notification code, as the table calls it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/file_group.h"

namespace vp {

// "<feature> is not built yet." for a command whose feature does not exist yet.
void NotBuiltYet(std::string_view feature);

// The lParam of the command being dispatched.
LPARAM CommandLParam();
// The list a command acts on while a list's popup menu is tracked (0 without a popup).
int PopupContext();
// Tracks the popup menu of list `list_id` at screen point `at` and runs the chosen command with
// that list as the popup context.
void TrackListPopup(HWND hwnd, int list_id, POINT at);
// Installs the lists' own window procedure (right click opens the popup).
void SubclassLists(HWND hwnd);
// The performance counter when `list` first painted rows after it was last emptied; 0 before.
int64_t ListFirstPaint(HWND list);

// The keys the window handles itself, watched on the way into the message loop.
void InstallKeyWatch(HWND hwnd);
void RemoveKeyWatch();

// Deselects the rows no operation takes (asking about sub-folders when `ask`) and returns the
// items of what stays selected.
std::vector<FileItem> CollectGroup(HWND hwnd, int list_id, bool ask);
// The selected file and folder rows of a side list as items, in list order; nothing is deselected.
std::vector<FileItem> SelectedFileItems(HWND hwnd, int list_id);
// The list that was clicked last (101, 102 or 103).
int LastClickedList();
void SetLastClickedList(int id);

// selections.cpp
void OnClearSelections(HWND hwnd, int id, int code);
void OnClearAll(HWND hwnd, int id, int code);
void OnSelectAll(HWND hwnd, int id, int code);
void OnInvertSelection(HWND hwnd, int id, int code);

// copy_window.cpp: copies or moves the items (or, when none are given, the selection of `list_id`)
// from `source` to `destination` with the progress dialog and the overwrite dialog.
void RunCopyGroup(HWND hwnd, const std::string& destination, const std::string& source, int list_id, bool move,
                  std::vector<FileItem> items = {});
INT_PTR CALLBACK BarProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
bool ProgressDialogShown();
HWND ProgressDialog();  // null when no copy runs

// file_commands.cpp
void OnDelete(HWND hwnd, int id, int code);
// Deletes the selected files of the left list (Remove item outside zip mode).
void DeleteLeftListFiles(HWND hwnd);
void OnRemoveFolder(HWND hwnd, int id, int code);
void OnRename(HWND hwnd, int id, int code);
void OnSaveAs(HWND hwnd, int id, int code);
void OnCopyFileDate(HWND hwnd, int id, int code);
void OnSetFileDate(HWND hwnd, int id, int code);
void OnCreateFolder(HWND hwnd, int id, int code);

// print_list.cpp: the working folder's list on the default printer.
void OnPrintFileList(HWND hwnd, int id, int code);
// send_mail.cpp: the selected zip as a mail attachment.
void OnSendMail(HWND hwnd, int id, int code);

}  // namespace vp
