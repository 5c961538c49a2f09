// File commands of the main window other than copying: delete (files, folders, a whole zip),
// remove folder, rename, save as, and copying and setting a file's date.
#include <windows.h>
// commdlg.h needs the types of windows.h.
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/files/files.h"
#include "app/jobs/jobs.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/model/shell_model.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "app/widgets/new_dir_dialog.h"
#include "core/file_date.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_fs_win.h"
#include "fileops/file_group.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/settings.h"
#include "zip/records.h"

namespace vp {
namespace {

// The date clipboard: set by Copy File Date and Set or Paste File Date, kept for the run.
std::string& DateClipboard() {
  return Main().date_clipboard;
}

// Makes the named row the only selected row of a multi-selection list and puts the caret on it. A
// name that is not found leaves the selection as it was.
void SelectRow(HWND list, const std::string& row) {
  LRESULT at = FindNamedRow(list, row);
  if (at == LB_ERR) return;
  // A wParam of FALSE with index -1 deselects every row, so only the row found stays selected
  // afterwards.
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  SendMessageA(list, LB_SETSEL, TRUE, at);
  SendMessageA(list, LB_SETCARETINDEX, at, FALSE);
}

// Takes the row of `item` out of a side list (and its pane).
void RemoveRow(HWND list, const FileItem& item) {
  // The row is looked up by kind as well as name, so a file and a folder with the same name are
  // told apart. A row that is not found is ignored.
  LRESULT at = FindSideRow(list, item.folder ? panes::RowKind::Folder : panes::RowKind::File, item.name);
  if (at != LB_ERR) RemoveSideRow(list, int(at));
}

// Any answer other than INVALID_FILE_ATTRIBUTES counts, so a folder of that name exists here just
// as a file would.
bool PathExistsAtAll(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Only the exact text "*.*" counts; "*" or any other pattern is treated as a filter in force.
bool IsAllFilter(const std::string& filter) {
  return filter == "*.*";
}

void RefreshBothSides() {
  ListZipSide();
  ListWorkingSide();
}

// ---- Delete -----------------------------------------------------------------------------------

void DeleteWholeZip(HWND hwnd, const std::string& zip) {
  // A line of 80 dashes above and below frames the warning text.
  const std::string rule(80, '-');
  const std::string warning = "WARNING-WARNING-WARNING !\n" + rule +
                              "\nYou are about to DELETE an entire .ZIP file from the disk !\nThe function you are "
                              "using does NOT provide UNDO. (drag to trash if you want undo)     \n\nAre you sure "
                              "you want to do this ?\n" +
                              rule;
  std::string path = JoinPath(Main().zips.folder, zip);
  // Anything but OK leaves the disk and both lists untouched.
  if (ShowMessage(warning, path, kMsgOkCancel | kMsgIconStop) != kAnswerOk) return;
  // A zip that stays keeps being shown.
  if (!DeleteChosenFile(path)) return;
  // Compared without case. Deleting the zip whose content is on show clears the shown zip and
  // hides the content list, so no entries of a vanished file remain.
  if (EqualsNoCase(Main().content.zip, zip)) {
    SetShownZip("");
    HideContentList();
  }
  ListZipSide();
  (void)hwnd;
}

// Declared ahead because DeleteFiles offers to remove an empty folder, and the definition follows
// later.
void RemoveFolderAt(HWND hwnd, const std::string& target, bool confirm);

// Deletes the selection of `list_id` in `folder` (the file list and the working folder, or in copy
// mode the zip list and the zip folder).
void DeleteFiles(HWND hwnd, int list_id, const std::string& folder) {
  MainWindow& w = Main();
  HWND list = GetDlgItem(hwnd, list_id);
  // Only the file list has a user filter; the zip list is always treated as unfiltered.
  const std::string& filter = list_id == IDC_FILELIST ? w.file_filter : std::string("*.*");
  std::vector<FileItem> items = SelectedFileItems(hwnd, list_id);
  // When no file or folder rows are selected and no filter is in force, CollectGroup is tried on
  // the selection, with `ask` set.
  if (items.empty() && IsAllFilter(filter)) items = CollectGroup(hwnd, list_id, true);
  if (items.empty()) {
    // A filtered list with nothing chosen is an error. An unfiltered one counts as an empty
    // folder. A folder of three characters or fewer, such as "C:\", is a drive root and is never
    // offered for removal.
    if (!IsAllFilter(filter)) {
      ShowMessage("No files selected on right side display.", "Error", kMsgIconExclamation);
    } else if (folder.size() > 3 && ShowMessage("Folder is empty.  Do you wish to delete it?", folder,
                                                kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
      // No second confirmation here: the Yes above already asked.
      RemoveFolderAt(hwnd, folder, false);
    }
    return;
  }
  // The second prompt lists the items from the first folder onward.
  auto first_folder = std::find_if(items.begin(), items.end(), [](const FileItem& i) { return i.folder; });
  const bool has_folders = first_folder != items.end();
  GenDlgParams& p = GenParams();
  // The shared parameter block is reset so that fields left by an earlier dialog do not carry into
  // this one.
  p = {};
  p.entry =
      has_folders ? "PERMANENTLY Delete DIRs./FILES fr. " + folder : "Delete FILES Permanently from folder - " + folder;
  p.title = ShownGroup(items);
  if (RunGenDialog(App().instance, "DELEDLG", hwnd) != IDOK) return;
  if (has_folders && ShowMessage("Deletion list contains one or more folders.  Are you sure?",
                                 ShownGroup(std::vector<FileItem>(first_folder, items.end())),
                                 kMsgYesNo | kMsgIconExclamation) != kAnswerYes)
    return;
  // For a drive root shown unfiltered, file rows and selected file rows are counted. Only when at
  // least one file exists and every file row is selected is the extra drive prompt shown. For
  // example, 5 files with 5 selected asks again; 5 files with 4 selected does not.
  if (folder.size() <= 3 && IsAllFilter(filter)) {
    // Every file of a drive root about to go: asked once more.
    int files = 0, chosen = 0;
    int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const panes::PaneRow* row = SideRowAt(list, i);
      if (!row || row->kind != panes::RowKind::File) continue;
      ++files;
      if (SendMessageA(list, LB_GETSEL, i, 0) > 0) ++chosen;
    }
    if (files > 0 && files == chosen &&
        ShowMessage("DELETE (unrecoverable) entire contents of drive???", folder, kMsgYesNo | kMsgIconStop) !=
            kAnswerYes)
      return;
  }

  CopySession s(WinDisk());
  // The cancel hook pumps messages first, so a Cancel click can set Busy().cancel while a folder
  // walk is running.
  s.hooks.cancel_requested = [] {
    PumpMessages();
    return Busy().cancel;
  };
  EnterBusy();
  // When both lists show the same folder, a deleted item's row is also taken from the other list.
  const bool same_folder = EqualsNoCase(w.files.folder, w.zips.folder);
  bool zip_deleted = false;
  for (const FileItem& item : items) {
    if (item.name.empty()) continue;
    if (Busy().cancel) break;
    const std::string path = JoinPath(folder, item.name);
    if (item.folder) {
      // Cleared before each folder's walk, so the state left by the previous walk does not affect
      // this one.
      s.cancelled = false;
      // Whether the folder went is decided afterwards by probing the path, not by what the walk
      // returns.
      WalkFolder(s, path, "*.*", "", WalkMode::Move);
      // What could not go has been named; a folder that is still there keeps its row.
      if (s.fs.Probe(path) != EntryKind::Missing) continue;
    } else {
      // A file that could not be deleted keeps its row and does not count toward zip_deleted.
      if (!DeleteChosenFile(path)) continue;
      if (EqualsNoCase(item.name, w.content.zip)) zip_deleted = true;
    }
    RemoveRow(list, item);
    // The other list is the zip list when deleting from the file list, and the file list
    // otherwise.
    if (same_folder) RemoveRow(GetDlgItem(hwnd, list_id == IDC_FILELIST ? IDC_ZIPLIST : IDC_FILELIST), item);
    // Pumping after each item keeps the window painting and lets Cancel be seen before the next
    // item.
    PumpMessages();
  }
  // LeaveBusy is called only if the busy state is still set after the loop.
  if (Busy().busy) LeaveBusy();
  if (zip_deleted) {
    SetShownZip("");
    HideContentList();
    ListZipSide();
  }
}

bool ContentSelected(HWND hwnd) {
  HWND content = GetDlgItem(hwnd, IDC_CONTENTLIST);
  // A hidden content list with a leftover selection does not count, so Delete then falls through
  // to the file or zip lists.
  return content && IsWindowVisible(content) && SendMessageA(content, LB_GETSELCOUNT, 0, 0) > 0;
}

// ---- Remove folder ----------------------------------------------------------------------------

void RemoveFolderAt(HWND hwnd, const std::string& target, bool confirm) {
  MainWindow& w = Main();
  if (confirm && ShowMessage("Remove " + target, "Confirm", kMsgOkCancel | kMsgIconQuestion) != kAnswerOk) return;
  // Step out of the folder so it is not in use.
  SetCurrentDirectoryA(target.c_str());
  SetCurrentDirectoryA("..");
  // RemoveDirectoryA removes only empty folders. On failure the current directory goes back to the
  // working folder.
  if (!RemoveDirectoryA(target.c_str())) {
    ShowMessage("Unable to remove.  Is folder empty?\nUse delete/remove buttons to remove non-empty folders.", target);
    SetCurrentDirectoryA(w.files.folder.c_str());
    return;
  }
  char parent[kPathBuffer] = "";
  GetCurrentDirectoryA(sizeof parent, parent);
  // A side that was showing the removed folder moves to the parent; both move if both showed it.
  // Otherwise both lists are relisted so the removed folder's row disappears.
  bool zip_side = EqualsNoCase(w.zips.folder, target), work_side = EqualsNoCase(w.files.folder, target);
  if (zip_side) SetZipFolder(parent);
  if (work_side) SetWorkingFolder(parent);
  if (!zip_side && !work_side) RefreshBothSides();
  (void)hwnd;
}

// ---- Save as ----------------------------------------------------------------------------------

bool ChooseSaveTarget(HWND hwnd, const std::string& start, std::string& target) {
  char file[kPathBuffer] = "";
  // The start path is the dialog's initial name. lstrcpynA truncates it to the buffer and always
  // terminates it.
  lstrcpynA(file, start.c_str(), sizeof file);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  // Name and pattern pairs are separated by NULs, and the list ends with a double NUL.
  ofn.lpstrFilter = "Zip files (*.zip)\0*.zip\0All files\0*.*\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Save as...";
  // OFN_NOCHANGEDIR keeps the process directory that RemoveFolderAt and others rely on. Without
  // OFN_OVERWRITEPROMPT, OnSaveAs asks about overwriting itself.
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  // Cancel or a dialog error returns false and leaves `target` unchanged.
  if (!GetSaveFileNameA(&ofn)) return false;
  target = file;
  return true;
}

// ---- Dates ------------------------------------------------------------------------------------

std::string FirstSelectedFile(HWND hwnd) {
  // Folder rows are skipped; the result is the first selected file row in list order, or empty
  // when there is none.
  for (const panes::PaneRow* row : SelectedSideRows(hwnd, IDC_FILELIST))
    if (row->kind == panes::RowKind::File) return row->name;
  return {};
}

std::string OwnDateText(const std::string& name) {
  return DateTextOfDescription(DescribeFile(WinDisk(), Main().files.folder, name));
}

bool SetAllFileTimes(const std::string& path, const DateFields& utc, bool& opened) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // `opened` lets the caller tell a file that could not be opened from times that could not be
  // set.
  opened = h != INVALID_HANDLE_VALUE;
  if (!opened) return false;
  // wMilliseconds and wDayOfWeek stay zero; SystemTimeToFileTime ignores the day of the week.
  SYSTEMTIME st{};
  st.wYear = WORD(utc.year);
  st.wMonth = WORD(utc.month);
  st.wDay = WORD(utc.day);
  st.wHour = WORD(utc.hour);
  st.wMinute = WORD(utc.minute);
  st.wSecond = WORD(utc.second);
  FILETIME ft;
  // Short-circuiting means an invalid date never reaches SetFileTime. Creation, access and write
  // times all get the same value, and the handle is closed either way.
  bool ok = SystemTimeToFileTime(&st, &ft) && SetFileTime(h, &ft, &ft, &ft);
  CloseHandle(h);
  return ok;
}

}  // namespace

void DeleteLeftListFiles(HWND hwnd) {
  DeleteFiles(hwnd, IDC_ZIPLIST, Main().zips.folder);
}

// Decisions are made in order: a file-list popup deletes working files; selected zip entries leave
// the zip; copy mode on the zip side deletes zip-folder files; a selected zip goes whole;
// otherwise working files are deleted.
void OnDelete(HWND hwnd, int, int) {
  MainWindow& w = Main();
  const int popup = PopupContext();
  const bool mime = w.mode == Mode::Mime;
  if (popup == IDC_FILELIST) {
    DeleteFiles(hwnd, IDC_FILELIST, w.files.folder);
    return;
  }
  if (!mime && ContentSelected(hwnd)) {
    OnZipJobCommand(hwnd, IDC_REMOVE, 0);  // the selected entries leave the zip
    return;
  }
  const bool zip_side = popup == IDC_ZIPLIST || LastClickedList() == IDC_ZIPLIST;
  if (w.mode == Mode::Copy && zip_side) {
    DeleteFiles(hwnd, IDC_ZIPLIST, w.zips.folder);
    return;
  }
  std::string zip = SelectedZipRow(hwnd);
  bool files_selected = !SelectedSideRows(hwnd, IDC_FILELIST).empty();
  // For example, with a zip row and a file row both selected and the file list clicked last,
  // zip_side is false and files_selected is true, so the files are deleted, not the zip.
  if (!mime && !zip.empty() && (zip_side || !files_selected)) {
    DeleteWholeZip(hwnd, zip);
    return;
  }
  DeleteFiles(hwnd, IDC_FILELIST, w.files.folder);
}

void OnRemoveFolder(HWND hwnd, int, int) {
  MainWindow& w = Main();
  // From the zip list's popup, a selected zip is deleted whole. Otherwise the first selected row
  // is removed if it is a folder, or else the zip folder itself is.
  if (PopupContext() == IDC_ZIPLIST) {
    std::string zip = SelectedZipRow(hwnd);
    if (!zip.empty()) {
      DeleteWholeZip(hwnd, zip);
      return;
    }
    std::vector<const panes::PaneRow*> rows = SelectedSideRows(hwnd, IDC_ZIPLIST);
    std::string target = w.zips.folder;
    if (!rows.empty() && rows.front()->kind == panes::RowKind::Folder) target = JoinPath(w.zips.folder, rows.front()->name);
    RemoveFolderAt(hwnd, target, true);
    return;
  }
  RemoveFolderAt(hwnd, w.files.folder, true);
}

void OnRename(HWND hwnd, int id, int) {
  MainWindow& w = Main();
  HWND files = GetDlgItem(hwnd, IDC_FILELIST);
  std::string folder, old_name;
  bool from_zip_list = false;
  // Files and folders are renamed; parent, drive and special rows are no names on disk.
  auto renamable = [](const panes::PaneRow* row) {
    return row && (row->kind == panes::RowKind::File || row->kind == panes::RowKind::Folder);
  };
  if (id != IDM_RENAMEZIP && SendMessageA(files, LB_GETSELCOUNT, 0, 0) > 0) {
    // The file list's current row: the one its info line shows, else the caret's.
    LRESULT row = w.current_file_row;
    // The info line's row is used if it is selected, else the caret's row if selected; failing
    // both, the first selected row is used.
    if (row < 0 || SendMessageA(files, LB_GETSEL, row, 0) <= 0) row = SendMessageA(files, LB_GETCARETINDEX, 0, 0);
    const panes::PaneRow* chosen = nullptr;
    if (row < 0 || SendMessageA(files, LB_GETSEL, row, 0) <= 0) {
      std::vector<const panes::PaneRow*> rows = SelectedSideRows(hwnd, IDC_FILELIST);
      chosen = rows.empty() ? nullptr : rows.front();
    } else {
      chosen = SideRowAt(files, int(row));
    }
    // A parent, drive or special row leaves old_name empty, which leads to the "No item selected!"
    // message.
    if (renamable(chosen)) old_name = chosen->name;
    folder = w.files.folder;
  } else {
    std::vector<const panes::PaneRow*> rows = SelectedSideRows(hwnd, IDC_ZIPLIST);
    if (!rows.empty() && renamable(rows.front())) {
      old_name = rows.front()->name;
      folder = w.zips.folder;
      from_zip_list = true;
    }
  }
  if (old_name.empty()) {
    ShowMessage("No item selected!", "Rename or Edit", kMsgIconInformation);
    return;
  }
  std::string new_name = old_name;
  // The box opens with the old name filled in, and only a result of 1 goes on.
  if (InputBox(App().instance, hwnd, "File Rename", "Enter new name for file:", new_name) != 1) return;
  std::string to = JoinPath(folder, new_name);
  // MoveFileA fails if the new name already exists, so nothing is overwritten.
  if (!MoveFileA(JoinPath(folder, old_name).c_str(), to.c_str())) {
    ShowMessage(to, "Rename Failed");
    return;
  }
  RefreshBothSides();
  if (from_zip_list || id == IDM_RENAMEZIP) {
    // The zip shown keeps its rows under its new name.
    if (EqualsNoCase(w.content.zip, old_name)) {
      w.content.zip = new_name;
      WriteSetting("zipfile", new_name);
    }
    SelectRow(GetDlgItem(hwnd, IDC_ZIPLIST), new_name);
  }
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  // Both paths are expanded against the current directory before comparing without case, so a
  // relative name and a full path to the same file match.
  char full_a[MAX_PATH * 2] = "", full_b[MAX_PATH * 2] = "";
  GetFullPathNameA(a.c_str(), sizeof full_a, full_a, nullptr);
  GetFullPathNameA(b.c_str(), sizeof full_b, full_b, nullptr);
  return EqualsNoCase(full_a, full_b);
}

}  // namespace

