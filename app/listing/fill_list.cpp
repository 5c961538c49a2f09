// Filling a side list: the files of each pattern, the sub-folders, the drives, the special folders,
// then the block moves that bring folders and drives to the top.
#include <windows.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/app.h"
#include "app/listing/listing.h"
#include "app/main_window.h"
#include "core/listing_rules.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/shortcut_resolver.h"
#include "panes/pane.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

constexpr int kProgressRepaintAt = 40;

// Puts `row` into `list` with `msg` (LB_ADDSTRING or LB_INSERTSTRING at `at`); the list item keeps
// the row's index in `pane` as its data.
void PutRow(HWND list, UINT msg, WPARAM at, panes::PaneRow row, panes::Pane& pane) {
  LRESULT index = SendMessageA(list, msg, at, LPARAM(row.text.c_str()));
  if (index < 0) return;
  SendMessageA(list, LB_SETITEMDATA, WPARAM(index), LPARAM(pane.rows.size()));
  pane.rows.push_back(std::move(row));
}

std::string ShellFolderValue(HKEY key, const char* name) {
  char buf[MAX_PATH * 2];
  DWORD size = sizeof buf - 1, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  buf[size] = '\0';
  return buf;
}

SpecialFolders ReadSpecialFolders() {
  SpecialFolders s;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return s;
  s.desktop = ShellFolderValue(key, "Desktop");
  s.documents = ShellFolderValue(key, "Personal");
  s.favorites = ShellFolderValue(key, "Favorites");
  s.app_data = ShellFolderValue(key, "App Data");
  if (s.app_data.empty()) s.app_data = ShellFolderValue(key, "AppData");
  RegCloseKey(key);
  std::string up = s.documents;
  for (int i = 0; i < 2; ++i) {
    size_t cut = up.find_last_of('\\');
    up = cut == std::string::npos ? std::string() : up.substr(0, cut);
  }
  if (up.size() > 3) s.all_users = up;
  return s;
}

std::string Trimmed(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool IsDriveRoot(const std::string& folder) {
  return folder.size() <= 3 && folder.size() >= 2 && folder[1] == ':';
}

// Adds rows one at a time, polling Escape, skipping names already added and repainting once
// after the 40th so a long listing shows progress.
class RowAdder {
 public:
  // `sorted`: insert largest value first (folder-size modes 2 and 3) instead of the list's order.
  RowAdder(HWND list, bool sorted, panes::Pane& pane) : list_(list), sorted_(sorted), pane_(pane) {}
  ~RowAdder() {
    if (!redraw_) {
      SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(list_, nullptr, TRUE);
    }
  }
  bool aborted() const { return aborted_; }

  // False when Escape is down: the listing stops.
  bool Add(const std::string& row, panes::RowKind kind, const std::string& name) {
    if (aborted_) return false;
    if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
      aborted_ = true;
      ShowMessage("Operation aborted.", "ESC key pressed...", kMsgIconExclamation);
      return false;
    }
    if (!seen_.insert(ToLowerAscii(row)).second) return true;
    panes::PaneRow typed{kind, name, row, {}, {}};
    if (sorted_)
      InsertByValue(std::move(typed));
    else
      PutRow(list_, LB_ADDSTRING, 0, std::move(typed), pane_);
    if (++count_ == kProgressRepaintAt) {
      UpdateWindow(list_);
      // The rest goes in without repainting each row.
      SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
      redraw_ = false;
    }
    return true;
  }

 private:
  // Before the first row whose value is not greater; never after "<..>".
  void InsertByValue(panes::PaneRow row) {
    int64_t value = SortValue(row.text);
    size_t at = 0;
    while (at < values_.size() && values_[at] > value && !up_row_[at]) ++at;
    bool up = row.kind == panes::RowKind::Parent;
    PutRow(list_, LB_INSERTSTRING, at, std::move(row), pane_);
    values_.insert(values_.begin() + std::ptrdiff_t(at), value);
    up_row_.insert(up_row_.begin() + std::ptrdiff_t(at), up);
  }

  HWND list_;
  bool sorted_;
  panes::Pane& pane_;
  std::vector<int64_t> values_;
  std::vector<bool> up_row_;
  std::unordered_set<std::string> seen_;
  int count_ = 0;
  bool redraw_ = true;
  bool aborted_ = false;
};

bool LinkIsFolder(const std::string& link) {
  if (App().crash_guard_reset) return false;
  std::string target = link;
  return ResolveShortcut(target, nullptr, true) == 1 && !target.empty() && target.back() == '\\';
}

