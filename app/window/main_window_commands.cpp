// The main window's command table: each command id goes to one handler.  A command whose feature
// does not exist yet says so in one message.
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <iterator>
#include <optional>
#include <string>

#include "app/clone/clone.h"
#include "app/dragdrop/dragdrop.h"
#include "app/files/files.h"
#include "app/find/find.h"
#include "app/jobs/jobs.h"
#include "app/launch/launcher.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/lock/lock.h"
#include "app/mail/mail_mode.h"
#include "app/model/shell_model.h"
#include "app/parts/parts.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/sync/sync.h"
#include "app/widgets/flat_buttons.h"
#include "app/widgets/hover_help.h"
#include "app/window/commands.h"
#include "app/window/window.h"
#include "core/messages.h"
#include "core/text.h"
#include "panes/content_list_win.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

using Handler = void (*)(HWND hwnd, int id, int code);

// The lParam of the command being dispatched (a control, or the drive letter of 901).

void OnCancel(HWND hwnd, int, int) {
  // Stops the sync run first, then sets the cancel flag before leaving the busy state and
  // forgetting the job. Both timers are killed so neither fires into the cancelled work.
  StopSyncRun();
  Busy().cancel = true;
  LeaveBusy();
  ForgetJob();
  KillTimer(hwnd, 2);
  KillTimer(hwnd, 3);
  HINSTANCE instance = App().instance;
  // The sync button is restored only in the full view, but the refresh button is restored in
  // either view.
  if (App().full_view) ChangeBtn(instance, hwnd, IDC_SYNCUPD, "b_syncu");
  ChangeBtn(instance, hwnd, IDC_REFRESH, "b_reload");
  ShowMessage("Transaction cancelled at your request.", "Velopak", kMsgIconInformation);
}

// While busy, Exit only cancels and the window stays open, so a second Exit is needed to close it.
void OnExit(HWND hwnd, int id, int code) {
  if (Busy().busy) {
    OnCancel(hwnd, id, code);
    return;
  }
  // "lastmode" becomes "-1" only when no command has marked the window used and the full view is
  // showing. OnCommand sets that mark through MarksUsed.
  if (!Main().used && App().full_view) WriteSetting("lastmode", "-1");
  // Ends with 0, unlike the 1 that the view, font and size commands end with to have the window
  // rebuilt.
  EndDialog(hwnd, 0);
}

// The subfolder sync display is ended before both sides are listed again, so the fresh listings
// replace it.
void OnRefresh(HWND hwnd, int, int) {
  EndSubfolderSyncDisplay(hwnd);
  ListZipSide();
  ListWorkingSide();
}

// "Sort by size" (folder-size mode 2) and "Sort by date" (mode 3).
void OnSortFiles(HWND hwnd, int id, int) {
  // IDC_SIZES picks the size order and any other id (IDC_DATES) picks the date order. Only the
  // working side is relisted, because only it shows folder sizes.
  SetFolderSizeMode(hwnd, id == IDC_SIZES ? SizeView::BySize : SizeView::ByDate);
  ListWorkingSide();
}

// File, open: a zip anywhere becomes the zip folder's selected zip and opens in the content list.
void OnOpenZip(HWND hwnd, int, int) {
  std::string path;
  // The dialog starts in the current zip folder, and a cancelled dialog changes nothing.
  if (!CommonFileDialog('o', hwnd, path, Main().zips.folder)) return;
  // The zip folder is set before the name is opened, so the name is found in the folder it came
  // from.
  SplitResult parts = SplitPath(path);
  SetZipFolder(parts.folder);
  OpenZipInContentList(hwnd, parts.name);
}

// File, open: a folder for the zip side (276) or the working side (277).
void OnOpenFolder(HWND hwnd, int id, int) {
  // Any id other than the left-folder one (in the table's range, the right one) targets the
  // working side. The dialog starts in the folder of the chosen side.
  bool left = id == IDM_OPEN_LEFT_FOLDER;
  std::string folder;
  if (!CommonFileDialog('f', hwnd, folder, left ? Main().zips.folder : Main().files.folder)) return;
  if (left)
    SetZipFolder(folder);
  else
    SetWorkingFolder(folder);
}

