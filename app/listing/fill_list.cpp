// Filling a side list: the files of each pattern, the sub-folders, the drives, the special folders,
// then the block moves that bring folders and drives to the top.
#include <windows.h>

#include <algorithm>
#include <array>
#include <future>
#include <numeric>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/shell/user_registry.h"
#include "core/listing_rules.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/shortcut_resolver.h"
#include "panes/content_list_win.h"
#include "panes/pane.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/list_order.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// Escape is looked at once per this many milliseconds while a folder is read (each look is a round
// trip to the window server under Wine).
constexpr DWORD kEscapeEveryMs = 25;

std::string Trimmed(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool IsDriveRoot(const std::string& folder) {
  return folder.size() <= 3 && folder.size() >= 2 && folder[1] == ':';
}

// Collects the rows of a folder, stopping when Escape is pressed.  Nothing goes into the list here:
// the rows are sorted first, repeats dropped and then put in together.
class RowCollector {
 public:
  explicit RowCollector(std::vector<panes::PaneRow>& rows) : rows_(rows) {}
  bool aborted() const { return aborted_; }

  // False once Escape was pressed: the listing stops.
  bool StillGoing() {
    if (aborted_) return false;
    DWORD now = GetTickCount();
    if (now - last_look_ < kEscapeEveryMs) return true;
    last_look_ = now;
    if (!(GetAsyncKeyState(VK_ESCAPE) & 0x8000)) return true;
    aborted_ = true;
    ShowMessage("Operation aborted.", "ESC key pressed...", kMsgIconExclamation);
    return false;
  }

  // False when Escape is down: the listing stops.
  bool Add(const std::string& row, panes::RowKind kind, const std::string& name) {
    if (!StillGoing()) return false;
    rows_.push_back(panes::PaneRow{kind, name, row, {}, {}});
    return true;
  }

 private:
  std::vector<panes::PaneRow>& rows_;
  DWORD last_look_ = GetTickCount() - kEscapeEveryMs;
  bool aborted_ = false;
};

// Room kept after a folder's rows for the drive and special rows put among them later.
constexpr size_t kRoomForExtraRows = 32;

// Sorts the rows into the list's order, keeping the collected order among equal rows.  The rows
// are sorted as indexes and moved once: a row is large to move in every step of a merge.
void SortRows(std::vector<panes::PaneRow>& rows) {
  std::vector<uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  SortIndexesByRuns(order, [&](uint32_t a, uint32_t b) { return ListBoxBefore(rows[a].text, rows[b].text); });
  PermuteInPlace(rows, order);
}

// Puts each added row before the row at its index (indexes into `rows` as they are; rows added at
// the same index keep their order), moving every row at most once.
void InsertRows(std::vector<panes::PaneRow>& rows, std::vector<std::pair<size_t, panes::PaneRow>> adds) {
  if (adds.empty()) return;
  std::stable_sort(adds.begin(), adds.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t from = rows.size();
  rows.resize(rows.size() + adds.size());
  size_t to = rows.size();
  for (size_t k = adds.size(); k-- > 0;) {
    size_t at = std::min(adds[k].first, from);
    while (from > at) rows[--to] = std::move(rows[--from]);
    rows[--to] = std::move(adds[k].second);
  }
}

// Rows whose texts differ at most in the case of ASCII letters are one row, the first collected
// (a ".." entry and the "<..>" every sub-folder gets, a name two patterns match, names that a
// case-sensitive file system keeps apart).  In sorted rows such repeats are neighbours among the
// rows equal in the list's order.
void DropRepeats(std::vector<panes::PaneRow>& rows, bool sorted) {
  size_t out = 0;
  if (!sorted) {
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!seen.insert(ToLowerAscii(rows[i].text)).second) continue;
      if (out != i) rows[out] = std::move(rows[i]);
      ++out;
    }
    rows.resize(out);
    return;
  }
  size_t run = 0;  // the first kept row equal to the current one in the list's order
  for (size_t i = 0; i < rows.size(); ++i) {
    if (out > 0 && !ListBoxBefore(rows[run].text, rows[i].text)) {
      bool repeat = false;
      for (size_t k = run; k < out && !repeat; ++k) repeat = EqualsNoCase(rows[k].text, rows[i].text);
      if (repeat) continue;
    } else {
      run = out;
    }
    if (out != i) rows[out] = std::move(rows[i]);
    ++out;
  }
  rows.resize(out);
}

