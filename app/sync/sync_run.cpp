// The sync commands: the start checks, the recorded partner folder, the sync dialog's result, the
// changed-items dialog and the jobs it starts.
#include <windows.h>

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/jobs/jobs.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/model/shell_model.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/sync/sync.h"
#include "app/sync/sync_internal.h"
#include "app/widgets/gen_dialog.h"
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

// A function-local static, so every sync function shares the one SyncRun, created on the first
// call and kept between syncs.
SyncRun& Run() {
  static SyncRun run;
  return run;
}

int LeftListId() {
  // Zip mode compares the working folder with the open zip's entries, so its left list is the
  // content list; the other modes compare two folders, with the zip list showing the zip folder's
  // files.
  return Run().pair == PairKind::Zip ? IDC_CONTENTLIST : IDC_ZIPLIST;
}

namespace {

constexpr const char* kSubSyncFile = "vpwsubsync.ini";
// FILETIME counts 100-nanosecond ticks, so ten million make one second.
constexpr uint64_t kTicksPerSecond = 10'000'000;
// The offset between the FILETIME epoch and the Unix epoch, in seconds, used to turn ticks into a
// time_t.
constexpr uint64_t kSecondsFrom1601To1970 = 11'644'473'600ULL;

}  // namespace

std::string ComputerName() {
  // GetComputerNameA takes the size in characters; for a char array that equals sizeof. On failure
  // the result is empty, and RecordSyncPaths then writes nothing to clone_folders.ini.
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof computer;
  if (!GetComputerNameA(computer, &size)) return {};
  return computer;
}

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
  // If the pair database cannot be opened, no pair is written, but the clone_folders.ini entry
  // below is still tried.
  if (pairs.Open(StringDatabase::kReadWrite)) {
    if (run.pair == PairKind::Zip) {
      // Zip mode stores both directions: working folder to zip folder, and zip name to working
      // folder.
      pairs.PutString("zip_from_work", w.files.folder, w.zips.folder);
      pairs.PutString("work_from_zip", w.content.zip, w.files.folder);
    } else {
      // Folder modes keep both directions in the one section, each folder keyed to the other.
      pairs.PutString("work_from_zip", w.files.folder, w.zips.folder);
      pairs.PutString("work_from_zip", w.zips.folder, w.files.folder);
    }
    pairs.Close();
  }
  const std::string clone_file = JoinPath(w.zips.folder, "clone_folders.ini");
  const std::string computer = ComputerName();
  // The computer's section takes the working folder under the zip's name in zip mode, or under
  // "target" otherwise; nothing is written unless the file already exists in the zip folder.
  if (FileExists(clone_file) && !computer.empty())
    WritePrivateProfileStringA(computer.c_str(), run.pair == PairKind::Zip ? w.content.zip.c_str() : "target",
                               w.files.folder.c_str(), clone_file.c_str());
}

int SubfolderSetting() {
  // A missing entry reads as 0, the "ask" setting.
  return ProfileInt(kSubSyncFile, "SyncSubs", Run().key, 0);
}

void WriteSubfolderSetting(int value) {
  WriteProfile(kSubSyncFile, "SyncSubs", Run().key, std::to_string(value));
}

bool CompareContentsSetting() {
  // Only the value 1 turns the content comparison on; any other value reads as off.
  return ProfileInt(kSubSyncFile, "SyncContents", Run().key, 0) == 1;
}

sync::RowStamp StampOfFile(uint64_t written_ticks, uint64_t size) {
  sync::RowStamp s;
  s.size = size;
  // Ticks become whole seconds, with the fraction dropped, and then Unix time: 116444736000000000
  // ticks gives 11644473600 seconds, which is t = 0.
  std::time_t t = std::time_t(written_ticks / kTicksPerSecond - kSecondsFrom1601To1970);
  std::tm* tm = std::localtime(&t);
  // If localtime fails, the stamp keeps only the size.
  if (!tm) return s;
  DosDateTime dt{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec};
  uint16_t date = 0, time = 0;
  // The local time is packed into the DOS date and time words that sync::StampOf takes.
  PackDos(dt, date, time);
  s.stamp = sync::StampOf(date, time);
  return s;
}

namespace {

void VisitFiles(const std::string& root, const std::string& relative, bool tree, const FileVisitor& visit) {
  WIN32_FIND_DATAA fd;
  // The search pattern is root\relative\*.*; FindHandle closes the search handle when the function
  // returns.
  FindHandle h(FindFirstFileA(JoinPath(JoinPath(root, relative), "*.*").c_str(), &fd));
  // A folder that cannot be searched, for example one that does not exist, gives no files and no
  // error.
  if (!h) return;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    // Paths are built relative to root with backslashes, so "sub\\a.txt" names a file one level
    // down.
    std::string path = relative.empty() ? name : relative + "\\" + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Folders are never passed to `visit`. Recursion happens only for trees, and reparse points
      // are skipped so that links and junctions are not followed.
      if (tree && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) VisitFiles(root, path, tree, visit);
      continue;
    }
    visit(path, fd);
  } while (FindNextFileA(h.get(), &fd));
}