// Remove item (208): entries leave the zip in zip mode; outside it the selected files of the left
// list are deleted (the delete command).
void OnRemoveItem(HWND hwnd, int id, int code) {
  // Id and code pass unchanged, so the zip job handler sees IDC_REMOVE as the command.
  if (Main().mode == Mode::Zip)
    OnZipJobCommand(hwnd, id, code);
  else
    DeleteLeftListFiles(hwnd);
}

// "describe": desc.exe edits the description of the file named in info line 108.
void OnDescribe(HWND hwnd, int, int) {
  std::string name = panes::StartDescribe(InfoLineRow(hwnd), App().program_folder);
  // Only a non-empty name replaces describe_pending, so a start that returns nothing leaves an
  // earlier pending name in place.
  if (!name.empty()) Main().describe_pending = name;
}

// Posted while drawing a drive entry whose free space cannot be read.
void OnDriveNotReady(HWND, int, int) {
  // Index 8 is the space between the two dashes. For example, a low byte of 'c' gives "Drive [-C-]
  // is not ready."
  std::string text = "Drive [- -] is not ready.";
  // The letter goes between the two dashes.
  char letter = char(toupper(static_cast<unsigned char>(Main().command_lparam & 0xff)));
  // A zero low byte leaves the placeholder "[- -]" unchanged.
  if (letter) text[8] = letter;
  ShowMessage(text, "Velopak", kMsgIconExclamation);
}

// Returns an empty string when nothing is selected (CB_GETCURSEL gives -1) or the length cannot be
// read.
std::string ComboSelection(HWND combo) {
  int sel = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (sel < 0) return {};
  LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, sel, 0);
  if (n < 0) return {};
  // One extra byte holds the terminating null that CB_GETLBTEXT writes. The resize then drops it,
  // so the result has exactly n characters.
  std::string s(n + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, sel, LPARAM(s.data()));
  s.resize(n);
  return s;
}

// Only a selection change acts, and an empty selection text is ignored. IDC_WORKPATH sets the
// working folder; the other combo (IDC_ZIPPATH) sets the zip folder.
void OnPathCombo(HWND hwnd, int id, int code) {
  if (code != CBN_SELCHANGE) return;
  std::string path = ComboSelection(GetDlgItem(hwnd, id));
  if (path.empty()) return;
  if (id == IDC_WORKPATH)
    SetWorkingFolder(path);
  else
    SetZipFolder(path);
}

// Only IDC_FILELIST works on the working side; any other list id uses the zip side.
void OpenFolderEntry(HWND hwnd, int list_id) {
  bool work = list_id == IDC_FILELIST;
  std::optional<std::string> target = OpenEntryTarget(hwnd, list_id, work ? Main().files.folder : Main().zips.folder);
  if (!target || target->empty()) return;
  std::string next = *target;
  // A folder that cannot be entered gives way to its nearest ancestor that can.
  for (int followed = 0; followed < 8; ++followed) {
    std::string reachable = NearestEnterableFolder(next);
    if (reachable.empty()) return;
    if (work)
      SetWorkingFolder(reachable);
    else
      SetZipFolder(reachable);
    std::optional<std::string> link = FollowFolderShortcut(reachable);
    if (!link) return;
    next = *link;
  }
}

// The caret row of a side list when it is selected, else null.
const panes::PaneRow* SelectedCaretRow(HWND list) {
  // Null when the list has no caret (LB_ERR is negative) or the caret row is not selected.
  // LB_GETSEL returns a positive value only for selected rows.
  LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  if (caret < 0 || SendMessageA(list, LB_GETSEL, caret, 0) <= 0) return nullptr;
  return SideRowAt(list, int(caret));
}

