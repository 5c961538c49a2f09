// The course of a sync: the start checks, finding the partner folder (recorded, per computer in
// clone_folders.ini, or chosen in the folder path dialog), the sync dialog and the changed-items
// dialog, and the runs that sync every zip of the zip folder or a list of folders in turn.
#include <windows.h>

#include <shellapi.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/jobs/jobs.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/model/shell_model.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/sync/sync.h"
#include "app/sync/sync_internal.h"
#include "app/widgets/flat_buttons.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/shortcut_resolver.h"
#include "platform/win32/files.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "store/record_files.h"
#include "store/settings.h"

namespace vp {
namespace syncui {

// One MultiRun lives for the whole program, made on the first call. Every function here that
// starts, advances, pauses or ends a run reads and writes this one object.
MultiRun& Multi() {
  static MultiRun multi;
  return multi;
}

namespace {

// A partner record holding this marker means the zip is always skipped on this computer.
// FindPartnerFolder compares it without regard to case.
constexpr const char* kSkip = "<skip>";
constexpr const char* kCloneFile = "clone_folders.ini";
// This is the limit on the combined length of a multi-folder list. Each folder counts its length
// plus one for the newline that separates it in the confirmation message.
constexpr size_t kMaxFolderList = 10000;

std::string CloneFile() {
  return JoinPath(Main().zips.folder, kCloneFile);
}

// The key of the pair in clone_folders.ini: the zip's name, or "target" for two folders.
std::string CloneKey() {
  return Run().pair == PairKind::Zip ? Run().key : "target";
}

// The section is a computer name, and the key comes from CloneKey. When the key is missing, `def`
// is returned. The value is cut to at most 4095 characters by the fixed buffer.
std::string ClonePathOf(const std::string& computer, const std::string& def) {
  char value[4096] = "";
  GetPrivateProfileStringA(computer.c_str(), CloneKey().c_str(), def.c_str(), value, sizeof value, CloneFile().c_str());
  return value;
}

// The partner folder comes from the "work_from_zip" section of the pair records, keyed by the sync
// key. If the database cannot be opened, the result is empty, which reads as "not recorded".
std::string RecordedPartner() {
  StringDatabase& pairs = FolderPairs();
  std::string recorded;
  if (pairs.Open(StringDatabase::kRead)) {
    recorded = pairs.GetString("work_from_zip", Run().key, "", 4096);
    pairs.Close();
  }
  return recorded;
}

// A failed open is silently ignored. Writing kSkip marks the pair as always skipped, and writing
// "" makes the pair unrecorded again.
void RecordPartner(const std::string& value) {
  StringDatabase& pairs = FolderPairs();
  if (!pairs.Open(StringDatabase::kReadWrite)) return;
  pairs.PutString("work_from_zip", Run().key, value);
  pairs.Close();
}

// The computers of clone_folders.ini: the names of its sections.
std::vector<std::string> Computers() {
  // Only lines that start with '[' at column 0 count. For example, "[Office]" gives "Office",
  // while "[]" is dropped because its ']' sits at index 1. A missing file gives an empty list.
  std::vector<std::string> out;
  std::ifstream in(CloneFile());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '[') continue;
    size_t close = line.rfind(']');
    if (close != std::string::npos && close > 1) out.push_back(line.substr(1, close - 1));
  }
  return out;
}

// With `on` set, the buttons show their run images; with it clear, they show their normal ones.
// IDC_SYNCUPD is swapped only in full view. The AltBtnID call for IDC_REFRESH is made only when
// switching on.
void ShowRunButtons(HWND hwnd, bool on) {
  HINSTANCE instance = App().instance;
  if (App().full_view) ChangeBtn(instance, hwnd, IDC_SYNCUPD, on ? "b_syncnx" : "b_syncu");
  ChangeBtn(instance, hwnd, IDC_REFRESH, on ? "b_syncnow" : "b_reload");
  if (on) AltBtnID(IDC_REFRESH, IDM_SYNCMORE_FIRST);
}

// Every level of `path` that does not exist yet is made.
bool MakePath(const std::string& path) {
  for (size_t i = 3; i < path.size(); ++i)
    if (path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
  return FolderExists(path);
}

// What the folder path dialog's buttons besides OK remember of it.
struct PathDialogState {
  // These values are captured inside FolderPathProc while the dialog still exists. ChooseFolder
  // reads them after DialogBoxParamA returns, and resets them before each new dialog.
  bool always_skip = false;
  std::string computer;
};
PathDialogState& PathState() {
  static PathDialogState state;
  return state;
}

// Returns an empty string when no row of the computer list is selected.
std::string SelectedComputer(HWND dlg) {
  HWND list = GetDlgItem(dlg, IDC_GEN_LIST);
  LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
  return sel == LB_ERR ? std::string() : ListBoxText(list, int(sel));
}

// The folder path dialog: the generic dialog with the computer list's double click (command 267:
// that computer's clone path into the path field) and a folder chooser.
INT_PTR CALLBACK FolderPathProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wp);
    if (id == IDC_GEN_LIST && HIWORD(wp) == LBN_DBLCLK) {
      // The dialog's handle travels in lParam. The parent's OnSyncFolderCommand passes it to
      // FillClonePath, which fills the entry field.
      SendMessageA(GetParent(dlg), WM_COMMAND, IDM_REMEMBERPATHS_LAST, LPARAM(dlg));
      return TRUE;
    }
    if (id == IDC_GEN_BROWSE1) {
      std::string folder;
      // The chooser opens at the folder currently typed in the entry field.
      if (CommonFileDialog('f', dlg, folder, WindowText(GetDlgItem(dlg, IDC_GEN_ENTRY))))
        SetDlgItemTextA(dlg, IDC_GEN_ENTRY, folder.c_str());
      return TRUE;
    }
    // For these buttons the check box and the computer are read before GenDlg ends the dialog. The
    // message then still goes on to GenDlg below.
    if (id == 70 || (id >= 84 && id <= 88)) {
      PathState().always_skip = IsDlgButtonChecked(dlg, IDC_GEN_CHECK2) == BST_CHECKED;
      PathState().computer = SelectedComputer(dlg);
    }
  }
  return GenDlg(dlg, msg, wp, lp);
}

