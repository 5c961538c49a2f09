// The job commands: Zip, Fix, Unzip, Remove item (also after a drag and from the sync dialog),
// New zip file and the option dialogs.
#include <windows.h>

#include <string>
#include <vector>

#include "app/jobs/jobs_internal.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/mail/mail_mode.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "app/widgets/new_dir_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/file_group.h"
#include "jobs/job.h"
#include "jobs/job_arguments.h"
#include "jobs/memorized.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/record_files.h"
#include "store/settings.h"

namespace vp {
namespace jobs {
namespace {

const char kInternalError[] =
    "There has been an internal error, suggesting possibly that you need to re-boot.  Velopak will exit now.\n\nIf "
    "this keeps happening, please tell Velopak support what you were doing.";

const char kWholeZipWarning[] =
    "WARNING-WARNING-WARNING !\n"
    "--------------------------------------------------------------------------------\n"
    "You are about to DELETE an entire .ZIP file from the disk !\n"
    "The function you are using does NOT provide UNDO. (drag to trash if you want undo)     \n"
    "\n"
    "Are you sure you want to do this ?\n"
    "--------------------------------------------------------------------------------";

// The stored options of setting `key` ("zopts" or "uopts"), in the form StoredOptions gives them.
std::string Option(const char* key) {
  return StoredOptions(SettingText(key));
}

// The items of selected side-list rows: files and folders; the other rows stand for nothing.
// More than kMaxGroupRows rows give the warning and the first of them are taken.
std::vector<JobItem> WorkingItems(const std::vector<const panes::PaneRow*>& rows) {
  std::vector<JobItem> items;
  if (rows.size() > kMaxGroupRows)
    ShowMessage("Due to large number of selected items, all items may not be processed.", "Warning:");
  for (size_t i = 0; i < rows.size() && i < kMaxGroupRows; ++i) {
    const panes::PaneRow& row = *rows[i];
    if (row.kind == panes::RowKind::File) items.push_back({JobItemKind::WorkingFile, row.name});
    if (row.kind == panes::RowKind::Folder) items.push_back({JobItemKind::WorkingFolder, row.name});
  }
  return items;
}

// The first two files or folders of the rows, for the name a new zip is offered.
std::vector<JobItem> FirstItems(const std::vector<const panes::PaneRow*>& rows) {
  std::vector<JobItem> items;
  for (const panes::PaneRow* row : rows) {
    if (items.size() == 2) break;
    if (row->kind == panes::RowKind::File) items.push_back({JobItemKind::WorkingFile, row->name});
    if (row->kind == panes::RowKind::Folder) items.push_back({JobItemKind::WorkingFolder, row->name});
  }
  return items;
}

// Each entry path becomes one Entry item, in the given order.
std::vector<JobItem> EntryItems(const std::vector<std::string>& entries) {
  std::vector<JobItem> items;
  items.reserve(entries.size());
  for (const std::string& e : entries) items.push_back({JobItemKind::Entry, e});
  return items;
}

// Makes `zip` the zip the jobs work on; another zip than the open one starts at its top folder.
void UseZip(const std::string& zip) {
  SetShownZip(zip);
}

// Rows other than the current and parent folder, drives and special folders.
bool HasRealRows(const panes::Pane& pane) {
  for (const panes::PaneRow& row : pane.rows)
    if (row.kind == panes::RowKind::File || row.kind == panes::RowKind::Folder) return true;
  return false;
}

// With nothing selected, every row an operation takes is selected (folder rows after a question).
void SelectAllWorkingRows(HWND list) {
  const panes::Pane& pane = SidePane(IDC_FILELIST);
  std::vector<ListRow> rows;
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  rows.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    size_t at = size_t(i);
    // A list row beyond the pane's rows is passed to ListRowOf as null.
    rows.push_back(ListRowOf(at < pane.rows.size() ? &pane.rows[at] : nullptr));
  }
  // DropSpecialItems marks the rows that count as selected; only those rows are then selected in
  // the list.
  DropSpecialItems(rows, true);
  for (int i = 0; i < count; ++i)
    if (rows[size_t(i)].selected) SendMessageA(list, LB_SETSEL, TRUE, i);
}

// The sync base: "1" for each file row of the working folder that goes into the zip, "2" for the others.
bool RecordSyncBase(HWND hwnd) {
  StringDatabase& base = SyncBase();
  if (!base.Open(StringDatabase::kReadWrite)) return false;
  HWND list = GetDlgItem(hwnd, IDC_FILELIST);
  const panes::Pane& pane = SidePane(IDC_FILELIST);
  // The section is the working folder's path and each key a file name, so each folder has its own
  // base.
  const std::string& section = Main().files.folder;
  bool ok = true;
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  // The loop stops at the first write that still fails after the retry.
  for (int i = 0; i < count && ok; ++i) {
    size_t at = size_t(i);
    if (at >= pane.rows.size() || pane.rows[at].kind != panes::RowKind::File) continue;
    const std::string& name = pane.rows[at].name;
    const char* value = SendMessageA(list, LB_GETSEL, i, 0) > 0 ? "1" : "2";
    ok = base.PutString(section, name, value);
    // A full buffer is written out; opening again gives it fresh room.
    if (!ok && base.Close() && base.Open(StringDatabase::kReadWrite)) ok = base.PutString(section, name, value);
  }
  // The result is false when the final Close fails as well as when a write failed.
  return base.Close() && ok;
}

// Zip (IDC_ZIP) or Fix (IDM_FIX) on the selected zip, or on a new zip named in the new-folder
// dialog when none is selected. Fix starts a -FF job with no items. Zip takes the selected working
// rows (all of them when none is selected), adds the folder open in the zip as the target, records
// the folder pair, the memorized transaction and the sync base, and then starts the job.
void ZipOrFix(HWND hwnd, int command, bool confirm) {
  MainWindow& w = Main();
  HWND files = GetDlgItem(hwnd, IDC_FILELIST);
  std::string zip = SelectedZip(hwnd);
  if (zip.empty()) {
    // The proposed name is built from the first two selected files or folders.
    std::string proposal = ProposedZipName(FirstItems(SelectedSideRows(hwnd, IDC_FILELIST)), w.files.folder);
    // Only a zip name from the dialog goes on; a folder or a cancel ends the command.
    if (RunNewDirDialog(hwnd, true, proposal, &zip) != kNewDirZip) return;
  }
  std::optional<std::string> checked = CheckedZipName(zip);
  if (!checked) {
    LeaveBusy();
    ShowMessage("Error in ZIP file name", zip, kMsgIconExclamation);
    return;
  }
  UseZip(*checked);
  SetWindowTextA(hwnd, checked->c_str());
  if (command == IDM_FIX) {
    StartJob(hwnd, jobs::Job{JobKind::Fix, "-FF", "", "", {}});
    return;
  }
  // With nothing selected, every row the operation takes is selected, and the selection is read
  // again.
  if (SelectedSideRows(hwnd, IDC_FILELIST).empty()) SelectAllWorkingRows(files);
  std::vector<const panes::PaneRow*> rows = SelectedSideRows(hwnd, IDC_FILELIST);
  if (rows.empty()) {
    ShowMessage("No files selected on right side display.", "Error", kMsgIconExclamation);
    return;
  }
  std::vector<JobItem> items = WorkingItems(rows);
  // The confirmation counts the items before the folder in the zip is added, so the target is not
  // counted as a file.
  if (confirm && SettingInt("CopyPrompt") == 1) {
    if (ShowMessage(ConfirmationText(StoredSelection(items), items.size()), "Add Files to " + *checked,
                    kMsgOkCancel | kMsgIconQuestion) != kAnswerOk)
      return;
  }
  // The FolderInZip item is stored with the memorized selection; Replay skips it while selecting
  // files and uses it to reopen that folder.
  if (!DirInZip().empty()) items.push_back({JobItemKind::FolderInZip, DirInZip()});
  std::string options = Option("zopts");
  RecordFolderPair();
  MemorizeZipJob(hwnd, *checked, StoredSelection(items));
  // A sync base that cannot be written stops the command: the error is shown, the window is asked
  // to close, and no job starts.
  if (!RecordSyncBase(hwnd)) {
    ShowMessage(kInternalError, "Velopak", kMsgIconStop);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return;
  }
  StartJob(hwnd, jobs::Job{JobKind::Zip, options, "", "", std::move(items)});
}

// What a drag moved out of the content list, until command 179 removes it.
struct DraggedRemoval {
  std::string zip_path;
  std::vector<std::string> entries;
};
// A single pending removal, filled by RemoveDraggedEntries only while its command is being
// handled.
DraggedRemoval& PendingRemoval() {
  static DraggedRemoval removal;
  return removal;
}

// Command 179: the entries the drag moved, from the zip they were dragged from, never the
// selection of this moment.
void RemoveDragged(HWND hwnd) {
  // The pending removal is taken and reset at once, so a later command 179 that no drag prepared
  // finds nothing to remove.
  DraggedRemoval removal = std::move(PendingRemoval());
  PendingRemoval() = {};
  if (removal.entries.empty()) return;
  MainWindow& w = Main();
  std::string zip = SelectedZip(hwnd);
  // The shown zip is compared by its full path, case ignored, with the zip the entries came from.
  if (zip.empty() || !EqualsNoCase(JoinPath(w.zips.folder, zip), removal.zip_path)) {
    ShowMessage("The zip the entries were dragged from is no longer shown; nothing was removed from it.",
                removal.zip_path, kMsgIconExclamation);
    return;
  }
  UseZip(zip);
  // Messages are pumped for 200 ms after the switch. The zip is checked again afterwards, because
  // handling those messages may change which zip the jobs act on.
  PumpMessages(200);
  if (!EqualsNoCase(ZipPath(), removal.zip_path)) return;
  // The zip is read in the plain folder view afterwards.
  if (StartJob(hwnd, jobs::Job{JobKind::Remove, "-d", "", "", EntryItems(removal.entries), FollowUp::RefreshPlain}))
    SetTimer(hwnd, IDT_DROPREFRESH, 1500, nullptr);
}

// Remove item (IDC_REMOVE) and the sync dialog's removal (IDM_SYNCREMOVE). When Remove item has no
// entry selected, it deletes the whole zip file after the warning. Otherwise the selected entries,
// with folders expanded, are removed with -d, and Remove item asks first in the delete dialog.
void RemoveItems(HWND hwnd, int command) {
  MainWindow& w = Main();
  std::string zip = SelectedZip(hwnd);
  HWND content = GetDlgItem(hwnd, IDC_CONTENTLIST);
  LRESULT selected = SendMessageA(content, LB_GETSELCOUNT, 0, 0);
  // LB_GETSELCOUNT gives 0 or a negative LB_ERR when nothing is selected; both count as no
  // selection.
  if (selected <= 0 && command == IDC_REMOVE && !zip.empty()) {
    std::string path = JoinPath(w.zips.folder, zip);
    if (ShowMessage(kWholeZipWarning, path, kMsgOkCancel | kMsgIconStop) != kAnswerOk) return;
    // A zip that cannot be deleted says so and stays shown.
    if (!DeleteChosenFile(path)) return;
    // After the deletion no zip is shown, the content list is emptied, and both sides are listed
    // again.
    SetShownZip("");
    SendMessageA(content, LB_RESETCONTENT, 0, 0);
    ListZipSide();
    ListWorkingSide();
    return;
  }
  if (zip.empty()) {
    ShowMessage("Please select a .zip file(2)", "Error", kMsgIconExclamation);
    return;
  }
  UseZip(zip);
  std::vector<std::string> entries = SelectedEntryPaths(hwnd);
  if (entries.empty()) return;
  if (command == IDC_REMOVE) {
    GenDlgParams& p = GenParams();
    p = {};
    p.entry = "Permanently Erase from " + zip;
    std::string shown;
    for (const std::string& e : entries) shown += e + "\r\n";
    p.title = shown;
    // The dialog lists every entry that will be erased, one per line.
    if (RunGenDialog(App().instance, "deledlg", hwnd) != IDOK) return;
  }
  // The sync's own removal leaves the lists as they are.
  StartJob(hwnd, jobs::Job{JobKind::Remove, "-d", "", "", EntryItems(entries),
                           command == IDM_SYNCREMOVE ? FollowUp::Leave : FollowUp::Refresh});
}

// New zip file: the dialog may create a folder instead, which only re-lists both sides. A zip name
// creates the file in the zip folder and selects it; it is opened in the content list only when
// the zip folder differs from the working folder.
void NewZipFile(HWND hwnd) {
  MainWindow& w = Main();
  std::string name;
  int result = RunNewDirDialog(hwnd, true, {}, &name);
  if (result == kNewDirFolder) {
    ListZipSide();
    ListWorkingSide();
    return;
  }
  if (result != kNewDirZip) return;
  // The zip shown stays the zip the jobs act on until the new one is there.
  std::string path = JoinPath(w.zips.folder, name);
  // An existing file is refused here; CREATE_NEW would also fail on it.
  if (FileExists(path)) {
    ShowMessage("File already exists.", name, kMsgIconExclamation);
    return;
  }
  static const unsigned char kEmptyZip[22] = {0x50, 0x4B, 0x05, 0x06};
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  // Success needs an open handle, a successful write and all 22 bytes written. The handle is
  // closed either way.
  bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, kEmptyZip, sizeof kEmptyZip, &written, nullptr) &&
            written == sizeof kEmptyZip;
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!ok) {
    ShowMessage("Error creating zip file", name, kMsgIconStop);
    PostMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
    return;
  }
  UseZip(name);
  ListZipSide();
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  // All zip rows are deselected first so that only the new zip ends up selected.
  SendMessageA(zips, LB_SETSEL, FALSE, -1);
  SelectRows(hwnd, IDC_ZIPLIST, {name});
  if (!EqualsNoCase(w.files.folder, w.zips.folder)) OpenZipInContentList(hwnd, name);
}