void OnList(HWND hwnd, int id, int code) {
  // The last clicked list is recorded on a selection change in any of the three lists, before the
  // content list is handled on its own.
  if (code == LBN_SELCHANGE) SetLastClickedList(id);
  // Style 0 is one-click; OnSelectStyle stores 0 for every choice except the extended one.
  const bool one_click = App().select_style == 0;
  if (id == IDC_CONTENTLIST) {
    if (code == LBN_SELCHANGE) OnContentListSelection(hwnd);
    if (code == LBN_DBLCLK) OnContentDoubleClick(hwnd);
    return;
  }
  if (code == LBN_SELCHANGE) {
    // One-click style: a click on a folder entry opens it.
    const panes::PaneRow* row = SelectedCaretRow(GetDlgItem(hwnd, id));
    // In the one-click style, any row kind other than File opens here and skips the usual
    // selection handling.
    if (one_click && row && row->kind != panes::RowKind::File) {
      OpenFolderEntry(hwnd, id);
      return;
    }
    if (id == IDC_ZIPLIST) OnZipListSelection(hwnd);
    if (id == IDC_FILELIST) ShowCurrentFileInfo(hwnd);
    return;
  }
  if (code == LBN_DBLCLK) {
    const panes::PaneRow* row = SelectedCaretRow(GetDlgItem(hwnd, id));
    // A file starts with its program (zip-list files outside zip and mail modes, where a click
    // opens the zip instead).
    const Mode mode = Main().mode;
    // A file in the working list always starts with its program. A file in the zip list does so
    // only outside Zip and Mime modes.
    if (row && row->kind == panes::RowKind::File && (id == IDC_FILELIST || (mode != Mode::Zip && mode != Mode::Mime))) {
      OpenListFile(hwnd, id);
      return;
    }
    // Rows that are not files, zip-list files in Zip or Mime mode, and a missing selected row all
    // reach here.
    OpenFolderEntry(hwnd, id);
  }
}

// A selection applies with the first flag set, and typing applies with both flags clear. Losing
// focus applies with the second flag set, the same call that OnEnter makes.
void OnFilter(HWND hwnd, int, int code) {
  if (code == CBN_SELCHANGE) ApplyFilterCombo(hwnd, true, false);
  if (code == CBN_EDITCHANGE) ApplyFilterCombo(hwnd, false, false);
  if (code == CBN_KILLFOCUS) ApplyFilterCombo(hwnd, false, true);
}

void OnEnter(HWND hwnd, int, int) {
  HWND filter = GetDlgItem(hwnd, IDC_FILTER);
  HWND focus = GetFocus();
  // Enter acts only when focus is in the filter combo itself or in a child of it, such as its edit
  // box. Elsewhere Enter does nothing here.
  if (filter && focus && (focus == filter || IsChild(filter, focus))) ApplyFilterCombo(hwnd, false, true);
}

void OnModeSelector(HWND hwnd, int, int code) {
  switch (code) {
    case CBN_SELCHANGE: {
      int sel = int(SendDlgItemMessageA(hwnd, IDC_MODE, CB_GETCURSEL, 0, 0));
      // An index that ModeOfIndex rejects is ignored. The selector passes true, while the mode
      // menu passes false.
      if (std::optional<Mode> mode = ModeOfIndex(sel)) ApplyMode(hwnd, *mode, true);
      return;
    }
    case CBN_DROPDOWN:
      // While the mode list is open, balloons are off and any balloon showing is hidden.
      Hover().balloons = false;
      HideBalloon();
      return;
    case CBN_CLOSEUP:
      // On close-up the balloon state is read again from the setting, not from the value before
      // the dropdown.
      Hover().balloons = SettingInt("Balloons") == 1;
      return;
    default:
      return;
  }
}

void OnModeMenu(HWND hwnd, int id, int) {
  // The mode menu ids run consecutively from IDM_MODE_ZIP, so the offset is the mode index. For
  // example, IDM_MODE_ZIP + 2 asks for index 2.
  if (std::optional<Mode> mode = ModeOfIndex(id - IDM_MODE_ZIP)) ApplyMode(hwnd, *mode, false);
}

void OnModeDefaultCommand(HWND hwnd, int, int) {
  OnModeDefault(hwnd);
}

void Toggle(HWND hwnd, const char* key, int menu_id) {
  // Any stored value other than 1 counts as off, so this turns it on. The menu check follows the
  // new value.
  bool on = SettingInt(key) != 1;
  WriteSetting(key, on ? "1" : "0");
  CheckMenuId(hwnd, menu_id, on);
}