// Every file below `root`, as rows named by their path relative to `root`.
std::vector<panes::PaneRow> TreeRows(const std::string& root) {
  std::vector<panes::PaneRow> rows;
  // The relative path goes into both name and text; SyncRowsOf reads `name` for side panes, so
  // rows are compared by path.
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
  // An empty start keeps top-level paths as bare file names.
  VisitFiles(root, "", tree, visit);
}

void ShowSubfolderLists(HWND hwnd) {
  MainWindow& w = Main();
  if (Run().pair == PairKind::Zip) {
    // Zip mode re-reads the open zip with the in-zip folder cleared; the folder modes replace the
    // zip list with the zip folder's whole tree.
    DirInZip().clear();
    ReadOpenZip(hwnd, 'a');
  } else {
    ShowSideRows(hwnd, IDC_ZIPLIST, w.zips.folder, TreeRows(w.zips.folder));
  }
  ShowSideRows(hwnd, IDC_FILELIST, w.files.folder, TreeRows(w.files.folder));
  // InitChangedItems reads this flag to show the note about returning the display to normal with
  // Cancel.
  Run().subfolder_shown = true;
}

std::vector<sync::SyncRow> SyncRowsOf(int list_id) {
  std::vector<sync::SyncRow> out;
  if (list_id == IDC_CONTENTLIST) {
    const panes::Pane& pane = Main().content;
    out.reserve(pane.rows.size());
    for (const panes::PaneRow& r : pane.rows)
      out.push_back({r.text, r.kind == panes::RowKind::Entry && !r.refused && !r.name.empty() && r.name.back() != '/'});
    return out;
  }
  const panes::Pane& pane = SidePane(list_id);
  out.reserve(pane.rows.size());
  // Out has one entry per pane row in list order, so an index into it is a list-box index.
  for (const panes::PaneRow& r : pane.rows) out.push_back({r.name, r.kind == panes::RowKind::File});
  return out;
}

void SelectByName(HWND hwnd, int list_id, const std::vector<std::string>& names) {
  // An empty name list returns before the pane is read at all.
  if (names.empty()) return;
  std::vector<sync::SyncRow> rows = SyncRowsOf(list_id);
  std::unordered_map<std::string, size_t> at;
  at.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].comparable) at.emplace(sync::NameKey(rows[i].name), i);
  HWND list = GetDlgItem(hwnd, list_id);
  for (const std::string& name : names) {
    auto it = at.find(sync::NameKey(name));
    // Names without a matching row are passed over; existing selections are added to, never
    // cleared.
    if (it != at.end()) SendMessageA(list, LB_SETSEL, TRUE, LPARAM(it->second));
  }
}

std::vector<std::string> SelectedNames(HWND hwnd, int list_id) {
  std::vector<std::string> out;
  std::vector<sync::SyncRow> rows = SyncRowsOf(list_id);
  HWND list = GetDlgItem(hwnd, list_id);
  LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  // A single-selection list box answers LB_GETSELCOUNT with LB_ERR (-1), which lands here as well
  // and gives an empty result.
  if (count <= 0) return out;
  std::vector<int> indexes(static_cast<size_t>(count));
  count = SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(indexes.data()));
  for (LRESULT i = 0; i < count; ++i) {
    size_t at = size_t(indexes[size_t(i)]);
    // An index past the pane's rows is skipped, which covers a list box and pane that are out of
    // step.
    if (at < rows.size()) out.push_back(rows[at].name);
  }
  return out;
}

