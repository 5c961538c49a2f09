#pragma once
// Text helpers shared by every subsystem: bounded copies, the token reader, '|' lists,
// the zip-name test, path join and split, detail rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

// Paths and names are held in buffers of this size; a bounded copy keeps one less character.
inline constexpr size_t kPathBuffer = 2048;
inline constexpr size_t kMaxText = kPathBuffer - 1;

std::string BoundedCopy(std::string_view s, size_t max_chars = kMaxText);

// Result of one step of the token reader.
struct Token {
  std::string item;
  char last_delimiter = 0;  // the delimiter that ended the item; 0 at the end of the text
  bool unmatched_quote = false;
};

// Takes the next item off the front of `text` (see the token rules in text.cpp).  An unmatched
// quote shows the whole text in a box captioned "Unmatched Quote" and yields the rest as the item.
Token NextToken(std::string& text, std::string_view delimiters = "|");

// Splits a '|' list with the token reader's rules (empty items are skipped).
std::vector<std::string> SplitList(std::string_view list, std::string_view delimiters = "|");
std::string JoinList(const std::vector<std::string>& items, char sep = '|');
// The items between the separators, exactly as they are (names: nothing trimmed, no quotes read);
// empty items are left out.
std::vector<std::string> SplitNames(std::string_view list, char sep = '|');

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
bool ContainsNoCase(std::string_view s, std::string_view part);
std::string ToLowerAscii(std::string_view s);
// A character no Windows file name may hold: control characters and <>:"|?* (separators apart).
bool IsUnsafeNameChar(unsigned char c);
// A reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9), with or without an extension.
bool IsDeviceName(std::string_view component);

// A zip name ends in ".zip" or ".nasa" (any case) and has at least four characters.
bool IsZipName(std::string_view name);

// Join inserts '\' only when the folder is non-empty and does not end in one.
std::string JoinPath(std::string_view folder, std::string_view name);
struct SplitResult {
  std::string folder;  // a drive root keeps its backslash: "C:\"
  std::string name;
};
SplitResult SplitPath(std::string_view path);
std::string FolderOf(std::string_view path);
std::string NameOf(std::string_view path);

// Packed DOS date and time.
struct DosDateTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
DosDateTime UnpackDos(uint16_t dos_date, uint16_t dos_time);
void PackDos(const DosDateTime& t, uint16_t& dos_date, uint16_t& dos_time);

// "name - HH:MM:SS - MM/DD/YYYY - N bytes", for zip entries followed by " > " and the compressed size.
std::string FormatDetailRow(std::string_view name, uint16_t dos_date, uint16_t dos_time, uint64_t size,
                            std::optional<uint64_t> compressed = std::nullopt);
// 1234567 -> "1,234,567"
std::string WithThousands(uint64_t n);

// Result of starting a program or document: 32 or more is success.
struct StartFailure {
  std::string text;
  std::string caption;
};
std::optional<StartFailure> CheckStartResult(intptr_t result, std::string_view started);

// Stored form of a comment or description: every CR and every LF becomes ';'.
std::string StoredLineBreaks(std::string_view text);
// Shown form: every ";;" becomes CR LF, left to right.
std::string ShownLineBreaks(std::string_view stored);

}  // namespace vp