void OnTips(HWND hwnd, int, int) {
  Toggle(hwnd, "Tips", IDM_TIPS);
  // Toggling tips either way also erases "CloneHelp" and "SyncModeConf".
  EraseSetting("CloneHelp");
  EraseSetting("SyncModeConf");
}

void OnBalloons(HWND hwnd, int, int) {
  Toggle(hwnd, "Balloons", IDM_BALLOONS);
  // Read back from the setting just written, by the same rule that OnModeSelector uses on
  // close-up.
  Hover().balloons = SettingInt("Balloons") == 1;
}

void OnPrompt(HWND hwnd, int id, int) {
  // Any id in the range other than the copy and overwrite prompts toggles "SyncPrompt". The
  // command id is also the menu item that gets checked.
  const char* key = id == IDM_COPYPROMPT ? "CopyPrompt" : id == IDM_OVERPROMPT ? "OverPrompt" : "SyncPrompt";
  Toggle(hwnd, key, id);
}

void OnInstallHelper(HWND hwnd, int id, int) {
  // Both items are updated, so the checked one matches what was written. Any id other than
  // IDM_IHELP_ON writes "0".
  WriteSetting("ihelp", id == IDM_IHELP_ON ? "1" : "0");
  CheckMenuId(hwnd, IDM_IHELP_ON, id == IDM_IHELP_ON);
  CheckMenuId(hwnd, IDM_IHELP_OFF, id == IDM_IHELP_OFF);
}

void OnFont(HWND hwnd, int id, int) {
  OnFontCommand(hwnd, id);
}

// The extended item stores 1; every other id in the range stores 0.
void OnSelectStyle(HWND hwnd, int id, int) {
  int style = id == IDM_SELECT_EXTENDED ? 1 : 0;
  WriteSettingInt("SelectStyle", style);
  App().select_style = style;
  // Rebuild the same view with the other list style.
  App().full_view = !App().full_view;
  EndDialog(hwnd, 1);
}

void OnViewOption(HWND hwnd, int id, int) {
  // The View setting is the offset from IDM_VIEW_FULL. For example, IDM_VIEW_FULL itself stores 0.
  // Every view item in the range is unchecked except the chosen one.
  WriteSettingInt("View", id - IDM_VIEW_FULL);
  for (int i = IDM_VIEW_FULL; i <= IDM_VIEW_ZIPFILES; ++i) CheckMenuId(hwnd, i, i == id);
  // The window is rebuilt only when the container view is chosen while the full view is showing.
  if (id == IDM_VIEW_CONTAINER && App().full_view) EndDialog(hwnd, 1);
}

void OnSwitchView(HWND hwnd, int, int) {
  EndDialog(hwnd, 1);
}

void OnResetSize(HWND hwnd, int, int) {
  // The saved positions are cleared to empty strings. The flag is flipped before EndDialog(1), as
  // in OnSelectStyle, so the same view is rebuilt.
  WriteSetting("WindowPosA", "");
  WriteSetting("WindowPosB", "");
  WriteSetting("WindowVary", "0");
  WriteSetting("WindowLeftDelta", "0");
  App().full_view = !App().full_view;
  EndDialog(hwnd, 1);
}

// F1 and Help, User's Guide: an older installation's vpwin.hlp beside the program is kept as the
// first choice; otherwise the HTML guide opens in the browser at the page of the current mode.
void OnHelp(HWND hwnd, int, int) {
  const std::string& folder = App().program_folder;
  std::string file = JoinPath(folder, "vpwin.hlp");
  // When vpwin.hlp is absent, the page comes from the guide page of the current mode.
  if (!FileExists(file)) file = JoinPath(folder, ModeAt(Main().mode).guide_page);
  // A missing page gets the start failure's text, as a missing program would.
  intptr_t r =
      FileExists(file)
          ? reinterpret_cast<intptr_t>(ShellExecuteA(hwnd, "open", file.c_str(), nullptr, folder.c_str(), SW_SHOW))
          : intptr_t(ERROR_FILE_NOT_FOUND);
  // A message shows only when CheckStartResult reports a failure for the result.
  if (std::optional<StartFailure> f = CheckStartResult(r, file)) ShowMessage(f->text, f->caption, kMsgIconExclamation);
}

