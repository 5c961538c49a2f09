#include "core/listing_rules.h"

#include <algorithm>
#include <cstdio>

#include "core/text.h"

namespace vp {

void ReorderRows(std::vector<std::string>& rows) {
  auto first_folder =
      std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return !r.empty() && r[0] == '<'; });
  if (first_folder == rows.end()) return;
  auto drive_a = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return EqualsNoCase(r, "<-a->"); });
  if (drive_a < first_folder) drive_a = rows.end();
  // First move: [first_folder, drive_a) to the top.
  std::rotate(rows.begin(), first_folder, drive_a);
  if (drive_a == rows.end()) return;
  // Second move: [drive_a, end) to the top ahead of it.
  std::rotate(rows.begin(), drive_a, rows.end());
}

std::vector<std::string> PathChain(std::string_view path) {
  std::vector<std::string> chain;
  if (path.size() >= 3 && path[1] == ':') chain.emplace_back(path.substr(0, 3));
  for (size_t i = 3; i < path.size(); ++i)
    if (path[i] == '\\') chain.emplace_back(path.substr(0, i));
  std::string whole(path);
  if (whole.size() > 3 && whole.back() == '\\') whole.pop_back();
  if (chain.empty() || !EqualsNoCase(chain.back(), whole)) chain.push_back(whole);
  return chain;
}

static bool Contains(std::string_view outer, std::string_view inner) {
  return outer.size() >= inner.size() && StartsWithNoCase(outer, inner);
}

ComboUpdate UpdatePathCombo(std::string_view old_path, std::string_view new_path, std::string_view previous) {
  ComboUpdate u;
  u.previous = std::string(previous);
  if (old_path.empty()) return u;
  if (Contains(old_path, new_path)) {
    u.rebuild_chain = false;  // going up: the chain stays so the user can go back down
  } else if (!Contains(new_path, old_path)) {
    u.previous = std::string(old_path);
  }
  return u;
}

std::string DriveFreeText(char letter, uint64_t free_bytes) {
  char buf[64];
  char d = char(letter | 0x20);
  if (d == 'a' || d == 'b')
    std::snprintf(buf, sizeof buf, "   %d Kb free ", int(free_bytes / 1000));
  else
    std::snprintf(buf, sizeof buf, "   %d Mb free ", int(free_bytes / 1000000));
  return buf;
}

std::string FolderFromDialogResult(std::string result, bool names_existing_file) {
  if (result.size() >= 2 && result.compare(result.size() - 2, 2, "\\-") == 0) {
    result.resize(result.size() - 2);
  } else if (names_existing_file) {
    size_t cut = result.find_last_of('\\');
    if (cut != std::string::npos) result.resize(cut);
  }
  if (result.size() == 2 && result[1] == ':') result += '\\';
  return result;
}

std::string FormatInfoLine(std::string_view name, uint16_t dos_date, uint16_t dos_time, uint64_t size) {
  std::string row = FormatDetailRow(name, dos_date, dos_time, 0);
  // Replace the plain "0 bytes" with the grouped size.
  row.resize(row.size() - std::string("0 bytes").size());
  return row + WithThousands(size) + " bytes";
}

}  // namespace vp
