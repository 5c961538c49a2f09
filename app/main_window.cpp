// The main window: a modal dialog of class "VPWinDlgClass" whose messages go to small handlers.
#include "app/main_window.h"

#include <windows.h>
#include <windowsx.h>

#include "app/app.h"
#include "app/listing/simple_listing.h"
#include "core/text.h"
#include "platform/win32/message_box.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {

// The one MainWindow every handler shares; its hwnd is set in OnInitDialog and cleared again on
// WM_DESTROY.
MainWindow& Main() {
  static MainWindow window;
  return window;
}

namespace {

// The order of the mode names gives their combo indices 0 to 4, and index 0 is selected at start.
constexpr const char* kModeNames[] = {"ZIP/UNZIP", "cmprs/expnd", "copy/browse", "split/merge", "mime/uue"};
constexpr const char* kFixedFilters[] = {"ALL", "exe", "txt,doc", "bmp,tif,avi,fli"};

// Rows grow by half of each point above 17: size 17 gives 19, size 15 gives 15+2-1=16, and size 11
// gives 10, which is raised to the floor of 15.
int ItemHeight(int font_size) {
  int h = font_size + 2 + (font_size - 17) / 2;
  return h < 15 ? 15 : h;
}

// Empty paths are skipped, and CB_FINDSTRINGEXACT matches without regard to case, so a path
// already in the history is not added twice.
void AddComboHistory(HWND combo, const std::string& path) {
  if (path.empty()) return;
  if (SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(path.c_str())) == CB_ERR)
    SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(path.c_str()));
}

void ShowPath(int combo_id, const std::string& path) {
  HWND combo = GetDlgItem(Main().hwnd, combo_id);
  AddComboHistory(combo, path);
  SetWindowTextA(combo, path.c_str());
}

// hwnd and the message owner are set before anything else, so messages shown during setup are
// owned by this window.
void OnInitDialog(HWND hwnd) {
  MainWindow& w = Main();
  AppState& app = App();
  w.hwnd = hwnd;
  SetMessageOwner(hwnd);
  SetWindowTextA(hwnd, "Velopak");
  w.font_size = SettingInt("FontSize");
  std::string face = SettingText("FaceName");
  // A negative height asks for the character height, so FontSize is the text size and not the cell
  // size.
  w.main_font.reset(CreateFontA(-w.font_size, 0, 0, 0, SettingInt("FontStyle"), 0, 0, 0, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH,
                                face.empty() ? nullptr : face.c_str()));
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST}) {
    HWND list = GetDlgItem(hwnd, id);
    SendMessageA(list, WM_SETFONT, WPARAM(w.main_font.get()), FALSE);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, ItemHeight(w.font_size));
  }
  // Columns are 120 pixels wide at font size 15 and 155 at any other size.
  SendDlgItemMessageA(hwnd, IDC_FILELIST, LB_SETCOLUMNWIDTH, w.font_size == 15 ? 120 : 155, 0);

  HWND mode = GetDlgItem(hwnd, IDC_MODE);
  for (const char* name : kModeNames) SendMessageA(mode, CB_ADDSTRING, 0, LPARAM(name));
  SendMessageA(mode, CB_SETCURSEL, 0, 0);
  HWND filter = GetDlgItem(hwnd, IDC_FILTER);
  for (const char* f : kFixedFilters) SendMessageA(filter, CB_ADDSTRING, 0, LPARAM(f));
  // After the four fixed filters come up to five saved ones, filter_a to filter_e; empty settings
  // add no row.
  for (char c = 'a'; c <= 'e'; ++c) {
    std::string value = SettingText(std::string("filter_") + c);
    if (!value.empty()) SendMessageA(filter, CB_ADDSTRING, 0, LPARAM(value.c_str()));
  }
  SendMessageA(filter, CB_SETCURSEL, 0, 0);

  AddComboHistory(GetDlgItem(hwnd, IDC_WORKPATH), SettingText("PrevWorkdir"));
  AddComboHistory(GetDlgItem(hwnd, IDC_ZIPPATH), SettingText("PrevZipdir"));

  // With no working folder yet, the start command line decides the folders; otherwise both sides
  // are listed from the folders already held.
  if (w.workdir.empty()) {
    InterpretStartCommandLine();
  } else {
    ListZipSide();
    ListWorkingSide();
    HideContentList();
  }
  app.first_build = false;
}

