// The main window: a modal dialog of class "VPWinDlgClass" whose messages go to small handlers.
#include "app/jobs/jobs.h"
#include "app/listing/zip_content.h"
#include "app/shell/main_window.h"
#include "app/sync/sync.h"
#include "app/window/window.h"

#include <shellapi.h>
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "app/dragdrop/dragdrop.h"
#include "app/files/files.h"
#include "app/launch/launcher.h"
#include "app/listing/listing.h"
#include "app/mail/mail_mode.h"
#include "app/model/shell_model.h"
#include "app/parts/parts.h"
#include "app/shell/app.h"
#include "app/widgets/flat_buttons.h"
#include "app/widgets/hover_help.h"
#include "app/window/commands.h"
#include "core/text.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/message_box.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {

// Function-local static: built on first call and shared by everything that reads the window's
// state. It outlives any one window, which is why OnInitDialog and WM_DESTROY reset its fields by
// hand.
MainWindow& Main() {
  static MainWindow window;
  return window;
}

// Works by command id on the window's menu bar, so the same call serves items in any submenu.
void CheckMenuId(HWND hwnd, int id, bool checked) {
  CheckMenuItem(GetMenu(hwnd), UINT(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

namespace {

// Room left between the lists and the info panel frame for the etched frames.
constexpr int kFrameGap = 4;

// Always the first four filter entries, ahead of the saved filters filter_a to filter_e.
constexpr const char* kFixedFilters[] = {"ALL", "exe", "txt,doc", "bmp,tif,avi,fli"};

// Adds a path at most once: an existing exact match, found with the case-insensitive
// CB_FINDSTRINGEXACT searching from the start (WPARAM -1), is not added again. Empty paths are
// skipped.
void AddComboHistory(HWND combo, const std::string& path) {
  if (path.empty()) return;
  if (SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(path.c_str())) == CB_ERR)
    SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(path.c_str()));
}

// A control's rectangle in the dialog's client coordinates. It is all zeros when the id has no
// control, which callers detect with r.right > 0.
RECT ClientRectOf(HWND hwnd, int id) {
  RECT r{};
  if (HWND item = GetDlgItem(hwnd, id)) {
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

// The lists end above the info panel frame, so that frame and the lists' etched frames stay whole.
void TrimListsAboveInfoPanel(HWND hwnd) {
  RECT frame = ClientRectOf(hwnd, IDC_INFOFRAME);
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST}) {
    RECT r = ClientRectOf(hwnd, id);
    // Only lists reaching below frame.top - kFrameGap shrink, keeping their top. With the frame
    // top at 400 and a gap of 4, a list from 50 to 420 becomes 346 high and ends at 396.
    if (r.bottom > frame.top - kFrameGap && r.right > 0)
      SetWindowPos(GetDlgItem(hwnd, id), nullptr, 0, 0, r.right - r.left, frame.top - kFrameGap - r.top,
                   SWP_NOMOVE | SWP_NOZORDER);
  }
}

void CreateFlatButtons(HWND hwnd) {
  HINSTANCE instance = App().instance;
  struct Button {
    int id;
    const char* bitmap;
  };
  // kBoth buttons exist in both views; kContainer ones only in the container view, kFull ones only
  // in the full view. A null bitmap is handed to InitBtn as it is.
  static constexpr Button kBoth[] = {
      {IDC_CLEAR, "b_clear"}, {IDC_NEW, "b_newdir"},     {IDC_REMOVE, "b_remov"},
      {IDC_EXIT, "b_exit"},   {IDC_REFRESH, "b_reload"},
  };
  static constexpr Button kContainer[] = {{IDC_FULLVIEW, "b_ctls"}, {IDC_ZIPFOLDERICON, "g_ofolder"}};
  static constexpr Button kFull[] = {
      {IDC_DATES, "b_dates"},
      {IDC_DESCRIBE, "b_desc"},
      {IDC_INVERT, "b_invert"},
      {IDC_SIZES, "b_sizes"},
      {IDC_SYNCUPD, "b_syncu"},
      {IDC_ZIP, "b_zip"},
      {IDC_UNZIP, "b_unzip"},
      {IDC_DELETE, "b_delete"},
      {IDC_TOZIPSIDE, "b_left"},
      {IDC_TOWORKSIDE, "b_right"},
      {IDC_PRINT, "b_print"},
      {IDC_MULTI, "b_find"},
      {IDC_KEY, "b_wizard"},
      {IDC_SEND, nullptr},
      {IDC_ZIPFOLDERICON, "g_ofolder"},
      {IDC_WORKFOLDERICON, "g_ofolder"},
  };
  for (const Button& b : kBoth) InitBtn(instance, hwnd, b.id, b.bitmap);
  if (App().full_view) {
    for (const Button& b : kFull) InitBtn(instance, hwnd, b.id, b.bitmap);
    // In the full view the find and wizard buttons carry alternate commands, and the context
    // command starts as find.
    AltBtnID(IDC_MULTI, IDM_FIND);
    AltBtnID(IDC_KEY, IDM_CLONEWIZARD);
    Main().context_command = IDM_FIND;
  } else {
    for (const Button& b : kContainer) InitBtn(instance, hwnd, b.id, b.bitmap);
  }
}

void FillSelectors(HWND hwnd) {
  HWND mode = GetDlgItem(hwnd, IDC_MODE);
  // Mode entries are added in mode order, so combo index i is mode i.
  for (int i = 0; i < kModeCount; ++i) SendMessageA(mode, CB_ADDSTRING, 0, LPARAM(ModeAt(i).selector_text));
  HWND filter = GetDlgItem(hwnd, IDC_FILTER);
  for (const char* f : kFixedFilters) SendMessageA(filter, CB_ADDSTRING, 0, LPARAM(f));
  // The saved filters filter_a to filter_e follow the fixed ones, and empty settings add nothing.
  // Selecting index 0 then picks "ALL".
  for (char c = 'a'; c <= 'e'; ++c) {
    std::string value = SettingText(std::string("filter_") + c);
    if (!value.empty()) SendMessageA(filter, CB_ADDSTRING, 0, LPARAM(value.c_str()));
  }
  SendMessageA(filter, CB_SETCURSEL, 0, 0);
  if (filter) {
    // Drop-down height of 24 list lines.
    RECT r = ClientRectOf(hwnd, IDC_FILTER);
    int line = int(SendMessageA(filter, CB_GETITEMHEIGHT, 0, 0));
    // A combo's window height includes its drop-down. Adding 24 item heights (24 × 16 = 384 pixels
    // for 16-pixel items) lets the list open that far.
    SetWindowPos(filter, nullptr, 0, 0, r.right - r.left, (r.bottom - r.top) + 24 * line, SWP_NOMOVE | SWP_NOZORDER);
  }
}

// Each check mirrors a stored setting, where 1 means on. View checks one of three consecutive ids
// from IDM_VIEW_FULL: a View of 1 checks IDM_VIEW_FULL + 1 only, and a value outside 0-2 checks
// none.
void SetMenuChecks(HWND hwnd) {
  bool ihelp = SettingInt("ihelp") == 1;
  CheckMenuId(hwnd, IDM_IHELP_ON, ihelp);
  CheckMenuId(hwnd, IDM_IHELP_OFF, !ihelp);
  CheckMenuId(hwnd, IDM_TIPS, SettingInt("Tips") == 1);
  CheckMenuId(hwnd, IDM_BALLOONS, SettingInt("Balloons") == 1);
  int view = SettingInt("View");
  for (int i = 0; i < 3; ++i) CheckMenuId(hwnd, IDM_VIEW_FULL + i, i == view);
  int style = SettingInt("SelectStyle");
  CheckMenuId(hwnd, IDM_SELECT_ONECLICK, style == 0);
  CheckMenuId(hwnd, IDM_SELECT_EXTENDED, style == 1);
  CheckMenuId(hwnd, IDM_COPYPROMPT, SettingInt("CopyPrompt") == 1);
  CheckMenuId(hwnd, IDM_OVERPROMPT, SettingInt("OverPrompt") == 1);
  CheckMenuId(hwnd, IDM_SYNCPROMPT, SettingInt("SyncPrompt") == 1);
  SettingInt("AutoOverwrite");
  Main().mail_available = SystemSettingInt("Mail", "MAPI") == 1;
  // The description item is enabled only when desc.exe sits in the program folder.
  bool desc = FileExists(JoinPath(App().program_folder, "desc.exe"));
  EnableMenuItem(GetMenu(hwnd), IDM_DESCRIPTION, MF_BYCOMMAND | (desc ? MF_ENABLED : MF_GRAYED));
}

// Runs for every build of the window. The shared MainWindow fields are reset first because a
// rebuild reuses the same object.
void OnInitDialog(HWND hwnd) {
  MainWindow& w = Main();
  AppState& app = App();
  w.hwnd = hwnd;
  w.initialised = false;
  w.used = false;
  w.content_hidden = false;
  w.context_command = 0;
  w.command_count = 0;
  w.dispatch_count = 0;
  w.last_dispatched = 0;
  w.dispatched.clear();
  w.popup_context = 0;
  w.last_clicked = 0;
  w.client = {};
  SetMessageOwner(hwnd);
  SetWindowTextA(hwnd, "Velopak");
  DragAcceptFiles(hwnd, TRUE);
  RegisterDropTarget(hwnd);
  // 1. Fonts.
  BuildFonts(hwnd);
  // 2-4. Scaled layout, splitter origin, saved position.
  ApplyScaledLayout(hwnd);
  // Trims after scaling, so the lists end above the frame at its scaled place, and before
  // RecordListRects, so the trimmed rectangles are the ones recorded.
  TrimListsAboveInfoPanel(hwnd);
  RecordListRects(hwnd);
  RestoreWindowPosition(hwnd);
  // 5. Flat buttons and help balloons.
  CreateFlatButtons(hwnd);
  RegisterBalloonClass(app.instance);
  Hover().balloons = SettingInt("Balloons") == 1;
  Hover().info_line_id = IDC_INFO2;
  SubclassLists(hwnd);
  InstallKeyWatch(hwnd);
  // 6-7. Mode selector and filter combo.
  FillSelectors(hwnd);
  // The start mode depends on the last and saved modes, the view, and whether a command line was
  // given.
  Mode mode = StartMode(SettingInt("lastmode"), SettingInt("mode"), app.full_view, app.had_command_line);
  ApplyMode(hwnd, mode, false);
  // 8. Check marks and what the machine offers.
  SetMenuChecks(hwnd);
  // 9. Path histories, then the folders and the command line.
  AddComboHistory(GetDlgItem(hwnd, IDC_WORKPATH), SettingText("PrevWorkdir"));
  AddComboHistory(GetDlgItem(hwnd, IDC_ZIPPATH), SettingText("PrevZipdir"));
  InitJobsForWindow(hwnd);
  // What follows a job belongs to the features that asked for it.
  EntryViewer() = [](HWND h, const std::string& entry, const std::string& command) {
    Job().launch_template = command;
    ViewEntryPath(h, entry);
  };
  ListRowMarks() = {ClipboardOffer, DropRowOf};
  ContentFollowUps() = {ListAttachments, ShowAttachmentInfo, OnZipListed};
  // While busy, the exit button shows the cancel bitmap.
  Busy().shown = [](HWND h, bool busy) { ChangeBtn(App().instance, h, IDC_EXIT, busy ? "b_cancel" : "b_exit"); };
  FollowUps() = {[](HWND h) { ResumeSplitAfterZip(h); }, OnSyncJobDone,
                 [] {
                   DropSyncJobs();
                   ForgetPendingSplit();
                 }};
  // Set only once the hooks above are in place; until then the window counts as not initialised.
  w.initialised = true;
  // An empty working folder means the command line decides the folders. Otherwise the window keeps
  // its folders, relists both sides and starts with the content list hidden.
  if (w.files.folder.empty()) {
    InterpretStartCommandLine();
  } else {
    ListZipSide();
    ListWorkingSide();
    HideContentList();
    // A rebuilt window goes on reading the start-up mailslot.
    if (app.mailslot) SetTimer(hwnd, IDT_POLLMAILSLOT, 500, nullptr);
  }
  app.first_build = false;
}

void OnTimer(HWND hwnd, UINT_PTR id) {
  // Sync timers are offered first; any id OnSyncTimer does not take falls through to the switch.
  if (OnSyncTimer(hwnd, id)) return;
  switch (id) {
    // One-shot: marks the start-up tip as due for the next hover tick, then polls the mailslot
    // after 500 ms.
    case IDT_STARTMAILSLOT:
      KillTimer(hwnd, id);
      Hover().tip_due = true;
      SetTimer(hwnd, IDT_POLLMAILSLOT, 500, nullptr);
      return;
    case IDT_POLLMAILSLOT:
      // Killed before each poll, so another poll follows only if the timer is set again.
      KillTimer(hwnd, id);
      PollStartupMailslot(hwnd);
      return;
    case IDT_HOVER:
      // Every hover tick (300 ms, set in OnActivate) refreshes the context buttons and looks for
      // help on controls 101 to 300.
      UpdateContextButtons(hwnd);
      HoverTick(App().instance, hwnd, 101, 300);
      return;
    case IDT_CLIPREFRESH:
      OnClipboardRefresh(hwnd);
      return;
    case IDT_DROPREFRESH:
      // One-shot relist of both sides.
      KillTimer(hwnd, id);
      ListZipSide();
      ListWorkingSide();
      return;
    case IDT_OPENPENDINGZIP:
      OpenPendingZip(hwnd);
      return;
    case IDT_LAUNCHED:       // update-after-view check
    case IDT_EXTERNAL1:      // a program started from a temp file has ended
    case IDT_EXTERNAL2:      // a companion program has ended
    case IDT_INSTALLHELPER:  // install-helper offer
    case IDT_JOBWATCH:       // a watched companion program may have ended
      OnJobTimer(hwnd, id);
      return;
    // IDT_PUMP and any unknown id are killed so they stop firing.
    case IDT_PUMP:
    default:
      KillTimer(hwnd, id);
      return;
  }
}

void OnActivate(HWND hwnd, WPARAM wp) {
  // Hover help runs only while the window is active. Deactivation stops the tick and hides the
  // balloon with first_id 0; activation restarts the 300 ms tick.
  if (LOWORD(wp) == WA_INACTIVE) {
    // view_left is set only when a view had been opened.
    if (Job().view_opened) Job().view_left = true;
    KillTimer(hwnd, IDT_HOVER);
    HoverTick(App().instance, hwnd, 0, 0);
  } else {
    SetTimer(hwnd, IDT_HOVER, 300, nullptr);
    OnJobActivation(hwnd);
    // Back from desc.exe: show what was written.
    MainWindow& w = Main();
    // describe_pending names a file to show once the window is active again; clearing it shows the
    // file only once.
    if (!w.describe_pending.empty()) {
      ShowFileDescription(hwnd, w.describe_pending);
      w.describe_pending.clear();
    }
  }
}

// The rows of `list` for another process (see VPM_QUERY_ROWS).
LRESULT WriteRowsForQuery(HWND list, DWORD pid) {
  // The mapping is named after the pid in lp. Its first 8 bytes give the block size the caller
  // offers, and the rows follow as texts each ended by a zero byte, empty for a row without data.
  // The return value is the size of the rows whether or not they fit, or -1 when there is no list,
  // mapping or view.
  if (!list) return -1;
  std::string name = "Local\\VelopakRows." + std::to_string(pid);
  KernelHandle map(OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str()));
  if (!map) return -1;
  auto* view = static_cast<char*>(MapViewOfFile(map.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  if (!view) return -1;
  // The block's first bytes say how big it is; what the mapping really holds bounds that, since
  // any process may name a block so.
  uint64_t capacity = 0;
  memcpy(&capacity, view, sizeof capacity);
  MEMORY_BASIC_INFORMATION info{};
  // When VirtualQuery fails, capacity becomes 0 and nothing is written. RegionSize is counted from
  // the view's start.
  if (!VirtualQuery(view, &info, sizeof info)) capacity = 0;
  capacity = std::min<uint64_t>(capacity, info.RegionSize);
  std::string rows;
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const panes::PaneRow* row = PaneRowAt(list, i);
    if (row) rows += row->text;
    rows += '\0';
  }
  // Rows are written only when they fit with the header. With a capacity of 4096, up to 4088 bytes
  // of rows are written; otherwise the block is left unchanged.
  if (rows.size() + sizeof capacity <= capacity) memcpy(view + sizeof capacity, rows.data(), rows.size());
  UnmapViewOfFile(view);
  return LRESULT(rows.size());
}

// Answers the VPM_QUERY_* messages. An unknown state key gives -1 and an unknown message gives 0.
LRESULT OnQuery(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MainWindow& w = Main();
  switch (msg) {
    case VPM_QUERY_BUTTON: {
      std::string name;
      if (!FlatButtonInfo(hwnd, int(wp), &name, nullptr)) return -1;
      // The button's bitmap name is turned into a number by BitmapNumber; -1 when wp names no flat
      // button.
      return BitmapNumber(name);
    }
    case VPM_QUERY_BUTTONCMD: {
      int command = 0;
      return FlatButtonInfo(hwnd, int(wp), nullptr, &command) ? command : -1;
    }
    case VPM_QUERY_STATE:
      switch (wp) {
        case VPQ_MODE:
          return static_cast<LRESULT>(w.mode);
        case VPQ_CONTENT_HIDDEN:
          return w.content_hidden;
        case VPQ_BUSY:
          return Busy().busy;
        case VPQ_CANCEL_FLAG:
          return Busy().cancel;
        case VPQ_COMMAND_COUNT:
          return w.command_count;
        case VPQ_LAST_COMMAND:
          return w.last_command;
        case VPQ_SPLIT_FLAG:
          return w.split;
        case VPQ_USED:
          return w.used;
        case VPQ_FONT_SIZE:
          return w.font_size;
        case VPQ_BASE_UNIT:
          return w.base_unit;
        case VPQ_TIP_SHOWN:
          return Hover().tip_shown;
        case VPQ_LAST_DISPATCHED:
          return w.last_dispatched;
        case VPQ_DISPATCH_COUNT:
          return w.dispatch_count;
        case VPQ_POPUP_CONTEXT:
          return w.popup_context;
        case VPQ_PROGRESS_SHOWN:
          return ProgressDialogShown();
        case VPQ_SYNC_STATE:
          return SyncStateForQuery();
        case VPQ_DRAG_SOURCE:
          return DragSourceList();
        case VPQ_DROP_ROW:
          // The file list is checked before the zip list. A drop row comes back as MAKELONG(row,
          // list id): row 3 of the zip list gives 3 in the low word and IDC_ZIPLIST in the high
          // word.
          for (int id : {IDC_FILELIST, IDC_ZIPLIST})
            if (DropRowOf(id) >= 0) return MAKELONG(DropRowOf(id), id);
          return -1;
        case VPQ_JOB_RUNNING:
          return Job().running;
        case VPQ_INSTALLER:
          // 0 for no installer, 1 for install.exe in any case, 2 for any other name.
          return w.zip_installer.empty() ? 0 : EqualsNoCase(w.zip_installer, "install.exe") ? 1 : 2;
        default:
          return -1;
      }
    case VPM_QUERY_DROPROW:
      return DropRowAt(int(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case VPM_QUERY_MENU: {
      UINT state = GetMenuState(GetMenu(hwnd), UINT(wp), MF_BYCOMMAND);
      // GetMenuState gives -1 for an id not in the menu; otherwise the result is 1 when checked
      // and 0 when not.
      return state == UINT(-1) ? -1 : (state & MF_CHECKED) ? 1 : 0;
    }
    case VPM_QUERY_COMMAND:
      return CommandKind(int(wp));
    case VPM_QUERY_DISPATCHED: {
      auto at = w.dispatched.find(int(wp));
      return at == w.dispatched.end() ? 0 : at->second;
    }
    case VPM_QUERY_COMMAND_TABLE: {
      std::optional<CommandRange> row = CommandTableRow(size_t(wp));
      // A table row is packed with first in the low word and last in the high word; 0 past the end
      // of the table.
      return row ? MAKELONG(row->first, row->last) : 0;
    }
    case VPM_QUERY_ROWS:
      return WriteRowsForQuery(GetDlgItem(hwnd, int(wp)), DWORD(lp));
    case VPM_QUERY_ROWMARK: {
      HWND list = GetDlgItem(hwnd, int(wp));
      std::string icon = list ? OfferIcon(list, int(lp)) : std::string();
      // 2 when the offer icon's name ends with "clip", 1 for any other icon, 0 for none.
      return icon.empty() ? 0 : icon.ends_with("clip") ? 2 : 1;
    }
    case VPM_QUERY_FIRSTPAINT:
      return LRESULT(ListFirstPaint(GetDlgItem(hwnd, int(wp))));
    default:
      return 0;
  }
}

INT_PTR Answer(HWND hwnd, LRESULT value) {
  // A dialog procedure's return only says handled or not; the actual value travels in
  // DWLP_MSGRESULT, and TRUE makes the dialog manager use it.
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

}  // namespace

void ListWorkingSide() {
  MainWindow& w = Main();
  // The current file row is reset because the list is refilled.
  w.current_file_row = -1;
  FillList(w.hwnd, IDC_FILELIST, w.files.folder, w.file_filter);
  SetPathCombo(w.hwnd, IDC_WORKPATH, w.files.folder);
}

void ListZipSide() {
  MainWindow& w = Main();
  FillList(w.hwnd, IDC_ZIPLIST, w.zips.folder, App().zip_filter);
  SetPathCombo(w.hwnd, IDC_ZIPPATH, w.zips.folder);
}

void SetWorkingFolder(const std::string& folder) {
  MainWindow& w = Main();
  w.files.folder = folder;
  WriteSetting("workdir", folder);
  // The process's current directory follows the working folder, so relative paths resolve there.
  SetCurrentDirectoryA(folder.c_str());
  ListWorkingSide();
}

void SetZipFolder(const std::string& folder) {
  MainWindow& w = Main();
  w.zips.folder = folder;
  WriteSetting("zipdir", folder);
  ListZipSide();
}

void HideContentList() {
  MainWindow& w = Main();
  HWND content = GetDlgItem(w.hwnd, IDC_CONTENTLIST);
  HWND zips = GetDlgItem(w.hwnd, IDC_ZIPLIST);
  if (!content || !zips) return;
  ShowWindow(content, SW_HIDE);
  RECT zr = ClientRectOf(w.hwnd, IDC_ZIPLIST), fr = ClientRectOf(w.hwnd, IDC_INFOFRAME);
  // The zip list grows into the content list's place, down to kFrameGap above the info frame.
  SetWindowPos(zips, nullptr, 0, 0, zr.right - zr.left, fr.top - kFrameGap - zr.top, SWP_NOMOVE | SWP_NOZORDER);
  w.content_hidden = true;
  InvalidateRect(w.hwnd, nullptr, TRUE);
}

void ShowContentList() {
  MainWindow& w = Main();
  HWND content = GetDlgItem(w.hwnd, IDC_CONTENTLIST);
  HWND zips = GetDlgItem(w.hwnd, IDC_ZIPLIST);
  if (!content || !zips) return;
  RECT zr = ClientRectOf(w.hwnd, IDC_ZIPLIST), cr = ClientRectOf(w.hwnd, IDC_CONTENTLIST);
  // One row's height, the font size plus 5. With font size 12 a line is 17, so in the container
  // view the zip list is 17 high and the content starts 19 below its top.
  int line = w.font_size + 5;
  // The container view shows contents only for an open zip; otherwise the zip list keeps the room.
  if (!App().full_view && w.content.zip.empty()) return;
  // Shown already where it belongs: nothing to move or repaint (a repaint of the whole window costs
  // tens of milliseconds on every zip opened).
  bool placed = App().full_view ? zr.bottom - zr.top == std::max<int>(cr.top - zr.top, line)
                                : zr.bottom - zr.top == line && cr.top == zr.top + line + 2;
  // In the full view the zip list must end where the content begins, but never be less than a line
  // high; the container view needs the one-line zip list and a 2-pixel gap.
  if (!w.content_hidden && IsWindowVisible(content) && placed) return;
  if (App().full_view) {
    int height = std::max<int>(cr.top - zr.top, line);
    SetWindowPos(zips, nullptr, 0, 0, zr.right - zr.left, height, SWP_NOMOVE | SWP_NOZORDER);
  } else {
    SetWindowPos(zips, nullptr, 0, 0, zr.right - zr.left, line, SWP_NOMOVE | SWP_NOZORDER);
    int top = zr.top + line + 2;
    SetWindowPos(content, nullptr, cr.left, top, cr.right - cr.left, cr.bottom - top, SWP_NOZORDER);
  }
  ShowWindow(content, SW_SHOW);
  w.content_hidden = false;
  InvalidateRect(w.hwnd, nullptr, TRUE);
}

INT_PTR CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Returns TRUE for messages handled here. FALSE lets default dialog handling run as well, as for
  // activation, size, move and destroy.
  switch (msg) {
    case WM_INITDIALOG:
      OnInitDialog(hwnd);
      return TRUE;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      // Owner-drawn rows take their height from the FontSize setting each time an item is
      // measured.
      mi->itemHeight = ItemHeight(SettingInt("FontSize"));
      return TRUE;
    }
    case WM_DRAWITEM:
      DrawListEntry(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp);
      // Keyboard clicks of a flat button send the button's command.
      if (HIWORD(wp) == BN_CLICKED && lp)
        if (int command = FlatButtonCommand(reinterpret_cast<HWND>(lp))) id = command;
      OnCommand(hwnd, id, HIWORD(wp), reinterpret_cast<HWND>(lp));
      return TRUE;
    }
    case WM_TIMER:
      OnTimer(hwnd, wp);
      return TRUE;
    case WM_ACTIVATE:
      OnActivate(hwnd, wp);
      return FALSE;
    case WM_SIZE:
      OnSizeMessage(hwnd, wp, LOWORD(lp), HIWORD(lp));
      return FALSE;
    case WM_MOVE:
      OnMoveMessage(hwnd);
      return FALSE;
    case WM_PAINT:
      PaintMainWindow(hwnd);
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // Mouse messages on the dialog's own surface go to the splitter, whose result says whether
      // they were handled.
      return OnSplitterMouse(hwnd, msg, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    case WM_SETCURSOR:
      // Only when the cursor is over the dialog itself. When the splitter sets the cursor, the
      // TRUE result stops the default cursor from replacing it.
      if (reinterpret_cast<HWND>(wp) == hwnd && OnSplitterCursor(hwnd)) return Answer(hwnd, TRUE);
      return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return OnColourMessage(hwnd, msg, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_CLOSE:
      EndDialog(hwnd, 0);
      return TRUE;
    case WM_DROPFILES:
      OnDropFiles(hwnd, reinterpret_cast<HDROP>(wp));
      return TRUE;
    case kDropMessage:
      OnPendingDrop(hwnd);
      return TRUE;
    case VPM_QUERY_BUTTON:
    case VPM_QUERY_BUTTONCMD:
    case VPM_QUERY_STATE:
    case VPM_QUERY_MENU:
    case VPM_QUERY_COMMAND:
    case VPM_QUERY_DISPATCHED:
    case VPM_QUERY_COMMAND_TABLE:
    case VPM_QUERY_DROPROW:
    case VPM_QUERY_ROWS:
    case VPM_QUERY_ROWMARK:
    case VPM_QUERY_FIRSTPAINT:
      // Every query answers through DWLP_MSGRESULT, since the procedure's own return only says
      // whether the message was handled.
      return Answer(hwnd, OnQuery(hwnd, msg, wp, lp));
    case WM_DESTROY: {
      MainWindow& w = Main();
      // The shared MainWindow outlives the window, so its handle, fonts and initialised flag are
      // cleared here, after the hover and start-up timers, balloon, key hook and drop target are
      // gone; OnInitDialog sets them again on the next build.
      for (UINT_PTR t : {UINT_PTR(IDT_STARTMAILSLOT), UINT_PTR(IDT_POLLMAILSLOT), UINT_PTR(IDT_HOVER)})
        KillTimer(hwnd, t);
      HideBalloon();
      RemoveKeyWatch();
      RevokeDropTarget(hwnd);
      w.hwnd = nullptr;
      w.caption_font.reset();
      w.main_font.reset();
      w.small_font.reset();
      w.info_font.reset();
      w.initialised = false;
      SetMessageOwner(nullptr);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace vp
