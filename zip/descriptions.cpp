/*
 * Builds a map from upper-cased base file names to stored descriptions, either from a whole INI
 * text or from the NUL-separated lines of one section, and answers lookups by file name with line
 * breaks restored.
 */
#include "zip/descriptions.h"

#include "core/text.h"

namespace vp::zip {
namespace {

// ASCII only: bytes outside a-z, including those of multi-byte characters, stay as they are.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

void Descriptions::AddLine(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  // Only the first '=' splits, so a value may hold more; lines with an empty key or value are
  // dropped, and a repeated key keeps its last value.
  std::string key = Upper(Trim(line.substr(0, eq)));
  std::string_view value = Trim(line.substr(eq + 1));
  if (!key.empty() && !value.empty()) map_[key] = std::string(value);
}

void Descriptions::LoadIniText(std::string_view text) {
  bool in_section = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = Trim(text.substr(i, j - i));
    i = j + 1;
    if (!line.empty() && line.front() == '[') {
      size_t close = line.find(']');
      // Section names compare without regard to ASCII case; a '[' line without ']' closes the
      // section.
      in_section = close != std::string_view::npos && Upper(line.substr(1, close - 1)) == "FILE DESCRIPTIONS";
      continue;
    }
    if (in_section && !line.empty() && line.front() != ';') AddLine(line);
  }
}

void Descriptions::LoadSectionLines(std::string_view lines) {
  size_t i = 0;
  while (i < lines.size()) {
    size_t j = lines.find('\0', i);
    if (j == std::string_view::npos) j = lines.size();
    AddLine(lines.substr(i, j - i));
    i = j + 1;
  }
}

std::optional<std::string> Descriptions::CommentFor(std::string_view file_name) const {
  if (map_.empty()) return std::nullopt;
  size_t cut = file_name.find_last_of("/\\");
  // Only the base name is looked up: docs\readme.txt finds the key README.TXT.
  if (cut != std::string_view::npos) file_name.remove_prefix(cut + 1);
  auto it = map_.find(Upper(file_name));
  if (it == map_.end()) return std::nullopt;
  return ShownLineBreaks(it->second);
}

}  // namespace vp::zip