// The path dialog's computer list was double-clicked (command 267).
void FillClonePath(HWND dlg) {
  // The handle came through a window message, so it is checked to still be a live window first.
  if (!dlg || !IsWindow(dlg)) return;
  std::string computer = SelectedComputer(dlg);
  if (computer.empty()) return;
  // When the chosen computer has no clone path for this key, the field shows "-none available-"
  // instead of staying empty.
  SetDlgItemTextA(dlg, IDC_GEN_ENTRY, ClonePathOf(computer, "-none available-").c_str());
}

void PauseRun(HWND hwnd) {
  // The generic dialog reads its parameters from GenParams, so they are cleared before each use.
  GenDlgParams& p = GenParams();
  p = {};
  p.title = Run().key;
  RunGenDialog(App().instance, "notrecorded2", hwnd);
  // Bit 1 of the answer's check bits asks for clone_folders.ini to be created. The file is only
  // made when it is absent, and CREATE_NEW also fails rather than overwrite.
  if ((p.check_bits & 1u) && !FileExists(CloneFile())) {
    HANDLE h = CreateFileA(CloneFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      ShowMessage("Unable to create file: clone_folders.ini", "Error:", kMsgIconStop);
    } else {
      CloseHandle(h);
      ShowMessage("The file 'clone_folders.ini'\nhas been created in '" + Main().zips.folder +
                      "'\n\nBe sure to include this file when you move your clone/transfer files to another computer "
                      "    \nin order to have the records of clone paths available.\n\nContinue with manual folder "
                      "selection for the current zipfile, and when you zip or unzip\nyour selection will be "
                      "remembered.",
                  "Clone Folder Paths Enabled:", kMsgIconInformation);
    }
  }
  // The run stops here with paused set. The user's continue or Sync-Now then takes it on through
  // OnSyncMoreCommand.
  Multi().paused = true;
  ShowRunButtons(hwnd, true);
}

}  // namespace

void MoveWorkingFolder(const std::string& path) {
  // The folder shown already is not listed again.
  if (!EqualsNoCase(path, Main().files.folder)) SetWorkingFolder(path);
  RecordSyncPaths();
}

