/*
 * Implements the shared text helpers, using ASCII case rules and backslash paths. NextToken eats
 * items off the front of the caller's string. SplitList calls it on a private copy until that copy
 * is empty, so each step must consume at least one character. The case-insensitive comparisons all
 * build on one letter-lowering helper, and the remaining helpers are independent pure functions.
 */
#include "core/text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/messages.h"

namespace vp {

std::string BoundedCopy(std::string_view s, size_t max_chars) {
  return std::string(s.substr(0, std::min(s.size(), max_chars)));
}

// Token rules: leading commas, blanks and tabs are skipped.  A quoted item runs to the next quote
// (both dropped).  Any other item runs to the first delimiter, which is consumed, or to the end.
// Then commas and tabs are skipped and one further delimiter is consumed if one follows.
Token NextToken(std::string& text, std::string_view delimiters) {
  Token tok;
  size_t i = 0;
  const size_t n = text.size();
  auto is_delim = [&](char c) { return delimiters.find(c) != std::string_view::npos; };
  while (i < n && (text[i] == ',' || text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < n && text[i] == '"') {
    size_t close = text.find('"', i + 1);
    // Without a closing quote, everything after the quote becomes the item and the text is
    // emptied, which also ends SplitList's loop.
    if (close == std::string::npos) {
      ShowMessage(text, "Unmatched Quote", kMsgIconExclamation);
      tok.item = text.substr(i + 1);
      tok.unmatched_quote = true;
      text.clear();
      return tok;
    }
    tok.item = text.substr(i + 1, close - i - 1);
    // Delimiters inside quotes stay in the item; last_delimiter is set only if one follows the
    // closing quote.
    i = close + 1;
  } else {
    size_t start = i;
    while (i < n && !is_delim(text[i])) ++i;
    tok.item = text.substr(start, i - start);
    // The ending delimiter is recorded and consumed; at the end of the text last_delimiter stays
    // 0.
    if (i < n) tok.last_delimiter = text[i++];
  }
  while (i < n && (text[i] == ',' || text[i] == '\t')) ++i;
  // Commas and tabs after the item, and then one more delimiter, are dropped. With '|' the text
  // "a|,|b" yields "a" and leaves "b", so the empty item between them is swallowed.
  if (i < n && is_delim(text[i])) tok.last_delimiter = text[i++];
  // On non-empty text every path above advances i by at least one, so the text always shrinks.
  text.erase(0, i);
  return tok;
}

std::vector<std::string> SplitList(std::string_view list, std::string_view delimiters) {
  std::vector<std::string> out;
  std::string rest(list);
  while (!rest.empty()) {
    Token t = NextToken(rest, delimiters);
    if (!t.item.empty()) out.push_back(std::move(t.item));
  }
  return out;
}

std::vector<std::string> SplitNames(std::string_view list, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  // Using <= reads the piece after the last separator; end > start drops empty pieces, so "a||b|"
  // gives "a" and "b".
  while (start <= list.size()) {
    size_t end = list.find(sep, start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) out.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string JoinList(const std::vector<std::string>& items, char sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

static char Lower(char c) {
  // Only A-Z are lowered; other bytes, including non-ASCII, compare as they are.
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

bool ContainsNoCase(std::string_view s, std::string_view part) {
  if (part.empty()) return true;
  for (size_t i = 0; i + part.size() <= s.size(); ++i)
    if (EqualsNoCase(s.substr(i, part.size()), part)) return true;
  return false;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool IsZipName(std::string_view name) {
  if (name.size() < 4) return false;
  return EndsWithNoCase(name, ".zip") || EndsWithNoCase(name, ".nasa");
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '\\') out += '\\';
  out += name;
  return out;
}

SplitResult SplitPath(std::string_view path) {
  size_t pos = path.rfind('\\');
  // With no backslash the folder is empty and the whole path is the name; '/' is not a separator
  // here.
  if (pos == std::string_view::npos) return {"", std::string(path)};
  SplitResult r;
  r.name = std::string(path.substr(pos + 1));
  // "C:\name" keeps "C:\"; "\name" keeps "\".
  if (pos == 0 || (pos == 2 && path[1] == ':'))
    r.folder = std::string(path.substr(0, pos + 1));
  else
    r.folder = std::string(path.substr(0, pos));
  return r;
}

std::string FolderOf(std::string_view path) {
  return SplitPath(path).folder;
}
std::string NameOf(std::string_view path) {
  return SplitPath(path).name;
}

DosDateTime UnpackDos(uint16_t d, uint16_t t) {
  DosDateTime r;
  // Date bits: the top seven hold the year offset from 1980, then four for the month and five for
  // the day. Time bits: five for the hour, six for the minute, and the seconds in two-second
  // units.
  r.year = 1980 + (d >> 9);
  r.month = (d >> 5) & 15;
  r.day = d & 31;
  r.hour = t >> 11;
  r.minute = (t >> 5) & 63;
  r.second = (t & 31) * 2;
  return r;
}

void PackDos(const DosDateTime& t, uint16_t& d, uint16_t& tm) {
  // Years before 1980 pack as 1980 and years past 2107 as 2107. The other fields are masked, not
  // range-checked, and an odd second drops to the even one below.
  int y = t.year < 1980 ? 0 : t.year - 1980;
  if (y > 127) y = 127;
  d = uint16_t((y << 9) | ((t.month & 15) << 5) | (t.day & 31));
  tm = uint16_t(((t.hour & 31) << 11) | ((t.minute & 63) << 5) | ((t.second / 2) & 31));
}

std::string FormatDetailRow(std::string_view name, uint16_t dos_date, uint16_t dos_time, uint64_t size,
                            std::optional<uint64_t> compressed) {
  DosDateTime t = UnpackDos(dos_date, dos_time);
  char buf[96];
  std::snprintf(buf, sizeof buf, " - %02d:%02d:%02d - %02d/%02d/%04d - %llu bytes", t.hour, t.minute, t.second, t.month,
                t.day, t.year, (unsigned long long)size);
  std::string out(name);
  out += buf;
  if (compressed) {
    out += " > ";
    out += std::to_string(*compressed);
  }
  return out;
}

std::string WithThousands(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  int count = 0;
  // Walking the digits from the right, a comma goes in after every third unless that digit was the
  // first: "1234567" becomes "1,234,567", and "123" stays as it is.
  for (size_t i = digits.size(); i-- > 0;) {
    out.insert(out.begin(), digits[i]);
    if (++count % 3 == 0 && i > 0) out.insert(out.begin(), ',');
  }
  return out;
}

std::optional<StartFailure> CheckStartResult(intptr_t result, std::string_view started) {
  // 32 or more is success. 0 and 8 get the out-of-memory text; any other value below 32 gets the
  // not-found text, captioned with what was started.
  if (result >= 32) return std::nullopt;
  if (result == 0 || result == 8) return StartFailure{"Out of memory.  Quit some tasks or reboot.", "Process Error"};
  return StartFailure{
      "Executable invalid or not found.  Possibly due to lack of an associated application for this file type.",
      std::string(started)};
}

std::string StoredLineBreaks(std::string_view text) {
  std::string s(text);
  // Each CR and each LF becomes its own ';', so CR LF stores as ";;", which ShownLineBreaks turns
  // back; a lone LF stays ';'.
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ';';
  return s;
}

std::string ShownLineBreaks(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == ';' && i + 1 < stored.size() && stored[i + 1] == ';') {
      out += "\r\n";
      ++i;
    } else {
      out += stored[i];
    }
  }
  return out;
}

bool IsUnsafeNameChar(unsigned char c) {
  return c < 0x20 || c == 0x7F || (c != 0 && std::strchr("<>:\"|?*", c) != nullptr);
}

bool IsDeviceName(std::string_view component) {
  // The stem before the first dot is tested after trailing blanks are cut and it is lowered: "Con
  // .txt" is a device, "com0" and "com10" are not.
  std::string stem(component.substr(0, component.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  stem = ToLowerAscii(stem);
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

}  // namespace vp