// Folder-size modes 2 and 3: each row in arrival order goes before the first row whose value is not
// greater, never after "<..>".
void OrderByValue(std::vector<panes::PaneRow>& rows) {
  std::vector<size_t> order;
  std::vector<int64_t> values;
  std::vector<bool> up_row;
  order.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    int64_t value = SortValue(rows[i]);
    size_t at = 0;
    while (at < values.size() && values[at] > value && !up_row[at]) ++at;
    order.insert(order.begin() + std::ptrdiff_t(at), i);
    values.insert(values.begin() + std::ptrdiff_t(at), value);
    up_row.insert(up_row.begin() + std::ptrdiff_t(at), rows[i].kind == panes::RowKind::Parent);
  }
  std::vector<panes::PaneRow> sorted;
  sorted.reserve(rows.size());
  for (size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

// Runs `change` on `list` with the list marked hidden, then has it drawn whole, frame included.
// A list box draws its scroll bar at once whenever its count changes it, and again when the bar
// comes or goes and the list's client area with it; under Wine a themed scroll bar takes
// milliseconds each time.  Marked hidden, the list draws nothing until it is painted once.
template <typename Change>
LRESULT WithoutDrawing(HWND list, Change change) {
  const bool shown = (GetWindowLongA(list, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown) DefWindowProcA(list, WM_SETREDRAW, FALSE, 0);
  LRESULT r = change();
  if (shown) {
    DefWindowProcA(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
  return r;
}

// The list shows the pane's rows in their order: it keeps only their count (LBS_NODATA) and draws
// row i from pane row i, so a folder of any size costs one message.
void ShowRows(HWND list, panes::Pane& pane) {
  LRESULT r = WithoutDrawing(list, [&] { return SendMessageA(list, LB_SETCOUNT, WPARAM(pane.rows.size()), 0); });
  if (r == LB_ERR || r == LB_ERRSPACE) {
    pane.rows.clear();
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    ShowMessage("Not enough memory to list this folder.", "Velopak", kMsgIconStop);
  }
  // The first screen is drawn now, not after whatever else the caller still does.
  UpdateWindow(list);
}

bool LinkIsFolder(const std::string& link) {
  if (App().crash_guard_reset) return false;
  std::string target = link;
  return ResolveShortcut(target, nullptr, true) == 1 && !target.empty() && target.back() == '\\';
}

// Every entry of `folder` ("*.*"), read once: the folder rows and the files of an all-files pattern
// both come from it.  Enumerating a folder is the slow part of listing one (microseconds an entry
// under Wine).
std::vector<FolderItem> ReadFolder(const std::string& folder, RowCollector& collect) {
  std::vector<FolderItem> entries;
  ForEachInFolder(folder, [&](const FolderItem& e) {
    if ((entries.size() & 255) == 0 && !collect.StillGoing()) return false;
    entries.push_back(e);
    return true;
  });
  return entries;
}

bool AllFilesPattern(const std::string& pattern) {
  return pattern == "*" || pattern == "*.*";
}

bool AddFile(RowCollector& rows, const std::string& folder, const FolderItem& e, bool links_checked, bool sizes) {
  if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
  if (links_checked && EndsWithNoCase(e.name, ".lnk") && !LinkIsFolder(JoinPath(folder, e.name))) return true;
  if (sizes) RecordEntrySize(e.name, e.size, DWORD(e.write_time >> 32));
  return rows.Add(e.name, panes::RowKind::File, e.name);
}

bool AddFiles(RowCollector& rows, const std::string& folder, const std::vector<FolderItem>& all,
              const std::string& pattern, bool zip_list, bool sizes) {
  bool links_checked = zip_list && EqualsNoCase(pattern, "*.lnk");
  if (AllFilesPattern(pattern)) {
    for (const FolderItem& e : all)
      if (!AddFile(rows, folder, e, links_checked, sizes)) return false;
    return true;
  }
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(folder, pattern).c_str(), &fd));
  if (!h) return true;
  do {
    FolderItem e{fd.cFileName, fd.dwFileAttributes, (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow,
                 uint64_t(fd.ftLastWriteTime.dwHighDateTime) << 32 | fd.ftLastWriteTime.dwLowDateTime};
    if (!AddFile(rows, folder, e, links_checked, sizes)) return false;
  } while (FindNextFileA(h.get(), &fd));
  return true;
}

bool AddFolders(HWND hwnd, RowCollector& rows, const std::string& folder, const std::vector<FolderItem>& all,
                bool sizes) {
  bool root = IsDriveRoot(folder);
  for (const FolderItem& e : all) {
    if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::string& name = e.name;
    if (name == ".") continue;
    if (root && (name == ".." || EqualsNoCase(name, "RECYCLED"))) continue;
    std::string row = "<" + name + ">";
    if (sizes && name != "..") RecordFolderSize(hwnd, folder, name);
    if (!rows.Add(row, name == ".." ? panes::RowKind::Parent : panes::RowKind::Folder, name)) return false;
  }
  // Some file systems list no ".." entry; a folder below a root always gets one.
  if (!root && !folder.empty()) return rows.Add("<..>", panes::RowKind::Parent, "..");
  return true;
}

// The special folders in the order of their rows.
std::array<std::pair<const char*, const std::string*>, 3> SpecialRows() {
  const SpecialFolders& s = Specials();
  return {{{"<-desktop->", &s.desktop}, {"<-my documents->", &s.documents}, {"<-all users->", &s.all_users}}};
}

// What a listing shows besides the folder's own entries: the drives, and which special folders
// exist.  Looked up on another thread while the folder is read (a few milliseconds under Wine).
struct Surroundings {
  DWORD drives = 0;
  std::array<bool, 3> special_exists{};
};

Surroundings LookAround() {
  Surroundings found;
  found.drives = GetLogicalDrives();
  const auto specials = SpecialRows();
  for (size_t i = 0; i < specials.size(); ++i)
    found.special_exists[i] = !specials[i].second->empty() && FolderExists(*specials[i].second);
  return found;
}

// LookAround on a thread of its own; on this thread when no thread can be started.
std::future<Surroundings> LookAroundMeanwhile() {
  try {
    return std::async(std::launch::async, LookAround);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, LookAround);
  }
}

// The drives as "<-c->" rows: among the rows in the list's order, or at the end in drive order in
// folder-size mode (the rows are in value order there, not the list's).
void AddDrives(std::vector<panes::PaneRow>& rows, DWORD drives, bool append) {
  auto before = [](const panes::PaneRow& a, const panes::PaneRow& b) { return ListBoxBefore(a.text, b.text); };
  std::vector<panes::PaneRow> drive_rows;
  for (int i = 0; i < 26; ++i) {
    if (!(drives & (1u << i))) continue;
    std::string letter(1, char('a' + i));
    drive_rows.push_back(panes::PaneRow{panes::RowKind::Drive, letter, "<-" + letter + "->", {}, {}});
  }
  // Among the rows, drives that fall between the same two rows keep the list's order too.
  if (!append) std::stable_sort(drive_rows.begin(), drive_rows.end(), before);
  std::vector<std::pair<size_t, panes::PaneRow>> adds;
  for (panes::PaneRow& row : drive_rows) {
    auto at = append ? rows.end() : std::upper_bound(rows.begin(), rows.end(), row, before);
    adds.emplace_back(size_t(at - rows.begin()), std::move(row));
  }
  InsertRows(rows, std::move(adds));
}

// The special folders go before the first folder row (at the top in folder-size mode).
void AddSpecialEntries(std::vector<panes::PaneRow>& rows, const std::string& folder, const Surroundings& found,
                       bool at_top) {
  size_t at = at_top ? 0 : rows.size();
  if (!at_top)
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].kind != panes::RowKind::File) {
        at = i;
        break;
      }
  std::string listed = Trimmed(folder);
  const auto entries = SpecialRows();
  std::vector<std::pair<size_t, panes::PaneRow>> adds;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [row, path] = entries[i];
    if (!found.special_exists[i]) continue;
    std::string p = Trimmed(*path);
    if (EqualsNoCase(p, listed) || EqualsNoCase(Trimmed(FolderOf(p)), listed)) continue;
    adds.emplace_back(at, panes::PaneRow{panes::RowKind::Special, *path, row, {}, {}});
  }
  InsertRows(rows, std::move(adds));
}

