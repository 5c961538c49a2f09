/*
 * Implements the INI-folder profile by reading the whole file into lines, editing them in memory
 * and rewriting every line. Nothing is cached, so each call rereads the file. FindSection marks a
 * section's header and the start of the next section, and Read, Write and ReplaceSection work only
 * inside that span.
 */
#include "store/profile_access.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace vp {
namespace {

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
  return r;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A missing or unreadable file yields no lines, so it behaves as an empty profile. A leading UTF-8
// byte-order mark and a CR before each LF are dropped, and a final newline adds no empty last
// line.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return lines;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string_view text(data);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (size_t i = 0; i < text.size();) {
    size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    i = j + 1;
  }
  return lines;
}

// The whole file is truncated and rewritten; the stream state after close reports a failed open,
// write or close as false.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  std::ofstream f(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  f.write(out.data(), std::streamsize(out.size()));
  f.close();
  return bool(f);
}

// "[name]" -> name, or nullopt for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  // The name ends at the first ']', and anything after it is ignored; "[]" gives an empty name.
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// The lines [begin, end) of a section's body; begin == end == npos when the section is missing.
struct SectionSpan {
  size_t header = std::string::npos;
  // One past the body's last line: the next header's index, or the line count when the section
  // runs to the end of the file.
  size_t end = 0;
};

// Only the first matching header counts; any later header, including a duplicate of the same name,
// ends the span. Example: lines "[a]", "x=1", "[b]" with section "A" give header 0 and end 2.
SectionSpan FindSection(const std::vector<std::string>& lines, std::string_view section) {
  SectionSpan s;
  std::string want = LowerAscii(section);
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionName(lines[i]);
    if (!name) continue;
    if (s.header != std::string::npos) {
      s.end = i;
      return s;
    }
    if (LowerAscii(*name) == want) s.header = i;
  }
  s.end = lines.size();
  return s;
}

// Compares the trimmed, lower-cased text before the first '=' with an already lower-cased key;
// lines without '=' never match.
bool KeyIs(std::string_view line, const std::string& lower_key, std::string_view* value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos || LowerAscii(Trim(line.substr(0, eq))) != lower_key) return false;
  if (value) *value = Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

std::string IniFolderProfile::PathOf(std::string_view file) const {
  if (folder_.empty()) return std::string(file);
  std::string p = folder_;
  if (p.back() != '/' && p.back() != '\\') p += '/';
  return p + std::string(file);
}

std::string IniFolderProfile::Read(std::string_view file, std::string_view section, std::string_view key) {
  std::vector<std::string> lines = ReadLines(PathOf(file));
  SectionSpan s = FindSection(lines, section);
  if (s.header == std::string::npos) return {};
  std::string lower_key = LowerAscii(key);
  std::string_view value;
  for (size_t i = s.header + 1; i < s.end; ++i)
    if (KeyIs(lines[i], lower_key, &value)) {
      // One pair of surrounding double quotes is removed, so a value stored as "a b" reads as a b.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
  return {};
}

bool IniFolderProfile::Write(std::string_view file, std::string_view section, std::string_view key,
                             std::optional<std::string_view> value) {
  std::string path = PathOf(file);
  std::vector<std::string> lines = ReadLines(path);
  SectionSpan s = FindSection(lines, section);
  std::string line = std::string(key) + "=" + std::string(value.value_or(""));
  // Deleting from a missing section writes nothing; otherwise the new section goes at the end of
  // the file.
  if (s.header == std::string::npos) {
    if (!value) return true;
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(line);
    return WriteLines(path, lines);
  }
  std::string lower_key = LowerAscii(key);
  // A new key goes after the section's last non-blank line. Example: header 0, "a=1" at 1, a blank
  // at 2 and the next header at 3 give last = 2, so the blank line stays before the next section.
  size_t last = s.header + 1;
  for (size_t i = s.header + 1; i < s.end; ++i) {
    // Only the first matching line is replaced or erased; later duplicates stay.
    if (KeyIs(lines[i], lower_key, nullptr)) {
      if (value)
        lines[i] = line;
      else
        lines.erase(lines.begin() + long(i));
      return WriteLines(path, lines);
    }
    if (!Trim(lines[i]).empty()) last = i + 1;
  }
  if (!value) return true;
  lines.insert(lines.begin() + long(last), line);
  return WriteLines(path, lines);
}

bool IniFolderProfile::ReplaceSection(std::string_view file, std::string_view section, const ProfilePairs& pairs) {
  std::string path = PathOf(file);
  std::vector<std::string> lines = ReadLines(path);
  SectionSpan s = FindSection(lines, section);
  std::vector<std::string> body;
  body.reserve(pairs.size() + 1);
  // With no pairs the body is empty, so an existing section is erased together with its header.
  if (!pairs.empty()) body.push_back("[" + std::string(section) + "]");
  for (const auto& [k, v] : pairs) body.push_back(k + "=" + v);
  if (s.header == std::string::npos) {
    if (pairs.empty()) return true;
    lines.insert(lines.end(), body.begin(), body.end());
  } else {
    lines.erase(lines.begin() + long(s.header), lines.begin() + long(s.end));
    lines.insert(lines.begin() + long(s.header), body.begin(), body.end());
  }
  return WriteLines(path, lines);
}

}  // namespace vp