bool AddFiles(RowAdder& rows, const std::string& folder, const std::string& pattern, bool zip_list, bool sizes) {
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(folder, pattern).c_str(), &fd));
  if (!h) return true;
  bool links_checked = zip_list && EqualsNoCase(pattern, "*.lnk");
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name = fd.cFileName;
    if (links_checked && EndsWithNoCase(name, ".lnk") && !LinkIsFolder(JoinPath(folder, name))) continue;
    if (sizes)
      RecordEntrySize(name, (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow, fd.ftLastWriteTime.dwHighDateTime);
    if (!rows.Add(name, panes::RowKind::File, name)) return false;
  } while (FindNextFileA(h.get(), &fd));
  return true;
}

bool AddFolders(HWND hwnd, RowAdder& rows, const std::string& folder, bool sizes) {
  bool root = IsDriveRoot(folder);
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(folder, "*.*").c_str(), &fd));
  if (!h) return true;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::string name = fd.cFileName;
    if (name == ".") continue;
    if (root && (name == ".." || EqualsNoCase(name, "RECYCLED"))) continue;
    std::string row = "<" + name + ">";
    if (sizes && name != "..") RecordFolderSize(hwnd, folder, row);
    if (!rows.Add(row, name == ".." ? panes::RowKind::Parent : panes::RowKind::Folder, name)) return false;
  } while (FindNextFileA(h.get(), &fd));
  // Some file systems list no ".." entry; a folder below a root always gets one.
  if (!root && !folder.empty()) return rows.Add("<..>", panes::RowKind::Parent, "..");
  return true;
}

// The list box's own drive listing gives "[-c-]"; the side lists show "<-c->".
// In folder-size mode the drives go to the end (the rows are in value order, not the list's).
void AddDrives(HWND list, bool append, panes::Pane& pane) {
  SendMessageA(list, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, LPARAM("*"));
  std::vector<std::string> drives;
  for (int i = int(SendMessageA(list, LB_GETCOUNT, 0, 0)) - 1; i >= 0; --i) {
    std::string row = ListBoxText(list, i);  // drive rows of LB_DIR have no pane row
    if (row.size() >= 5 && row.compare(0, 2, "[-") == 0 && row.compare(row.size() - 2, 2, "-]") == 0) {
      drives.push_back("<-" + row.substr(2, row.size() - 4) + "->");
      SendMessageA(list, LB_DELETESTRING, i, 0);
    }
  }
  if (append) std::reverse(drives.begin(), drives.end());
  for (const std::string& d : drives) {
    std::string text = ToLowerAscii(d);
    PutRow(list, append ? LB_INSERTSTRING : LB_ADDSTRING, WPARAM(-1),
           {panes::RowKind::Drive, text.substr(2, text.size() - 4), text, {}, {}}, pane);
  }
}

void AddSpecialEntries(HWND list, const std::string& folder, bool at_top, panes::Pane& pane) {
  const SpecialFolders& s = Specials();
  int count = at_top ? 0 : int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  int at = count;
  for (int i = 0; i < count; ++i) {
    if (ListRowText(list, i).starts_with('<')) {
      at = i;
      break;
    }
  }
  std::string listed = Trimmed(folder);
  const std::pair<const char*, const std::string*> entries[] = {
      {"<-desktop->", &s.desktop}, {"<-my documents->", &s.documents}, {"<-all users->", &s.all_users}};
  for (const auto& [row, path] : entries) {
    if (path->empty() || !FolderExists(*path)) continue;
    std::string p = Trimmed(*path);
    if (EqualsNoCase(p, listed) || EqualsNoCase(Trimmed(FolderOf(p)), listed)) continue;
    PutRow(list, LB_INSERTSTRING, WPARAM(at++), {panes::RowKind::Special, *path, row, {}, {}}, pane);
  }
}

// The list named by the start-up view is always reordered; the other one too, except in zip and
// mime mode of the full-controls view, where the zip list keeps its zip names first.
bool ReorderApplies(int list_id) {
  bool full = App().full_view;
  int main_list = full ? IDC_FILELIST : IDC_ZIPLIST;
  if (list_id == main_list) return true;
  int mode = Main().mode;
  return !(full && (mode == 0 || mode == 4));
}

