// The file list's filter combo and the info line of the current file.
#include <windows.h>

#include <string>
#include <vector>

#include "app/listing/listing.h"
#include "app/main_window.h"
#include "core/listing_rules.h"
#include "core/name_match.h"
#include "core/text.h"
#include "platform/win32/handles.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

std::string ComboText(HWND combo, bool from_selection) {
  if (from_selection) {
    LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel >= 0) {
      LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(sel), 0);
      if (n >= 0) {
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
  if (word.empty() || SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(word.c_str())) != CB_ERR) return;
  SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(word.c_str()));
  std::string key = SettingText("fltrkey");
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
  if (filter.empty()) return;
  if (store) StoreFilterWord(combo, word);
  if (filter == Main().file_filter) return;
  Main().file_filter = filter;
  ListWorkingSide();
}

std::string InfoLineFor(const std::string& file) {
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(file.c_str(), &fd));
  if (!h || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  FILETIME local;
  WORD dos_date = 0, dos_time = 0;
  FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &dos_date, &dos_time);
  uint64_t size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
  return FormatInfoLine(fd.cFileName, dos_date, dos_time, size);
}

void ShowCurrentFileInfo(HWND hwnd) {
  HWND list = GetDlgItem(hwnd, IDC_FILELIST);
  int count = int(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  if (count <= 0) return;
  std::vector<int> selected(static_cast<size_t>(count));
  SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(selected.data()));
  int row = selected.back();
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, WPARAM(row), 0);
  if (n <= 0) return;
  std::string entry(size_t(n) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, WPARAM(row), LPARAM(entry.data()));
  entry.resize(size_t(n));
  if (entry.front() == '<') return;
  std::string line = InfoLineFor(JoinPath(Main().workdir, entry));
  if (!line.empty()) SetDlgItemTextA(hwnd, IDC_INFO1, line.c_str());
}

}  // namespace vp
