// The lists' own window procedure: a press that moves drags the selection, a right click opens
// the list's popup menu, and while that menu is tracked the list is the popup context that list
// commands act on.
#include <windows.h>
#include <windowsx.h>

#include <cstdlib>

#include "app/dragdrop/dragdrop.h"
#include "app/launch/launcher.h"
#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/window/commands.h"
#include "app/window/window.h"
#include "panes/content_list_win.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// The lists' previous procedures.  Kept here rather than in a window property: a property lookup
// on every message is a round trip to the window server under Wine (tens of microseconds), which
// made filling 100,000 rows take seconds.
struct Subclassed {
  HWND list = nullptr;
  WNDPROC old = nullptr;
  int64_t first_paint = 0;  // performance counter of the first paint with rows since emptied
};
Subclassed g_lists[3];

WNDPROC OldProc(HWND list) {
  for (const Subclassed& s : g_lists)
    if (s.list == list) return s.old;
  return nullptr;
}

const char* PopupName(int list_id) {
  switch (list_id) {
    case IDC_FILELIST:
      return "files";
    case IDC_ZIPLIST:
      return "zipfile";
    default:
      return "content";
  }
}

// The "Run with" submenu gets the verbs of the selected row's type.
void PrepareRunWithMenu(HWND hwnd, int list_id, HMENU popup) {
  HMENU run_with = FindSubmenu(popup, list_id == IDC_CONTENTLIST ? "Unzip && run with" : "Run with");
  if (!run_with) return;
  std::vector<const panes::PaneRow*> rows = list_id == IDC_CONTENTLIST
                                                ? panes::SelectedRows(GetDlgItem(hwnd, list_id), Main().content)
                                                : SelectedSideRows(hwnd, list_id);
  const panes::PaneRow* row = rows.empty() ? nullptr : rows.front();
  const bool file = row && (row->kind == panes::RowKind::File || row->kind == panes::RowKind::Entry);
  BuildRunWithMenu(run_with, file ? row->name : std::string(), row && !file, IDM_RUNWITH_FIRST);
}

int SelectedCount(HWND list) {
  LRESULT n = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (n == LB_ERR) return SendMessageA(list, LB_GETCURSEL, 0, 0) == LB_ERR ? 0 : 1;
  return int(n);
}

// Items that need exactly one selected row, and items that need any selection.
void EnableItems(HMENU menu, int selected) {
  for (int id : {IDM_RENAME, IDM_RENAMEZIP, IDM_SPLIT, IDC_SEND, IDC_KEY, IDM_COPYDATE})
    EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | (selected == 1 ? MF_ENABLED : MF_GRAYED));
  for (int id : {IDC_DELETE, IDC_REMOVE, IDM_COPY, IDM_CUT})
    EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | (selected > 0 ? MF_ENABLED : MF_GRAYED));
}

// Type-to-find in the lists, as a list box with texts does it: the next row starting with
// the typed letter gets the caret; with extended selection it becomes the only selected row.
void FindRowByLetter(HWND list, WPARAM typed) {
  wchar_t letter = wchar_t(typed);
  if (typed >= 0x80) {
    char byte = char(typed);
    if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &letter, 1) != 1) return;
  }
  int caret = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  const int id = GetDlgCtrlID(list);
  const panes::Pane& pane = id == IDC_CONTENTLIST ? Main().content : SidePane(id);
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) != LRESULT(pane.rows.size())) return;
  int row = panes::FindRowByFirstLetter(pane, caret, letter);
  if (row < 0) return;
  if (GetWindowLongA(list, GWL_STYLE) & LBS_EXTENDEDSEL) {
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, row);
    SendMessageA(list, LB_SETANCHORINDEX, row, 0);
  }
  SendMessageA(list, LB_SETCARETINDEX, row, FALSE);
  SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), LPARAM(list));
}

// A press held back from a list until it is known whether it starts a drag (`DragProc`).
struct PendingPress {
  HWND list = nullptr;
  bool pending = false;   // the list has not seen the press yet
  bool recorded = false;  // a press whose move may still start a drag
  POINT screen{};
  WPARAM keys = 0;
  LPARAM at = 0;
};
PendingPress g_press;
constexpr UINT_PTR kPressTimer = 1;

void ReplayPress(HWND list, WNDPROC old) {
  g_press.pending = false;
  KillTimer(list, kPressTimer);
  if (GetCapture() == list) ReleaseCapture();
  CallWindowProcA(old, list, WM_LBUTTONDOWN, g_press.keys, g_press.at);
}

bool HasSelection(HWND list) {
  LRESULT n = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (n == LB_ERR) return SendMessageA(list, LB_GETCURSEL, 0, 0) != LB_ERR;
  return n > 0;
}