// "<": the working folder becomes the zip folder; ">": the zip folder becomes the working folder.
void OnSideArrow(HWND, int id, int) {
  MainWindow& w = Main();
  const bool to_zip_side = id == IDC_TOZIPSIDE;
  std::string folder = to_zip_side ? w.files.folder : w.zips.folder;
  // A missing source folder is reported with the folder as caption. The target side is then set to
  // the root of C: instead.
  if (!FolderExists(folder)) {
    ShowMessage(to_zip_side ? "Above folder doesn't exist (2)." : "Above folder doesn't exist (1).", folder,
                kMsgIconExclamation);
    folder = "C:\\";
  }
  if (to_zip_side)
    SetZipFolder(folder);
  else
    SetWorkingFolder(folder);
}

// Centre buttons 206 and 207 by mode.
void OnCentreButton(HWND hwnd, int id, int) {
  MainWindow& w = Main();
  // IDC_ZIP is the upper button; IDC_UNZIP, the other id in the table's range, is the lower one.
  const bool upper = id == IDC_ZIP;
  // A split window overrides the mode: upper merges and lower splits.
  if (w.split) {
    OnSplitMergeCommand(hwnd, upper ? IDM_MERGE : IDM_SPLIT, 0);
    return;
  }
  switch (w.mode) {
    case Mode::Zip:
      OnZipModeCentreButton(hwnd, id);
      return;
    case Mode::Compress:
      OnCompressModeButton(hwnd, id);
      return;
    case Mode::Copy:
      // The upper button copies from the zip folder to the working folder with the file list's id;
      // the lower button reverses both.
      if (upper)
        RunCopyGroup(hwnd, w.zips.folder, w.files.folder, IDC_FILELIST, false);
      else
        RunCopyGroup(hwnd, w.files.folder, w.zips.folder, IDC_ZIPLIST, false);
      return;
    case Mode::Mime:
      // In Mime mode only the lower button acts, decoding attachments with the working folder.
      if (!upper) DecodeAttachments(hwnd, w.files.folder);
      return;
    case Mode::Split:
      return;
  }
}

// Matches each id from first to last inclusive. A row with one id has first equal to last.
struct CommandEntry {
  int first, last;
  Handler handler;      // nullptr: the feature is not built yet
  const char* feature;  // named in the not-built message
};