// Shows the folder path dialog until an answer ends it; `continue` reopens it. Go is returned only
// after MoveWorkingFolder has switched to the chosen folder. Skip and Pause let a run move on or
// wait, and Stop ends everything.
Partner ChooseFolder(HWND hwnd, bool in_run) {
  SyncRun& run = Run();
  MultiRun& multi = Multi();
  if (run.pair == PairKind::Zip && run.key.empty()) {
    ShowMessage("Please select a zip file.   ", "Error", kMsgIconExclamation);
    return Partner::Stop;
  }
  for (;;) {
    GenDlgParams& p = GenParams();
    p = {};
    p.title = run.key;
    // The prefilled path is chosen in this order: a recorded path that was just removed; otherwise
    // empty inside a run; otherwise the current working folder.
    p.entry = !multi.removed_path.empty() ? multi.removed_path : in_run ? std::string() : Main().files.folder;
    p.list = Computers();
    // Bit 1 is preset when a computer was remembered earlier in this run, so the dialog keeps
    // offering it.
    p.check_bits = multi.computer.empty() ? 0 : 1;
    p.read_back = 2;
    PathState() = {};
    INT_PTR answer = DialogBoxParamA(App().instance, "getfolderpath", hwnd, FolderPathProc, 0);
    // The generic dialog gives the caption from the title: put the sync key there.
    switch (answer) {
      case IDOK: {
        std::string path = p.entry;
        // p.chosen is the computer picked in the list, if any.
        const std::string computer = p.chosen;
        if (!computer.empty()) {
          // The computer is remembered for later items only while bit 1 stays checked.
          multi.computer = (p.check_bits & 1u) ? computer : std::string();
          // A typed path shorter than three characters is replaced by the computer's clone path.
          // For example, "" with computer Laptop holding D:\proj gives D:\proj. If the result is
          // still short, the dialog reopens.
          if (path.size() < 3) path = ClonePathOf(computer, "");
          if (path.size() < 3) {
            ShowMessage("Sorry, there was no clone path recorded for " + run.key + " on " + computer + ".", "Error",
                        kMsgIconExclamation);
            continue;
          }
        }
        // For a missing folder, the folderpathconf dialog lets the user confirm or edit the path
        // before every missing level is created. Cancelling, or failing to create it, returns to
        // the path dialog.
        if (!FolderExists(path)) {
          GenDlgParams& c = GenParams();
          c = {};
          c.title = run.key;
          c.entry = path;
          c.read_back = 2;
          if (RunGenDialog(App().instance, "folderpathconf", hwnd) != IDOK) continue;
          path = c.entry;
          if (!MakePath(path)) {
            ShowMessage(path, "Unable to create path:", kMsgIconStop);
            continue;
          }
          // Set for a folder that was just made, so the pair's sync dialog starts with the left
          // side selected.
          run.select_all_left = true;
        }
        // The removed path has served as a prefill and is dropped once a folder is accepted.
        multi.removed_path.clear();
        MoveWorkingFolder(path);
        return Partner::Go;
      }
      case IDNO:
        PauseRun(hwnd);
        return Partner::Pause;
      case 84:
      case 87:
        // Only zip pairs can be marked always skipped. For folder pairs the check box is ignored.
        if (PathState().always_skip && run.pair == PairKind::Zip) {
          RecordPartner(kSkip);
          ShowMessage("The above zipfile will always be skipped when multi-project syncing on this computer.\nTo "
                      "undo this action simply manually zip or unzip a file with this name.",
                      run.key, kMsgIconInformation);
        }
        // Answer 87 also makes the rest of the run skip every unrecorded item without asking (see
        // FindPartnerFolder).
        if (answer == 87) multi.skip_unrecorded = true;
        return Partner::Skip;
      case 88:
        RecordPartner("");
        ShowMessage("Folder path has been UN-recorded for above zipfile or folder.", run.key, kMsgIconInformation);
        return Partner::Skip;
      case 70: {
        const std::string computer = PathState().computer;
        if (!computer.empty() && ShowMessage("Are you sure you want to remove above computer from list?", computer,
                                             kMsgYesNo | kMsgIconQuestion) == kAnswerYes)
          WritePrivateProfileStringA(computer.c_str(), nullptr, nullptr, CloneFile().c_str());
        continue;
      }
      default:
        return Partner::Stop;
    }
  }
}

// Finds where the pair's other side is. The first source is the pair record. For folder pairs,
// clone_folders.ini is also consulted. After that come the skip marker, the unrecorded case, a
// question when the record differs from the shown folder, and a check that the folder still
// exists. IDM_GOTOSOURCE never asks and never offers a choice.
Partner FindPartnerFolder(HWND hwnd, int command, bool in_run) {
  SyncRun& run = Run();
  MultiRun& multi = Multi();
  std::string recorded = RecordedPartner();
  // Folder pairs use the clone file when nothing is recorded, or when a computer was picked in
  // this run. The record serves as the default, and the remembered computer takes the place of
  // this computer's name.
  if (run.pair != PairKind::Zip && (recorded.empty() || !multi.computer.empty()) && FileExists(CloneFile())) {
    recorded = ClonePathOf(multi.computer.empty() ? ComputerName() : multi.computer, recorded);
    if (recorded.empty()) return ChooseFolder(hwnd, in_run);
  }
  if (EqualsNoCase(recorded, kSkip)) {
    if (in_run) return Partner::Skip;
    ShowMessage(
        "This zipfile has been designated to be always skipped (i.e. not installed or sync'd) on this computer.\n\n"
        "To undo this condition, just zip or unzip the file, and the folder in which you do so will be recorded as "
        "the sync folder.",
        run.key, kMsgIconExclamation);
    return Partner::Stop;
  }
  if (recorded.empty()) {
    // Going to the source of an unrecorded pair simply does nothing.
    if (command == IDM_GOTOSOURCE) return Partner::Stop;
    if (in_run && multi.skip_unrecorded) return Partner::Skip;
    return ChooseFolder(hwnd, in_run);
  }
  // Outside a run, a record that differs from the shown folder is confirmed with the SyncWith
  // dialog. IDYES goes to the recorded folder. IDNO syncs with the shown folder as it is. Answer
  // 88 opens the folder choice, and anything else stops.
  if (command != IDM_GOTOSOURCE && !in_run && !EqualsNoCase(recorded, Main().files.folder)) {
    GenDlgParams& p = GenParams();
    p = {};
    p.title = recorded;
    p.entry = Main().files.folder;
    switch (RunGenDialog(App().instance, "SyncWith", hwnd)) {
      case IDYES:
        break;
      case IDNO:
        return Partner::Go;
      case 88:
        return ChooseFolder(hwnd, in_run);
      default:
        return Partner::Stop;
    }
  }
  if (!CanEnterFolder(recorded)) {
    ShowMessage("The recorded sync path for above zipfile (or folder) no longer exists, so the record of this path is "
                "being removed:    \n\n" +
                    recorded +
                    "\n\nYou will now be taken to the options dialog for un-recorded sync folders.\nTo browse, enter a "
                    "new folder, or re-create the old folder: choose SELECT/CLONE.",
                run.key, kMsgIconExclamation);
    // The lost path is kept so that ChooseFolder offers it again, for example to re-create it.
    multi.removed_path = recorded;
    RecordPartner("");
    return ChooseFolder(hwnd, in_run);
  }
  MoveWorkingFolder(recorded);
  return Partner::Go;
}