void OnSaveAs(HWND hwnd, int, int) {
  MainWindow& w = Main();
  std::string zip = SelectedZipRow(hwnd);
  if (zip.empty()) {
    ShowMessage("No zip file selected", "Velopak");
    return;
  }
  std::string source = JoinPath(w.zips.folder, zip);
  std::string target;
  if (!ChooseSaveTarget(hwnd, source, target)) return;
  // Copying a file onto itself would empty it.
  if (SameFile(source, target)) return;
  if (FileExists(target) &&
      ShowMessage(target, "Overwrite existing file...", kMsgYesNo | kMsgIconQuestion) != kAnswerYes)
    return;
  // Target comes first and source second. A failed copy returns without changing the zip list.
  if (!CopyFileSimple(WinDisk(), target, source, 0)) return;
  SplitResult parts = SplitPath(target);
  // The zip list moves to the copy's folder, and the copy's row is selected.
  SetZipFolder(parts.folder);
  SelectRow(GetDlgItem(hwnd, IDC_ZIPLIST), parts.name);
}

void OnCopyFileDate(HWND hwnd, int, int) {
  std::string name = FirstSelectedFile(hwnd);
  if (name.empty()) return;
  std::string text = OwnDateText(name);
  // An empty date text leaves the date clipboard as it was.
  if (text.empty()) return;
  DateClipboard() = text;
  ShowMessage(text, "Date Copied Was...", kMsgIconInformation);
}