// Edits "zopts" (IDM_ZIPOPTIONS) or "uopts" (any other id) in an input box; only OK (1) goes on.
void EditOptions(HWND hwnd, int id) {
  bool zip = id == IDM_ZIPOPTIONS;
  const char* key = zip ? "zopts" : "uopts";
  std::string value = SettingText(key);
  int answer = zip ? InputBox(App().instance, hwnd, "Zip Options",
                              "-0 store only, -1 fastest, -9 best\nIf you have "
                              "problems, reset options!",
                              value)
                   : InputBox(App().instance, hwnd, "Unzip Options",
                              "-f freshen(no create), -n no overwrite, -o no prompt\n -j junk dirs, -a autoconvert "
                              "text, -aa all text\n -V VMS ver#'s, -s space->'_'",
                              value);
  if (answer != 1) return;
  // An empty value is accepted and clears the options; any other value must start with '-', so "9"
  // is refused and "-9" is stored.
  if (!value.empty() && value[0] != '-') {
    ShowMessage("You must use the '-' character before your option string.\nOptions were not changed.", "Error",
                kMsgIconInformation);
    return;
  }
  WriteSetting(key, value);
}

}  // namespace
}  // namespace jobs

void OnZipModeCentreButton(HWND hwnd, int id) {
  if (id == IDC_ZIP)
    jobs::ZipOrFix(hwnd, id, true);
  else if (id == IDC_UNZIP)
    StartUnzipCommand(hwnd, false);
}

