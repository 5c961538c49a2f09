// The sync dialog SYNCDLG: the comparison scan of the two sides of the main window, the lists of
// items found on one side only, and what the user does with them.
#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/jobs/jobs.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/sync/sync.h"
#include "app/sync/sync_internal.h"
#include "app/widgets/flat_buttons.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "panes/content_list_win.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "store/record_files.h"
#include "store/settings.h"
#include "zip/crc32.h"
#include "zip/zip_listing.h"

namespace vp::syncui {
namespace {

// The dialog's own state: the names behind its two lists' rows (each row keeps its index here).
struct DialogState {
  // Lives on RunSyncDialog's stack for the whole modal dialog; the procedure reaches it through
  // DWLP_USER. `duplicates` and `consider_all` are set only for the length of one rescan.
  // `scanning` is true while sync::Scan runs, and `cancel_pressed` records a Cancel made during a
  // scan so that it is acted on after the scan returns.
  HWND main = nullptr;
  std::vector<std::string> left_names, right_names;
  bool duplicates = false;
  bool consider_all = false;
  bool scanning = false;
  bool cancel_pressed = false;
};

// The FILETIME of the last write and the size, each joined into 64 bits.
struct FileFact {
  uint64_t written = 0;
  uint64_t size = 0;
};

// Last-write times and sizes of the files of `root` (and below it with `tree`), by the name the
// lists give them.
std::unordered_map<std::string, FileFact> CollectFacts(const std::string& root, bool tree) {
  // Keyed by the path exactly as ForEachFile passes it; the stamp hooks look entries up with the
  // list rows' names. With a repeated key, emplace keeps the first.
  std::unordered_map<std::string, FileFact> out;
  ForEachFile(root, tree, [&](const std::string& path, const WIN32_FIND_DATAA& fd) {
    FileFact f;
    f.written = (uint64_t(fd.ftLastWriteTime.dwHighDateTime) << 32) | fd.ftLastWriteTime.dwLowDateTime;
    f.size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    out.emplace(path, f);
  });
  return out;
}

// The CRC-32 of a file's data; nullopt when it cannot be read.
std::optional<uint32_t> FileCrc(const std::string& path) {
  // Write sharing is allowed, so a file another program holds open for writing can still be read.
  FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f) return std::nullopt;
  // A 1 MiB buffer on the heap; the file is fed to Crc32 one read at a time.
  std::vector<char> buf(1 << 20);
  uint32_t crc = 0;
  DWORD got = 0;
  while (ReadFile(f.get(), buf.data(), DWORD(buf.size()), &got, nullptr) && got > 0) crc = zip::Crc32(crc, buf.data(), got);
  return crc;
}

// True when the side's pane has a drive row named "c" (any case).
bool HasDriveC(int list_id) {
  for (const panes::PaneRow& r : SidePane(list_id).rows)
    if (r.kind == panes::RowKind::Drive && EqualsNoCase(r.name, "c")) return true;
  return false;
}

// A zip pair looks for folder entries among the content rows; a folder pair looks for folder rows
// in the zip list's pane.
bool LeftHasFolderRow() {
  if (Run().pair == PairKind::Zip) {
    for (const panes::PaneRow& r : Main().content.rows)
      if (r.kind == panes::RowKind::EntryFolder) return true;
    return false;
  }
  for (const panes::PaneRow& r : SidePane(IDC_ZIPLIST).rows)
    if (r.kind == panes::RowKind::Folder) return true;
  return false;
}

// For a list that is not multi-select LB_GETSELCOUNT returns LB_ERR, which gives an empty result;
// the vector is cut to the count LB_GETSELITEMS actually filled.
std::vector<int> SelectedIndexes(HWND list) {
  std::vector<int> out;
  LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return out;
  out.resize(size_t(count));
  count = SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(out.data()));
  out.resize(size_t(std::max<LRESULT>(count, 0)));
  return out;
}

// The names behind the selected rows of one of the dialog's lists.
std::vector<std::string> SelectedDialogNames(HWND dlg, int id, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  HWND list = GetDlgItem(dlg, id);
  for (int i : SelectedIndexes(list)) {
    size_t at = size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
    if (at < names.size()) out.push_back(names[at]);
  }
  return out;
}

// Deleting from the last selected row back keeps the indexes of the rows still to delete valid.
void RemoveSelectedDialogRows(HWND dlg, int id) {
  HWND list = GetDlgItem(dlg, id);
  std::vector<int> rows = SelectedIndexes(list);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) SendMessageA(list, LB_DELETESTRING, WPARAM(*it), 0);
}

// Removes the row named `name` from a main list and its pane; the rows after it keep pointing at
// their own pane rows.
void RemoveMainRow(HWND hwnd, int list_id, const std::string& name) {
  // Content rows are matched by their text and side rows by their name, both through
  // sync::NameKey, and only the first match goes. The list row index is taken to equal the pane
  // row index. A side list's rows from `i` on get their new pane index as data again; the content
  // list is not renumbered.
  HWND list = GetDlgItem(hwnd, list_id);
  std::vector<panes::PaneRow>& rows =
      list_id == IDC_CONTENTLIST ? Main().content.rows : SidePane(list_id).rows;
  const std::string key = sync::NameKey(name);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& n = list_id == IDC_CONTENTLIST ? rows[i].text : rows[i].name;
    if (sync::NameKey(n) != key) continue;
    rows.erase(rows.begin() + std::ptrdiff_t(i));
    SendMessageA(list, LB_DELETESTRING, WPARAM(i), 0);
    if (list_id != IDC_CONTENTLIST) {
      LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
      for (LRESULT j = LRESULT(i); j < count; ++j) SendMessageA(list, LB_SETITEMDATA, WPARAM(j), LPARAM(j));
    }
    return;
  }
}