namespace {

// The jobs the changed-items dialog chose; how many the run waits for.
int StartChosenJobs(HWND hwnd, int choice) {
  SyncRun& run = Run();
  auto to_right = [&] {
    if (run.pair == PairKind::Zip)
      StartUnzipCommand(hwnd, true);
    else
      SendMessageA(hwnd, WM_COMMAND, IDC_UNZIP, 0);
  };
  auto to_left = [&] {
    if (run.pair == PairKind::Zip)
      StartZipCommand(hwnd, false);
    else
      SendMessageA(hwnd, WM_COMMAND, IDC_ZIP, 0);
  };
  switch (choice) {
    case IDC_ZIP:
      to_left();
      return 1;
    case IDC_UNZIP:
      to_right();
      return 1;
    case 2:
      // The right side's selection goes when the lists are read again after the first job.
      run.second_rows = SelectedNames(hwnd, IDC_FILELIST);
      run.second_job = IDC_ZIP;
      run.second_tree = run.subfolder_shown;
      to_right();
      // A copy has finished by now; a companion program is watched and its end continues.
      if (run.pair != PairKind::Zip) OnSyncJobDone(hwnd);
      return 2;
    default:
      return 0;
  }
}

// The sync dialog of the pair and what follows it.
ItemEnd SyncPair(HWND hwnd, bool in_run) {
  // The sync dialog repeats when the path was cleared and a new folder was chosen. Other results
  // end the loop, and only IDOK goes on to the selections.
  SyncRun& run = Run();
  for (;;) {
    INT_PTR result = RunSyncDialog(hwnd);
    if (result == SYNC_SKIPPED_ALWAYS) {
      if (ShowMessage("Do you want to ALWAYS skip this file on this computer?", run.key,
                      kMsgYesNo | kMsgIconQuestion) == kAnswerYes)
        RecordPartner(kSkip);
      return ItemEnd::Next;
    }
    if (result == SYNC_SKIPPED) return ItemEnd::Next;
    if (result == SYNC_PATH_CLEARED) {
      Partner p = ChooseFolder(hwnd, in_run);
      if (p == Partner::Go) continue;
      // Choosing a folder yields Skip, Pause or Stop. These become Next, Waiting and Stop for the
      // run.
      return p == Partner::Skip ? ItemEnd::Next : p == Partner::Pause ? ItemEnd::Waiting : ItemEnd::Stop;
    }
    if (result != IDOK) return ItemEnd::Stop;
    break;
  }
  const LRESULT left = SendMessageA(GetDlgItem(hwnd, LeftListId()), LB_GETSELCOUNT, 0, 0);
  const LRESULT right = SendMessageA(GetDlgItem(hwnd, IDC_FILELIST), LB_GETSELCOUNT, 0, 0);
  // Nothing selected on either side means nothing differs, so the item is finished. A list without
  // multiple selection reports LB_ERR (-1), which counts as none here.
  if (left <= 0 && right <= 0) return ItemEnd::Next;
  // Without the prompt the selections are left for the user (a run goes on with its next item).
  if (SettingInt("SyncPrompt") != 1) return ItemEnd::Next;
  bool cancelled = false;
  const int choice = RunChangedItems(hwnd, cancelled);
  // Cancel also gives a sub-folder display its normal lists back.
  if (cancelled && run.subfolder_shown) SendMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
  // -1 moves on to the next item, while 0 leaves the item waiting for the user.
  if (choice == -1) return ItemEnd::Next;
  if (choice == 0) return ItemEnd::Waiting;
  const int jobs = StartChosenJobs(hwnd, choice);
  // Copies have ended by now; a companion program's end moves the run on (OnSyncJobDone).
  if (run.pair != PairKind::Zip) return ItemEnd::Next;
  // Zip pairs wait for this many OnSyncJobDone calls before the run moves on.
  Multi().pending_jobs = jobs;
  return ItemEnd::Waiting;
}

const char* InfoText(int id) {
  // IDC_SYNCUPD and any other id fall to the default text.
  switch (id) {
    case IDM_SYNCADDED:
      return "Added only files shown.";
    case IDM_SYNCBOTH:
      return "Added and updated files shown.";
    default:
      return "Updated only files shown.";
  }
}

// The pair of the current mode: the zip shown, or the zip folder.  False when there is none.
bool BeginPair(HWND hwnd, int id) {
  // Everything of the previous pair is reset except subfolder_shown, which belongs to the display.
  // IDM_SYNCBOTH sets both updated and added. IDC_SYNCUPD sets only updated.
  SyncRun& run = Run();
  const bool subfolder_shown = run.subfolder_shown;
  const bool zip_mode = Main().mode == Mode::Zip;
  run = SyncRun{};
  run.subfolder_shown = subfolder_shown;
  run.pair = zip_mode ? PairKind::Zip : PairKind::Folders;
  run.key = run.pair == PairKind::Zip ? ShownZip(hwnd) : Main().zips.folder;
  run.updated = id == IDC_SYNCUPD || id == IDM_SYNCBOTH;
  run.added = id == IDM_SYNCADDED || id == IDM_SYNCBOTH;
  // Checked before the character test, so front() is never called on an empty key.
  if (run.key.empty()) return false;
  // The key names the pair in the record files: it must not read as a value or a section there.
  if (run.key.find('=') != std::string::npos || run.key.front() == '[' || run.key.front() == ';') {
    ShowMessage("The sync records cannot hold this name ('=' in it, or a leading '[' or ';'), so it cannot be "
                "synced.",
                run.key, kMsgIconExclamation);
    run.key.clear();
    return false;
  }
  return true;
}

// One item: its partner, then its sync.
ItemEnd SyncItem(HWND hwnd, int id, bool in_run) {
  // A pair that cannot be started counts as done, so a run moves on instead of stopping.
  if (!BeginPair(hwnd, id)) return ItemEnd::Next;
  SetDlgItemTextA(hwnd, IDC_INFO1, InfoText(id));
  switch (FindPartnerFolder(hwnd, id, in_run)) {
    case Partner::Go:
      return SyncPair(hwnd, in_run);
    case Partner::Skip:
      return ItemEnd::Next;
    case Partner::Pause:
      return ItemEnd::Waiting;
    default:
      return ItemEnd::Stop;
  }
}

void StartNextFolder(HWND hwnd);

// Always resets the item state and restores the normal buttons. A complete run with folders still
// listed goes straight on to the next folder and keeps the list. Otherwise the zip folder saved by
// a multi-folder run is restored and all run state is cleared. The "complete" message shows only
// for a finished run.
void EndRun(HWND hwnd, bool complete) {
  MultiRun& multi = Multi();
  multi.index = 0;
  multi.paused = false;
  multi.pending_jobs = 0;
  ShowRunButtons(hwnd, false);
  Run().key.clear();
  if (complete && multi.next_folder < multi.folders.size()) {
    StartNextFolder(hwnd);
    return;
  }
  if (!multi.saved_zipdir.empty()) {
    SetZipFolder(multi.saved_zipdir);
    multi.saved_zipdir.clear();
  }
  multi.folders.clear();
  multi.next_folder = 0;
  multi.skip_unrecorded = false;
  if (Run().subfolder_shown) SendMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
  if (complete) ShowMessage("Multi-project sync scan complete.", "Sync Status", kMsgIconExclamation);
}

// The items of a run, from the row at the run's index on (the current item again with `again`),
// until one waits or the list ends.
void AdvanceRun(HWND hwnd, bool again = false) {
  MultiRun& multi = Multi();
  // multi.index is the current row plus one, and 0 means no run. Nothing advances while the sync
  // dialog is open.
  if (multi.index <= 0 || Run().dialog_open) return;
  // The index is already one past the item just handled. For example, after row 2 it is 4; `again`
  // makes it 3, so row 2 is processed once more. The floor of 1 keeps row 0.
  if (again && multi.index > 1) --multi.index;
  multi.paused = false;
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  for (;;) {
    const size_t row = size_t(multi.index - 1);
    const std::vector<panes::PaneRow>& rows = SidePane(IDC_ZIPLIST).rows;
    if (row >= rows.size()) {
      EndRun(hwnd, true);
      return;
    }
    // The previous row is deselected, so only the current zip stays selected in the list.
    if (row > 0) SendMessageA(zips, LB_SETSEL, FALSE, LPARAM(row - 1));
    // Incremented before the item is synced, so a later AdvanceRun without `again` starts at the
    // following row.
    ++multi.index;
    std::string name;
    if (multi.folders_run) {
      // A folder of a multi-folder run is one item.
      if (row > 0) {
        EndRun(hwnd, true);
        return;
      }
    } else {
      // Rows that are not zip files are passed over without counting as items.
      if (rows[row].kind != panes::RowKind::File || !IsZipName(rows[row].name)) continue;
      name = rows[row].name;
      SelectOnlyZipRow(hwnd, name);
      OpenZipInContentList(hwnd, name);
    }
    switch (SyncItem(hwnd, IDC_SYNCUPD, true)) {
      case ItemEnd::Next:
        continue;
      case ItemEnd::Waiting:
        // The end of the item's jobs moves the run on; without jobs it waits for the user (257
        // syncs the item again, 256 syncs it with the folder of that moment).
        if (multi.pending_jobs == 0) multi.paused = true;
        ShowRunButtons(hwnd, true);
        return;
      case ItemEnd::Stop:
        EndRun(hwnd, false);
        return;
    }
  }
}

void StartRun(HWND hwnd, int first_row) {
  MultiRun& multi = Multi();
  // first_row is a zero-based list row, stored one higher because 0 marks "no run".
  multi.index = first_row + 1;
  multi.pending_jobs = 0;
  multi.paused = false;
  ShowRunButtons(hwnd, true);
  AdvanceRun(hwnd);
}

void StartNextFolder(HWND hwnd) {
  MultiRun& multi = Multi();
  if (multi.next_folder >= multi.folders.size()) {
    EndRun(hwnd, true);
    return;
  }
  SetZipFolder(multi.folders[multi.next_folder++]);
  multi.folders_run = true;
  StartRun(hwnd, 0);
}

// The multi-folder run (278): the selected folder shortcuts of the zip list, resolved to folders.
void OnMultiFolder(HWND hwnd) {
  MainWindow& w = Main();
  if (w.mode != Mode::Copy) {
    ShowMessage(
        "Changing to COPY mode.  Please review list of folder shortcuts on left side, select the ones you want "
        "to sync or clone, and re-start this operation.",
        "Multi-Folder Sync", kMsgIconInformation);
    SendMessageA(hwnd, WM_COMMAND, IDM_MODE_COPY, 0);
    return;
  }
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  const std::vector<panes::PaneRow>& rows = SidePane(IDC_ZIPLIST).rows;
  // When no row is selected, every row whose name contains ".lnk" is selected for the user.
  if (SendMessageA(zips, LB_GETSELCOUNT, 0, 0) <= 0)
    for (size_t i = 0; i < rows.size(); ++i)
      if (ContainsNoCase(rows[i].name, ".lnk")) SendMessageA(zips, LB_SETSEL, TRUE, LPARAM(i));
  std::vector<const panes::PaneRow*> chosen = SelectedSideRows(hwnd, IDC_ZIPLIST);
  if (chosen.empty()) {
    if (ShowMessage("No shortcuts found ... Do you want to open an Explorer window so you can create some "
                    "shortcuts?\n(See Windows Help for explanation of shortcuts and how to create them, e.g.: "
                    "right-click & 'create shortcut')",
                    "Multi-Folder Sync", kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
      const std::string quoted = "\"" + w.zips.folder + "\"";
      ShellExecuteA(hwnd, "open", "explorer.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL);
    }
    return;
  }
  std::vector<std::string> folders;
  size_t length = 0;
  for (const panes::PaneRow* row : chosen) {
    std::string target = JoinPath(w.zips.folder, row->name);
    // A shortcut counts only when resolution returned 1 and the target ends in a backslash.
    // Resolution is not tried at all while crash_guard_reset is set. One bad shortcut aborts the
    // whole list.
    const bool resolved = !App().crash_guard_reset && ResolveShortcut(target, nullptr, true) == 1;
    if (!resolved || target.empty() || target.back() != '\\') {
      ShowMessage("The above shortcut either does not point to a folder, or I don't know how to resolve it.    \n\nIf "
                  "it doesn't end in '.lnk' you've selected a file that isn't a shortcut.\nIf I just can't resolve it, "
                  "you'll have to sync this folder individually.",
                  JoinPath(w.zips.folder, row->name), kMsgIconExclamation);
      return;
    }
    // The trailing backslash is dropped. For example, two folders of 20 and 30 characters bring
    // length to 21 + 31 = 52.
    target.pop_back();
    length += target.size() + 1;
    if (length > kMaxFolderList) {
      ShowMessage("Too many folder shortcuts selected, sorry.\nPlease reduce the number.", "Error", kMsgIconStop);
      return;
    }
    folders.push_back(target);
  }
  if (ShowMessage(JoinList(folders, '\n'), "The following list of folders will be Sync'd:",
                  kMsgOkCancel | kMsgIconQuestion) != kAnswerOk)
    return;
  MultiRun& multi = Multi();
  multi.folders = std::move(folders);
  multi.next_folder = 0;
  // The current zip folder is saved so EndRun can return to it after the last folder.
  multi.saved_zipdir = w.zips.folder;
  StartNextFolder(hwnd);
}

}  // namespace
}  // namespace syncui

using namespace syncui;

// Clears the run's progress, the folder list and the skip flag. Unlike EndRun, it leaves the
// buttons, the sync key and saved_zipdir unchanged.
void StopSyncRun() {
  MultiRun& multi = Multi();
  multi.index = 0;
  multi.paused = false;
  multi.pending_jobs = 0;
  multi.folders.clear();
  multi.next_folder = 0;
  multi.skip_unrecorded = false;
}

// Forgets a queued second job and the count of jobs the run was waiting for.
void DropSyncJobs() {
  Run().second_job = 0;
  Run().second_rows.clear();
  Multi().pending_jobs = 0;
}

// Called when one job of an item has ended. If a second job was queued, the right side's saved
// names are reselected and its zip is started, and the function returns to wait for that job's own
// call. Otherwise, once no jobs remain in a zip run, a one-shot timer advances the run.
void OnSyncJobDone(HWND hwnd) {
  SyncRun& run = Run();
  MultiRun& multi = Multi();
  if (multi.pending_jobs > 0) --multi.pending_jobs;
  if (run.second_job) {
    const int job = run.second_job;
    run.second_job = 0;
    // The lists were read again: a sub-folder sync shows its trees again.
    if (run.second_tree) ShowSubfolderLists(hwnd);
    HWND files = GetDlgItem(hwnd, IDC_FILELIST);
    SendMessageA(files, LB_SETSEL, FALSE, -1);
    SelectByName(hwnd, IDC_FILELIST, run.second_rows);
    run.second_rows.clear();
    // With nothing selected the zip would take every file of the folder.
    if (SendMessageA(files, LB_GETSELCOUNT, 0, 0) <= 0) {
      multi.pending_jobs = 0;
      ShowMessage("The files to zip are no longer listed in the working folder.", run.key, kMsgIconExclamation);
    } else if (job == IDC_ZIP) {
      if (run.pair == PairKind::Zip)
        StartZipCommand(hwnd, false);
      else
        SendMessageA(hwnd, WM_COMMAND, IDC_ZIP, 0);
      return;
    }
  }
  // The item's jobs have ended: the run goes on once this job's handling is over.
  if (multi.index > 0 && multi.pending_jobs == 0 && run.pair == PairKind::Zip)
    SetTimer(hwnd, IDT_SYNCNEXT, 100, nullptr);
}

// The timer is killed first, so it fires only once for each job end.
bool OnSyncTimer(HWND hwnd, UINT_PTR id) {
  if (id != IDT_SYNCNEXT) return false;
  KillTimer(hwnd, id);
  AdvanceRun(hwnd);
  return true;
}

int SyncStateForQuery() {
  // Checked in this order: the open dialog (1) comes before a run (3), and a run comes before a
  // sub-folder display (2). 0 means none of these.
  if (Run().dialog_open) return 1;
  if (Multi().index > 0) return 3;
  return Run().subfolder_shown ? 2 : 0;
}

void EndSubfolderSyncDisplay(HWND hwnd) {
  SyncRun& run = Run();
  if (!run.subfolder_shown) return;
  run.subfolder_shown = false;
  // A zip pair rereads its open zip to replace the sub-folder view. Nothing is done when no zip is
  // open.
  if (run.pair == PairKind::Zip && !Main().content.zip.empty()) ReadOpenZip(hwnd, 0);
}

void OnSyncCommand(HWND hwnd, int id, int) {
  if (Run().dialog_open) return;
  MultiRun& multi = Multi();
  // Within a run the sync button syncs the current item again.
  if (multi.index > 0 && id == IDC_SYNCUPD) {
    OnSyncMoreCommand(hwnd, IDM_SYNCCONTINUE, 0);
    return;
  }
  MainWindow& w = Main();
  const Mode mode = w.mode;
  if (id == IDC_SYNCUPD) {
    std::vector<const panes::PaneRow*> zips = SelectedSideRows(hwnd, IDC_ZIPLIST);
    bool zip_selected = false, link_selected = false;
    for (const panes::PaneRow* row : zips) {
      if (row->kind != panes::RowKind::File) continue;
      if (EndsWithNoCase(row->name, ".lnk"))
        link_selected = true;
      else if (IsZipName(row->name))
        zip_selected = true;
    }
    // A selected zip outside zip mode: answering yes switches to zip mode and repeats this command
    // there. Answering no clears the zip list's selection and goes on.
    if (zip_selected && mode != Mode::Zip) {
      if (ShowMessage("You selected a particular file to sync, but you are not in zip mode.\nThis selection will be "
                      "ignored in the current mode",
                      "Sync Warning:", kMsgYesNo | kMsgIconExclamation) == kAnswerYes) {
        SendMessageA(hwnd, WM_COMMAND, IDM_MODE_ZIP, 0);
        OnSyncCommand(hwnd, id, 0);
        return;
      }
      SendMessageA(GetDlgItem(hwnd, IDC_ZIPLIST), LB_SETSEL, FALSE, -1);
    }
    if (mode == Mode::Copy) {
      // Folder shortcuts in the zip folder make a multi-folder run.
      bool links_listed = false;
      for (const panes::PaneRow& row : SidePane(IDC_ZIPLIST).rows)
        if (row.kind == panes::RowKind::File && ContainsNoCase(row.name, ".lnk")) links_listed = true;
      // A selected shortcut always leads to the multi-folder run. With nothing selected, listed
      // shortcuts lead there only if the user agrees.
      if (link_selected ||
          (zips.empty() && links_listed &&
           ShowMessage("Shortcuts (links) were detected in this folder.  Do you want to uses these links as a list of "
                       "multiple folders to sync?   ",
                       "Folder Sync", kMsgYesNo | kMsgIconQuestion) == kAnswerYes)) {
        OnMultiFolder(hwnd);
        return;
      }
      GenDlgParams& p = GenParams();
      p = {};
      // These three fields name the setting that can suppress the SYNCMODECONF question. A
      // suppressed dialog answers IDC_GEN_SUPPRESSED, which is treated like IDYES.
      p.suppress_file = "vpwin.ini";
      p.suppress_section = "Paths";
      p.suppress_key = "SyncModeConf";
      INT_PTR answer = RunGenDialog(App().instance, "SYNCMODECONF", hwnd);
      if (answer == IDNO) {
        SendMessageA(hwnd, WM_COMMAND, IDM_MODE_ZIP, 0);
        OnSyncCommand(hwnd, id, 0);
        return;
      }
      if (answer != IDYES && answer != IDC_GEN_SUPPRESSED) return;
    }
    if (mode != Mode::Zip && mode != Mode::Copy) {
      ShowMessage("Cannot perform sync in your current mode.  Please select either ZIP/UNZIP or COPY/BROWSE mode.    ",
                  "Error", kMsgIconStop);
      return;
    }
    // Zip mode with no zip shown syncs every zip of the zip folder, from the first row on.
    if (mode == Mode::Zip && ShownZip(hwnd).empty()) {
      multi.folders_run = false;
      StartRun(hwnd, 0);
      return;
    }
  } else if (mode != Mode::Zip && mode != Mode::Copy && mode != Mode::Compress) {
    ShowMessage("Cannot perform sync in your current mode.  Please select either ZIP/UNZIP or COPY/BROWSE mode.    ",
                "Error", kMsgIconStop);
    return;
  }
  // A single sync starts with no remembered computer.
  multi.computer.clear();
  SyncItem(hwnd, id, false);
}

void OnSyncMoreCommand(HWND hwnd, int id, int) {
  if (Run().dialog_open) return;
  MultiRun& multi = Multi();
  if (id == IDM_SYNCMORE_FIRST) {
    // Sync-Now: the pair of this moment is recorded and synced.
    if (Run().key.empty() && !BeginPair(hwnd, IDC_SYNCUPD)) return;
    RecordSyncPaths();
    multi.paused = false;
    // Outside a run the sync ends here. Inside one, Next moves on at once, Stop ends the run, and
    // Waiting leaves it for job ends or the user.
    const bool in_run = multi.index > 0;
    ShowRunButtons(hwnd, in_run);
    ItemEnd end = SyncPair(hwnd, in_run);
    if (!in_run) return;
    if (end == ItemEnd::Stop) {
      EndRun(hwnd, false);
    } else if (end == ItemEnd::Next) {
      AdvanceRun(hwnd);
    }
    return;
  }
  // Continue: the current item of a run again, or a new run from the first selected zip.
  if (multi.index > 0) {
    // While jobs are still pending and the run is not paused, continue is ignored, so an item is
    // never begun twice.
    if (multi.paused || multi.pending_jobs == 0) AdvanceRun(hwnd, true);
    return;
  }
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  LRESULT count = SendMessageA(zips, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) {
    OnSyncCommand(hwnd, IDC_SYNCUPD, 0);
    return;
  }
  int first = -1;
  // With a buffer of one entry, LB_GETSELITEMS gives the lowest selected row, and the new run
  // starts there.
  SendMessageA(zips, LB_GETSELITEMS, 1, LPARAM(&first));
  multi.folders_run = false;
  StartRun(hwnd, first);
}

void OnSyncFolderCommand(HWND hwnd, int id, int) {
  if (Run().dialog_open) return;
  switch (id) {
    case IDM_GOTOSOURCE:
      // A zip pair needs a zip shown, while folder pairs go on to FindPartnerFolder in every case.
      // For IDM_GOTOSOURCE it moves to the recorded folder, or stops if none is recorded.
      if (BeginPair(hwnd, IDC_SYNCUPD) || Run().pair != PairKind::Zip)
        FindPartnerFolder(hwnd, IDM_GOTOSOURCE, false);
      else
        ShowMessage("Please select a zip file.   ", "Error", kMsgIconExclamation);
      return;
    case IDM_SETSOURCE:
      Multi().computer.clear();
      BeginPair(hwnd, IDC_SYNCUPD);
      // Choosing a folder explicitly is followed by the pair's sync dialog, treated as outside a
      // run.
      if (ChooseFolder(hwnd, Multi().index > 0) == Partner::Go) SyncPair(hwnd, false);
      return;
    case IDM_SYNCMULTIPLE:
      OnMultiFolder(hwnd);
      return;
    case IDM_REMEMBERPATHS_LAST:
      // The dialog handle was sent as lParam by FolderPathProc's double-click handling.
      FillClonePath(reinterpret_cast<HWND>(CommandLParam()));
      return;
    default:
      return;
  }
}

}  // namespace vp