namespace {

// The changed-items dialog and the folder options dialog.
struct ChgData {
  // One ChgData serves both dialogs through chgDlgProc; this flag picks which one.
  bool folder_options = false;
  std::string text;  // folder options: replaces the note
  int result = 0;    // changed items: what button 270 stands for
  // The value RunChangedItems returns; it stays 0 unless the Now button or Skip closes the dialog.
  int stored = 0;
};

void InitFolderOptions(HWND dlg, const ChgData& d) {
  SetWindowTextA(dlg, Run().key.c_str());
  int setting = SubfolderSetting();
  if (setting == 1) CheckDlgButton(dlg, IDC_FOPT_ALWAYSNO, BST_CHECKED);
  // Settings 2 and 3 both check "always yes"; 3 also checks collapse.
  if (setting & 2) CheckDlgButton(dlg, IDC_FOPT_ALWAYSYES, BST_CHECKED);
  if (setting == 3) CheckDlgButton(dlg, IDC_FOPT_COLLAPSE, BST_CHECKED);
  if (CompareContentsSetting()) CheckDlgButton(dlg, IDC_FOPT_CONTENTS, BST_CHECKED);
  if (!d.text.empty()) SetDlgItemTextA(dlg, IDC_FOPT_TEXT, d.text.c_str());
}

void CloseFolderOptions(HWND dlg, int id) {
  // The Yes and No buttons first reset the check boxes that contradict them; the check boxes then
  // decide the value.
  if (id == IDNO) {
    CheckDlgButton(dlg, IDC_FOPT_ALWAYSYES, BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_FOPT_COLLAPSE, BST_UNCHECKED);
  } else if (id == IDYES) {
    CheckDlgButton(dlg, IDC_FOPT_ALWAYSNO, BST_UNCHECKED);
  }
  int value = 0;
  // Precedence is never, then collapse, then always: collapse alone gives 3 even with "always yes"
  // unchecked.
  if (IsDlgButtonChecked(dlg, IDC_FOPT_ALWAYSNO) == BST_CHECKED)
    value = 1;
  else if (IsDlgButtonChecked(dlg, IDC_FOPT_COLLAPSE) == BST_CHECKED)
    value = 3;
  else if (IsDlgButtonChecked(dlg, IDC_FOPT_ALWAYSYES) == BST_CHECKED)
    value = 2;
  // Both settings are written for every closing button, Cancel included.
  WriteSubfolderSetting(value);
  WriteProfile(kSubSyncFile, "SyncContents", Run().key,
               IsDlgButtonChecked(dlg, IDC_FOPT_CONTENTS) == BST_CHECKED ? "1" : "0");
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
  const bool folders = run.pair != PairKind::Zip;
  HWND left = GetDlgItem(main, LeftListId());
  // The dialog's parent is the main window, so these are the main lists' selection counts.
  const LRESULT l = SendMessageA(left, LB_GETSELCOUNT, 0, 0);
  const LRESULT r = SendMessageA(GetDlgItem(main, IDC_FILELIST), LB_GETSELCOUNT, 0, 0);
  const char* note = "";
  const char* button = "";
  // Example: 3 rows selected on the left and none on the right gives IDC_UNZIP with "Unzip Now",
  // or "Copy Now ->" in the folder modes. No selection on either side falls through to the zip
  // case.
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
    // The dialog grows by the list's client height plus 8 pixels, so the list of left-side names
    // fits.
    SetWindowPos(dlg, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + client.bottom + 8,
                 SWP_NOMOVE | SWP_NOZORDER);
  } else {
    ShowWindow(list, SW_HIDE);
  }
  // For these two clone zips the note is replaced with a warning, overriding the one set above.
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
  // OK and Cancel leave stored at 0.
  if (id == IDC_CHG_NOW) d.stored = d.result;
  if (id == IDC_CHG_SKIP) d.stored = -1;
  // Cancel keeps the AutoOverwrite setting as it was; every other closing button saves the check
  // box.
  if (id != IDCANCEL)
    WriteSetting("AutoOverwrite", IsDlgButtonChecked(dlg, IDC_CHG_OVERWRITE) == BST_CHECKED ? "1" : "0");
  // The suppress request is posted to the main window rather than sent, so it is handled later and
  // not while this handler runs.
  if (IsDlgButtonChecked(dlg, IDC_CHG_SUPPRESS) == BST_CHECKED) PostMessageA(GetParent(dlg), WM_COMMAND, IDM_SYNCPROMPT, 0);
  EndDialog(dlg, id);
}

INT_PTR CALLBACK chgDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages that come before WM_INITDIALOG find no pointer stored yet, so d is null for them; the
  // check in WM_COMMAND guards this.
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
        // Only these buttons close folder options; clicks on check boxes get the default handling.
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
  // The ChgData on the stack lives through the modal dialog. The result is the closing button's
  // id, or -1 if the dialog could not be created.
  return DialogBoxParamA(App().instance, "FOLDEROPTIONS", owner, chgDlgProc, LPARAM(&d));
}

int RunChangedItems(HWND hwnd, bool& cancelled) {
  ChgData d;
  INT_PTR result = DialogBoxParamA(App().instance, "CHGDLG", hwnd, chgDlgProc, LPARAM(&d));
  // Only Cancel sets `cancelled`; OK returns 0 with `cancelled` false.
  cancelled = result == IDCANCEL;
  // If the dialog could not be created (-1), the result is 0.
  return result == -1 ? 0 : d.stored;
}

}  // namespace syncui
}  // namespace vp
