// The sync commands: the start checks, the recorded partner folder, the sync dialog's result, the
// changed-items dialog and the jobs it starts.
#include <windows.h>

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app.h"
#include "app/commands.h"
#include "app/gen_dialog.h"
#include "app/listing/listing.h"
#include "app/main_window.h"
#include "app/model/shell_model.h"
#include "app/sync/sync.h"
#include "app/sync/sync_internal.h"
#include "app/zip_content.h"
#include "app/zip_jobs.h"
#include "core/messages.h"
#include "core/text.h"
#include "panes/content_list_win.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "store/record_files.h"
#include "store/settings.h"

namespace vp {
namespace syncui {

SyncRun& Run() {
  static SyncRun run;
  return run;
}

int LeftListId() {
  return Run().mode == 'z' ? IDC_CONTENTLIST : IDC_ZIPLIST;
}

namespace {

constexpr const char* kSubSyncFile = "vpwsubsync.ini";
constexpr const char* kSkip = "<skip>";
constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kSecondsFrom1601To1970 = 11'644'473'600ULL;

std::string ComputerName() {
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof computer;
  if (!GetComputerNameA(computer, &size)) return {};
  return computer;
}

}  // namespace

std::string LastComponent(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 3 && f.back() == '\\') f.pop_back();
  size_t slash = f.find_last_of('\\');
  return slash == std::string::npos || f.size() <= 3 ? f : f.substr(slash + 1);
}

void RecordSyncPaths() {
  const MainWindow& w = Main();
  const SyncRun& run = Run();
  StringDatabase& pairs = FolderPairs();
  if (pairs.Open(StringDatabase::kReadWrite)) {
    if (run.mode == 'z') {
      pairs.PutString("zip_from_work", w.workdir, w.zipdir);
      pairs.PutString("work_from_zip", w.zipfile, w.workdir);
    } else {
      pairs.PutString("work_from_zip", w.workdir, w.zipdir);
      pairs.PutString("work_from_zip", w.zipdir, w.workdir);
    }
    pairs.Close();
  }
  const std::string clone_file = JoinPath(w.zipdir, "clone_folders.ini");
  const std::string computer = ComputerName();
  if (FileExists(clone_file) && !computer.empty())
    WritePrivateProfileStringA(computer.c_str(), run.mode == 'z' ? w.zipfile.c_str() : "target", w.workdir.c_str(),
                               clone_file.c_str());
}

int SubfolderSetting() {
  return ProfileInt(kSubSyncFile, "SyncSubs", Run().key, 0);
}

void WriteSubfolderSetting(int value) {
  WriteProfile(kSubSyncFile, "SyncSubs", Run().key, std::to_string(value));
}

sync::RowStamp StampOfFile(uint64_t written_ticks, uint64_t size) {
  sync::RowStamp s;
  s.size = size;
  std::time_t t = std::time_t(written_ticks / kTicksPerSecond - kSecondsFrom1601To1970);
  std::tm* tm = std::localtime(&t);
  if (!tm) return s;
  DosDateTime dt{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec};
  uint16_t date = 0, time = 0;
  PackDos(dt, date, time);
  s.stamp = sync::StampOf(date, time);
  return s;
}

namespace {

void VisitFiles(const std::string& root, const std::string& relative, bool tree, const FileVisitor& visit) {
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(JoinPath(root, relative), "*.*").c_str(), &fd));
  if (!h) return;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "\\" + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (tree && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) VisitFiles(root, path, tree, visit);
      continue;
    }
    visit(path, fd);
  } while (FindNextFileA(h.get(), &fd));
}

// Every file below `root`, as rows named by their path relative to `root`.
std::vector<panes::PaneRow> TreeRows(const std::string& root) {
  std::vector<panes::PaneRow> rows;
  ForEachFile(root, true, [&](const std::string& path, const WIN32_FIND_DATAA&) {
    panes::PaneRow row;
    row.kind = panes::RowKind::File;
    row.name = path;
    row.text = path;
    rows.push_back(std::move(row));
  });
  return rows;
}

}  // namespace

void ForEachFile(const std::string& root, bool tree, const FileVisitor& visit) {
  VisitFiles(root, "", tree, visit);
}

void ShowSubfolderLists(HWND hwnd) {
  MainWindow& w = Main();
  if (Run().mode == 'z') {
    DirInZip().clear();
    ReadOpenZip(hwnd, 'a');
  } else {
    ShowSideRows(hwnd, IDC_ZIPLIST, w.zipdir, TreeRows(w.zipdir));
  }
  ShowSideRows(hwnd, IDC_FILELIST, w.workdir, TreeRows(w.workdir));
  Run().subfolder_shown = true;
}