void OnDrawItem(const DRAWITEMSTRUCT* di) {
  // itemID is -1 when an empty list only draws its focus, so there is no row to paint.
  if (di->CtlType != ODT_LISTBOX || di->itemID == UINT(-1)) return;
  char text[kPathBuffer] = "";
  LRESULT len = SendMessageA(di->hwndItem, LB_GETTEXTLEN, di->itemID, 0);
  // Text that does not fit the buffer is not read, and the row is painted blank.
  if (len > 0 && len < LRESULT(sizeof text)) SendMessageA(di->hwndItem, LB_GETTEXT, di->itemID, LPARAM(text));
  bool selected = di->itemState & ODS_SELECTED;
  HDC dc = di->hDC;
  FillRect(dc, &di->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = di->rcItem;
  r.left += 3;
  DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (di->itemState & ODS_FOCUS) DrawFocusRect(dc, &di->rcItem);
}

void OpenFolderRow(int list_id, int index) {
  HWND list = GetDlgItem(Main().hwnd, list_id);
  char text[kPathBuffer] = "";
  if (SendMessageA(list, LB_GETTEXTLEN, index, 0) >= LRESULT(sizeof text)) return;
  SendMessageA(list, LB_GETTEXT, index, LPARAM(text));
  std::string row = text;
  // Only rows of the form "<name>" are folders; "<..>" is the shortest at 4 characters, so
  // anything under 3 is rejected.
  if (row.size() < 3 || row.front() != '<' || row.back() != '>') return;
  std::string name = row.substr(1, row.size() - 2);
  bool work = list_id == IDC_FILELIST;
  std::string current = work ? Main().workdir : Main().zipdir;
  // A trailing backslash is dropped before going up, so "C:\a\b\" yields the parent of "C:\a\b"; a
  // root such as "C:\" has only 3 characters and is kept whole.
  std::string next = name == ".." ? FolderOf(current.size() > 3 && current.back() == '\\'
                                                  ? current.substr(0, current.size() - 1)
                                                  : current)
                                  : JoinPath(current, name);
  if (work)
    SetWorkingFolder(next);
  else
    SetZipFolder(next);
}

void OnCommand(HWND hwnd, int id, int code) {
  switch (id) {
    case IDC_EXIT:
      EndDialog(hwnd, 0);
      return;
    // The dialog's result tells the caller how it closed: 0 for exit, 1 for the full view.
    case IDC_FULLVIEW:
      EndDialog(hwnd, 1);
      return;
    case IDC_REFRESH:
      ListZipSide();
      ListWorkingSide();
      return;
    case IDC_FILELIST:
    case IDC_ZIPLIST:
      if (code == LBN_DBLCLK) {
        // The caret index is the row that was double clicked, whatever else a multiple selection
        // holds.
        int caret = int(SendDlgItemMessageA(hwnd, id, LB_GETCARETINDEX, 0, 0));
        if (caret >= 0) OpenFolderRow(id, caret);
      }
      return;
    case IDC_WORKPATH:
    case IDC_ZIPPATH:
      if (code == CBN_SELCHANGE) {
        HWND combo = GetDlgItem(hwnd, id);
        int sel = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        char text[kPathBuffer] = "";
        // The chosen path is read from the list part by its index, and only when it fits the
        // buffer.
        if (sel >= 0 && SendMessageA(combo, CB_GETLBTEXTLEN, sel, 0) < LRESULT(sizeof text)) {
          SendMessageA(combo, CB_GETLBTEXT, sel, LPARAM(text));
          if (id == IDC_WORKPATH)
            SetWorkingFolder(text);
          else
            SetZipFolder(text);
        }
      }
      return;
    default:
      return;
  }
}

void OnTimer(HWND hwnd, UINT_PTR id) {
  switch (id) {
    case IDT_STARTMAILSLOT:
      KillTimer(hwnd, id);
      // The start timer fires once and hands over to a 500 ms poll timer.
      SetTimer(hwnd, IDT_POLLMAILSLOT, 500, nullptr);
      return;
    case IDT_POLLMAILSLOT:
      // Killed before the poll, so each poll runs once per time the timer is set.
      KillTimer(hwnd, id);
      PollStartupMailslot(hwnd);
      return;
    default:
      return;
  }
}

}  // namespace

