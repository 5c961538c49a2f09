#pragma once
// File groups: the selected rows of a side list joined into one '|' text, the kinds of row texts,
// and the reader that takes items off a group.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace vp {

class FileSystem;

// At most this many selected rows go into a group.
inline constexpr size_t kMaxGroupRows = 10'000;
// ExpandFolderItem stops once a group has reached this many characters.
inline constexpr size_t kGroupTextLimit = 499'872;

enum class ItemKind {
  File,       // a plain name, possibly a relative path with '\'
  Subfolder,  // "<name>"
  Dot,        // "<.>" or "<..>"
  Drive,      // "<-c->"
  Special,    // "<-desktop->"
};
ItemKind ClassifyItem(std::string_view item);
// "<name>" -> "name": the '<' skipped, the last '>' cut off.
std::string SubfolderName(std::string_view item);

// The group of the selected rows, in list order.  More than kMaxGroupRows rows give a warning and
// the first kMaxGroupRows are used.
std::string BuildFileGroup(const std::vector<std::string>& selected_rows);

struct ListRow {
  std::string text;
  bool selected = false;
};
// Deselects the rows no operation takes: dot, drive and special rows, desktop.ini and Thumbs.db,
// and subfolder rows (always when `ask` is false, else after asking once and hearing No).
void DropSpecialItems(std::vector<ListRow>& rows, bool ask);

// Appends the entries of a subfolder item (a path relative to `working_folder`) to `group`:
// files as "dir\name", folders as "<dir\name>".  Returns 0, or -1 when the group is full.
int ExpandFolderItem(FileSystem& fs, std::string& group, std::string_view working_folder, std::string_view item);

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
