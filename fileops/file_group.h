#pragma once
// File groups: the items a copy, move or delete acts on, made from typed rows, and the reader that
// takes items off a '|' list.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/typed_row.h"

namespace vp {

class FileSystem;

// At most this many selected rows go into a group.
inline constexpr size_t kMaxGroupRows = 10'000;
// A job's argument text stops growing with folder contents at this many characters.
inline constexpr size_t kGroupTextLimit = 499'872;

// One item of a copy, move or delete: a file or a folder of the source folder, by its name.
struct FileItem {
  std::string name;
  bool folder = false;
  bool operator==(const FileItem&) const = default;
};

// A row of a side list as the group rules see it.
struct ListRow {
  RowKind kind = RowKind::File;
  std::string name;
  bool selected = false;
};
// The row of `row` for the group rules; a missing row stands for nothing (as the parent row).
inline ListRow ListRowOf(const TypedRow* row, bool selected = true) {
  return row ? ListRow{row->kind, row->name, selected} : ListRow{RowKind::Parent, {}, selected};
}
// Deselects the rows no operation takes: parent, drive and special rows, desktop.ini and Thumbs.db,
// and folder rows (always when `ask` is false, else after asking once and hearing No).
void DropSpecialItems(std::vector<ListRow>& rows, bool ask);

// The items of the selected file and folder rows, in list order.  More than kMaxGroupRows rows give
// a warning and the first kMaxGroupRows are used.
std::vector<FileItem> GroupOf(const std::vector<ListRow>& rows);
// Names of another program's file list (a paste or a drop): files or folders, as the disk says.
std::vector<FileItem> ItemsNamed(const std::vector<std::string>& names);
// The items as the user reads them in a question: files by name, folders as "<name>", '|' between.
std::string ShownGroup(const std::vector<FileItem>& items);

// Takes items off the front of a group with the token reader's rules.  The group is not moved up
// after each item, so a group of half a million characters is read in one pass.
class GroupReader {
 public:
  explicit GroupReader(std::string_view group, std::string_view delimiters = "|")
      : group_(group), delimiters_(delimiters) {}
  Token Next();
  std::string_view Rest() const { return group_.substr(pos_); }

 private:
  bool IsDelimiter(char c) const { return delimiters_.find(c) != std::string_view::npos; }
  std::string_view group_;
  std::string_view delimiters_;
  size_t pos_ = 0;
};

}  // namespace vp