// Rows are searched in order and the first row whose range holds an id wins. Only the IDM_SYNCVIEW
// row has no handler, so only it gives the not-built message.
constexpr CommandEntry kCommands[] = {
    {IDM_ENTER, IDM_ENTER, OnEnter, nullptr},
    {IDM_ESCAPE, IDM_ESCAPE, OnCancel, nullptr},
    {IDM_CANCEL, IDM_CANCEL, OnCancel, nullptr},
    {IDC_FILELIST, IDC_CONTENTLIST, OnList, nullptr},
    {IDC_WORKPATH, IDC_ZIPPATH, OnPathCombo, nullptr},
    {IDC_FILTER, IDC_FILTER, OnFilter, nullptr},
    {IDC_MODE, IDC_MODE, OnModeSelector, nullptr},
    {IDM_OPEN_ZIP, IDM_OPEN_ZIP, OnOpenZip, nullptr},
    {IDM_FIND_FIRST, IDM_FIND, OnFindCommand, nullptr},
    {IDC_MULTI, IDC_MULTI, OnFindCommand, nullptr},
    {IDM_MAKEEXE, IDM_MAKEEXE, OnMakeExe, nullptr},
    {IDM_HELP, IDM_HELP, OnHelp, nullptr},
    {IDM_VIEWTEXT, IDM_VIEWTEXT, OnLaunchCommand, nullptr},
    {IDC_REFRESH, IDC_REFRESH, OnRefresh, nullptr},
    {IDC_DATES, IDC_DATES, OnSortFiles, nullptr},
    {IDC_SIZES, IDC_SIZES, OnSortFiles, nullptr},
    {IDC_DESCRIBE, IDC_DESCRIBE, OnDescribe, nullptr},
    {IDM_MODE_ZIP, IDM_MODE_MIME, OnModeMenu, nullptr},
    {IDC_SYNCUPD, IDM_SYNCBOTH, OnSyncCommand, nullptr},
    {IDM_RENAME, IDM_RENAME, OnRename, nullptr},
    {IDM_REMOVEFOLDER, IDM_REMOVEFOLDER, OnRemoveFolder, nullptr},
    {IDM_TIPS, IDM_TIPS, OnTips, nullptr},
    {IDM_BALLOONS, IDM_BALLOONS, OnBalloons, nullptr},
    {IDC_INVERT, IDC_INVERT, OnInvertSelection, nullptr},
    {IDC_PRINT, IDC_PRINT, OnPrintFileList, nullptr},
    {IDM_BOLD, IDM_LARGER, OnFont, nullptr},
    {IDM_SMALLER, IDM_SYSFONT, OnFont, nullptr},
    {IDM_SELECT_ONECLICK, IDM_SELECT_EXTENDED, OnSelectStyle, nullptr},
    {IDM_GOTOSOURCE, IDM_GOTOSOURCE, OnSyncFolderCommand, nullptr},
    {IDM_RENAMEZIP, IDM_RENAMEZIP, OnRename, nullptr},
    {IDM_SAVEAS, IDM_SAVEAS, OnSaveAs, nullptr},
    {IDM_FIX, IDM_ZIPOPTIONS, OnZipJobCommand, nullptr},
    {IDM_IHELP_OFF, IDM_IHELP_ON, OnInstallHelper, nullptr},
    {IDM_UNZIPOPTIONS, IDM_UNZIPOPTIONS, OnZipJobCommand, nullptr},
    {IDM_SELECTALL, IDM_SELECTALL, OnSelectAll, nullptr},
    {IDM_SPLIT, IDM_MERGE, OnSplitMergeCommand, nullptr},
    {IDM_VIEW_FULL, IDM_VIEW_ZIPFILES, OnViewOption, nullptr},
    {IDM_RESETSIZE, IDM_RESETSIZE, OnResetSize, nullptr},
    {IDM_CLEAR, IDM_CLEAR, OnClearSelections, nullptr},
    {IDM_COPYPROMPT, IDM_SYNCPROMPT, OnPrompt, nullptr},
    {IDM_REMOVEDRAG, IDM_REMOVEDRAG, OnZipJobCommand, nullptr},
    {IDC_SEND, IDC_SEND, OnSendMail, nullptr},
    {IDC_KEY, IDC_KEY, OnFileLock, nullptr},
    {IDM_CHECKVERSION, IDM_CHECKVERSION, OnLaunchCommand, nullptr},
    {IDC_CLEAR, IDC_CLEAR, OnClearAll, nullptr},
    {IDC_NEW, IDC_NEW, OnCreateFolder, nullptr},
    {IDM_NEWZIP, IDM_NEWZIP, OnZipJobCommand, nullptr},
    {IDC_DELETE, IDC_DELETE, OnDelete, nullptr},
    {IDC_ZIP, IDC_UNZIP, OnCentreButton, nullptr},
    {IDC_REMOVE, IDC_REMOVE, OnRemoveItem, nullptr},
    {IDC_FULLVIEW, IDC_FULLVIEW, OnSwitchView, nullptr},
    {IDC_EXIT, IDC_EXIT, OnExit, nullptr},
    {IDC_TOZIPSIDE, IDC_TOWORKSIDE, OnSideArrow, nullptr},
    {IDM_MODEDEFAULT, IDM_MODEDEFAULT, OnModeDefaultCommand, nullptr},
    {IDM_PASTE, IDM_CUT, OnClipboardCommand, nullptr},
    {IDM_SYNCREMOVE, IDM_SYNCREMOVE, OnZipJobCommand, nullptr},
    {IDM_SYNCVIEW, IDM_SYNCVIEW, nullptr, "Sync"},
    {IDM_VIEWBINARY, IDM_ANNOTATE, OnLaunchCommand, nullptr},
    {IDM_SYNCMORE_FIRST, IDM_SYNCCONTINUE, OnSyncMoreCommand, nullptr},
    {IDM_SETSOURCE, IDM_SETSOURCE, OnSyncFolderCommand, nullptr},
    {IDM_CLONEWIZARD, IDM_CLONE_LAST, OnCloneWizardCommand, nullptr},
    {IDM_REMEMBERPATHS, IDM_REMEMBERPATHS, OnCloneWizardCommand, nullptr},
    {IDM_REMEMBERPATHS_LAST, IDM_REMEMBERPATHS_LAST, OnSyncFolderCommand, nullptr},
    {IDM_UNZIPRUN, IDM_UNZIPRUN, OnZipJobCommand, nullptr},
    {IDM_OPEN_LEFT_FOLDER, IDM_OPEN_RIGHT_FOLDER, OnOpenFolder, nullptr},
    {IDM_SYNCMULTIPLE, IDM_SYNCMULTIPLE, OnSyncFolderCommand, nullptr},
    {IDM_EXPLORE, IDM_EXPLORE, OnLaunchCommand, nullptr},
    {IDM_COPYDATE, IDM_COPYDATE, OnCopyFileDate, nullptr},
    {IDM_SETDATE, IDM_SETDATE, OnSetFileDate, nullptr},
    {IDM_RUNWITH_OPTIONS, IDM_RUNWITH_LAST, OnLaunchCommand, nullptr},
    {IDM_NEWDOC_FIRST, IDM_NEWDOC_LAST, OnLaunchCommand, nullptr},
    {IDM_DRIVE_NOT_READY, IDM_DRIVE_NOT_READY, OnDriveNotReady, nullptr},
    {IDM_MEMORIZED, IDM_MEMORIZED_LAST, OnZipJobCommand, nullptr},
};