// The names chosen in the right dialog list are selected in the file list and those chosen in the
// left one in the left main list; the sync paths are recorded and the dialog ends with IDOK.
void Accept(HWND dlg, DialogState& st) {
  SelectByName(st.main, IDC_FILELIST, SelectedDialogNames(dlg, IDC_SYNC_NEWRIGHT, st.right_names));
  SelectByName(st.main, LeftListId(), SelectedDialogNames(dlg, IDC_SYNC_NEWLEFT, st.left_names));
  RecordSyncPaths();
  EndDialog(dlg, IDOK);
}

// Sets the cancel flag, leaves the busy state and puts back the images of the sync button (full
// view only) and the refresh button. A sub-folder display still shown is ended by a refresh before
// the dialog ends with IDCANCEL.
void Cancel(HWND dlg, DialogState& st) {
  Busy().cancel = true;
  LeaveBusy();
  HINSTANCE instance = App().instance;
  if (App().full_view) ChangeBtn(instance, st.main, IDC_SYNCUPD, "b_syncu");
  ChangeBtn(instance, st.main, IDC_REFRESH, "b_reload");
  if (Run().subfolder_shown) SendMessageA(st.main, WM_COMMAND, IDC_REFRESH, 0);
  EndDialog(dlg, IDCANCEL);
}

// Sets a main list's selection to `selected`, one flag per row, with its drawing held meanwhile.
void ApplySelection(HWND list, const std::vector<bool>& selected) {
  // Drawing is held while every row's state changes, and the list is invalidated afterwards
  // because nothing was painted meanwhile; LB_SETSEL with -1 first clears all rows.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  for (size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) SendMessageA(list, LB_SETSEL, TRUE, LPARAM(i));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// Row `i` of SyncRowsOf is taken to be row `i` of the list; every row with that exact name
// (without case) is deselected.
void DeselectNamed(HWND hwnd, int list_id, const std::string& name) {
  std::vector<sync::SyncRow> rows = SyncRowsOf(list_id);
  HWND list = GetDlgItem(hwnd, list_id);
  for (size_t i = 0; i < rows.size(); ++i)
    if (EqualsNoCase(rows[i].name, name)) SendMessageA(list, LB_SETSEL, FALSE, LPARAM(i));
}

// A dialog list collapsed to its top level.
void CollapseDialogList(HWND list) {
  // sync::Collapse folds the rows' texts to the top level. The list is then rebuilt, with folder
  // rows shown in angle brackets. Each row added here, file or folder, gets -1 as its data.
  std::vector<sync::CollapseRow> rows;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) rows.push_back({ListBoxText(list, int(i)), false});
  sync::Collapse(rows, false);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // Folder rows are no names of the scan: they keep no index.
  for (const sync::CollapseRow& r : rows) {
    const std::string shown = r.folder ? "<" + r.name + ">" : r.name;
    LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
    SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(-1));
  }
}

// A main list collapsed to its top level: the rows under a folder become that folder's row,
// selected when any of them was.
void CollapseMainList(HWND hwnd, int list_id) {
  // Each row enters the collapse with its selection; non-file rows enter with an empty text and
  // the third flag set. In the result, `source` points back at the row a collapsed row comes from.
  HWND list = GetDlgItem(hwnd, list_id);
  std::vector<panes::PaneRow>& rows = list_id == IDC_CONTENTLIST ? Main().content.rows : SidePane(list_id).rows;
  // Only the files of the tree collapse; folder, drive and special rows stay as they are.
  std::vector<sync::CollapseRow> texts;
  texts.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool file = rows[i].kind == panes::RowKind::File || rows[i].kind == panes::RowKind::Entry;
    texts.push_back({file ? rows[i].text : std::string(), SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0, !file});
  }
  sync::Collapse(texts, true);
  std::vector<panes::PaneRow> collapsed;
  collapsed.reserve(texts.size());
  for (const sync::CollapseRow& t : texts) {
    // A kept row is moved out of `rows`; this is fine because `rows` is replaced below.
    const panes::PaneRow& from = rows[t.source];
    // A row is kept as it was when it is no folder of the collapse, or when its source was already
    // a non-file row; only file rows folded together become a new folder row.
    const bool kept = !t.folder || (from.kind != panes::RowKind::File && from.kind != panes::RowKind::Entry);
    if (kept) {
      collapsed.push_back(std::move(rows[t.source]));
      continue;
    }
    panes::PaneRow folder;
    // The new folder row's kind matches the list: an entry folder in the content list, a folder on
    // a side.
    folder.kind = list_id == IDC_CONTENTLIST ? panes::RowKind::EntryFolder : panes::RowKind::Folder;
    folder.name = t.name;
    folder.text = "<" + t.name + ">";
    collapsed.push_back(std::move(folder));
  }
  std::vector<bool> selected;
  for (const sync::CollapseRow& t : texts) selected.push_back(t.selected);
  // The side list puts the rows in its own order: the selection follows each row by kind and name.
  std::map<std::pair<panes::RowKind, std::string>, bool> chosen;
  // Keyed by kind and name because ShowSideRows can put the rows in another order. Rows of the
  // same kind and name share the flag of the last of them.
  for (size_t i = 0; i < collapsed.size(); ++i) chosen[{collapsed[i].kind, collapsed[i].name}] = selected[i];
  if (list_id == IDC_CONTENTLIST) {
    Main().content.rows = std::move(collapsed);
    // The content list only learns the count; its rows are drawn from Main().content.rows.
    SendMessageA(list, LB_SETCOUNT, WPARAM(Main().content.rows.size()), 0);
  } else {
    ShowSideRows(hwnd, list_id, SidePane(list_id).folder, std::move(collapsed));
    const std::vector<panes::PaneRow>& shown = SidePane(list_id).rows;
    selected.assign(shown.size(), false);
    // A shown row that is not in the map gets a default false, so it ends up unselected.
    for (size_t i = 0; i < shown.size(); ++i) selected[i] = chosen[{shown[i].kind, shown[i].name}];
  }
  ApplySelection(list, selected);
}