void ListWorkingSide() {
  MainWindow& w = Main();
  FillFolderList(GetDlgItem(w.hwnd, IDC_FILELIST), w.workdir, w.file_filter, true);
  ShowPath(IDC_WORKPATH, w.workdir);
}

void ListZipSide() {
  MainWindow& w = Main();
  FillFolderList(GetDlgItem(w.hwnd, IDC_ZIPLIST), w.zipdir, App().zip_filter, true);
  ShowPath(IDC_ZIPPATH, w.zipdir);
}

void SetWorkingFolder(const std::string& folder) {
  MainWindow& w = Main();
  // The old folder becomes PrevWorkdir only when it differs from the new one and is not empty.
  if (!EqualsNoCase(folder, w.workdir) && !w.workdir.empty()) WriteSetting("PrevWorkdir", w.workdir);
  w.workdir = folder;
  WriteSetting("workdir", folder);
  // The working folder is also the process's current folder, so relative paths resolve inside it;
  // SetZipFolder leaves the current folder alone.
  SetCurrentDirectoryA(folder.c_str());
  ListWorkingSide();
}

void SetZipFolder(const std::string& folder) {
  MainWindow& w = Main();
  if (!EqualsNoCase(folder, w.zipdir) && !w.zipdir.empty()) WriteSetting("PrevZipdir", w.zipdir);
  w.zipdir = folder;
  WriteSetting("zipdir", folder);
  ListZipSide();
}

void HideContentList() {
  MainWindow& w = Main();
  HWND content = GetDlgItem(w.hwnd, IDC_CONTENTLIST);
  HWND zips = GetDlgItem(w.hwnd, IDC_ZIPLIST);
  HWND frame = GetDlgItem(w.hwnd, IDC_INFOFRAME);
  // Acts only in the full view and only when all three controls exist.
  if (!App().full_view || !content || !zips || !frame) return;
  ShowWindow(content, SW_HIDE);
  RECT zr, fr;
  GetWindowRect(zips, &zr);
  GetWindowRect(frame, &fr);
  // Each RECT is passed as two POINTs, moving both corners from screen to client coordinates.
  MapWindowPoints(nullptr, w.hwnd, reinterpret_cast<POINT*>(&zr), 2);
  MapWindowPoints(nullptr, w.hwnd, reinterpret_cast<POINT*>(&fr), 2);
  // The zip list keeps its top and width and is stretched down to 5 pixels above the info frame,
  // into the space the content list leaves.
  SetWindowPos(zips, nullptr, 0, 0, zr.right - zr.left, fr.top - 5 - zr.top, SWP_NOMOVE | SWP_NOZORDER);
  w.content_hidden = true;
}

INT_PTR CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      OnInitDialog(hwnd);
      return TRUE;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      // FontSize is read again from the settings here, since this message comes before
      // OnInitDialog has stored it.
      mi->itemHeight = ItemHeight(SettingInt("FontSize"));
      return TRUE;
    }
    case WM_DRAWITEM:
      OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_COMMAND:
      OnCommand(hwnd, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_TIMER:
      OnTimer(hwnd, wp);
      return TRUE;
    case WM_CLOSE:
      EndDialog(hwnd, 0);
      return TRUE;
    case WM_DESTROY: {
      MainWindow& w = Main();
      // Both timers are killed and the font is released before the window goes; FALSE lets the
      // default handling continue.
      for (UINT_PTR t : {IDT_STARTMAILSLOT, IDT_POLLMAILSLOT}) KillTimer(hwnd, t);
      w.hwnd = nullptr;
      w.main_font.reset();
      SetMessageOwner(nullptr);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace vp
