/*
 * Window-free rules for the side lists: reordering listing rows, the path combo's chain and
 * previous entry, drive free-space text, row hit-testing from drawn geometry, drop targets,
 * folders from file dialogs, the info line and a plain ASCII row comparison. Each function uses
 * only its arguments, except ListGeometry: Record fills it while rows are drawn, and RowAtPoint
 * reads it afterwards. PlainRowCompare settles only the orders it can decide without the locale,
 * and reports through `plain` when the caller must ask the locale instead.
 */
#include "core/listing_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/text.h"

namespace vp {

void ReorderRows(std::vector<std::string>& rows) {
  ReorderRowsBy(rows, [](const std::string& r) -> std::string_view { return r; });
}

std::vector<std::string> PathChain(std::string_view path) {
  std::vector<std::string> chain;
  // For "C:\a\b" the chain is "C:\", "C:\a", "C:\a\b".
  if (path.size() >= 3 && path[1] == ':') chain.emplace_back(path.substr(0, 3));
  // Starts at 3 so the root's own backslash is not counted a second time.
  for (size_t i = 3; i < path.size(); ++i)
    if (path[i] == '\\') chain.emplace_back(path.substr(0, i));
  std::string whole(path);
  if (whole.size() > 3 && whole.back() == '\\') whole.pop_back();
  // The whole path is added at the end unless the last cut already equals it, as for "C:\".
  if (chain.empty() || !EqualsNoCase(chain.back(), whole)) chain.push_back(whole);
  return chain;
}

static bool Contains(std::string_view outer, std::string_view inner) {
  // True when `inner` is a case-blind prefix of `outer`, so an old path "C:\a\b" contains the new
  // path "C:\a".
  return outer.size() >= inner.size() && StartsWithNoCase(outer, inner);
}

ComboUpdate UpdatePathCombo(std::string_view old_path, std::string_view new_path, std::string_view previous) {
  ComboUpdate u;
  u.previous = std::string(previous);
  // With no old path nothing changes: the chain is rebuilt and the previous entry is kept.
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
  // Floppy drives are shown in decimal kilobytes: 1,440,000 bytes gives "1440 Kb"; other drives
  // get megabytes.
  if (d == 'a' || d == 'b')
    std::snprintf(buf, sizeof buf, "   %d Kb free ", int(free_bytes / 1000));
  else
    std::snprintf(buf, sizeof buf, "   %d Mb free ", int(free_bytes / 1000000));
  return buf;
}

void ListGeometry::Record(int row, int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return;
  item_height = height;
  column_width = width;
  // The column comes from the left edge: a row at left 300 with a width of 150 is in column 2.
  int column = left / width;
  if (column < 0 || column >= kColumns) return;
  // Stores the first row of the column: row 25 drawn at top 80 with a height of 16 gives 25 - 5 =
  // 20.
  first[column] = row - top / height;
}

int RowAtPoint(const ListGeometry& g, int x, int y) {
  if (g.item_height <= 0 || g.column_width <= 0 || x < 0 || y < 0) return -1;
  int column = x / g.column_width;
  // A column that was never recorded still holds -1.
  if (column >= ListGeometry::kColumns || g.first[column] < 0) return -1;
  // With first row 20, y 50 and height 16 the result is 20 + 3 = 23; the row count of the list is
  // not checked here.
  return g.first[column] + y / g.item_height;
}

std::string DropTargetPath(const TypedRow& row, std::string_view side_folder) {
  switch (row.kind) {
    case RowKind::Drive:
      if (row.name.empty()) return {};
      // A drive row becomes "X:\", with the first letter of its name uppercased.
      return std::string(1, char(std::toupper(static_cast<unsigned char>(row.name[0])))) + ":\\";
    case RowKind::Special:
      return row.name;
    case RowKind::File:
    case RowKind::Folder:
      return JoinPath(side_folder, row.name);
    default:
      return {};
  }
}

std::string FolderFromDialogResult(std::string result, bool names_existing_file) {
  // The "\-" test comes before the existing-file case, so the proposed name is cut off even when a
  // file is also named.
  if (result.size() >= 2 && result.compare(result.size() - 2, 2, "\\-") == 0) {
    result.resize(result.size() - 2);
  } else if (names_existing_file) {
    size_t cut = result.find_last_of('\\');
    if (cut != std::string::npos) result.resize(cut);
  }
  // Runs after the cuts, so "C:\file" cut to "C:" also ends as "C:\".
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

namespace vp {
namespace {

// ASCII only: no byte above 0x7F counts as a letter, so non-ASCII differences leave `plain` false.
bool AsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Printable ASCII punctuation and the blank, which sort before digits and letters.  The hyphen and
// the apostrophe are left out: the word sort passes over them.
bool AsciiSymbol(unsigned char c) {
  return c >= ' ' && c < 0x7F && !AsciiAlnum(c) && c != '-' && c != '\'';
}

// Folds only ASCII capitals; every other byte is returned unchanged.
unsigned char FoldAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace

int PlainRowCompare(std::string_view a, std::string_view b, bool& plain) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldAscii(static_cast<unsigned char>(a[i])), y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x == y) continue;
    // Digits lie below letters in ASCII, so "a1" comes before "ab".
    if (AsciiAlnum(x) && AsciiAlnum(y)) {
      plain = true;
      return x < y ? -1 : 1;
    }
    // A symbol against a digit or a letter: the symbol first.  Two symbols: the locale knows.
    plain = (AsciiSymbol(x) && AsciiAlnum(y)) || (AsciiAlnum(x) && AsciiSymbol(y));
    return plain ? (AsciiSymbol(x) ? -1 : 1) : 0;
  }
  // Equal after folding: "ABC" and "abc" give 0 with `plain` true.
  if (a.size() == b.size()) {
    plain = true;
    return 0;
  }
  const std::string_view& longer = a.size() > b.size() ? a : b;
  unsigned char next = static_cast<unsigned char>(longer[n]);
  // The shorter row comes first when the longer one goes on with a letter, digit or symbol, so
  // "ab" comes before "abc".
  plain = AsciiAlnum(next) || AsciiSymbol(next);
  return plain ? (a.size() < b.size() ? -1 : 1) : 0;
}

}  // namespace vp