// The pair's partner folder under work_from_zip ("" forgets it).
void RecordPartner(const std::string& folder) {
  // Written in the work_from_zip section of the folder-pair records, under the run's key; if the
  // store cannot be opened, nothing is recorded.
  StringDatabase& pairs = FolderPairs();
  if (!pairs.Open(StringDatabase::kReadWrite)) return;
  pairs.PutString("work_from_zip", Run().key, folder);
  pairs.Close();
}

// Each select-all button is enabled only when its list has rows.
void EnableAfterScan(HWND dlg) {
  SetDlgItemTextA(dlg, IDOK, "OK");
  EnableWindow(GetDlgItem(dlg, IDOK), TRUE);
  EnableWindow(GetDlgItem(dlg, IDC_SYNC_SELECTLEFT),
               SendDlgItemMessageA(dlg, IDC_SYNC_NEWLEFT, LB_GETCOUNT, 0, 0) > 0);
  EnableWindow(GetDlgItem(dlg, IDC_SYNC_SELECTRIGHT),
               SendDlgItemMessageA(dlg, IDC_SYNC_NEWRIGHT, LB_GETCOUNT, 0, 0) > 0);
}

// The comparison scan, from the consistency check to the collapse.
void RunScan(HWND dlg, DialogState& st, bool options_forced) {
  SyncRun& run = Run();
  MainWindow& w = Main();
  HWND hwnd = st.main;
  // In a folder pair, a drive C row on one side only means the two sides were listed differently.
  // Yes refreshes and then carries on; No carries on as things are; Cancel ends the dialog.
  if (run.pair == PairKind::Folders && HasDriveC(IDC_ZIPLIST) != HasDriveC(IDC_FILELIST)) {
    int answer = ShowMessage(
        "Left and right sides appear to be in an inconsistent state, probably due to a subfolder sync which was not "
        "completely refreshed.  This will not produce a correct sync.\n\nPlease click YES to perform a REFRESH now, NO "
        "to continue anyway, and CANCEL to stop the sync (you can click the refresh button yourself).",
        "Sync Status", kMsgYesNoCancel | kMsgIconQuestion);
    if (answer == kAnswerCancel) {
      Cancel(dlg, st);
      return;
    }
    if (answer == kAnswerYes) SendMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
  }
  // With both the left main list and the zip list empty there is nothing to compare; Accept ends
  // the dialog with IDOK.
  if (SendDlgItemMessageA(hwnd, LeftListId(), LB_GETCOUNT, 0, 0) <= 0 &&
      SendDlgItemMessageA(hwnd, IDC_ZIPLIST, LB_GETCOUNT, 0, 0) <= 0) {
    ShowMessage("Select a .zip file", "Velopak");
    Accept(dlg, st);
    return;
  }
  // Settings 2 and 3 scan the tree, and 3 also collapses the result afterwards. Setting 0 asks
  // through the options dialog when the left side shows folders, as does the options button.
  int setting = SubfolderSetting();
  bool tree = setting == 2 || setting == 3;
  if (options_forced || (setting == 0 && LeftHasFolderRow())) {
    switch (RunFolderOptions(dlg, options_forced ? "FOLDER OPTIONS:" : "")) {
      case IDYES:
        tree = true;
        break;
      case IDNO:
        tree = false;
        break;
      case IDOK:
        Accept(dlg, st);
        return;
      case IDC_FOPT_SETHERE:
        RecordPartner(w.files.folder);
        tree = false;
        break;
      case IDC_FOPT_CLEAR:
        RecordPartner("");
        EndDialog(dlg, SYNC_PATH_CLEARED);
        return;
      default:
        Cancel(dlg, st);
        return;
    }
    // The options dialog may have changed the setting, so it is read again for the collapse step;
    // `tree` keeps the user's answer.
    setting = SubfolderSetting();
  }
  SendDlgItemMessageA(dlg, IDC_SYNC_NEWLEFT, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(dlg, IDC_SYNC_NEWRIGHT, LB_RESETCONTENT, 0, 0);
  st.left_names.clear();
  st.right_names.clear();
  // The sub-folder lists are shown before the rows are read below, so the scan sees the lists as
  // ShowSubfolderLists left them.
  if (tree) {
    ShowSubfolderLists(hwnd);
    EnableWindow(GetDlgItem(dlg, IDC_SYNC_OPTIONS), TRUE);
  }

  const std::vector<sync::SyncRow> left = SyncRowsOf(LeftListId());
  const std::vector<sync::SyncRow> right = SyncRowsOf(IDC_FILELIST);
  // The zip-folder side's facts are collected only for a folder pair; in a zip pair the left
  // stamps come from the entries' own facts.
  const std::unordered_map<std::string, FileFact> right_facts = CollectFacts(w.files.folder, tree);
  const std::unordered_map<std::string, FileFact> left_facts =
      run.pair != PairKind::Zip ? CollectFacts(w.zips.folder, tree) : std::unordered_map<std::string, FileFact>{};
  const std::vector<panes::PaneRow>& entries = Main().content.rows;

  sync::ScanOptions options;
  options.mode = run.pair == PairKind::Zip ? sync::Mode::Zip : sync::Mode::Folders;
  options.updated = run.updated;
  options.added = run.added;
  options.duplicates = st.duplicates;
  options.consider_all = st.consider_all;
  options.contains_zips = zip::ZipListingFlags().contains_zips;
  options.compare_contents = CompareContentsSetting();
  sync::ScanHooks hooks;
  // A file without facts, or whose stamp comes back empty, has no stamp.
  auto file_stamp = [](const std::unordered_map<std::string, FileFact>& facts,
                       const std::string& name) -> std::optional<sync::RowStamp> {
    auto it = facts.find(name);
    if (it == facts.end()) return std::nullopt;
    sync::RowStamp s = StampOfFile(it->second.written, it->second.size);
    if (s.stamp.empty()) return std::nullopt;
    return s;
  };
  hooks.right_stamp = [&](size_t j) { return file_stamp(right_facts, right[j].name); };
  hooks.left_stamp = [&](size_t i) -> std::optional<sync::RowStamp> {
    if (run.pair != PairKind::Zip) return file_stamp(left_facts, left[i].name);
    // In a zip pair the left index is used directly as an index into the content rows; beyond them
    // there is no stamp or CRC.
    if (i >= entries.size()) return std::nullopt;
    const EntryFacts& f = entries[i].facts;
    return sync::RowStamp{sync::StampOf(f.dos_date, f.dos_time), f.size};
  };
  // File CRCs are computed by reading the file when the scan asks for them; entry CRCs come from
  // the listing.
  hooks.right_crc = [&](size_t j) { return FileCrc(JoinPath(w.files.folder, right[j].name)); };
  hooks.left_crc = [&](size_t i) -> std::optional<uint32_t> {
    if (run.pair != PairKind::Zip) return FileCrc(JoinPath(w.zips.folder, left[i].name));
    if (i >= entries.size()) return std::nullopt;
    return entries[i].facts.crc;
  };
  StringDatabase& base = SyncBase();
  const bool base_open = base.Open(StringDatabase::kRead);
  // A name counts as disregarded when its value under the working folder's section is 2 or more,
  // which is what DisregardRightFiles writes. If the store could not be opened, nothing is
  // disregarded.
  hooks.disregarded = [&](std::string_view name) {
    if (!base_open) return false;
    return std::atoi(base.GetString(w.files.folder, name, "0").c_str()) >= 2;
  };
  DWORD last_pump = GetTickCount();
  // Messages are pumped at most about every 25 ms, so that a click on Cancel can reach syncDlgProc
  // during the scan. The unsigned subtraction stays correct when the tick count wraps.
  hooks.cancelled = [&] {
    if (GetTickCount() - last_pump >= 25) {
      PumpMessages();
      last_pump = GetTickCount();
    }
    return Busy().cancel || st.cancel_pressed;
  };
  hooks.size_mismatch = [](std::string_view name) {
    ShowMessage("Date/time is the same but file lengths do not match for above file.", name, kMsgIconExclamation);
  };
  // While `scanning` is set, syncDlgProc only records Cancel and ignores other commands that
  // arrive through the pump.
  st.scanning = true;
  EnterBusy();
  sync::ScanResult result = sync::Scan(left, right, options, hooks);
  st.scanning = false;
  if (base_open) base.Close();
  // Cancel leaves the busy state itself.
  if (st.cancel_pressed) {
    Cancel(dlg, st);
    return;
  }
  LeaveBusy();
  // The scan's selections are applied to both main lists before the end states below are checked,
  // so Accept then keeps them.
  ApplySelection(GetDlgItem(hwnd, LeftListId()), result.left_selected);
  ApplySelection(GetDlgItem(hwnd, IDC_FILELIST), result.right_selected);
  if (result.end == sync::ScanResult::End::NoDetailRow) {
    ShowMessage("Zip content exceeds sync capability.", "Velopak");
    Accept(dlg, st);
    return;
  }
  if (result.end == sync::ScanResult::End::Cancelled) {
    Accept(dlg, st);
    return;
  }
  HWND new_left = GetDlgItem(dlg, IDC_SYNC_NEWLEFT), new_right = GetDlgItem(dlg, IDC_SYNC_NEWRIGHT);
  SendMessageA(new_left, WM_SETREDRAW, FALSE, 0);
  SendMessageA(new_right, WM_SETREDRAW, FALSE, 0);
  // A left row shows the name's key text, and its data is the index of the full name in
  // `left_names`; right rows show the name itself.
  for (size_t i : result.new_left) {
    LRESULT at = SendMessageA(new_left, LB_ADDSTRING, 0, LPARAM(sync::NameKey(left[i].name).c_str()));
    SendMessageA(new_left, LB_SETITEMDATA, WPARAM(at), LPARAM(st.left_names.size()));
    st.left_names.push_back(left[i].name);
  }
  for (size_t j : result.new_right) {
    LRESULT at = SendMessageA(new_right, LB_ADDSTRING, 0, LPARAM(right[j].name.c_str()));
    SendMessageA(new_right, LB_SETITEMDATA, WPARAM(at), LPARAM(st.right_names.size()));
    st.right_names.push_back(right[j].name);
  }
  SendMessageA(new_left, WM_SETREDRAW, TRUE, 0);
  SendMessageA(new_right, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(new_left, nullptr, TRUE);
  InvalidateRect(new_right, nullptr, TRUE);
  // In duplicates mode the file list's selection is cleared and the labels and title say so.
  if (st.duplicates) {
    SendMessageA(GetDlgItem(hwnd, IDC_FILELIST), LB_SETSEL, FALSE, -1);
    SetDlgItemTextA(dlg, IDC_SYNC_LEFTLABEL, "Dup in:");
    SetDlgItemTextA(dlg, IDC_SYNC_RIGHTLABEL, "Dup in:");
    SetWindowTextA(dlg, "Files with duplicate time stamp & length:");
  }
  EnableAfterScan(dlg);
  if (StartsWithNoCase(run.key, "clone_")) SetDlgItemTextA(dlg, IDC_SYNC_HELP, "WIZARD>>");
  CheckCloneScan(dlg, hwnd, !result.new_left.empty());
  // Within a run an item with nothing to offer goes by without a stop.
  if (Multi().index > 0 && result.new_left.empty() && result.new_right.empty() &&
      !EqualsNoCase(run.key, "clone_mailusers.zip")) {
    Accept(dlg, st);
    return;
  }
  // A partner folder made just now takes every item of the left side.
  if (run.select_all_left) {
    SendMessageA(new_left, LB_SETSEL, TRUE, -1);
    // The flag is used by one scan only.
    run.select_all_left = false;
  }
  // In a folder pair clone_folders.ini is never left selected on either side.
  if (run.pair != PairKind::Zip) {
    DeselectNamed(hwnd, IDC_ZIPLIST, "clone_folders.ini");
    DeselectNamed(hwnd, IDC_FILELIST, "clone_folders.ini");
  }
  // Setting 3 collapses only when the tree was scanned.
  if (tree && setting == 3) {
    CollapseDialogList(new_left);
    CollapseDialogList(new_right);
    CollapseMainList(hwnd, LeftListId());
    CollapseMainList(hwnd, IDC_FILELIST);
  }
}

// Each selected file is opened with its association. A ShellExecuteA result of 32 or less is a
// failure, and the file is then opened in Notepad with its path quoted.
void ViewRightFiles(HWND dlg, const DialogState& st) {
  const std::string& folder = Main().files.folder;
  for (const std::string& name : SelectedDialogNames(dlg, IDC_SYNC_NEWRIGHT, st.right_names)) {
    const std::string path = JoinPath(folder, name);
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(dlg, "open", path.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL));
    if (result <= 32) {
      const std::string quoted = "\"" + path + "\"";
      ShellExecuteA(dlg, "open", "notepad.exe", quoted.c_str(), folder.c_str(), SW_SHOWNORMAL);
    }
  }
}

// Only the first selected name is shown: a zip pair views it as an entry, a folder pair opens the
// file from the zip folder.
void ViewLeftItem(HWND dlg, const DialogState& st) {
  std::vector<std::string> names = SelectedDialogNames(dlg, IDC_SYNC_NEWLEFT, st.left_names);
  if (names.empty()) return;
  if (Run().pair == PairKind::Zip) {
    ViewNamedEntry(st.main, names.front());
    return;
  }
  const std::string path = JoinPath(Main().zips.folder, names.front());
  ShellExecuteA(dlg, "open", path.c_str(), nullptr, Main().zips.folder.c_str(), SW_SHOWNORMAL);
}

// The question goes in the entry field and the names in the title, one per line; only IDOK counts
// as yes.
bool ConfirmDeletion(HWND dlg, const std::string& question, const std::vector<std::string>& names) {
  GenDlgParams& p = GenParams();
  p = {};
  p.entry = question;
  for (const std::string& n : names) p.title += n + "\r\n";
  return RunGenDialog(App().instance, "deledlg", dlg) == IDOK;
}

// Deletes the named files of `folder` and takes each deleted one out of main list `list_id`; a
// folder of a sub-folder sync that is empty then goes too.  The names that could not be deleted
// are shown.
void DeleteFiles(HWND hwnd, int list_id, const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> failed;
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    // Clearing the attributes lets DeleteFileA remove read-only files.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileA(path.c_str())) {
      failed.push_back(name);
      continue;
    }
    RemoveMainRow(hwnd, list_id, name);
    std::string parent = FolderOf(path);
    // A parent longer than the folder plus its separator means the file was in a subfolder.
    // RemoveDirectoryA removes only an empty folder and only this immediate parent is tried.
    if (parent.size() > folder.size() + 1) RemoveDirectoryA(parent.c_str());
  }
  if (!failed.empty()) ShowMessage("Unable to delete:\n" + JoinList(failed, '\n'), "Error", kMsgIconExclamation);
}

