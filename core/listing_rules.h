#pragma once
// Decisions of the side lists that need no window: the block moves after a listing, the path
// combo's chain and previous folder, drive annotations, folder sizes and the info line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/typed_row.h"

namespace vp {

// Moves the folder entries (from the first "<" entry up to "<-a->") to the top, then the run from
// "<-a->" to the end ahead of them.  Without "<-a->" the first move takes everything from the
// first "<" entry on.
void ReorderRows(std::vector<std::string>& rows);
// The same moves on rows of any type, `text_of(row)` giving each row's text.
template <typename Row, typename TextOf>
void ReorderRowsBy(std::vector<Row>& rows, TextOf text_of) {
  auto first_folder = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
    std::string_view t = text_of(r);
    return !t.empty() && t[0] == '<';
  });
  if (first_folder == rows.end()) return;
  auto drive_a = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return EqualsNoCase(text_of(r), "<-a->"); });
  if (drive_a < first_folder) drive_a = rows.end();
  // First move: [first_folder, drive_a) to the top.
  std::rotate(rows.begin(), first_folder, drive_a);
  if (drive_a == rows.end()) return;
  // Second move: [drive_a, end) to the top ahead of it.
  std::rotate(rows.begin(), drive_a, rows.end());
}

// Sorts `order` (indexes of rows) stably by `before`: the result std::stable_sort gives.  A listing
// mostly arrives in a few ordered runs (a file system lists a folder sorted, or nearly so, and the
// folder rows follow the files); up to `most_runs` such runs are found and merged, which costs a
// few comparisons a row instead of a full sort's.
template <typename Before>
void SortIndexesByRuns(std::vector<uint32_t>& order, Before before, size_t most_runs = 16) {
  std::vector<size_t> runs{0};  // where each ordered run starts
  for (size_t i = 1; i < order.size() && runs.size() <= most_runs; ++i)
    if (before(order[i], order[i - 1])) runs.push_back(i);
  if (runs.size() > most_runs) {
    std::stable_sort(order.begin(), order.end(), before);
    return;
  }
  // Neighbouring runs are merged, the earlier one first among equal rows, until one is left.
  runs.push_back(order.size());
  while (runs.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
      size_t mid = runs[r + 1], end = r + 2 < runs.size() ? runs[r + 2] : mid;
      std::inplace_merge(order.begin() + std::ptrdiff_t(runs[r]), order.begin() + std::ptrdiff_t(mid),
                         order.begin() + std::ptrdiff_t(end), before);
      merged.push_back(end);
    }
    runs = std::move(merged);
  }
}

// Puts row order[i] at place i for every i (`order` a permutation of the places), moving each row
// once and allocating nothing for the rows.
template <typename Row>
void PermuteInPlace(std::vector<Row>& rows, const std::vector<uint32_t>& order) {
  std::vector<bool> placed(rows.size());
  for (size_t start = 0; start < rows.size(); ++start) {
    if (placed[start] || order[start] == start) continue;
    Row held = std::move(rows[start]);
    size_t at = start;
    while (order[at] != start) {
      rows[at] = std::move(rows[order[at]]);
      placed[at] = true;
      at = order[at];
    }
    rows[at] = std::move(held);
    placed[at] = true;
  }
}

// The entries a path combo holds for `path`: the drive root and the path cut at each backslash
// beyond the third character, ending with the path itself.
std::vector<std::string> PathChain(std::string_view path);

struct ComboUpdate {
  bool rebuild_chain = true;  // false: the new path is an ancestor of the old one, only select it
  std::string previous;       // the previous-folder entry after the change
};
// Going up keeps the chain; going deeper keeps the previous folder; any other move makes the old
// path the previous folder.
ComboUpdate UpdatePathCombo(std::string_view old_path, std::string_view new_path, std::string_view previous);

// "   %d Kb free " for A: and B: (bytes / 1,000), "   %d Mb free " for other drives (bytes / 1,000,000).
std::string DriveFreeText(char drive_letter, uint64_t free_bytes);

// Folder sizes in thousands of bytes, rounded per file with the rounding error carried.
class KbCounter {
 public:
  void Add(uint64_t bytes) {
    int64_t kb = int64_t((bytes + 500) / 1000);
    count_ += kb;
    remainder_ += int64_t(bytes) - kb * 1000;
  }
  int64_t Total() const { return count_ + (remainder_ + 500) / 1000; }

 private:
  int64_t count_ = 0;
  int64_t remainder_ = 0;
};
inline int64_t SizeKb(uint64_t bytes) {
  return int64_t((bytes + 500) / 1000);
}

// Where the rows of a side list are, recorded while they are drawn: the first row of each visible
// column, the row height and the column width.
struct ListGeometry {
  static constexpr int kColumns = 20;
  int first[kColumns];
  int item_height = 0;
  int column_width = 0;
  ListGeometry() { Reset(); }
  void Reset() {
    for (int& f : first) f = -1;
    item_height = column_width = 0;
  }
  // A row drawn at (left, top) of the list's client area.
  void Record(int row, int left, int top, int width, int height);
};
// The row under client point (x, y), or -1 when the point is below the geometry's knowledge.
int RowAtPoint(const ListGeometry& g, int x, int y);

// The folder a drop on `row` of a side list goes to: a drive's root, a special folder's path, else
// the side's folder joined with the folder's name (or the zip's name); "" for the parent row.
std::string DropTargetPath(const TypedRow& row, std::string_view side_folder);

// The folder a folder-choosing file dialog gave: a trailing "\-" (the proposed name) is cut off,
// an existing file stands for its folder, and a bare drive "X:" becomes "X:\".
std::string FolderFromDialogResult(std::string result, bool names_existing_file);

// Info line 108 for a file: "name - HH:MM:SS - MM/DD/YYYY - 1,234,567 bytes".
std::string FormatInfoLine(std::string_view name, uint16_t dos_date, uint16_t dos_time, uint64_t size);

}  // namespace vp

namespace vp {

// Compares two list rows the way the list box's order (the locale's word sort, case ignored) does
// where that is plain: the first difference, ASCII case folded, is between two ASCII letters or
// digits (digits first, then ASCII order), or between one of them and ASCII punctuation or a blank
// (which go first), or one row ends where the other goes on with any of these.  Returns <0, 0 or
// >0; `plain` is false (and the result 0) when two symbols, a hyphen, an apostrophe or a non-ASCII
// character decide, which only the locale can order.
int PlainRowCompare(std::string_view a, std::string_view b, bool& plain);

}  // namespace vp
