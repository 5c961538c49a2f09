// The Selections commands (clear, clear all, select all, invert), the rows of the side lists as
// file groups, and which list a command targets.
#include <windows.h>

#include <string>
#include <vector>

#include "app/files/files.h"
#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "fileops/file_group.h"
#include "panes/content_list_win.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

std::vector<int> SelectedIndices(HWND list) {
  LRESULT n = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (n == LB_ERR) {
    // A single-selection list answers with its current row.
    LRESULT cur = SendMessageA(list, LB_GETCURSEL, 0, 0);
    return cur == LB_ERR ? std::vector<int>{} : std::vector<int>{int(cur)};
  }
  std::vector<int> rows(size_t(n > 0 ? n : 0));
  if (n > 0) SendMessageA(list, LB_GETSELITEMS, WPARAM(n), LPARAM(rows.data()));
  return rows;
}

void Deselect(HWND hwnd, int list_id) {
  if (HWND list = GetDlgItem(hwnd, list_id)) SendMessageA(list, LB_SETSEL, FALSE, -1);
}

void ForgetOpenZip() {
  SetShownZip("");
  HideContentList();
}

}  // namespace

std::vector<FileItem> CollectGroup(HWND hwnd, int list_id, bool ask) {
  HWND list = GetDlgItem(hwnd, list_id);
  if (!list) return {};
  std::vector<int> indices = SelectedIndices(list);
  std::vector<ListRow> rows;
  rows.reserve(indices.size());
  for (int i : indices) rows.push_back(ListRowOf(SideRowAt(list, i)));
  DropSpecialItems(rows, ask);
  for (size_t k = 0; k < rows.size(); ++k)
    if (!rows[k].selected) SendMessageA(list, LB_SETSEL, FALSE, indices[k]);
  return GroupOf(rows);
}

std::vector<FileItem> SelectedFileItems(HWND hwnd, int list_id) {
  std::vector<ListRow> rows;
  for (const panes::PaneRow* row : SelectedSideRows(hwnd, list_id)) rows.push_back(ListRowOf(row));
  return GroupOf(rows);
}

int LastClickedList() {
  return Main().last_clicked;
}

void SetLastClickedList(int id) {
  Main().last_clicked = id;
}

int PopupContext() {
  return Main().popup_context;
}

void OnClearSelections(HWND hwnd, int, int) {
  if (int popup = PopupContext()) {
    Deselect(hwnd, popup);
    return;
  }
  Deselect(hwnd, IDC_FILELIST);
  Deselect(hwnd, IDC_ZIPLIST);
}

void OnClearAll(HWND hwnd, int, int) {
  switch (PopupContext()) {
    case IDC_FILELIST:
      Deselect(hwnd, IDC_FILELIST);
      return;
    case IDC_ZIPLIST:
    case IDC_CONTENTLIST:
      Deselect(hwnd, PopupContext());
      Deselect(hwnd, IDC_ZIPLIST);
      ForgetOpenZip();
      return;
    default:
      for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST}) Deselect(hwnd, id);
      ForgetOpenZip();
      return;
  }
}

void OnSelectAll(HWND hwnd, int, int) {
  std::vector<int> targets;
  if (int popup = PopupContext())
    targets = {popup};
  else
    targets = {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST};
  for (int id : targets) {
    HWND list = GetDlgItem(hwnd, id);
    if (!list || !IsWindowVisible(list)) continue;
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (n > 0) SendMessageA(list, LB_SELITEMRANGEEX, 0, n - 1);
  }
}

// Selects every file entry that was not selected; folder entries and selected entries end up
// deselected.  One entry at a time with the message pump, so a long list can be cancelled.
void OnInvertSelection(HWND hwnd, int, int) {
  int id = PopupContext() ? PopupContext() : IDC_FILELIST;
  HWND list = GetDlgItem(hwnd, id);
  if (!list) return;
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  EnterBusy();
  const panes::Pane* content = id == IDC_CONTENTLIST ? &Main().content : nullptr;
  for (int i = 0; i < count && !Busy().cancel; ++i) {
    const panes::PaneRow* row = content ? panes::RowAt(list, *content, i) : SideRowAt(list, i);
    bool selected = SendMessageA(list, LB_GETSEL, i, 0) > 0;
    // Only files and entries are inverted into the selection: no folder, drive or special row.
    bool folder = !row || (row->kind != panes::RowKind::File && row->kind != panes::RowKind::Entry);
    SendMessageA(list, LB_SETSEL, !selected && !folder, i);
    PumpMessages();
  }
  if (Busy().busy) LeaveBusy();
}

}  // namespace vp