// After the confirmation, every selected row of the right dialog list is removed, whichever names
// were deleted.
void DeleteRightFiles(HWND dlg, DialogState& st) {
  std::vector<std::string> names = SelectedDialogNames(dlg, IDC_SYNC_NEWRIGHT, st.right_names);
  if (names.empty() || !ConfirmDeletion(dlg, "Are you sure you want to delete these files permanently?", names)) return;
  DeleteFiles(st.main, IDC_FILELIST, Main().files.folder, names);
  RemoveSelectedDialogRows(dlg, IDC_SYNC_NEWRIGHT);
}

// Each accepted name is stored as "2" under the working folder's section, the value the scan's
// disregarded hook reads. If the store cannot be opened, nothing changes and the rows stay.
void DisregardRightFiles(HWND dlg, DialogState& st) {
  StringDatabase& base = SyncBase();
  if (!base.Open(StringDatabase::kReadWrite)) return;
  std::vector<std::string> refused;
  for (const std::string& name : SelectedDialogNames(dlg, IDC_SYNC_NEWRIGHT, st.right_names)) {
    // A key line holds no '=' of its own and does not start like a section header.
    if (name.empty() || name.front() == '[' || name.find('=') != std::string::npos) {
      refused.push_back(name);
      continue;
    }
    base.PutString(Main().files.folder, name, "2");
  }
  base.Close();
  RemoveSelectedDialogRows(dlg, IDC_SYNC_NEWRIGHT);
  if (!refused.empty())
    ShowMessage("These names cannot be remembered in the sync records, so they will be offered again:\n" +
                    JoinList(refused, '\n'),
                "disregard", kMsgIconExclamation);
}