void OnSetFileDate(HWND hwnd, int, int) {
  std::string name = FirstSelectedFile(hwnd);
  if (name.empty()) return;
  SYSTEMTIME utc_now, local_now;
  GetSystemTime(&utc_now);
  GetLocalTime(&local_now);
  // The clipboard's date is offered when set; otherwise the file's own date is used.
  std::string text = DateClipboard().empty() ? OwnDateText(name) : DateClipboard();
  std::optional<DateFields> local;
  // The box reopens with the rejected text until it parses or is cancelled.
  for (;;) {
    if (InputBox(App().instance, hwnd, name, "Enter new file date && time as\nHH:MM:SS - MM/DD/YYYY", text) != 1)
      return;
    local = ParseDateText(text);
    if (local) break;
    ShowMessage("Format error in date time string!", text, kMsgIconExclamation);
  }
  // The clocks were read before the input loop, so LocalToUtc gets the day and hour from when the
  // command started, not from when the date was entered.
  ClockPair clocks{utc_now.wDay, utc_now.wHour, local_now.wDay, local_now.wHour};
  DateFields utc = LocalToUtc(*local, clocks);
  std::string path = JoinPath(Main().files.folder, name);
  bool opened = false;
  bool ok = SetAllFileTimes(path, utc, opened);
  // Only when the file opened does the GMT result get reported, whether success or failure.
  if (!opened) {
    ShowMessage("Error accessing file to set date:", path, kMsgIconExclamation);
    return;
  }
  std::string utc_text = FormatDateFields(utc);
  if (!ok)
    ShowMessage(utc_text, "Error setting GMT date:", kMsgIconExclamation);
  else
    ShowMessage("LOCAL:\n" + text + "       \n\nGMT:\n" + utc_text, "Date set to:", kMsgIconExclamation);
  // The entered local text becomes the clipboard even if setting the times failed.
  DateClipboard() = text;
  RefreshBothSides();
}