std::vector<sync::SyncRow> SyncRowsOf(int list_id) {
  std::vector<sync::SyncRow> out;
  if (list_id == IDC_CONTENTLIST) {
    const panes::Pane& pane = panes::ContentPane();
    out.reserve(pane.rows.size());
    for (const panes::PaneRow& r : pane.rows)
      out.push_back({r.text, r.kind == panes::RowKind::Entry && !r.refused && !r.name.empty() && r.name.back() != '/'});
    return out;
  }
  const panes::Pane& pane = SidePane(list_id);
  out.reserve(pane.rows.size());
  for (const panes::PaneRow& r : pane.rows) out.push_back({r.name, r.kind == panes::RowKind::File});
  return out;
}

void SelectByName(HWND hwnd, int list_id, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::vector<sync::SyncRow> rows = SyncRowsOf(list_id);
  std::unordered_map<std::string, size_t> at;
  at.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].comparable) at.emplace(sync::NameKey(rows[i].name), i);
  HWND list = GetDlgItem(hwnd, list_id);
  for (const std::string& name : names) {
    auto it = at.find(sync::NameKey(name));
    if (it != at.end()) SendMessageA(list, LB_SETSEL, TRUE, LPARAM(it->second));
  }
}

std::vector<std::string> SelectedNames(HWND hwnd, int list_id) {
  std::vector<std::string> out;
  std::vector<sync::SyncRow> rows = SyncRowsOf(list_id);
  HWND list = GetDlgItem(hwnd, list_id);
  LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return out;
  std::vector<int> indexes(static_cast<size_t>(count));
  count = SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(indexes.data()));
  for (LRESULT i = 0; i < count; ++i) {
    size_t at = size_t(indexes[size_t(i)]);
    if (at < rows.size()) out.push_back(rows[at].name);
  }
  return out;
}