// In a zip pair the names are selected in the content list, then IDM_SYNCREMOVE is sent and
// handled before the rows are taken out of the content pane. In a folder pair the files are erased
// from the zip folder after a confirmation.
void RemoveLeftItems(HWND dlg, DialogState& st) {
  std::vector<std::string> names = SelectedDialogNames(dlg, IDC_SYNC_NEWLEFT, st.left_names);
  if (names.empty()) return;
  if (Run().pair == PairKind::Zip) {
    HWND content = GetDlgItem(st.main, IDC_CONTENTLIST);
    SendMessageA(content, LB_SETSEL, FALSE, -1);
    SelectByName(st.main, IDC_CONTENTLIST, names);
    // The removal is a job: its failure is reported when it ends.
    SendMessageA(st.main, WM_COMMAND, IDM_SYNCREMOVE, 0);
    for (const std::string& name : names) RemoveMainRow(st.main, IDC_CONTENTLIST, name);
  } else {
    if (!ConfirmDeletion(dlg, "Permanently erase from disk:", names)) return;
    DeleteFiles(st.main, IDC_ZIPLIST, Main().zips.folder, names);
  }
  RemoveSelectedDialogRows(dlg, IDC_SYNC_NEWLEFT);
}

// Shift held: every row between the first and the last selected one is selected.
void ExtendWithShift(HWND list) {
  // A negative GetKeyState means Shift is down. With rows 2 and 7 selected, rows 2 to 7 become
  // selected.
  if (GetKeyState(VK_SHIFT) >= 0) return;
  std::vector<int> rows = SelectedIndexes(list);
  if (rows.size() < 2) return;
  SendMessageA(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(rows.front(), rows.back()));
}