void ReorderList(HWND list, const panes::Pane& pane) {
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  // The rows in list order, by their texts (unique in a side list).
  std::vector<std::string> rows;
  std::unordered_map<std::string, size_t> row_of;
  rows.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    size_t at = size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
    if (at >= pane.rows.size()) return;
    rows.push_back(pane.rows[at].text);
    row_of.emplace(rows.back(), at);
  }
  std::vector<std::string> before = rows;
  ReorderRows(rows);
  if (rows == before) return;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SendMessageA(list, LB_INITSTORAGE, rows.size(), 32 * rows.size());
  // Inserting at the end keeps the order a sorted list box would otherwise change.
  for (const std::string& r : rows) {
    LRESULT index = SendMessageA(list, LB_INSERTSTRING, WPARAM(-1), LPARAM(r.c_str()));
    if (index >= 0) SendMessageA(list, LB_SETITEMDATA, WPARAM(index), LPARAM(row_of[r]));
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

std::vector<std::string> Patterns(std::string_view filter) {
  std::vector<std::string> out;
  for (std::string& p : SplitList(filter, ",")) {
    size_t b = p.find_first_not_of(' '), e = p.find_last_not_of(' ');
    if (b != std::string::npos) out.push_back(p.substr(b, e - b + 1));
  }
  return out;
}

}  // namespace

std::string ListRowText(HWND list, int index) {
  // A side list's row is read from its pane: the row the item stands for.
  int id = GetDlgCtrlID(list);
  if ((id == IDC_FILELIST || id == IDC_ZIPLIST) && GetParent(list) == Main().hwnd) {
    const panes::Pane& pane = SidePane(id);
    LRESULT at = SendMessageA(list, LB_GETITEMDATA, WPARAM(index), 0);
    if (at == LB_ERR || size_t(at) >= pane.rows.size()) return {};
    return pane.rows[size_t(at)].text;
  }
  return ListBoxText(list, index);
}

std::vector<std::string> SelectedRowTexts(HWND list) {
  std::vector<std::string> rows;
  LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (count == LB_ERR) {  // a single-selection list
    LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (sel != LB_ERR) rows.push_back(ListRowText(list, int(sel)));
    return rows;
  }
  if (count <= 0) return rows;
  std::vector<int> indexes(static_cast<size_t>(count));
  count = SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(indexes.data()));
  if (count <= 0) return rows;
  rows.reserve(size_t(count));
  for (LRESULT i = 0; i < count; ++i) rows.push_back(ListRowText(list, indexes[size_t(i)]));
  return rows;
}

const SpecialFolders& Specials() {
  static const SpecialFolders folders = ReadSpecialFolders();
  return folders;
}

panes::Pane& SidePane(int list_id) {
  static panes::Pane files, zips;
  return list_id == IDC_ZIPLIST ? zips : files;
}

std::vector<const panes::PaneRow*> SelectedSideRows(HWND hwnd, int list_id) {
  HWND list = GetDlgItem(hwnd, list_id);
  const panes::Pane& pane = SidePane(list_id);
  std::vector<const panes::PaneRow*> rows;
  LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return rows;
  std::vector<int> indexes(static_cast<size_t>(count));
  count = SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(indexes.data()));
  for (LRESULT i = 0; i < count; ++i) {
    size_t at = size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(indexes[size_t(i)]), 0));
    if (at < pane.rows.size()) rows.push_back(&pane.rows[at]);
  }
  return rows;
}

bool FillList(HWND hwnd, int list_id, const std::string& folder, std::string_view filter) {
  HWND list = GetDlgItem(hwnd, list_id);
  if (!list) return true;
  Specials();
  ResetListGeometry(list_id);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  panes::Pane& pane = SidePane(list_id);
  pane.rows.clear();
  pane.folder = folder;
  if (filter.empty()) return true;
  bool zip_list = list_id == IDC_ZIPLIST;
  int size_mode = list_id == IDC_FILELIST ? FolderSizeMode() : 0;
  bool complete = true;
  {
    RowAdder rows(list, size_mode >= 2, pane);
    for (const std::string& pattern : Patterns(filter))
      if (!AddFiles(rows, folder, pattern, zip_list, size_mode != 0)) break;
    if (!rows.aborted()) AddFolders(hwnd, rows, folder, size_mode != 0);
    complete = !rows.aborted();
  }
  if (size_mode != 0) SaveFolderSizes();
  if (!complete) return false;
  AddDrives(list, size_mode >= 2, pane);
  AddSpecialEntries(list, folder, size_mode != 0, pane);
  if (size_mode == 0 && ReorderApplies(list_id)) ReorderList(list, pane);
  return true;
}

}  // namespace vp