void StartZipCommand(HWND hwnd, bool confirm) {
  jobs::ZipOrFix(hwnd, IDC_ZIP, confirm);
}

// Unzips the selected entries of the selected zip, or starts the install unzip when
// install_program is set. An ordinary unzip with no selection asks first whether to make a new
// folder, but only when the working folder already shows files or folders.
void StartUnzipCommand(HWND hwnd, bool from_changed_items) {
  using namespace jobs;
  std::string zip = SelectedZip(hwnd);
  if (zip.empty()) {
    ShowMessage("Please select a .zip file(1)", "Error", kMsgIconExclamation);
    return;
  }
  UseZip(zip);
  bool installing = !vp::Job().install_program.empty();
  HWND content = GetDlgItem(hwnd, IDC_CONTENTLIST);
  LRESULT rows = SendMessageA(content, LB_GETCOUNT, 0, 0);
  LRESULT selected = SendMessageA(content, LB_GETSELCOUNT, 0, 0);
  // rows > 1 skips the question for a zip listed with at most one row.
  if (!installing && selected <= 0 && rows > 1 && HasRealRows(SidePane(IDC_FILELIST))) {
    int answer = ShowMessage("Make a new folder to hold unzipped files?", "Unzip", kMsgYesNoCancel | kMsgIconQuestion);
    if (answer == kAnswerCancel) return;
    if (answer == kAnswerYes) {
      // The proposed folder name is the zip name without its extension, so "tools.zip" gives
      // "tools".
      std::string proposal = zip;
      size_t dot = proposal.rfind('.');
      if (dot != std::string::npos) proposal.erase(dot);
      // No unzips into the current working folder; after Yes, the dialog must end by creating a
      // folder, or the command ends.
      if (RunNewDirDialog(hwnd, false, proposal) != kNewDirFolder) return;
    }
  }
  // The install's temporary folder is not recorded as a folder pair.
  if (!installing) RecordFolderPair();
  std::string options = UnzipOptions(SettingText("uopts"), from_changed_items, SettingInt("AutoOverwrite") != 0);
  JobKind kind = installing ? JobKind::Install : JobKind::Unzip;
  StartJob(hwnd, jobs::Job{kind, options, "", "", EntryItems(SelectedEntryPaths(hwnd)),
                           installing ? FollowUp::RunInstaller : FollowUp::Refresh});
}