void Rescan(HWND dlg, DialogState& st, bool options_forced) {
  SendDlgItemMessageA(dlg, IDC_SYNC_NEWLEFT, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(dlg, IDC_SYNC_NEWRIGHT, LB_RESETCONTENT, 0, 0);
  RunScan(dlg, st, options_forced);
}

// The two lists' rectangles in the dialog's client coordinates.
RECT ListRect(HWND dlg, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dlg, id), &r);
  // Converting two points maps both corners of the rectangle.
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The gap between the two lists is a splitter.
bool OverSplitter(HWND dlg, int x, int y) {
  RECT l = ListRect(dlg, IDC_SYNC_NEWLEFT), r = ListRect(dlg, IDC_SYNC_NEWRIGHT);
  // Inside the strip between the left list's right edge and the right list's left edge, within the
  // left list's height.
  return x >= l.right && x < r.left && y >= l.top && y < l.bottom;
}

void MoveSplitter(HWND dlg, int x) {
  RECT l = ListRect(dlg, IDC_SYNC_NEWLEFT), r = ListRect(dlg, IDC_SYNC_NEWRIGHT);
  const int left_end = std::max(int(l.left) + 20, x - 7);
  const int right_start = std::min(int(r.right) - 20, x + 7);
  if (left_end >= right_start) return;
  SetWindowPos(GetDlgItem(dlg, IDC_SYNC_NEWLEFT), nullptr, 0, 0, left_end - l.left, l.bottom - l.top,
               SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(GetDlgItem(dlg, IDC_SYNC_NEWRIGHT), nullptr, right_start, r.top, r.right - right_start, r.bottom - r.top,
               SWP_NOZORDER);
}

// The modal page ends its dialog; the others are windows of their own.
void ClosePage(HWND page) {
  // A page created as modal has DS_MODALFRAME and must end through EndDialog; a modeless page is
  // destroyed.
  if (GetWindowLongPtrA(page, GWL_STYLE) & DS_MODALFRAME)
    EndDialog(page, IDOK);
  else
    DestroyWindow(page);
}

// A help page beside the sync dialog: its buttons from 101 on act in the sync dialog.
INT_PTR CALLBACK HelpPageProc(HWND page, UINT msg, WPARAM wp, LPARAM) {
  // A command from 101 up is sent to the page's owner, the sync dialog, with lParam 0 and without
  // its notification code.
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return INT_PTR(OnDialogColour(HDC(wp), msg));
    case WM_COMMAND:
      if (LOWORD(wp) >= 101) {
        SendMessageA(GetWindow(page, GW_OWNER), WM_COMMAND, LOWORD(wp), 0);
        return TRUE;
      }
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        ClosePage(page);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      ClosePage(page);
      return TRUE;
    default:
      return FALSE;
  }
}