// Create folder (202) and New zip file (203): the new folder dialog.  A new zip name gets its
// empty zip file (the 22-byte end record) at once, so it shows in the zip list.
void OnCreateFolder(HWND hwnd, int id, int) {
  const int popup = PopupContext();
  // The zip side is chosen by the New zip command or by a popup on the zip or content list.
  const bool zip_side = id == IDM_NEWZIP || popup == IDC_ZIPLIST || popup == IDC_CONTENTLIST;
  std::string name;
  // Any result other than kNewDirZip ends the command here.
  if (RunNewDirDialog(hwnd, zip_side, {}, &name) != kNewDirZip) return;
  MainWindow& w = Main();
  const std::string path = JoinPath(w.zips.folder, name);
  // An existing file or folder of that name is left untouched, yet it is still listed, selected
  // and opened below.
  if (!PathExistsAtAll(path)) {
    const std::string empty = zip::EndRecordBytes(0, 0, 0, "");
    // CREATE_NEW fails if the file appeared since the check; no sharing is allowed while writing.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // Comparing `written` with the record's size treats a short write as an error.
    bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, empty.data(), DWORD(empty.size()), &written, nullptr) &&
              written == empty.size();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) {
      ShowMessage("Error creating zip file", path, kMsgIconExclamation);
      return;
    }
  }
  ListZipSide();
  SelectRow(GetDlgItem(hwnd, IDC_ZIPLIST), name);
  // The new or existing zip is opened in the content list.
  OpenZipInContentList(hwnd, name);
}

}  // namespace vp
