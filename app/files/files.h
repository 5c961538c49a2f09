#pragma once
// The file commands of the main window: selections, copy and move with the progress dialog,
// delete, rename, dates, save as, printing the file list and mailing a zip.  Each handler takes
// the window, the command id and the notification code, as the command table calls it.
#include <windows.h>

#include <string>
#include <vector>

#include "fileops/file_group.h"

namespace vp {

// Deselects the rows no operation takes (asking about sub-folders when `ask`) and returns the
// items of what stays selected.
std::vector<FileItem> CollectGroup(HWND hwnd, int list_id, bool ask);
// The selected file and folder rows of a side list as items, in list order; nothing is deselected.
std::vector<FileItem> SelectedFileItems(HWND hwnd, int list_id);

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