// HELP >>: which side is the source, then the page for it and for the zip.
void ShowHelpPages(HWND dlg) {
  // A Yes in syncsource gives the page suffix 1, anything else 2. The key adds its part:
  // clone_mailfolders.zip with No makes CloneHelpFldrs2, the only modal page. A key with no part
  // gives CloneHelp1 or CloneHelp2.
  GenDlgParams& p = GenParams();
  p = {};
  const bool source = RunGenDialog(App().instance, "syncsource", dlg) == IDYES;
  const std::string& zip = Run().key;
  std::string page = "CloneHelp";
  if (EqualsNoCase(zip, "clone_favorites.zip"))
    page += "Favs";
  else if (EqualsNoCase(zip, "clone_mailfolders.zip"))
    page += "Fldrs";
  else if (EqualsNoCase(zip, "clone_addressbook.zip"))
    page += "WAB";
  else if (EqualsNoCase(zip, "clone_mailusers.zip"))
    page += "Acct";
  page += source ? "1" : "2";
  if (page == "CloneHelpFldrs2") {
    DialogBoxParamA(App().instance, page.c_str(), dlg, HelpPageProc, 0);
    return;
  }
  HWND shown = CreateDialogParamA(App().instance, page.c_str(), dlg, HelpPageProc, 0);
  if (!shown) return;
  if (page.rfind("CloneHelpAcct", 0) == 0) {
    std::string folder = Main().zips.folder;
    // A zip folder longer than a root such as "C:\" gets a trailing backslash.
    if (folder.size() > 3) folder += '\\';
    SetDlgItemTextA(shown, IDC_GEN_TITLE, folder.c_str());
  }
  ShowWindow(shown, SW_SHOW);
}

void InitSyncDialog(HWND dlg, DialogState& st) {
  const SyncRun& run = Run();
  const MainWindow& w = Main();
  const std::string left_name = run.pair == PairKind::Zip ? w.content.zip : LastComponent(w.zips.folder);
  const std::string right_name = LastComponent(w.files.folder);
  SetDlgItemTextA(dlg, IDC_SYNC_LEFTNAME, left_name.c_str());
  SetDlgItemTextA(dlg, IDC_SYNC_RIGHTNAME, right_name.c_str());
  SetWindowTextA(dlg, (left_name + " - possible added files...").c_str());
  // The refresh ends a sub-folder display of an earlier scan (and reads the zip as usual again).
  if (run.subfolder_shown) SendMessageA(st.main, WM_COMMAND, IDC_REFRESH, 0);
  // The scan waits 200 ms on a timer so the dialog is shown first; if the timer cannot be set, it
  // runs at once inside WM_INITDIALOG.
  if (!SetTimer(dlg, IDT_SYNCSCAN, 200, nullptr)) RunScan(dlg, st, false);
}