// The two path combos, the mode combo and the filter never hide the balloon. Any other id hides it
// for codes 0 and 1, and any id from 138 to 300 hides it whatever the code.
bool HidesBalloon(int id, int code) {
  if (id == IDC_WORKPATH || id == IDC_ZIPPATH || id == IDC_MODE || id == IDC_FILTER) return false;
  return code == 0 || code == 1 || (id >= 138 && id <= 300);
}

// Linear search in table order. Returns null for an id that no row covers.
const CommandEntry* FindCommand(int id) {
  for (const CommandEntry& e : kCommands)
    if (id >= e.first && id <= e.last) return &e;
  return nullptr;
}

}  // namespace

// Returns the value stored by the latest OnCommand, so it is only meaningful while that command is
// being handled.
LPARAM CommandLParam() {
  return Main().command_lparam;
}

void NotBuiltYet(std::string_view feature) {
  ShowMessage(std::string(feature) + " is not built yet.", "Velopak", kMsgIconInformation);
}

// Returns 0 for an unknown id, 1 for a handled one and 2 for a not-built feature.
int CommandKind(int id) {
  const CommandEntry* e = FindCommand(id);
  if (!e) return 0;
  return e->handler ? 1 : 2;
}

std::optional<CommandRange> CommandTableRow(size_t index) {
  // Callers can walk the table from index 0 until this returns nullopt.
  if (index >= std::size(kCommands)) return std::nullopt;
  return CommandRange{kCommands[index].first, kCommands[index].last};
}

void OnCommand(HWND hwnd, int id, int code, HWND control) {
  MainWindow& w = Main();
  // The command counters and last id are updated for every id, even ones the table does not know.
  ++w.command_count;
  w.last_command = id;
  // Stored before any handler runs, so OnDriveNotReady and CommandLParam read this command's
  // lParam.
  Main().command_lparam = reinterpret_cast<LPARAM>(control);
  if (HidesBalloon(id, code)) HideBalloon();
  // The used mark set here is what OnExit checks before writing "lastmode".
  if (MarksUsed(id, code)) w.used = true;
  const CommandEntry* e = FindCommand(id);
  if (!e) return;
  // The dispatch counters count only ids that the table covers, including the not-built one.
  ++w.dispatch_count;
  w.last_dispatched = id;
  ++w.dispatched[id];
  if (e->handler)
    e->handler(hwnd, id, code);
  else
    NotBuiltYet(e->feature);
}

}  // namespace vp
