// Folder-size mode of the file list: sizes (and last-write values) of the listed entries, kept for
// the run in memory and in vpwsizes.ini, the sorted insertion of modes 2 and 3 and the value drawn
// at the right of each entry.
#include <windows.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include "app/listing/listing.h"
#include "app/model/shell_model.h"
#include "app/shell/main_window.h"
#include "core/listing_rules.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/win32/handles.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

// Shared state of the size mode for the run, reached only through Cache(); `width_posted` limits
// WidenFileColumn to one widening per mode, and `dirty` tells SaveFolderSizes whether anything was
// recorded since the last write.
struct SizeCache {
  SizeView mode = SizeView::Off;
  bool width_posted = false;
  std::unordered_map<std::string, int64_t> sizes;  // lower-case key -> KB
  std::unordered_map<std::string, int64_t> dates;  // lower-case key -> high half of the last write
  bool dirty = false;
};
SizeCache& Cache() {
  static SizeCache cache;
  return cache;
}

// Sizes and dates are kept by the name of the file or folder, case ignored.
std::string Key(std::string_view name) {
  return ToLowerAscii(name);
}

bool EscapeDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

// Walks the tree depth-first, adding each file's size to `counter`. A folder that cannot be listed
// adds nothing and still returns true. Escape returns false, and each recursive level passes that
// false up, so the whole walk stops.
bool AddTree(const std::string& folder, KbCounter& counter) {
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(folder, "*.*").c_str(), &fd));
  if (!h) return true;
  do {
    if (EscapeDown()) {
      ShowMessage("Operation aborted.", "ESC key pressed...", kMsgIconExclamation);
      return false;
    }
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction or folder link would count another tree, or this one again.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      if (!AddTree(JoinPath(folder, name), counter)) return false;
    } else {
      // The size is rebuilt from its two 32-bit halves, e.g. high 1 and low 0 give 4294967296
      // bytes.
      counter.Add((uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    }
  } while (FindNextFileA(h.get(), &fd));
  return true;
}

// Builds the block WritePrivateProfileSectionA takes: "key=value" strings each ended by a NUL,
// plus one closing NUL. For example, {"a":5,"b":7} becomes "a=5\0b=7\0\0", in map order.
void WriteSection(const char* section, const std::unordered_map<std::string, int64_t>& values) {
  std::string block;
  for (const auto& [key, value] : values) {
    block += key + "=" + std::to_string(long(value));
    block.push_back('\0');
  }
  block.push_back('\0');
  std::string file = ProfileFilePath("vpwsizes.ini");
  WritePrivateProfileSectionA(section, block.c_str(), file.c_str());
}

// Reads the file fresh from disk for each drawn row. The size modes show the size through SizeKb;
// date mode shows the last write in local time as hour:minute:second - month/day/year.
std::string FileValueText(const std::string& path, SizeView mode) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return " - file busy -";
  FILETIME written{}, local{};
  LARGE_INTEGER size{};
  GetFileTime(h, nullptr, nullptr, &written);
  GetFileSizeEx(h, &size);
  CloseHandle(h);
  if (mode != SizeView::ByDate) return std::to_string(SizeKb(uint64_t(size.QuadPart)));
  WORD dos_date = 0, dos_time = 0;
  FileTimeToLocalFileTime(&written, &local);
  FileTimeToDosDateTime(&local, &dos_date, &dos_time);
  DosDateTime t = UnpackDos(dos_date, dos_time);
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d - %02d/%02d/%04d", t.hour, t.minute, t.second, t.month, t.day,
                t.year);
  return text;
}

}  // namespace

SizeView FolderSizeMode() {
  return Cache().mode;
}

void SetFolderSizeMode(HWND hwnd, SizeView mode) {
  SizeCache& c = Cache();
  // Setting the same mode again keeps `width_posted`, so the column is not widened twice.
  if (c.mode == mode) return;
  c.mode = mode;
  c.width_posted = false;
  if (mode == SizeView::Off) SendDlgItemMessageA(hwnd, IDC_FILELIST, LB_SETCOLUMNWIDTH, FileColumnWidth(Main().font_size), 0);
}

// When Escape stops the walk, the total counted up to that point is returned.
int64_t FolderSizeKB(HWND, const std::string& folder) {
  KbCounter counter;
  AddTree(folder, counter);
  return counter.Total();
}

void RecordEntrySize(std::string_view name, uint64_t bytes, uint32_t write_high) {
  SizeCache& c = Cache();
  std::string key = Key(name);
  c.sizes[key] = SizeKb(bytes);
  // Dates are recorded only in date mode; the high half is read as a signed 32-bit value before
  // widening.
  if (c.mode == SizeView::ByDate) c.dates[key] = int64_t(int32_t(write_high));
  c.dirty = true;
}

void RecordFolderSize(HWND hwnd, const std::string& folder, const std::string& name) {
  SizeCache& c = Cache();
  c.sizes[Key(name)] = FolderSizeKB(hwnd, JoinPath(folder, name));
  c.dirty = true;
}

// Rows other than files and folders, and names never recorded, get 0 and so come last in a
// largest-first order.
int64_t SortValue(const panes::PaneRow& row) {
  if (row.kind != panes::RowKind::File && row.kind != panes::RowKind::Folder) return 0;
  const SizeCache& c = Cache();
  const auto& values = c.mode == SizeView::ByDate ? c.dates : c.sizes;
  auto it = values.find(Key(row.name));
  return it == values.end() ? 0 : it->second;
}

void SaveFolderSizes() {
  SizeCache& c = Cache();
  // Nothing is written unless a size or date was recorded since the last save.
  if (!c.dirty) return;
  WriteSection("Sizes", c.sizes);
  if (!c.dates.empty()) WriteSection("Dates", c.dates);
  c.dirty = false;
}

std::string FolderSizeText(int index, const panes::PaneRow& row, const std::string& folder) {
  const SizeCache& c = Cache();
  if (index == 0) return c.mode == SizeView::ByDate ? "TIME   -   DATE         " : "-KB-";
  switch (row.kind) {
    case panes::RowKind::Folder: {
      // Folder values come only from the cache, so a folder not yet counted shows blank.
      auto it = c.sizes.find(Key(row.name));
      return it == c.sizes.end() ? std::string() : std::to_string(long(it->second));
    }
    case panes::RowKind::File:
      return FileValueText(JoinPath(folder, row.name), c.mode);
    default:
      return {};
  }
}

void WidenFileColumn(HWND list, int needed) {
  SizeCache& c = Cache();
  // Only SetFolderSizeMode clears the flag, so later calls in the same mode do nothing.
  if (c.width_posted) return;
  c.width_posted = true;
  SendMessageA(list, LB_SETCOLUMNWIDTH, needed + 8, 0);
  // The posted refresh lists the folder again with the wider column.
  PostMessageA(GetParent(list), WM_COMMAND, IDC_REFRESH, 0);
}

}  // namespace vp
