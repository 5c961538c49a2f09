// The file list's filter combo and the info line of the current file.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/listing/listing.h"
#include "app/shell/main_window.h"
#include "app/widgets/hover_help.h"
#include "core/listing_rules.h"
#include "core/name_match.h"
#include "core/text.h"
#include "panes/content_list_win.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

// Gives the selected item's text when from_selection is set and an item is selected. Otherwise it
// gives the edit text, read into a kPathBuffer-sized buffer.
std::string ComboText(HWND combo, bool from_selection) {
  if (from_selection) {
    LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel >= 0) {
      LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(sel), 0);
      if (n >= 0) {
        // One extra char holds the zero that CB_GETLBTEXT writes; the resize then drops it.
        std::string s(size_t(n) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, WPARAM(sel), LPARAM(s.data()));
        s.resize(size_t(n));
        return s;
      }
    }
  }
  char buf[kPathBuffer] = "";
  GetWindowTextA(combo, buf, int(sizeof buf));
  return buf;
}

// Remembers a word typed into the filter combo in the key `fltrkey` names, then moves that key on.
void StoreFilterWord(HWND combo, const std::string& word) {
  // Empty words are never stored. Words the list already holds are never stored either, since the
  // exact-match search from -1 covers every item.
  if (word.empty() || SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(word.c_str())) != CB_ERR) return;
  SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(word.c_str()));
  std::string key = SettingText("fltrkey");
  // With no key stored yet, the first word goes to "filter_a".
  if (key.empty()) key = "filter_a";
  WriteSetting(key, word);
  WriteSetting("fltrkey", NextFilterKey(key));
}

}  // namespace

void ApplyFilterCombo(HWND hwnd, bool from_selection, bool store) {
  HWND combo = GetDlgItem(hwnd, IDC_FILTER);
  if (!combo) return;
  std::string word = ComboText(combo, from_selection);
  std::string filter = BuildFileFilter(word);
  // Text that builds no filter changes nothing: it is neither stored nor applied.
  if (filter.empty()) return;
  if (store) StoreFilterWord(combo, word);
  // The working side is listed again only when the filter actually changed.
  if (filter == Main().file_filter) return;
  Main().file_filter = filter;
  ListWorkingSide();
}

std::string InfoLineFor(const std::string& file) {
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(file.c_str(), &fd));
  // A missing path or a folder gives an empty line, which callers do not show.
  if (!h || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  FILETIME local;
  WORD dos_date = 0, dos_time = 0;
  FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
  // The write time is shown in local time and packed into DOS date and time words.
  FileTimeToDosDateTime(&local, &dos_date, &dos_time);
  uint64_t size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
  return FormatInfoLine(fd.cFileName, dos_date, dos_time, size);
}

void ShowFileDescription(HWND hwnd, const std::string& name) {
  // Hover help's info is enabled only while the description control shows no text.
  panes::ShowDescription(GetDlgItem(hwnd, IDC_INFO2), name, [](bool has_text) { Hover().info_enabled = !has_text; });
}

void ShowRowInfo(HWND hwnd, const std::string& name, const std::string& line) {
  SetDlgItemTextW(hwnd, IDC_INFO1, Wide(line).c_str());
  // The name and line are remembered so that InfoLineRow can later tell whether the control still
  // shows this row.
  Main().info_row = {name, line};
}

std::string InfoLineRow(HWND hwnd) {
  const auto& shown = Main().info_row;
  // Returns the name only while the control still shows exactly the recorded line; otherwise it
  // returns empty.
  if (shown.name.empty() || WindowText(GetDlgItem(hwnd, IDC_INFO1)) != shown.line) return {};
  return shown.name;
}

void ShowCurrentFileInfo(HWND hwnd) {
  HWND list = GetDlgItem(hwnd, IDC_FILELIST);
  int count = int(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  if (count <= 0) return;
  // The bottom-most selected row, or the top-most when the bottom-most is the one shown last:
  // a click above the selection then shows the clicked row.
  constexpr int kRowsLooked = 10'000;
  std::vector<int> selected(static_cast<size_t>(std::min(count, kRowsLooked)));
  count = int(SendMessageA(list, LB_GETSELITEMS, WPARAM(selected.size()), LPARAM(selected.data())));
  if (count <= 0) return;
  int row = selected[size_t(count - 1)];
  // For selected rows {3, 7, 9}, row 9 is shown, unless 9 was the row shown last; then row 3 is
  // shown.
  if (row == Main().current_file_row) row = selected.front();
  Main().current_file_row = row;
  const panes::PaneRow* shown = SideRowAt(list, row);
  // Only file rows get info; folder, drive and special rows leave the lines as they are.
  if (!shown || shown->kind != panes::RowKind::File) return;
  const std::string& entry = shown->name;
  std::string line = InfoLineFor(JoinPath(Main().files.folder, entry));
  if (!line.empty()) ShowRowInfo(hwnd, entry, line);
  // The description is shown even when no info line could be built.
  ShowFileDescription(hwnd, entry);
}

}  // namespace vp