// A drop of files onto a zip. It switches the zip folder only when it differs (case ignored),
// treats each name as a folder or a file by what exists in `source_folder`, and starts a Zip job
// in that folder. Without `into_current_folder`, the folder open in the zip is cleared, so the
// files go to the zip's top.
bool StartZipOfFiles(HWND hwnd, const std::string& zip_folder, const std::string& zip_name,
                     const std::string& source_folder, const std::vector<std::string>& names,
                     bool into_current_folder) {
  using namespace jobs;
  MainWindow& w = Main();
  std::optional<std::string> checked = CheckedZipName(zip_name);
  if (!checked) {
    ShowMessage("Error in ZIP file name", zip_name, kMsgIconExclamation);
    return false;
  }
  if (!EqualsNoCase(w.zips.folder, zip_folder)) SetZipFolder(zip_folder);
  UseZip(*checked);
  if (!into_current_folder) DirInZip().clear();
  std::vector<JobItem> items;
  for (const std::string& name : names) {
    bool folder = FolderExists(JoinPath(source_folder, name));
    items.push_back({folder ? JobItemKind::WorkingFolder : JobItemKind::WorkingFile, name});
  }
  // An empty name list starts nothing and returns false.
  if (items.empty()) return false;
  if (!DirInZip().empty()) items.push_back({JobItemKind::FolderInZip, DirInZip()});
  return StartJob(hwnd, jobs::Job{JobKind::Zip, Option("zopts"), "", source_folder, std::move(items)});
}

