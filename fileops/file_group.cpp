/*
 * Turns the selected rows of a list into the items a copy, move or delete acts on, shows them in a
 * question, and reads item lists back from text. DropSpecialItems deselects rows first and GroupOf
 * then collects the remaining file and folder rows in order; ShownGroup writes such items for the
 * user. GroupReader keeps an offset into a view of the group text, so that text must outlive the
 * reader.
 */
#include "fileops/file_group.h"

#include <algorithm>

#include "core/messages.h"
#include "fileops/copy_fs.h"

namespace vp {

void DropSpecialItems(std::vector<ListRow>& rows, bool ask) {
  bool asked = false, keep_folders = false;
  for (ListRow& row : rows) {
    if (!row.selected) continue;
    switch (row.kind) {
      case RowKind::File:
        // A substring match, so any name containing either text is deselected too.
        if (row.name.find("desktop.ini") != std::string::npos || row.name.find("Thumbs.db") != std::string::npos)
          row.selected = false;
        break;
      case RowKind::Folder:
        // Only the first selected folder row triggers the question; its answer then applies to
        // every later folder row.
        if (ask && !asked) {
          asked = true;
          keep_folders = ShowMessage(
                             "One or more subfolders are present, to you want to include them in this "
                             "operation?   ",
                             "<" + row.name + ">", kMsgYesNo | kMsgIconQuestion) == kAnswerYes;
        }
        // With `ask` false, keep_folders stays false and every folder row is deselected.
        if (!keep_folders) row.selected = false;
        break;
      default:
        row.selected = false;
        break;
    }
  }
}

std::vector<FileItem> GroupOf(const std::vector<ListRow>& rows) {
  std::vector<FileItem> items;
  for (const ListRow& row : rows) {
    if (!row.selected || (row.kind != RowKind::File && row.kind != RowKind::Folder)) continue;
    // Checked before adding, so exactly kMaxGroupRows items are kept and the warning shows only
    // when one more row would follow.
    if (items.size() == kMaxGroupRows) {
      ShowMessage("Due to large number of selected items, all items may not be processed.",
                  "Warning:", kMsgIconExclamation);
      break;
    }
    items.push_back({row.name, row.kind == RowKind::Folder});
  }
  return items;
}

std::vector<FileItem> ItemsNamed(const std::vector<std::string>& names) {
  std::vector<FileItem> items;
  items.reserve(names.size());
  // Every item is marked as a file here.
  for (const std::string& n : names) items.push_back({n, false});
  return items;
}

std::string ShownGroup(const std::vector<FileItem>& items) {
  std::string text;
  for (const FileItem& item : items) {
    if (!text.empty()) text += '|';
    text += item.folder ? "<" + item.name + ">" : item.name;
  }
  return text;
}

Token GroupReader::Next() {
  Token tok;
  const std::string_view g = group_;
  const size_t n = g.size();
  size_t i = pos_;
  while (i < n && (g[i] == ',' || g[i] == ' ' || g[i] == '\t')) ++i;
  // A quoted item runs to the next quote and keeps any delimiters inside, so `"b|c"` reads as b|c.
  if (i < n && g[i] == '"') {
    size_t close = g.find('"', i + 1);
    if (close == std::string_view::npos) {
      // An unclosed quote takes the rest of the text as the item and moves the position to the
      // end, so the next call yields an empty item.
      ShowMessage(g.substr(pos_), "Unmatched Quote", kMsgIconExclamation);
      tok.item = std::string(g.substr(i + 1));
      tok.unmatched_quote = true;
      pos_ = n;
      return tok;
    }
    tok.item = std::string(g.substr(i + 1, close - i - 1));
    i = close + 1;
  } else {
    size_t start = i;
    while (i < n && !IsDelimiter(g[i])) ++i;
    tok.item = std::string(g.substr(start, i - start));
    if (i < n) tok.last_delimiter = g[i++];
  }
  while (i < n && (g[i] == ',' || g[i] == '\t')) ++i;
  if (i < n && IsDelimiter(g[i])) tok.last_delimiter = g[i++];
  pos_ = i;
  return tok;
}

}  // namespace vp
