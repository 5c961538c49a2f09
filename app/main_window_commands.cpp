// The main window's command table: each command id goes to one handler.  Commands whose actions
// belong to later features have empty hooks here.
#include <windows.h>

#include <optional>
#include <string>

#include "app/app.h"
#include "app/flat_buttons.h"
#include "app/hover_help.h"
#include "app/listing/listing.h"
#include "app/main_window.h"
#include "app/zip_content.h"
#include "app/zip_jobs.h"
#include "app/model/shell_model.h"
#include "core/messages.h"
#include "core/text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"
#include "zip/zip_listing_win.h"

namespace vp {
namespace {

using Handler = void (*)(HWND hwnd, int id, int code);

// The lParam of the command being dispatched (a control, or the drive letter of 901).
LPARAM g_command_lparam = 0;

// Sets the cancel flag that the running loops check between items (Compress and Expand break on
// it), leaves the busy state, drops the pending job and stops timers 2 and 3. It then puts the
// refresh button, and in the full view the sync button, back to their idle bitmaps before telling
// the user.
void OnCancel(HWND hwnd, int, int) {
  Busy().cancel = true;
  LeaveBusy();
  ForgetJob();
  KillTimer(hwnd, 2);
  KillTimer(hwnd, 3);
  HINSTANCE instance = App().instance;
  if (App().full_view) ChangeBtn(instance, hwnd, IDC_SYNCUPD, "b_syncu");
  ChangeBtn(instance, hwnd, IDC_REFRESH, "b_reload");
  ShowMessage("Transaction cancelled at your request.", "Velopak", kMsgIconInformation);
}

// While an operation is busy, Exit only cancels it and the window stays open. Otherwise, in the
// full view a window where no marking command ran writes lastmode -1, which StartMode treats as
// absent so the saved mode is used instead. It then ends with result 0, where the view-changing
// commands below end with 1.
void OnExit(HWND hwnd, int id, int code) {
  if (Busy().busy) {
    OnCancel(hwnd, id, code);
    return;
  }
  if (!Main().used && App().full_view) WriteSetting("lastmode", "-1");
  EndDialog(hwnd, 0);
}

// Relists the zip side first, then the working side.
void OnRefresh(HWND, int, int) {
  ListZipSide();
  ListWorkingSide();
}

// "Sort by size" (folder-size mode 2) and "Sort by date" (mode 3).
void OnSortFiles(HWND hwnd, int id, int) {
  // IDC_SIZES selects folder-size mode 2, and every other id routed here (only IDC_DATES in the
  // table) selects mode 3; the working side is relisted so the new order shows.
  SetFolderSizeMode(hwnd, id == IDC_SIZES ? 2 : 3);
  ListWorkingSide();
}

// File, open: a zip anywhere becomes the zip folder's selected zip and opens in the content list.
void OnOpenZip(HWND hwnd, int, int) {
  std::string path;
  if (!CommonFileDialog('o', hwnd, path, Main().zipdir)) return;
  SplitResult parts = SplitPath(path);
  // The zip folder changes before the zip opens, so the bare name from SplitPath is looked up in
  // the folder just chosen.
  SetZipFolder(parts.folder);
  OpenZipInContentList(hwnd, parts.name);
}

// File, open: a folder for the zip side (276) or the working side (277).
void OnOpenFolder(HWND hwnd, int id, int) {
  bool left = id == IDM_OPEN_LEFT_FOLDER;
  std::string folder;
  // The picker starts in the current folder of the side being changed.
  if (!CommonFileDialog('f', hwnd, folder, left ? Main().zipdir : Main().workdir)) return;
  if (left)
    SetZipFolder(folder);
  else
    SetWorkingFolder(folder);
}

// "describe": desc.exe edits the description of the file named in info line 108.
void OnDescribe(HWND hwnd, int, int) {
  std::string name = zip::StartDescribe(hwnd, App().program_folder);
  // An empty name means nothing was started, so an earlier pending describe is kept as it is.
  if (!name.empty()) Main().describe_pending = name;
}

// Posted while drawing a drive entry whose free space cannot be read.
void OnDriveNotReady(HWND, int, int) {
  std::string text = "Drive [- -] is not ready.";
  // The letter goes between the two dashes.
  char letter = char(toupper(static_cast<unsigned char>(g_command_lparam & 0xff)));
  // Index 8 is the space between the dashes, so a letter c gives "Drive [-C-] is not ready."
  if (letter) text[8] = letter;
  ShowMessage(text, "Velopak", kMsgIconExclamation);
}

// Returns the text of the selected row, or an empty string when no row is selected or the length
// query fails (CB_ERR is negative).
std::string ComboSelection(HWND combo) {
  int sel = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (sel < 0) return {};
  LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, sel, 0);
  if (n < 0) return {};
  // One extra byte holds the terminating null that CB_GETLBTEXT writes; the resize then drops it.
  std::string s(n + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, sel, LPARAM(s.data()));
  s.resize(n);
  return s;
}

void OnPathCombo(HWND hwnd, int id, int code) {
  if (code != CBN_SELCHANGE) return;
  std::string path = ComboSelection(GetDlgItem(hwnd, id));
  // An empty selection changes neither folder.
  if (path.empty()) return;
  if (id == IDC_WORKPATH)
    SetWorkingFolder(path);
  else
    SetZipFolder(path);
}

// On a double click, asks which folder the clicked row of the file list (working side) or the zip
// list (zip side) leads to, and moves that side there.
void OpenFolderEntry(HWND hwnd, int list_id) {
  bool work = list_id == IDC_FILELIST;
  std::optional<std::string> target = OpenEntryTarget(hwnd, list_id, work ? Main().workdir : Main().zipdir);
  if (!target || target->empty()) return;
  std::string next = *target;
  // A folder that cannot be entered gives way to its nearest ancestor that can.
  for (int followed = 0; followed < 8; ++followed) {
    std::string reachable = NearestEnterableFolder(next);
    // When not even an ancestor can be entered, the side stays where it was.
    if (reachable.empty()) return;
    if (work)
      SetWorkingFolder(reachable);
    else
      SetZipFolder(reachable);
    // When the folder just entered is itself a shortcut to another folder, the next pass goes to
    // its target; otherwise the walk ends here.
    std::optional<std::string> link = FollowFolderShortcut(reachable);
    if (!link) return;
    next = *link;
  }
}

// Serves every list in the IDC_FILELIST–IDC_CONTENTLIST range. The content list has its own
// selection and double-click handlers, and the other lists share the folder-entry double click.
void OnList(HWND hwnd, int id, int code) {
  if (id == IDC_CONTENTLIST) {
    if (code == LBN_SELCHANGE) OnContentListSelection(hwnd);
    if (code == LBN_DBLCLK) OnContentDoubleClick(hwnd);
    return;
  }
  if (code == LBN_SELCHANGE && id == IDC_ZIPLIST) OnZipListSelection(hwnd);
  if (code == LBN_DBLCLK) OpenFolderEntry(hwnd, id);
  if (code == LBN_SELCHANGE && id == IDC_FILELIST) ShowCurrentFileInfo(hwnd);
}

void OnFilter(HWND hwnd, int, int code) {
  // A pick from the drop-down, typing in the edit and losing focus each call ApplyFilterCombo with
  // their own pair of flags.
  if (code == CBN_SELCHANGE) ApplyFilterCombo(hwnd, true, false);
  if (code == CBN_EDITCHANGE) ApplyFilterCombo(hwnd, false, false);
  if (code == CBN_KILLFOCUS) ApplyFilterCombo(hwnd, false, true);
}

void OnEnter(HWND hwnd, int, int) {
  HWND filter = GetDlgItem(hwnd, IDC_FILTER);
  HWND focus = GetFocus();
  // IsChild also covers the combo's own edit box, which is where the focus usually is while typing
  // a filter. Enter anywhere else does nothing.
  if (filter && focus && (focus == filter || IsChild(filter, focus))) ApplyFilterCombo(hwnd, false, true);
}

void OnModeSelector(HWND hwnd, int, int code) {
  switch (code) {
    case CBN_SELCHANGE: {
      // The selector's row index is the mode number, because the selector lists the modes in Mode
      // order.
      int sel = int(SendDlgItemMessageA(hwnd, IDC_MODE, CB_GETCURSEL, 0, 0));
      if (sel >= 0) ApplyMode(hwnd, sel, true);
      return;
    }
    case CBN_DROPDOWN:
      // Balloons are switched off while the list is dropped down and restored from the Balloons
      // setting on close-up, so a balloon never covers the open list.
      Hover().balloons = false;
      HideBalloon();
      return;
    case CBN_CLOSEUP:
      Hover().balloons = SettingInt("Balloons") == 1;
      return;
    default:
      return;
  }
}

void OnModeMenu(HWND hwnd, int id, int) {
  // The mode menu ids run consecutively in mode order, so IDM_MODE_ZIP + 3 gives mode 3 (Split).
  ApplyMode(hwnd, id - IDM_MODE_ZIP, false);
}

void OnModeDefaultCommand(HWND hwnd, int, int) {
  OnModeDefault(hwnd);
}

void Toggle(HWND hwnd, const char* key, int menu_id) {
  // Any stored value other than 1, including an absent one, counts as off. Toggling therefore
  // gives "1", and a second toggle gives "0".
  bool on = SettingInt(key) != 1;
  WriteSetting(key, on ? "1" : "0");
  CheckMenuId(hwnd, menu_id, on);
}

void OnTips(HWND hwnd, int, int) {
  Toggle(hwnd, "Tips", IDM_TIPS);
  // Turning tips on or off also erases the CloneHelp and SyncModeConf settings.
  EraseSetting("CloneHelp");
  EraseSetting("SyncModeConf");
}

void OnBalloons(HWND hwnd, int, int) {
  Toggle(hwnd, "Balloons", IDM_BALLOONS);
  Hover().balloons = SettingInt("Balloons") == 1;
}

void OnPrompt(HWND hwnd, int id, int) {
  const char* key = id == IDM_COPYPROMPT ? "CopyPrompt" : id == IDM_OVERPROMPT ? "OverPrompt" : "SyncPrompt";
  Toggle(hwnd, key, id);
}

void OnInstallHelper(HWND hwnd, int id, int) {
  // The two menu items act as a radio pair: the chosen one is checked and the other unchecked.
  WriteSetting("ihelp", id == IDM_IHELP_ON ? "1" : "0");
  CheckMenuId(hwnd, IDM_IHELP_ON, id == IDM_IHELP_ON);
  CheckMenuId(hwnd, IDM_IHELP_OFF, id == IDM_IHELP_OFF);
}

void OnFont(HWND hwnd, int id, int) {
  OnFontCommand(hwnd, id);
}

void OnSelectStyle(HWND hwnd, int id, int) {
  // IDM_SELECT_EXTENDED gives style 1; every other id in its range gives 0.
  int style = id == IDM_SELECT_EXTENDED ? 1 : 0;
  WriteSettingInt("SelectStyle", style);
  App().select_style = style;
  // Rebuild the same view with the other list style.
  App().full_view = !App().full_view;
  // Result 1, as with OnSwitchView and OnResetSize, ends the window for it to be rebuilt rather
  // than closing the program.
  EndDialog(hwnd, 1);
}

void OnViewOption(HWND hwnd, int id, int) {
  // The View setting stores the offset from IDM_VIEW_FULL, and all items of the range are
  // re-checked so that only the chosen one shows a check.
  WriteSettingInt("View", id - IDM_VIEW_FULL);
  for (int i = IDM_VIEW_FULL; i <= IDM_VIEW_ZIPFILES; ++i) CheckMenuId(hwnd, i, i == id);
  // Only choosing the container view from the full view closes the window; the other choices take
  // effect through the setting alone.
  if (id == IDM_VIEW_CONTAINER && App().full_view) EndDialog(hwnd, 1);
}

void OnSwitchView(HWND hwnd, int, int) {
  EndDialog(hwnd, 1);
}

void OnResetSize(HWND hwnd, int, int) {
  // Clears both saved positions, the cascade offset (WindowVary) and the splitter delta, so the
  // next window gets the default size and place.
  WriteSetting("WindowPosA", "");
  WriteSetting("WindowPosB", "");
  WriteSetting("WindowVary", "0");
  WriteSetting("WindowLeftDelta", "0");
  App().full_view = !App().full_view;
  EndDialog(hwnd, 1);
}

// A row covers the inclusive id range first..last, so each range assumes the resource ids of its
// commands are consecutive.
struct CommandEntry {
  int first, last;
  Handler handler;
};

// Ids not listed here belong to later features and do nothing yet.
constexpr CommandEntry kCommands[] = {
    {IDM_ENTER, IDM_ENTER, OnEnter},
    {IDM_ESCAPE, IDM_ESCAPE, OnCancel},
    {IDM_CANCEL, IDM_CANCEL, OnCancel},
    {IDC_FILELIST, IDC_CONTENTLIST, OnList},
    {IDC_WORKPATH, IDC_ZIPPATH, OnPathCombo},
    {IDC_FILTER, IDC_FILTER, OnFilter},
    {IDC_MODE, IDC_MODE, OnModeSelector},
    {IDC_REFRESH, IDC_REFRESH, OnRefresh},
    {IDC_DATES, IDC_DATES, OnSortFiles},
    {IDC_SIZES, IDC_SIZES, OnSortFiles},
    {IDM_DRIVE_NOT_READY, IDM_DRIVE_NOT_READY, OnDriveNotReady},
    {IDC_DESCRIBE, IDC_DESCRIBE, OnDescribe},
    {IDM_OPEN_ZIP, IDM_OPEN_ZIP, OnOpenZip},
    {IDM_OPEN_LEFT_FOLDER, IDM_OPEN_RIGHT_FOLDER, OnOpenFolder},
    {IDM_MODE_ZIP, IDM_MODE_MIME, OnModeMenu},
    {IDM_TIPS, IDM_TIPS, OnTips},
    {IDM_BALLOONS, IDM_BALLOONS, OnBalloons},
    {IDM_BOLD, IDM_LARGER, OnFont},
    {IDM_SMALLER, IDM_SYSFONT, OnFont},
    {IDM_SELECT_ONECLICK, IDM_SELECT_EXTENDED, OnSelectStyle},
    {IDM_IHELP_OFF, IDM_IHELP_ON, OnInstallHelper},
    {IDM_VIEW_FULL, IDM_VIEW_ZIPFILES, OnViewOption},
    {IDM_RESETSIZE, IDM_RESETSIZE, OnResetSize},
    {IDM_COPYPROMPT, IDM_SYNCPROMPT, OnPrompt},
    {IDC_FULLVIEW, IDC_FULLVIEW, OnSwitchView},
    {IDC_EXIT, IDC_EXIT, OnExit},
    {IDM_MODEDEFAULT, IDM_MODEDEFAULT, OnModeDefaultCommand},
    // Zip and unzip jobs, memorized transactions, viewing entries, the install helper.
    {IDC_ZIP, IDC_UNZIP, OnZipJobCommand},
    {IDM_FIX, IDM_ZIPOPTIONS, OnZipJobCommand},
    {IDM_UNZIPOPTIONS, IDM_UNZIPOPTIONS, OnZipJobCommand},
    {IDM_REMOVEDRAG, IDM_REMOVEDRAG, OnZipJobCommand},
    {IDM_NEWZIP, IDM_NEWZIP, OnZipJobCommand},
    {IDC_REMOVE, IDC_REMOVE, OnZipJobCommand},
    {IDM_SYNCREMOVE, IDM_SYNCREMOVE, OnZipJobCommand},
    {IDM_UNZIPRUN, IDM_UNZIPRUN, OnZipJobCommand},
    {IDM_MEMORIZED, IDM_MEMORIZED_LAST, OnZipJobCommand},
};

// The path combos, the mode selector and the filter never hide the balloon, since they send
// notifications while in use. Other controls hide it on code 0 or 1; for example, id 140 hides it
// for any code.
bool HidesBalloon(int id, int code) {
  if (id == IDC_WORKPATH || id == IDC_ZIPPATH || id == IDC_MODE || id == IDC_FILTER) return false;
  return code == 0 || code == 1 || (id >= 138 && id <= 300);
}

}  // namespace

void OnCommand(HWND hwnd, int id, int code, HWND control) {
  MainWindow& w = Main();
  // Counters are updated for every id, even ids with no table row.
  ++w.command_count;
  w.last_command = id;
  // Handlers get only (hwnd, id, code), so the lParam is kept here for those that need it, such as
  // the drive letter of OnDriveNotReady.
  g_command_lparam = reinterpret_cast<LPARAM>(control);
  if (HidesBalloon(id, code)) HideBalloon();
  // The used mark is set before the handler runs, so a handler already sees it.
  if (MarksUsed(id, code)) w.used = true;
  // Linear scan in table order: the first row whose range holds the id wins, and ids with no row
  // are silently ignored.
  for (const CommandEntry& e : kCommands) {
    if (id >= e.first && id <= e.last) {
      e.handler(hwnd, id, code);
      return;
    }
  }
}

}  // namespace vp