// Press, wait and move: a press that moves more than 3 pixels before the button is released drags
// the selection as it is; one that stays replays to the list after 50 ms and selects as usual.
bool DragProc(HWND list, WNDPROC old, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      g_press = {list, true, true, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, wp, lp};
      ClientToScreen(list, &g_press.screen);
      SetCapture(list);
      SetTimer(list, kPressTimer, 50, nullptr);
      return true;
    case WM_TIMER:
      if (wp != kPressTimer) return false;
      KillTimer(list, kPressTimer);
      if (g_press.list == list && g_press.pending) {
        POINT now;
        GetCursorPos(&now);
        if (std::abs(now.x - g_press.screen.x) <= 2) ReplayPress(list, old);
      }
      return true;
    case WM_LBUTTONUP:
      if (g_press.list == list && g_press.pending) ReplayPress(list, old);
      g_press.recorded = false;
      return false;
    case WM_MOUSEMOVE: {
      if (!(wp & MK_LBUTTON) || g_press.list != list || !g_press.recorded) return false;
      POINT now{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(list, &now);
      if (std::abs(now.x - g_press.screen.x) <= 3 && std::abs(now.y - g_press.screen.y) <= 3) return false;
      g_press.recorded = false;
      if (g_press.pending) {
        g_press.pending = false;
        KillTimer(list, kPressTimer);
        if (GetCapture() == list) ReleaseCapture();
      } else {
        // The list tracks its own press: end that first.
        CallWindowProcA(old, list, WM_LBUTTONUP, 0, lp);
      }
      if (HasSelection(list)) StartDrag(GetParent(list), GetDlgCtrlID(list));
      return true;
    }
    default:
      return false;
  }
}

LRESULT CALLBACK ListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC old = OldProc(list);
  if (old && DragProc(list, old, msg, wp, lp)) return 0;
  switch (msg) {
    case WM_RBUTTONDOWN: {
      POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(list, &at);
      TrackListPopup(GetParent(list), GetDlgCtrlID(list), at);
      return 0;
    }
    case WM_CONTEXTMENU: {
      POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (at.x == -1 && at.y == -1) {
        RECT r;
        GetWindowRect(list, &r);
        at = {r.left + 10, r.top + 10};
      }
      TrackListPopup(GetParent(list), GetDlgCtrlID(list), at);
      return 0;
    }
    case WM_CHAR:
      // The lists keep no texts, so the list box cannot find a row by its first letter.
      if (wp >= 0x20) {
        FindRowByLetter(list, wp);
        return 0;
      }
      break;
    case LB_RESETCONTENT:
      for (Subclassed& s : g_lists)
        if (s.list == list) s.first_paint = 0;
      break;
    case WM_PAINT: {
      LRESULT r = old ? CallWindowProcA(old, list, msg, wp, lp) : DefWindowProcA(list, msg, wp, lp);
      for (Subclassed& s : g_lists)
        if (s.list == list && !s.first_paint && SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) {
          LARGE_INTEGER now;
          QueryPerformanceCounter(&now);
          s.first_paint = now.QuadPart;
        }
      return r;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrA(list, GWLP_WNDPROC, LONG_PTR(old));
      for (Subclassed& s : g_lists)
        if (s.list == list) s = {};
      break;
    default:
      break;
  }
  return old ? CallWindowProcA(old, list, msg, wp, lp) : DefWindowProcA(list, msg, wp, lp);
}

// Runs command `id` as chosen from the popup of list `list_id`: list commands act on that list.
void RunPopupCommand(HWND hwnd, int list_id, int id) {
  MainWindow& w = Main();
  w.popup_context = list_id;
  SetLastClickedList(list_id);
  OnCommand(hwnd, id, 0, nullptr);
  w.popup_context = 0;
}

}  // namespace

void SubclassLists(HWND hwnd) {
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST}) {
    HWND list = GetDlgItem(hwnd, id);
    if (!list || OldProc(list)) continue;
    for (Subclassed& s : g_lists) {
      if (s.list) continue;
      s = {list, reinterpret_cast<WNDPROC>(GetWindowLongPtrA(list, GWLP_WNDPROC))};
      SetWindowLongPtrA(list, GWLP_WNDPROC, LONG_PTR(ListProc));
      break;
    }
  }
}

int64_t ListFirstPaint(HWND list) {
  for (const Subclassed& s : g_lists)
    if (list && s.list == list) return s.first_paint;
  return 0;
}

void TrackListPopup(HWND hwnd, int list_id, POINT at) {
  HMENU popup = FindSubmenu(App().popups.get(), PopupName(list_id));
  if (!popup) return;
  EnableItems(popup, SelectedCount(GetDlgItem(hwnd, list_id)));
  // A right click is a click on that list: what the popup offers is about its rows.
  SetLastClickedList(list_id);
  PrepareRunWithMenu(hwnd, list_id, popup);
  MainWindow& w = Main();
  w.popup_context = list_id;
  int id = int(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0,
                              hwnd, nullptr));
  if (id)
    RunPopupCommand(hwnd, list_id, id);
  else
    w.popup_context = 0;
}

}  // namespace vp
