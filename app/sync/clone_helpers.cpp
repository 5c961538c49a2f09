// What a sync of clone files adds to the sync dialog: the hint that help is available, the warning
// about new mail folders, and the help pages' helpers that select mail folders and give the
// address book the user's name.
#include <windows.h>

#include <string>
#include <vector>

#include "app/clone/clone.h"
#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/sync/sync_internal.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp::syncui {
namespace {

// The file names of a side list's rows, in row order; rows that are no file give "".
std::vector<std::string> Rows(HWND list) {
  // One entry per list row, so an index into the result is a row index of the list.
  std::vector<std::string> rows;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const panes::PaneRow* row = SideRowAt(list, int(i));
    rows.push_back(row && row->kind == panes::RowKind::File ? row->name : std::string());
  }
  return rows;
}

// The names behind the rows of a sync dialog list, in row order (each row keeps the index of its
// name in `names`).
std::vector<std::string> DialogRows(HWND list, const std::vector<std::string>& names) {
  std::vector<std::string> rows;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // The item data indexes `names`; data out of range, such as the -1 that collapsed rows carry,
    // gives "" for that row.
    const size_t at = size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
    rows.push_back(at < names.size() ? names[at] : std::string());
  }
  return rows;
}

// Case-insensitive; -1 when no row has the name.
int FindRow(const std::vector<std::string>& rows, const std::string& name) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (EqualsNoCase(rows[i], name)) return int(i);
  return -1;
}

// Mail folders: the .dbx files of the file list, from its second row on, less the ones that must
// not travel.
void SelectMailFolders(HWND main) {
  // `rows` and `selected` stay aligned with the file list's rows, so the indexes
  // clone::SelectMailFolders returns are row indexes of the list.
  HWND files = GetDlgItem(main, IDC_FILELIST);
  std::vector<std::string> rows = Rows(files);
  std::vector<bool> selected(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) selected[i] = SendMessageA(files, LB_GETSEL, WPARAM(i), 0) > 0;
  if (!rows.empty()) {
    rows[0].clear();  // the first row is never examined
    selected[0] = false;
  }
  // Rows blanked here (non-file rows and the first row) give clone::SelectMailFolders nothing to
  // match.
  clone::MailSelection m = clone::SelectMailFolders(rows, selected);
  // Rows are added to the selection; rows already selected stay selected.
  for (size_t i : m.to_select) SendMessageA(files, LB_SETSEL, TRUE, LPARAM(i));
  ShowMessage(clone::MailSelectionReport(m.already, int(m.to_select.size())),
              "Mail Folder Auto-Selection:", kMsgIconInformation);
}

void SelectDialogRow(HWND list, int row) {
  SendMessageA(list, LB_SETSEL, TRUE, LPARAM(row));
}

// The address book gets the user's name: selected when offered, else the first one found is
// renamed, with the user's consent.
void ReconcileAddressBook(HWND dlg, HWND main, std::vector<std::string>& right_names) {
  // Without the user name the expected address-book name cannot be built, so nothing else is
  // tried.
  const std::string user = UserName();
  if (user.empty()) {
    ShowMessage("The user name could not be read, so the address book's name is not known.",
                "Address Book Reconciliation", kMsgIconStop);
    return;
  }
  const std::string expected = clone::ExpectedAddressBook(user);
  HWND right = GetDlgItem(dlg, IDC_SYNC_NEWRIGHT);
  HWND files = GetDlgItem(main, IDC_FILELIST);
  // Both vectors are aligned with their lists' rows, so FindRow on `offered` gives a row index of
  // the right dialog list.
  const std::vector<std::string> offered = DialogRows(right, right_names);
  const std::vector<std::string> file_rows = Rows(files);
  switch (clone::AddressBookStep(expected, offered, file_rows)) {
    case clone::BookStep::SelectOffered:
      SelectDialogRow(right, FindRow(offered, expected));
      return;
    case clone::BookStep::AlreadyListed:
      ShowMessage(
          "Your addressbook name is already in the main sync list.\n\nIf you are trying to rename your "
          "addressbook, you first must remove any with conflicting names (be sure you have a backup).",
          "AddressBook Selection");
      return;
    case clone::BookStep::NotFound:
      break;
  }
  if (ShowMessage("An address book with the above name was not found.  Perhaps your address book was created when you "
                  "were logged in with a different name, or perhaps Outlook Express is not set up on this machine.\n\n"
                  "You can use Outlook's 'Import' menu to merge addresses from another addressbook.\nCopy the folder "
                  "path from the main window to help finding these.\n\nIf your addressbook is re-named, Outlook "
                  "should find it when you restart.\nDo you want me to rename the first .wab file I can find now?",
                  expected, kMsgYesNo) != kAnswerYes)
    return;
  // The rename acts in the working folder that the file list shows.
  const std::string folder = Main().files.folder;
  const std::optional<std::string> found = clone::FirstAddressBook(file_rows);
  if (!found) {
    ShowMessage("Sorry, didn't find any addressbooks in this folder.", folder);
    return;
  }
  if (ShowMessage(*found + " will be renamed as " + expected, "Address Book Reconciliation", kMsgOkCancel) != kAnswerOk)
    return;
  // MoveFileA fails when a file with the target name already exists, as well as when the source is
  // in use.
  if (!MoveFileA(JoinPath(folder, *found).c_str(), JoinPath(folder, expected).c_str())) {
    ShowMessage("Rename failed.  If Outlook is open, close it and try again.", "Address Book Reconciliation",
                kMsgIconStop);
    return;
  }
  // The file list is read again so that it shows the new name.
  ListWorkingSide();
  // The row of the old name is found in `offered`, taken before the rename; the dialog list has
  // not changed since, so the index still names that row.
  int old_row = FindRow(offered, *found);
  if (old_row >= 0) SendMessageA(right, LB_DELETESTRING, WPARAM(old_row), 0);
  LRESULT at = SendMessageA(right, LB_ADDSTRING, 0, LPARAM(expected.c_str()));
  if (at >= 0) {
    // The new row's data is the index the name is about to get in `right_names`, keeping the
    // row-to-name mapping that SelectedDialogNames relies on.
    SendMessageA(right, LB_SETITEMDATA, WPARAM(at), LPARAM(right_names.size()));
    right_names.push_back(expected);
    SelectDialogRow(right, int(at));
  }
  // The file clone::BackupName gives for the old name is deleted from the same folder once the
  // rename has succeeded.
  DeleteAnyFile(JoinPath(folder, clone::BackupName(*found)));
}

}  // namespace