INT_PTR CALLBACK syncDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG stores the pointer, so earlier messages must not use it.
  auto* st = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      InitSyncDialog(dlg, *reinterpret_cast<DialogState*>(lp));
      return TRUE;
    case WM_TIMER:
      if (wp == IDT_SYNCSCAN && st) {
        KillTimer(dlg, IDT_SYNCSCAN);
        RunScan(dlg, *st, false);
      }
      return TRUE;
    case WM_SIZE: {
      // The right list keeps its left edge and height and reaches to 25 pixels from the right edge.
      HWND right = GetDlgItem(dlg, IDC_SYNC_NEWRIGHT);
      RECT r;
      GetWindowRect(right, &r);
      MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
      // For a client width of 600 and a right list starting at 300, the width is 275; it never
      // drops below 40.
      int width = std::max(40, int(LOWORD(lp)) - 25 - int(r.left));
      SetWindowPos(right, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(dlg, &p);
      // Away from the splitter, and with no drag under way, FALSE leaves the cursor to the default
      // handling; otherwise the result TRUE tells the system the cursor has been set.
      if (GetCapture() != dlg && !OverSplitter(dlg, p.x, p.y)) return FALSE;
      SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      if (OverSplitter(dlg, GET_X_LPARAM(lp), GET_Y_LPARAM(lp))) SetCapture(dlg);
      return TRUE;
    case WM_MOUSEMOVE:
      if (GetCapture() == dlg) MoveSplitter(dlg, GET_X_LPARAM(lp));
      return TRUE;
    case WM_LBUTTONUP:
      if (GetCapture() == dlg) {
        MoveSplitter(dlg, GET_X_LPARAM(lp));
        ReleaseCapture();
      }
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return INT_PTR(OnDialogColour(HDC(wp), msg));
    case WM_CLOSE:
      // A close during a scan is ignored.
      if (st && !st->scanning) Accept(dlg, *st);
      return TRUE;
    case WM_COMMAND: {
      if (!st) return FALSE;
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      if (id == IDCANCEL) {
        // During a scan Cancel is only recorded; RunScan acts on it after sync::Scan returns.
        if (st->scanning)
          st->cancel_pressed = true;
        else
          Cancel(dlg, *st);
        return TRUE;
      }
      if (st->scanning) return TRUE;
      if ((id == IDC_SYNC_NEWLEFT || id == IDC_SYNC_NEWRIGHT) && code == LBN_SELCHANGE) {
        ExtendWithShift(GetDlgItem(dlg, id));
        return TRUE;
      }
      if (id == IDC_SYNC_NEWRIGHT && code == LBN_DBLCLK) {
        ViewRightFiles(dlg, *st);
        return TRUE;
      }
      if (id == IDC_SYNC_NEWLEFT && code == LBN_DBLCLK) {
        ViewLeftItem(dlg, *st);
        return TRUE;
      }
      switch (id) {
        case IDOK:
          Accept(dlg, *st);
          return TRUE;
        case IDC_SYNC_SKIP:
          // The result says whether the item is to be skipped always, from the check box.
          EndDialog(dlg, IsDlgButtonChecked(dlg, IDC_SYNC_ALWAYSSKIP) == BST_CHECKED ? SYNC_SKIPPED_ALWAYS : SYNC_SKIPPED);
          return TRUE;
        case IDC_SYNC_CONSIDERALL:
          // The flag holds for this one rescan only.
          st->consider_all = true;
          Rescan(dlg, *st, false);
          st->consider_all = false;
          return TRUE;
        case IDC_SYNC_DUPLICATES:
          st->duplicates = true;
          Rescan(dlg, *st, false);
          st->duplicates = false;
          return TRUE;
        case IDC_SYNC_OPTIONS:
          // The main window is refreshed and the busy state ended before the options dialog is
          // forced.
          SendMessageA(st->main, WM_COMMAND, IDC_REFRESH, 0);
          LeaveBusy();
          Rescan(dlg, *st, true);
          return TRUE;
        case IDC_SYNC_SELECTLEFT:
        case IDC_SYNC_SELECTRIGHT:
          // LB_SETSEL with -1 selects every row.
          SendDlgItemMessageA(dlg, id == IDC_SYNC_SELECTLEFT ? IDC_SYNC_NEWLEFT : IDC_SYNC_NEWRIGHT, LB_SETSEL, TRUE, -1);
          return TRUE;
        case IDC_SYNC_VIEWFILES:
          ViewRightFiles(dlg, *st);
          return TRUE;
        case IDC_SYNC_VIEW:
          ViewLeftItem(dlg, *st);
          return TRUE;
        case IDC_SYNC_DELETEFILES:
          DeleteRightFiles(dlg, *st);
          return TRUE;
        case IDC_SYNC_DISREGARD:
          DisregardRightFiles(dlg, *st);
          return TRUE;
        case IDC_SYNC_REMOVE:
          RemoveLeftItems(dlg, *st);
          return TRUE;
        case IDC_SYNC_SETFOLDER:
          Busy().cancel = true;
          LeaveBusy();
          // The command is posted, so the main window handles it after this handler has ended the
          // dialog.
          PostMessageA(st->main, WM_COMMAND, IDM_SETSOURCE, 0);
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case IDC_SYNC_HELP:
          ShowHelpPages(dlg);
          return TRUE;
        case IDC_SYNC_CLONEHELPER:
          OnCloneHelper(dlg, st->main, st->right_names);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

// A second request while the dialog is open returns IDCANCEL at once. The result is the code the
// dialog ended with (IDOK, IDCANCEL, one of the skip codes or SYNC_PATH_CLEARED), or -1 when
// DialogBoxParamA fails.
INT_PTR RunSyncDialog(HWND hwnd) {
  SyncRun& run = Run();
  if (run.dialog_open) return IDCANCEL;
  run.dialog_open = true;
  DialogState st;
  st.main = hwnd;
  INT_PTR result = DialogBoxParamA(App().instance, "SYNCDLG", hwnd, syncDlgProc, LPARAM(&st));
  run.dialog_open = false;
  return result;
}

}  // namespace vp::syncui