namespace {

// The changed-items dialog and the folder options dialog.
struct ChgData {
  bool folder_options = false;
  std::string text;  // folder options: replaces the note
  int result = 0;    // changed items: what button 270 stands for
  int stored = 0;
};

void InitFolderOptions(HWND dlg, const ChgData& d) {
  SetWindowTextA(dlg, Run().key.c_str());
  int setting = SubfolderSetting();
  if (setting == 1) CheckDlgButton(dlg, IDC_FOPT_ALWAYSNO, BST_CHECKED);
  if (setting & 2) CheckDlgButton(dlg, IDC_FOPT_ALWAYSYES, BST_CHECKED);
  if (setting == 3) CheckDlgButton(dlg, IDC_FOPT_COLLAPSE, BST_CHECKED);
  if (!d.text.empty()) SetDlgItemTextA(dlg, IDC_FOPT_TEXT, d.text.c_str());
}

void CloseFolderOptions(HWND dlg, int id) {
  if (id == IDNO) {
    CheckDlgButton(dlg, IDC_FOPT_ALWAYSYES, BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_FOPT_COLLAPSE, BST_UNCHECKED);
  } else if (id == IDYES) {
    CheckDlgButton(dlg, IDC_FOPT_ALWAYSNO, BST_UNCHECKED);
  }
  int value = 0;
  if (IsDlgButtonChecked(dlg, IDC_FOPT_ALWAYSNO) == BST_CHECKED)
    value = 1;
  else if (IsDlgButtonChecked(dlg, IDC_FOPT_COLLAPSE) == BST_CHECKED)
    value = 3;
  else if (IsDlgButtonChecked(dlg, IDC_FOPT_ALWAYSYES) == BST_CHECKED)
    value = 2;
  WriteSubfolderSetting(value);
  EndDialog(dlg, id);
}

void Show(HWND dlg, int id, bool on) {
  ShowWindow(GetDlgItem(dlg, id), on ? SW_SHOW : SW_HIDE);
}

void InitChangedItems(HWND dlg, ChgData& d) {
  const SyncRun& run = Run();
  HWND main = GetParent(dlg);
  SetWindowTextA(dlg, run.key.c_str());
  if (run.subfolder_shown)
    SetDlgItemTextA(dlg, IDC_CHG_TEXT,
                    "Changed items are selected, ready for you to zip or unzip.\nTo return subfolder-sync DISPLAY to "
                    "NORMAL . . . hit CANCEL.");
  const bool folders = run.mode != 'z';
  HWND left = GetDlgItem(main, LeftListId());
  const LRESULT l = SendMessageA(left, LB_GETSELCOUNT, 0, 0);
  const LRESULT r = SendMessageA(GetDlgItem(main, IDC_FILELIST), LB_GETSELCOUNT, 0, 0);
  const char* note = "";
  const char* button = "";
  if (l > 0 && r > 0) {
    Show(dlg, IDC_CHG_ZIPICON, true);
    Show(dlg, IDC_CHG_UNZIPICON, true);
    note = "NOTE: Updated or added items are selected on BOTH SIDES.\nUNZIP or COPY -> first, then <-, otherwise you'll "
           "lose selections.";
    d.result = 2;
    button = folders ? "<-> Copy Now" : "Unzip/Zip Now";
  } else if (l > 0) {
    Show(dlg, IDC_CHG_UNZIPICON, true);
    note = "NOTE: Updated or added items are selected only on LEFT side.\nYou should choose the UNZIP function.";
    d.result = IDC_UNZIP;
    button = folders ? "Copy Now ->" : "Unzip Now";
  } else {
    Show(dlg, IDC_CHG_ZIPICON, true);
    note = "NOTE: Updated or added items are selected only on RIGHT side.\nYou should choose the ZIP function.";
    d.result = IDC_ZIP;
    button = folders ? "<- Copy Now" : "Zip Now";
  }
  SetDlgItemTextA(dlg, IDC_CHG_NOTE, note);
  SetDlgItemTextA(dlg, IDC_CHG_NOW, button);
  HWND list = GetDlgItem(dlg, IDC_CHG_LIST);
  if (l > 0) {
    for (const std::string& name : SelectedNames(main, LeftListId()))
      SendMessageA(list, LB_ADDSTRING, 0, LPARAM(name.c_str()));
    RECT client, window;
    GetClientRect(list, &client);
    GetWindowRect(dlg, &window);
    SetWindowPos(dlg, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + client.bottom + 8,
                 SWP_NOMOVE | SWP_NOZORDER);
  } else {
    ShowWindow(list, SW_HIDE);
  }
  if (EqualsNoCase(run.key, "clone_mailfolders.zip") || EqualsNoCase(run.key, "clone_addressbook.zip")) {
    Show(dlg, IDC_CHG_LIGHT, false);
    Show(dlg, IDC_CHG_QUESTION, true);
    SetDlgItemTextA(dlg, IDC_CHG_NOTE,
                    "IMPORTANT: Zip/Unzip direction may NOT be correct the first time you sync this folder.  The newer "
                    "file may be empty!  Check carefully!");
  }
  CheckDlgButton(dlg, IDC_CHG_OVERWRITE, SettingInt("AutoOverwrite") == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CloseChangedItems(HWND dlg, ChgData& d, int id) {
  if (id == IDC_CHG_NOW) d.stored = d.result;
  if (id == IDC_CHG_SKIP) d.stored = -1;
  if (id != IDCANCEL)
    WriteSetting("AutoOverwrite", IsDlgButtonChecked(dlg, IDC_CHG_OVERWRITE) == BST_CHECKED ? "1" : "0");
  if (IsDlgButtonChecked(dlg, IDC_CHG_SUPPRESS) == BST_CHECKED) PostMessageA(GetParent(dlg), WM_COMMAND, IDM_SYNCPROMPT, 0);
  EndDialog(dlg, id);
}

INT_PTR CALLBACK chgDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<ChgData*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      d = reinterpret_cast<ChgData*>(lp);
      if (d->folder_options)
        InitFolderOptions(dlg, *d);
      else
        InitChangedItems(dlg, *d);
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return INT_PTR(OnDialogColour(HDC(wp), msg));
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (!d) return FALSE;
      if (d->folder_options) {
        if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO || id == IDC_FOPT_SETHERE || id == IDC_FOPT_CLEAR) {
          CloseFolderOptions(dlg, id);
          return TRUE;
        }
        return FALSE;
      }
      if (id == IDC_CHG_LIST && HIWORD(wp) == LBN_SELCHANGE) {
        // The list is for reading.
        SendMessageA(GetDlgItem(dlg, IDC_CHG_LIST), LB_SETCURSEL, WPARAM(-1), 0);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL || id == IDC_CHG_NOW || id == IDC_CHG_SKIP) {
        CloseChangedItems(dlg, *d, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunFolderOptions(HWND owner, const std::string& text) {
  ChgData d;
  d.folder_options = true;
  d.text = text;
  return DialogBoxParamA(App().instance, "FOLDEROPTIONS", owner, chgDlgProc, LPARAM(&d));
}

int RunChangedItems(HWND hwnd, bool& cancelled) {
  ChgData d;
  INT_PTR result = DialogBoxParamA(App().instance, "CHGDLG", hwnd, chgDlgProc, LPARAM(&d));
  cancelled = result == IDCANCEL;
  return result == -1 ? 0 : d.stored;
}

namespace {

void SwitchToZipMode(HWND hwnd) {
  SendMessageA(hwnd, WM_COMMAND, IDM_MODE_ZIP, 0);
}

// The recorded partner folder of the pair; false when the sync is not to go on.
bool FindPartnerFolder(HWND hwnd) {
  SyncRun& run = Run();
  MainWindow& w = Main();
  StringDatabase& pairs = FolderPairs();
  std::string recorded;
  if (pairs.Open(StringDatabase::kRead)) {
    recorded = pairs.GetString("work_from_zip", run.key, "", 4096);
    pairs.Close();
  }
  if (EqualsNoCase(recorded, kSkip)) {
    ShowMessage(
        "This zipfile has been designated to be always skipped (i.e. not installed or sync'd) on this computer.\n\n"
        "To undo this condition, just zip or unzip the file, and the folder in which you do so will be recorded as "
        "the sync folder.",
        run.key, kMsgIconExclamation);
    return false;
  }
  if (recorded.empty() || EqualsNoCase(recorded, w.workdir)) return true;
  GenDlgParams& p = GenParams();
  p = {};
  p.title = recorded;
  p.entry = w.workdir;
  switch (RunGenDialog(App().instance, "SyncWith", hwnd)) {
    case IDYES:
      break;
    case IDNO:
      return true;
    case 88:
      NotBuiltYet("Choosing the sync folder");
      return false;
    default:
      return false;
  }
  if (!FolderExists(recorded)) {
    ShowMessage("The recorded sync path for above zipfile (or folder) no longer exists, so the record of this path is "
                "being removed:    \n\n" +
                    recorded +
                    "\n\nYou will now be taken to the options dialog for un-recorded sync folders.\nTo browse, enter a "
                    "new folder, or re-create the old folder: choose SELECT/CLONE.",
                run.key, kMsgIconExclamation);
    if (pairs.Open(StringDatabase::kReadWrite)) {
      pairs.PutString("work_from_zip", run.key, "");
      pairs.Close();
    }
    return true;
  }
  SetWorkingFolder(recorded);
  RecordSyncPaths();
  return true;
}

// The jobs the changed-items dialog chose.
void StartChosenJobs(HWND hwnd, int choice) {
  SyncRun& run = Run();
  auto to_right = [&] {
    if (run.mode == 'z')
      StartUnzipCommand(hwnd, true);
    else
      SendMessageA(hwnd, WM_COMMAND, IDC_UNZIP, 0);
  };
  auto to_left = [&] {
    if (run.mode == 'z')
      StartZipCommand(hwnd, false);
    else
      SendMessageA(hwnd, WM_COMMAND, IDC_ZIP, 0);
  };
  switch (choice) {
    case IDC_ZIP:
      to_left();
      return;
    case IDC_UNZIP:
      to_right();
      return;
    case 2:
      // The right side's selection goes when the lists are read again after the first job.
      run.second_rows = SelectedNames(hwnd, IDC_FILELIST);
      run.second_job = IDC_ZIP;
      run.second_tree = run.subfolder_shown;
      to_right();
      // A copy has finished by now; a companion program is watched and its end continues.
      if (run.mode != 'z') OnSyncJobDone(hwnd);
      return;
    default:
      return;
  }
}

const char* InfoText(int id) {
  switch (id) {
    case IDM_SYNCADDED:
      return "Added only files shown.";
    case IDM_SYNCBOTH:
      return "Added and updated files shown.";
    default:
      return "Updated only files shown.";
  }
}

}  // namespace
}  // namespace syncui

using namespace syncui;

void DropSyncJobs() {
  Run().second_job = 0;
  Run().second_rows.clear();
}

void OnSyncJobDone(HWND hwnd) {
  SyncRun& run = Run();
  if (!run.second_job) return;
  const int job = run.second_job;
  run.second_job = 0;
  // The lists were read again: a sub-folder sync shows its trees again.
  if (run.second_tree) ShowSubfolderLists(hwnd);
  HWND files = GetDlgItem(hwnd, IDC_FILELIST);
  SendMessageA(files, LB_SETSEL, FALSE, -1);
  SelectByName(hwnd, IDC_FILELIST, run.second_rows);
  run.second_rows.clear();
  if (job != IDC_ZIP) return;
  // With nothing selected the zip would take every file of the folder.
  if (SendMessageA(files, LB_GETSELCOUNT, 0, 0) <= 0) {
    ShowMessage("The files to zip are no longer listed in the working folder.", run.key, kMsgIconExclamation);
    return;
  }
  if (run.mode == 'z')
    StartZipCommand(hwnd, false);
  else
    SendMessageA(hwnd, WM_COMMAND, IDC_ZIP, 0);
}

int SyncStateForQuery() {
  if (Run().dialog_open) return 1;
  return Run().subfolder_shown ? 2 : 0;
}

void EndSubfolderSyncDisplay(HWND hwnd) {
  SyncRun& run = Run();
  if (!run.subfolder_shown) return;
  run.subfolder_shown = false;
  if (run.mode == 'z' && !Main().zipfile.empty()) ReadOpenZip(hwnd, 0);
}

void OnSyncCommand(HWND hwnd, int id, int) {
  SyncRun& run = Run();
  if (run.dialog_open) return;
  MainWindow& w = Main();
  char letter = ModeAt(w.mode).letter;
  if (id == IDC_SYNCUPD) {
    bool zip_selected = false;
    for (const panes::PaneRow* row : SelectedSideRows(hwnd, IDC_ZIPLIST))
      if (row->kind == panes::RowKind::File) zip_selected = true;
    if (zip_selected && letter != 'z') {
      if (ShowMessage("You selected a particular file to sync, but you are not in zip mode.\nThis selection will be "
                      "ignored in the current mode",
                      "Sync Warning:", kMsgYesNo | kMsgIconExclamation) == kAnswerYes) {
        SwitchToZipMode(hwnd);
        OnSyncCommand(hwnd, id, 0);
        return;
      }
      SendMessageA(GetDlgItem(hwnd, IDC_ZIPLIST), LB_SETSEL, FALSE, -1);
    }
    if (letter == 'y') {
      GenDlgParams& p = GenParams();
      p = {};
      p.suppress_file = "vpwin.ini";
      p.suppress_section = "Paths";
      p.suppress_key = "SyncModeConf";
      INT_PTR answer = RunGenDialog(App().instance, "SYNCMODECONF", hwnd);
      if (answer == IDNO) {
        SwitchToZipMode(hwnd);
        OnSyncCommand(hwnd, id, 0);
        return;
      }
      if (answer != IDYES && answer != IDC_GEN_SUPPRESSED) return;
    }
  }
  if (letter != 'z' && letter != 'y' && letter != 'c') {
    ShowMessage("Cannot perform sync in your current mode.  Please select either ZIP/UNZIP or COPY/BROWSE mode.    ",
                "Error", kMsgIconStop);
    return;
  }
  // A sub-folder display left by an earlier sync is ended by the next sync dialog.
  const bool subfolder_shown = run.subfolder_shown;
  run = SyncRun{};
  run.subfolder_shown = subfolder_shown;
  run.mode = letter == 'z' ? 'z' : 'y';
  if (run.mode == 'z') {
    std::string zip = ShownZip(hwnd);
    if (zip.empty()) {
      NotBuiltYet("Multi-project sync");
      return;
    }
    run.key = zip;
  } else {
    run.key = w.zipdir;
  }
  run.updated = id == IDC_SYNCUPD || id == IDM_SYNCBOTH;
  run.added = id == IDM_SYNCADDED || id == IDM_SYNCBOTH;
  SetDlgItemTextA(hwnd, IDC_INFO1, InfoText(id));
  if (!FindPartnerFolder(hwnd)) return;
  INT_PTR result = RunSyncDialog(hwnd);
  if (result == SYNC_SKIPPED_ALWAYS) {
    if (ShowMessage("Do you want to ALWAYS skip this file on this computer?", run.key, kMsgYesNo | kMsgIconQuestion) ==
        kAnswerYes) {
      StringDatabase& pairs = FolderPairs();
      if (pairs.Open(StringDatabase::kReadWrite)) {
        pairs.PutString("work_from_zip", run.key, kSkip);
        pairs.Close();
      }
    }
    return;
  }
  if (result == SYNC_PATH_CLEARED) {
    NotBuiltYet("Choosing the sync folder");
    return;
  }
  if (result != IDOK) return;
  const LRESULT left = SendMessageA(GetDlgItem(hwnd, LeftListId()), LB_GETSELCOUNT, 0, 0);
  const LRESULT right = SendMessageA(GetDlgItem(hwnd, IDC_FILELIST), LB_GETSELCOUNT, 0, 0);
  if (left <= 0 && right <= 0) return;
  if (SettingInt("SyncPrompt") != 1) return;
  bool cancelled = false;
  const int choice = RunChangedItems(hwnd, cancelled);
  // Cancel also gives a sub-folder display its normal lists back.
  if (cancelled && run.subfolder_shown) {
    SendMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
    return;
  }
  StartChosenJobs(hwnd, choice);
}

}  // namespace vp
