#include "fileops/file_group.h"

#include <algorithm>

#include "core/messages.h"
#include "fileops/copy_fs.h"

namespace vp {

ItemKind ClassifyItem(std::string_view item) {
  if (item.empty() || item[0] != '<') return ItemKind::File;
  if (item.size() >= 3 && item[1] == '.' && (item[2] == '>' || item[2] == '.')) return ItemKind::Dot;
  if (item.size() >= 5 && item[1] == '-' && item[3] == '-' && item[4] == '>') return ItemKind::Drive;
  if (item.size() >= 2 && item[1] == '-') {
    size_t dash = item.find('-', 3);
    size_t close = item.find('>');
    if (dash != std::string_view::npos && close != std::string_view::npos && dash + 1 == close)
      return ItemKind::Special;
  }
  return ItemKind::Subfolder;
}

std::string SubfolderName(std::string_view item) {
  if (!item.empty() && item[0] == '<') item.remove_prefix(1);
  size_t close = item.rfind('>');
  if (close != std::string_view::npos) item = item.substr(0, close);
  return std::string(item);
}

std::string BuildFileGroup(const std::vector<std::string>& selected_rows) {
  size_t n = selected_rows.size();
  if (n > kMaxGroupRows) {
    ShowMessage("Due to large number of selected items, all items may not be processed.",
                "Warning:", kMsgIconExclamation);
    n = kMaxGroupRows;
  }
  std::string group;
  for (size_t i = 0; i < n; ++i) {
    if (i) group += '|';
    group += selected_rows[i];
  }
  return group;
}

void DropSpecialItems(std::vector<ListRow>& rows, bool ask) {
  bool asked = false, keep_folders = false;
  for (ListRow& row : rows) {
    if (!row.selected) continue;
    switch (ClassifyItem(row.text)) {
      case ItemKind::Dot:
      case ItemKind::Drive:
      case ItemKind::Special:
        row.selected = false;
        break;
      case ItemKind::File:
        if (row.text.find("desktop.ini") != std::string::npos || row.text.find("Thumbs.db") != std::string::npos)
          row.selected = false;
        break;
      case ItemKind::Subfolder:
        if (ask && !asked) {
          asked = true;
          keep_folders = ShowMessage(
                             "One or more subfolders are present, to you want to include them in this "
                             "operation?   ",
                             row.text, kMsgYesNo | kMsgIconQuestion) == kAnswerYes;
        }
        if (!keep_folders) row.selected = false;
        break;
    }
  }
}

int ExpandFolderItem(FileSystem& fs, std::string& group, std::string_view working_folder, std::string_view item) {
  if (ClassifyItem(item) != ItemKind::Subfolder) return 0;
  std::string dir = SubfolderName(item);
  std::vector<FolderEntry> entries;
  fs.ListFolder(JoinPath(working_folder, dir), entries);
  for (const FolderEntry& e : entries) {
    if (group.size() >= kGroupTextLimit) {
      ShowMessage("Too many files in selected subdirectories", "Zip Error");
      return -1;
    }
    if (e.name.empty() || e.name[0] == '.') continue;
    if (!group.empty() && group.back() != '|') group += '|';
    if (e.folder) group += '<';
    group += JoinPath(dir, e.name);
    if (e.folder) group += '>';
  }
  return 0;
}

Token GroupReader::Next() {
  Token tok;
  const std::string_view g = group_;
  const size_t n = g.size();
  size_t i = pos_;
  while (i < n && (g[i] == ',' || g[i] == ' ' || g[i] == '\t')) ++i;
  if (i < n && g[i] == '"') {
    size_t close = g.find('"', i + 1);
    if (close == std::string_view::npos) {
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