// The list named by the start-up view is always reordered; the other one too, except in zip and
// mime mode of the full-controls view, where the zip list keeps its zip names first.
bool ReorderApplies(int list_id) {
  bool full = App().full_view;
  int main_list = full ? IDC_FILELIST : IDC_ZIPLIST;
  if (list_id == main_list) return true;
  const Mode mode = Main().mode;
  return !(full && (mode == Mode::Zip || mode == Mode::Mime));
}

// The block moves, on the rows in list order.
void ReorderPaneRows(std::vector<panes::PaneRow>& rows) {
  ReorderRowsBy(rows, [](const panes::PaneRow& r) -> std::string_view { return r.text; });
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

const panes::PaneRow* PaneRowAt(HWND list, int index) {
  if (GetDlgCtrlID(list) == IDC_CONTENTLIST && GetParent(list) == Main().hwnd)
    return panes::RowAt(list, Main().content, index);
  return SideRowAt(list, index);
}

const panes::PaneRow* SideRowAt(HWND list, int index) {
  int id = GetDlgCtrlID(list);
  if ((id != IDC_FILELIST && id != IDC_ZIPLIST) || GetParent(list) != Main().hwnd || index < 0) return nullptr;
  const panes::Pane& pane = SidePane(id);
  return size_t(index) < pane.rows.size() ? &pane.rows[size_t(index)] : nullptr;
}

LRESULT FindNamedRow(HWND list, const std::string& name) {
  LRESULT at = FindSideRow(list, panes::RowKind::File, name);
  return at != LB_ERR ? at : FindSideRow(list, panes::RowKind::Folder, name);
}

LRESULT FindSideRow(HWND list, panes::RowKind kind, const std::string& name, bool exact_case) {
  int id = GetDlgCtrlID(list);
  if ((id != IDC_FILELIST && id != IDC_ZIPLIST) || GetParent(list) != Main().hwnd) return LB_ERR;
  const panes::Pane& pane = SidePane(id);
  for (size_t i = 0; i < pane.rows.size(); ++i) {
    const panes::PaneRow& row = pane.rows[i];
    if (row.kind == kind && (exact_case ? row.name == name : EqualsNoCase(row.name, name))) return LRESULT(i);
  }
  return LB_ERR;
}

void RemoveSideRow(HWND list, int index) {
  int id = GetDlgCtrlID(list);
  if ((id != IDC_FILELIST && id != IDC_ZIPLIST) || GetParent(list) != Main().hwnd || index < 0) return;
  panes::Pane& pane = SidePane(id);
  if (size_t(index) >= pane.rows.size()) return;
  pane.rows.erase(pane.rows.begin() + index);
  SendMessageA(list, LB_DELETESTRING, WPARAM(index), 0);
}

const SpecialFolders& Specials() {
  static const SpecialFolders folders = clone::ReadSpecialFolders(UserRegistry());
  return folders;
}

panes::Pane& SidePane(int list_id) {
  return list_id == IDC_ZIPLIST ? Main().zips : Main().files;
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
    size_t at = size_t(indexes[size_t(i)]);
    if (at < pane.rows.size()) rows.push_back(&pane.rows[at]);
  }
  return rows;
}