// The helper is chosen by the run's key, compared without case; any other key only gets a message.
void OnCloneHelper(HWND dlg, HWND main, std::vector<std::string>& right_names) {
  const std::string& zip = Run().key;
  if (EqualsNoCase(zip, "clone_mailfolders.zip"))
    SelectMailFolders(main);
  else if (EqualsNoCase(zip, "clone_addressbook.zip"))
    ReconcileAddressBook(dlg, main, right_names);
  else
    ShowMessage("Sorry, no further information available for this folder.", Main().files.folder);
}

// Only keys that start with "clone_" get anything. For the mail-folders zip, items found only on
// the left trigger the warning unless some left row's file name is Folders.dbx. Then the CloneHelp
// general dialog is shown, given the vpwin.ini entry Paths/CloneHelp as its suppress setting.
void CheckCloneScan(HWND dlg, HWND main, bool left_only_found) {
  const std::string& zip = Run().key;
  if (!StartsWithNoCase(zip, "clone_")) return;
  if (EqualsNoCase(zip, "clone_mailfolders.zip") && left_only_found) {
    bool has_folders = false;
    for (const sync::SyncRow& row : SyncRowsOf(LeftListId())) {
      // The name after the last slash or backslash is compared, so Folders.dbx counts in any
      // subfolder of the scan.
      const size_t cut = row.name.find_last_of("/\\");
      has_folders =
          has_folders || EqualsNoCase(cut == std::string::npos ? row.name : row.name.substr(cut + 1), "Folders.dbx");
    }
    if (!has_folders)
      ShowMessage(
          "When syncing mail folders, you must NOT add a new folder unless you have included the FOLDERS.DBX to "
          "force identical folder sets.\n\nIf you don't want identical folder sets, you MUST add folders to a new "
          "target this way:\n\n(1) First add them in Outlook Express, and PUT SOMETHING IN THEM which is "
          "disposable.\n(2) Exit Outlook and re-run the sync.\n(3) MANUALLY override the zip/unzip direction and "
          "select all mail folders to UN-zip.\n     ...because Outlook will have changed the folder dates after you "
          "ran it!\n\nIf you follow the procedure correctly, this message will NOT appear again, and you will\nhave "
          "to REMEMBER to reverse the sync direction to unzip instead of zip!\n\n",
          "MAIL FOLDERS PROTOCOL ERROR !", kMsgIconStop);
  }
  GenDlgParams& p = GenParams();
  // The shared parameters are reset first so that fields left by an earlier dialog do not carry
  // over.
  p = {};
  p.title = zip;
  p.suppress_file = "vpwin.ini";
  p.suppress_section = "Paths";
  p.suppress_key = "CloneHelp";
  RunGenDialog(App().instance, "CloneHelp", dlg);
}

}  // namespace vp::syncui