// A drag from the content list onto the file list sends the selected entries to `destination`.
// Unlike the Unzip button, no selection means no job.
void StartUnzipInto(HWND hwnd, const std::string& destination) {
  using namespace jobs;
  // In mime mode the content rows are a mail's attachments: they are decoded, as the Unzip button does.
  if (Main().mode == Mode::Mime) {
    DecodeAttachments(hwnd, destination);
    return;
  }
  std::string zip = SelectedZip(hwnd);
  if (zip.empty()) {
    ShowMessage("Please select a .zip file(1)", "Error", kMsgIconExclamation);
    return;
  }
  UseZip(zip);
  std::vector<std::string> entries = SelectedEntryPaths(hwnd);
  if (entries.empty()) return;
  std::string options = UnzipOptions(SettingText("uopts"), false, SettingInt("AutoOverwrite") != 0);
  StartJob(hwnd, jobs::Job{JobKind::Unzip, options, "", destination, EntryItems(entries)});
}

std::vector<std::string> SelectedContentEntries(HWND hwnd) {
  return jobs::SelectedEntryPaths(hwnd);
}

namespace jobs {
// The command is sent rather than posted, so RemoveDragged takes the pending removal before this
// returns. The reset afterwards drops it when the command was not handled, as happens outside zip
// mode.
void RemoveDraggedEntries(HWND hwnd, const std::string& zip_path, const std::vector<std::string>& entries) {
  PendingRemoval() = {zip_path, entries};
  SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDM_REMOVEDRAG, 0), 0);
  PendingRemoval() = {};
}
}  // namespace jobs

std::string SelectedZipName(HWND hwnd) {
  return jobs::SelectedZip(hwnd);
}

// The Memory/Recent range is handled first, then each command id. Zip, Unzip and both removals act
// only in zip mode, and any other id is ignored.
void OnZipJobCommand(HWND hwnd, int id, int code) {
  using namespace jobs;
  if (id >= kMemorizedMenuBase && id <= kMemorizedMenuLast) {
    OnMemorizedCommand(hwnd, id);
    return;
  }
  switch (id) {
    case IDC_ZIP:
    case IDC_UNZIP:
      if (Main().mode == Mode::Zip) OnZipModeCentreButton(hwnd, id);
      return;
    case IDM_FIX:
      ZipOrFix(hwnd, id, false);
      return;
    case IDM_REMOVEDRAG:
      if (Main().mode == Mode::Zip) RemoveDragged(hwnd);
      return;
    case IDC_REMOVE:
    case IDM_SYNCREMOVE:
      if (Main().mode == Mode::Zip) RemoveItems(hwnd, id);
      return;
    case IDM_NEWZIP:
      NewZipFile(hwnd);
      return;
    case IDM_ZIPOPTIONS:
    case IDM_UNZIPOPTIONS:
      EditOptions(hwnd, id);
      return;
    case IDM_UNZIPRUN:
      OnUnzipAndRun(hwnd);
      return;
    default:
      return;
  }
}

}  // namespace vp