std::string SelectedZipRow(HWND hwnd) {
  for (const panes::PaneRow* row : SelectedSideRows(hwnd, IDC_ZIPLIST))
    if (row->kind == panes::RowKind::File && IsZipName(row->name)) return row->name;
  return {};
}

void ShowSideRows(HWND hwnd, int list_id, const std::string& folder, std::vector<panes::PaneRow> rows) {
  HWND list = GetDlgItem(hwnd, list_id);
  if (!list) return;
  ResetListGeometry(list_id);
  WithoutDrawing(list, [&] { return SendMessageA(list, LB_RESETCONTENT, 0, 0); });
  SortRows(rows);
  panes::Pane& pane = SidePane(list_id);
  pane.folder = folder;
  pane.rows = std::move(rows);
  ShowRows(list, pane);
}

bool FillList(HWND hwnd, int list_id, const std::string& folder, std::string_view filter) {
  HWND list = GetDlgItem(hwnd, list_id);
  if (!list) return true;
  Specials();
  ResetListGeometry(list_id);
  WithoutDrawing(list, [&] { return SendMessageA(list, LB_RESETCONTENT, 0, 0); });
  panes::Pane& pane = SidePane(list_id);
  // The old rows' memory is used again: fresh memory costs a page fault every 4 KiB.
  std::vector<panes::PaneRow> rows = std::move(pane.rows);
  rows.clear();
  pane.rows.clear();
  pane.folder = folder;
  if (filter.empty()) return true;
  bool zip_list = list_id == IDC_ZIPLIST;
  const SizeView size_mode = list_id == IDC_FILELIST ? FolderSizeMode() : SizeView::Off;
  const bool sized = size_mode != SizeView::Off;
  const bool sorted_by_value = size_mode == SizeView::BySize || size_mode == SizeView::ByDate;
  bool complete = true;
  std::future<Surroundings> around = LookAroundMeanwhile();
  {
    RowCollector collect(rows);
    std::vector<FolderItem> all = ReadFolder(folder, collect);
    const size_t needed = all.size() + kRoomForExtraRows;
    if (rows.capacity() > 2 * needed) std::vector<panes::PaneRow>().swap(rows);  // memory follows the rows
    rows.reserve(needed);
    for (const std::string& pattern : Patterns(filter))
      if (!AddFiles(collect, folder, all, pattern, zip_list, sized)) break;
    if (!collect.aborted()) AddFolders(hwnd, collect, folder, all, sized);
    complete = !collect.aborted();
  }
  if (sorted_by_value) {
    DropRepeats(rows, false);
    OrderByValue(rows);
  } else {
    SortRows(rows);
    DropRepeats(rows, true);
  }
  if (sized) SaveFolderSizes();
  if (complete) {
    const Surroundings found = around.get();
    AddDrives(rows, found.drives, sorted_by_value);
    AddSpecialEntries(rows, folder, found, sized);
    if (!sized && ReorderApplies(list_id)) ReorderPaneRows(rows);
  }
  pane.rows = std::move(rows);
  ShowRows(list, pane);
  return complete;
}

}  // namespace vp
