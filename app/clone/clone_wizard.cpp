// The clone wizard: six pages run by GenDlg that make the clone files of the zip folder and record
// the folder of this computer each one belongs to.
#include <windows.h>

#include <shlobj.h>

#include "app/clone/clone.h"
#include "app/find/find.h"
#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/flat_buttons.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_fs_win.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/profile_folder.h"
#include "store/record_files.h"

namespace vp {
namespace {

// The answer each page function gives the loop in OnCloneWizardCommand: Next goes one page
// forward, Back goes one page back, and End leaves the wizard at once.
enum class Step { Next, Back, End };

// What the pages remember while the program runs.
struct WizardState {
  unsigned bits = 0;  // the special-folder boxes ticked last
  std::string extension = "dic";
  std::string pattern = "QDATA";
  std::string last_action;  // the user-folders page's line
  std::string undo_file;    // the user clone file made last on that page, "" when none
};

// The state is a function static, so it lasts for the whole process. OnCloneWizardCommand clears
// only undo_file and last_action at the start of each run, so the ticked boxes, the extension and
// the pattern carry over from one run of the wizard to the next.
WizardState& Wizard() {
  static WizardState state;
  return state;
}

// The page reads its inputs from the shared GenParams, so they are copied in before the dialog
// runs. After it returns, GenParams holds whatever the page read back, and callers read it from
// there. The result is the id of the button that closed the page.
INT_PTR RunPage(HWND hwnd, const char* name, const GenDlgParams& params) {
  GenParams() = params;
  return RunGenDialog(App().instance, name, hwnd);
}

// The refresh is sent rather than posted, so the lists already show a new clone file when the next
// message box or page appears.
void Refresh(HWND hwnd) {
  SendMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
}

// Copies the empty template zip to `file` unless it exists; true when it was made now.
bool MakeCloneFile(const std::string& file) {
  // An existing file is never overwritten. The false result also stops AddUserClone from offering
  // an undo for a file it did not make.
  if (FileExists(file)) return false;
  // Only a result of exactly 1 from the copy counts as made; any other result reads as not made.
  return CopyFileSimple(WinDisk(), file, JoinPath(ProgramFolder(), "vpwnew.zip"), kKeepExisting) == 1;
}

// Records `folder` as the partner of the clone file; a record that cannot be written is said.
void RecordPartner(const std::string& clone_name, const std::string& folder) {
  StringDatabase& pairs = FolderPairs();
  // Close runs only after a successful Open. It is evaluated before "&& written", so it runs even
  // when PutString failed, and a PutString failure still counts after a good Close.
  bool written = pairs.Open(StringDatabase::kReadWrite);
  if (written) {
    written = pairs.PutString("work_from_zip", clone_name, folder);
    written = pairs.Close() && written;
  }
  if (!written)
    ShowMessage("The partner folder of " + clone_name + " could not be recorded:\n" + folder +
                    "\n\nThe record file (vpwdirs.ini) may be read-only or on a full disk.",
                "Clone Wizard", kMsgIconStop);
}

// ---- Page 1: logon and machine name ---------------------------------------------------------

bool ChangeUser(HWND hwnd) {
  const char* text =
      "This will log off your current Windows session so that you can log in as a different user.\n\nOn a home PC "
      "you can use any name you wish, but on a corporate network you will have    \naccess to network resources "
      "only with your assigned user name.\n\nYou may have to re-enter some web passwords, or re-define mail "
      "accounts.\n\nTIP: On a home PC, to have a user name but not have to log in every time you start up,\nleave "
      "the password blank and click OK on the login screen.";
  // Cancel returns false, and LogonPage then shows the page again.
  if (ShowMessage(text, UserName(), kMsgOkCancel) != kAnswerOk) return false;
  ExitWindowsEx(EWX_LOGOFF, 0);
  EndDialog(hwnd, 0);
  return true;
}

// A restart needs the shutdown privilege of the process.
void EnableShutdown() {
  HANDLE token;
  // If the privilege cannot be enabled, nothing is reported; the reboot request that follows is
  // then left to fail on its own.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid))
    AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
  CloseHandle(token);
}

bool ChangeComputerName(HWND hwnd) {
  // The current name fills the input box at the start, and it is kept so that it can be restored
  // if the user declines the reboot.
  const std::string old_name = ThisComputerName();
  std::string name = old_name;
  if (InputBox(App().instance, hwnd, "Computer Name",
               "Enter New Computer Name:\n(if you are on a corporate network, check with your administrator before "
               "changing)",
               name) != 1)
    return false;
  // An empty name, or one with a control character, is never handed to the system.
  bool plain = !name.empty();
  // Every byte below 0x20 and the byte 0x7f reject the name. Bytes of 0x80 and above pass this
  // check.
  for (unsigned char c : name) plain = plain && c >= 0x20 && c != 0x7f;
  if (!plain || !SetComputerNameA(name.c_str())) {
    ShowMessage(
        "Unable to change computer name to the string above.  Be sure it does not contain strange "
        "characters, and that it doesn't duplicate other names on your network.  Also be sure that you are "
        "logged in to an account with administrator priviledges.",
        name, kMsgIconStop);
    return false;
  }
  if (ShowMessage("Successfully changed computer name to the above string.\n\nFor this change to take effect, "
                  "Windows must reboot.",
                  name, kMsgOkCancel) == kAnswerOk) {
    EnableShutdown();
    ExitWindowsEx(EWX_REBOOT, 0);
    EndDialog(hwnd, 0);
    return true;
  }
  // The new name has already been handed to the system by the earlier SetComputerNameA, so
  // declining the reboot sets the old name back.
  SetComputerNameA(old_name.c_str());
  ShowMessage("Computer name was restored to the above string.  No changes will be made.", old_name);
  return false;
}

Step LogonPage(HWND hwnd) {
  // Buttons 6 and 7 loop back here when their action does not end the session, so the page is
  // shown again with the user name and computer name read afresh.
  for (;;) {
    GenDlgParams p;
    p.title = UserName();
    p.entry = ThisComputerName();
    switch (RunPage(hwnd, "CLONE1", p)) {
      case IDOK:
        return Step::Next;
      case IDC_CLONE_BUTTON6:
        if (ChangeUser(hwnd)) return Step::End;
        break;
      case IDC_CLONE_BUTTON7:
        if (ChangeComputerName(hwnd)) return Step::End;
        break;
      default:
        return Step::End;
    }
  }
}

// ---- Page 2: where the clone files go -------------------------------------------------------

Step LocationPage(HWND hwnd) {
  GenDlgParams p;
  p.title = Main().zips.folder;
  // Any button other than OK and Back ends the wizard.
  INT_PTR r = RunPage(hwnd, "CLONE2", p);
  if (r == IDOK) return Step::Next;
  return r == IDC_CLONE_BACK ? Step::Back : Step::End;
}

// ---- Page 3: special folders ----------------------------------------------------------------

void CloneSpecialFolders(HWND hwnd, unsigned bits) {
  // Each plan entry pairs a special item with its clone file in the zip folder and its partner
  // folder. An entry with an empty partner only gets its item's missing message, and no file is
  // made and no record written for it.
  const std::vector<clone::PlanEntry> plan = clone::PlanClones(bits, Specials(), Main().zips.folder, FolderExists);
  for (const clone::PlanEntry& e : plan) {
    if (e.partner.empty()) {
      ShowMessage(clone::InfoOf(e.item).missing, "Clone Wizard: Special Folders Status", kMsgIconExclamation);
      continue;
    }
    const bool created = MakeCloneFile(e.file);
    // The partner is recorded even when the clone file already existed, so running the wizard
    // again rewrites the record with the current folder.
    RecordPartner(NameOf(e.file), e.partner);
    ShowMessage(clone::StatusLine(e.item, created), "Clone Wizard: Special Folders Status", kMsgIconInformation);
  }
  // The mail note is shown once after all entries, and only when any mail item was ticked.
  if (clone::AnyMailItem(bits))
    ShowMessage(
        "The first time you run the Sync Wizard on the mail related items you have selected,\nyou'll "
        "receive additional assistance in selecting the correct files to sync.",
        "Clone Wizard: Special Folders Setup Finalization", kMsgIconInformation);
  Refresh(hwnd);
}

Step SpecialFoldersPage(HWND hwnd) {
  GenDlgParams p;
  // When the remembered bits are 0, as on the first run, only the first box is ticked. If the user
  // confirms with no box ticked, 0 is stored and the next run falls back to the first box again.
  p.check_bits = Wizard().bits ? Wizard().bits : 1u;
  switch (RunPage(hwnd, "CLONE3", p)) {
    case IDOK:
      // The remembered boxes change only on OK. Button 6 clones Favorites alone and leaves the
      // remembered bits as they were; button 7 moves on without cloning anything.
      Wizard().bits = GenParams().check_bits;
      CloneSpecialFolders(hwnd, Wizard().bits);
      return Step::Next;
    case IDC_CLONE_BUTTON6:
      CloneSpecialFolders(hwnd, clone::InfoOf(clone::Item::Favorites).bit);
      return Step::Next;
    case IDC_CLONE_BUTTON7:
      return Step::Next;
    case IDC_CLONE_BACK:
      return Step::Back;
    default:
      return Step::End;
  }
}

// ---- Page 4: special files ------------------------------------------------------------------

void FindSpecialFile(HWND hwnd, const std::string& pattern) {
  // A result of zero or less makes no change. Otherwise the refresh button is turned into the
  // SyncNow button, and its alternate id is set before the instructions are shown.
  if (RunFindDialog(hwnd, pattern) <= 0) return;
  ChangeBtn(App().instance, hwnd, IDC_REFRESH, "b_syncnow");
  AltBtnID(IDC_REFRESH, IDM_SYNCMORE_FIRST);
  ShowMessage(
      "If you are on the SOURCE computer:\n  - Click ZIP to create your transfer zipfile.\n\nIf you are on "
      "the DESTINATION computer:\n  - Select the corresponding zipfile (left side) and click SyncNow (or "
      "unzip).   ",
      "Special File Identified:");
}

Step SpecialFilesPage(HWND hwnd) {
  for (;;) {
    GenDlgParams p;
    p.title = Wizard().extension;
    p.entry = Wizard().pattern;
    p.read_back = 1u | 2u | 4u;
    INT_PTR r = RunPage(hwnd, "CLONE4", p);
    // Only the two search buttons keep what the user typed, so the page shows it again on the next
    // pass; Skip, Back and closing discard any edits.
    if (r == IDOK || r == IDC_CLONE_BUTTON6) {
      Wizard().extension = GenParams().title;
      Wizard().pattern = GenParams().entry;
    }
    switch (r) {
      case IDC_CLONE_BUTTON6:
        // Button 6 searches by extension as a wildcard; with the default this is "*.dic". OK
        // searches with the pattern as typed.
        FindSpecialFile(hwnd, "*." + Wizard().extension);
        break;
      case IDOK:
        FindSpecialFile(hwnd, Wizard().pattern);
        break;
      case IDC_CLONE_BUTTON7:
        return Step::Next;
      case IDC_CLONE_BACK:
        return Step::Back;
      default:
        return Step::End;
    }
  }
}

// ---- Page 5: user data folders --------------------------------------------------------------

// The folder chooser opens at `start`.
int CALLBACK BrowseStart(HWND dlg, UINT msg, LPARAM, LPARAM data) {
  // The data is the c_str of BrowseForFolder's start string, which stays alive for the whole modal
  // SHBrowseForFolderA call. TRUE tells the chooser that the value is a path string, not an item
  // list.
  if (msg == BFFM_INITIALIZED) SendMessageA(dlg, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

std::string BrowseForFolder(HWND hwnd, const char* title, const std::string& start) {
  BROWSEINFOA bi{};
  bi.hwndOwner = hwnd;
  bi.lpszTitle = title;
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = BrowseStart;
  bi.lParam = LPARAM(start.c_str());
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
  // A cancelled chooser gives an empty string, which AddUserClone treats as no choice.
  if (!pidl) return {};
  char path[MAX_PATH] = "";
  // The item list is freed whether or not it converted. A folder with no file-system path gives an
  // empty string.
  const bool ok = SHGetPathFromIDListA(pidl, path);
  CoTaskMemFree(pidl);
  return ok ? std::string(path) : std::string();
}

void AddUserClone(HWND hwnd) {
  const std::string folder = BrowseForFolder(hwnd, "Select folder to include in clone/sync group:", Main().files.folder);
  if (folder.empty()) return;
  const std::optional<std::string> name = clone::UserCloneName(folder);
  // Both a folder with no clone name and an unusable partner path give the same message, and
  // nothing is made.
  if (!name || !clone::UsablePartnerPath(folder)) {
    ShowMessage("Cloning the root of a drive or an entire drive is not recommended.", "Error");
    return;
  }
  if (ShowMessage("Create " + *name + " (if not existing) and associate with " + folder + " ?",
                  "User clone file:", kMsgOkCancel) != kAnswerOk)
    return;
  const std::string file = JoinPath(Main().zips.folder, *name);
  // Only a file made here can be undone: an older one may hold the user's data.
  if (MakeCloneFile(file)) Wizard().undo_file = file;
  // The partner is recorded whether or not the file was made just now.
  RecordPartner(*name, folder);
  Refresh(hwnd);
  // The line appears as the title of page 5 when UserFoldersPage loops round and shows the page
  // again.
  Wizard().last_action = *name + " added to clone/sync group";
}

void UndoUserClone(HWND hwnd) {
  WizardState& w = Wizard();
  // Undo holds at most one file. After a successful delete it is cleared, so a second undo shows
  // only this advice.
  if (w.undo_file.empty()) {
    ShowMessage(
        "To perform additional undo's:\n\n   - cancel the wizard,\n   - delete the files you don't want,\n   - "
        "re-start the wizard.",
        "No more undo information available.");
    return;
  }
  const std::string name = NameOf(w.undo_file);
  if (ShowMessage("Are you sure you want to delete the above file?", name, kMsgYesNo) != kAnswerYes) return;
  // When the delete fails, undo_file is kept, so the user can close the other program and try
  // again.
  if (!DeleteAnyFile(w.undo_file)) {
    ShowMessage("Unable to delete " + w.undo_file + ".  It may be open in another program.", name, kMsgIconStop);
    return;
  }
  w.undo_file.clear();
  Refresh(hwnd);
  w.last_action = name + " removed from clone/sync group";
}

Step UserFoldersPage(HWND hwnd) {
  for (;;) {
    GenDlgParams p;
    p.title = Wizard().last_action;
    switch (RunPage(hwnd, "CLONE5", p)) {
      case IDC_CLONE_BUTTON6:
        AddUserClone(hwnd);
        break;
      case IDC_CLONE_UNDO:
        UndoUserClone(hwnd);
        break;
      case IDOK:
        return Step::Next;
      case IDC_CLONE_BACK:
        return Step::Back;
      default:
        return Step::End;
    }
  }
}

// ---- Page 6: clone folder paths -------------------------------------------------------------

void MakeClonePathFile(HWND hwnd) {
  const std::string file = JoinPath(Main().zips.folder, "clone_folders.ini");
  if (FileExists(file)) {
    ShowMessage(
        "The file clone_folders.ini already exists.  Include this file along with the clone zipfiles when "
        "transferring data to another machine.",
        "Folder Path Memory & Auto-Creation");
    return;
  }
  // The file is made empty: its presence is what this page sets up. CREATE_NEW fails if the file
  // appears after the FileExists check, and that case takes the error branch.
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ShowMessage("Unable to create file: clone_folders.ini", "Error:", kMsgIconStop);
    return;
  }
  CloseHandle(h);
  Refresh(hwnd);
  ShowMessage(
      "The file clone_folders.ini has been created to remember folder paths.  Include this file along with "
      "the clone zipfiles when transferring data to another machine.",
      "Folder Path Memory & Auto-Creation");
}

Step ClonePathsPage(HWND hwnd) {
  for (;;) {
    GenDlgParams p;
    p.title = ThisComputerName();
    switch (RunPage(hwnd, "CLONE6", p)) {
      case IDC_CLONE_BUTTON6:
        MakeClonePathFile(hwnd);
        break;
      case IDOK:
        // The sync update is posted, not sent, so it runs after the wizard has returned and the
        // message loop is running again.
        PostMessageA(hwnd, WM_COMMAND, IDC_SYNCUPD, 0);
        return Step::End;
      case IDC_CLONE_BACK:
        return Step::Back;
      default:
        return Step::End;
    }
  }
}

// Pages are numbered 1 to 6, and any other number runs the clone-paths page.
Step RunWizardPage(HWND hwnd, int page) {
  switch (page) {
    case 1:
      return LogonPage(hwnd);
    case 2:
      return LocationPage(hwnd);
    case 3:
      return SpecialFoldersPage(hwnd);
    case 4:
      return SpecialFilesPage(hwnd);
    case 5:
      return UserFoldersPage(hwnd);
    default:
      return ClonePathsPage(hwnd);
  }
}

}  // namespace

void OnCloneWizardCommand(HWND hwnd, int id, int) {
  int first = 1, last = 6;
  // Command 260 runs pages 1 to 6. Any other id runs just one page, id minus 260: for example, 263
  // runs only page 3. IDM_REMEMBERPATHS runs page 6 alone.
  if (id != IDM_CLONEWIZARD) first = last = id == IDM_REMEMBERPATHS ? 6 : id - IDM_CLONEWIZARD;
  // Undo is cleared at the start of each run, so it can never delete a file made in an earlier
  // run.
  Wizard().undo_file.clear();
  Wizard().last_action.clear();
  // With a single page, first equals last, so both Next and Back step outside the range and end
  // the loop. In a full run, Next on page 6 ends it.
  for (int page = first; page >= first && page <= last;) {
    Step s = RunWizardPage(hwnd, page);
    if (s == Step::End) return;
    page += s == Step::Next ? 1 : -1;
  }
}

}  // namespace vp
