/*
 * Fills a plain list box with a folder's entries and decides which file names pass a
 * comma-separated filter. FillFolderList reads the folder and brackets folder names. It sends each
 * file name through MatchesFilterList, which tries each pattern with WildcardMatch.
 */
#include "app/listing/simple_listing.h"

#include <vector>

#include "core/text.h"
#include "platform/win32/handles.h"

namespace vp {

// Matches `?` and `*` with ASCII case ignored; on a mismatch it goes back to the last `*`, which
// then swallows one more character. For "*.*" and "README" the star takes the whole name, and the
// leftover ".*" is accepted at the end.
bool WildcardMatch(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || lower(p[pi]) == lower(s[si]))) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // "*.*" also matches names without a dot.
  return pi == p.size() || p.substr(pi) == ".*";
}

bool MatchesFilterList(std::string_view filters, std::string_view name) {
  size_t start = 0;
  // The `<=` turns an empty list or a trailing comma into one empty entry, which is skipped. Only
  // leading spaces are trimmed.
  while (start <= filters.size()) {
    size_t comma = filters.find(',', start);
    std::string_view f = filters.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    if (!f.empty() && WildcardMatch(f, name)) return true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

int FillFolderList(HWND list, const std::string& folder, std::string_view filters, bool folders_too) {
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(folder, "*").c_str(), &fd));
  // The list is emptied even when the folder cannot be read and -1 is returned.
  int rows = -1;
  if (h) {
    rows = 0;
    // A root such as "C:\" is at most three characters long, so it gets no ".." row.
    bool root = folder.size() <= 3;
    do {
      std::string name = fd.cFileName;
      if (name == ".") continue;
      std::string row;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!folders_too || (name == ".." && root)) continue;
        row = "<" + name + ">";
      } else {
        if (!MatchesFilterList(filters, name)) continue;
        row = name;
      }
      SendMessageA(list, LB_ADDSTRING, 0, LPARAM(row.c_str()));
      ++rows;
    } while (FindNextFileA(h.get(), &fd));
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  return rows;
}

}  // namespace vp
