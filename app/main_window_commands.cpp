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

namespace vp {
namespace {

using Handler = void (*)(HWND hwnd, int id, int code);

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

void OnExit(HWND hwnd, int id, int code) {
  if (Busy().busy) {
    OnCancel(hwnd, id, code);
    return;
  }
  if (!Main().used && App().full_view) WriteSetting("lastmode", "-1");
  EndDialog(hwnd, 0);
}

void OnRefresh(HWND, int, int) {
  ListZipSide();
  ListWorkingSide();
}

std::string ComboSelection(HWND combo) {
  int sel = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (sel < 0) return {};
  LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, sel, 0);
  if (n < 0) return {};
  std::string s(n + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, sel, LPARAM(s.data()));
  s.resize(n);
  return s;
}

void OnPathCombo(HWND hwnd, int id, int code) {
  if (code != CBN_SELCHANGE) return;
  std::string path = ComboSelection(GetDlgItem(hwnd, id));
  if (path.empty()) return;
  if (id == IDC_WORKPATH)
    SetWorkingFolder(path);
  else
    SetZipFolder(path);
}

void OpenFolderEntry(HWND hwnd, int list_id) {
  bool work = list_id == IDC_FILELIST;
  std::optional<std::string> target = OpenEntryTarget(hwnd, list_id, work ? Main().workdir : Main().zipdir);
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
  if (code == CBN_SELCHANGE) ApplyFilterCombo(hwnd, true, false);
  if (code == CBN_EDITCHANGE) ApplyFilterCombo(hwnd, false, false);
  if (code == CBN_KILLFOCUS) ApplyFilterCombo(hwnd, false, true);
}

void OnEnter(HWND hwnd, int, int) {
  HWND filter = GetDlgItem(hwnd, IDC_FILTER);
  HWND focus = GetFocus();
  if (filter && focus && (focus == filter || IsChild(filter, focus))) ApplyFilterCombo(hwnd, false, true);
}

void OnModeSelector(HWND hwnd, int, int code) {
  switch (code) {
    case CBN_SELCHANGE: {
      int sel = int(SendDlgItemMessageA(hwnd, IDC_MODE, CB_GETCURSEL, 0, 0));
      if (sel >= 0) ApplyMode(hwnd, sel, true);
      return;
    }
    case CBN_DROPDOWN:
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
  ApplyMode(hwnd, id - IDM_MODE_ZIP, false);
}

void OnModeDefaultCommand(HWND hwnd, int, int) {
  OnModeDefault(hwnd);
}

void Toggle(HWND hwnd, const char* key, int menu_id) {
  bool on = SettingInt(key) != 1;
  WriteSetting(key, on ? "1" : "0");
  CheckMenuId(hwnd, menu_id, on);
}

void OnTips(HWND hwnd, int, int) {
  Toggle(hwnd, "Tips", IDM_TIPS);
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
  WriteSetting("ihelp", id == IDM_IHELP_ON ? "1" : "0");
  CheckMenuId(hwnd, IDM_IHELP_ON, id == IDM_IHELP_ON);
  CheckMenuId(hwnd, IDM_IHELP_OFF, id == IDM_IHELP_OFF);
}

void OnFont(HWND hwnd, int id, int) {
  OnFontCommand(hwnd, id);
}

void OnSelectStyle(HWND hwnd, int id, int) {
  int style = id == IDM_SELECT_EXTENDED ? 1 : 0;
  WriteSettingInt("SelectStyle", style);
  App().select_style = style;
  // Rebuild the same view with the other list style.
  App().full_view = !App().full_view;
  EndDialog(hwnd, 1);
}

void OnViewOption(HWND hwnd, int id, int) {
  WriteSettingInt("View", id - IDM_VIEW_FULL);
  for (int i = IDM_VIEW_FULL; i <= IDM_VIEW_ZIPFILES; ++i) CheckMenuId(hwnd, i, i == id);
  if (id == IDM_VIEW_CONTAINER && App().full_view) EndDialog(hwnd, 1);
}

void OnSwitchView(HWND hwnd, int, int) {
  EndDialog(hwnd, 1);
}

void OnResetSize(HWND hwnd, int, int) {
  WriteSetting("WindowPosA", "");
  WriteSetting("WindowPosB", "");
  WriteSetting("WindowVary", "0");
  WriteSetting("WindowLeftDelta", "0");
  App().full_view = !App().full_view;
  EndDialog(hwnd, 1);
}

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
    {IDM_SYNCREMOVE, IDM_SYNCVIEW, OnZipJobCommand},
    {IDM_UNZIPRUN, IDM_UNZIPRUN, OnZipJobCommand},
    {IDM_MEMORIZED, IDM_MEMORIZED_LAST, OnZipJobCommand},
};

bool HidesBalloon(int id, int code) {
  if (id == IDC_WORKPATH || id == IDC_ZIPPATH || id == IDC_MODE || id == IDC_FILTER) return false;
  return code == 0 || code == 1 || (id >= 138 && id <= 300);
}

}  // namespace

void OnCommand(HWND hwnd, int id, int code, HWND control) {
  MainWindow& w = Main();
  ++w.command_count;
  w.last_command = id;
  if (HidesBalloon(id, code)) HideBalloon();
  if (MarksUsed(id, code)) w.used = true;
  for (const CommandEntry& e : kCommands) {
    if (id >= e.first && id <= e.last) {
      e.handler(hwnd, id, code);
      return;
    }
  }
}

}  // namespace vp
