/*
 * Derives desc.ini keys from file names and keeps file descriptions in desc.ini and per-row zip
 * comments in desctemp.ini, through the profile access given to the store. Text is converted by
 * StoredLineBreaks before each write and by ShownLineBreaks after each read.
 */
#include "panes/description_store.h"

#include <cstdint>

#include "core/text.h"

namespace vp::panes {

std::string DescriptionKey(std::string_view name) {
  // Only the last path part counts, and only ASCII letters are upper-cased: "C:\dir\a.txt" gives
  // "A.TXT", while a name ending in a separator gives "".
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
  return key;
}

std::string DescriptionStore::ShownDescription(std::string_view name) {
  std::string stored = profile_.Read(kDescFile, kDescSection, DescriptionKey(name));
  if (stored.size() > kDescriptionShown) {
    // stored[59] exists here, so the loop backs up over UTF-8 continuation bytes until the cut
    // falls where a character starts.
    size_t cut = kDescriptionShown;
    while (cut > 0 && (uint8_t(stored[cut]) & 0xC0) == 0x80) --cut;
    stored.resize(cut);
  }
  return ShownLineBreaks(stored);
}

std::string DescriptionStore::Description(std::string_view name) {
  return ShownLineBreaks(profile_.Read(kDescFile, kDescSection, DescriptionKey(name)));
}

bool DescriptionStore::SetDescription(std::string_view name, std::string_view text) {
  std::string key = DescriptionKey(name);
  if (key.empty()) return false;
  std::string stored = StoredLineBreaks(text);
  // Passing nullopt deletes the key rather than writing an empty value.
  if (stored.empty()) return profile_.Write(kDescFile, kDescSection, key, std::nullopt);
  return profile_.Write(kDescFile, kDescSection, key, stored);
}

std::string DescriptionStore::RecordComment(std::string_view name, std::string_view comment, bool record) {
  std::string stored = StoredLineBreaks(comment);
  if (record && !stored.empty()) profile_.Write(kDescFile, kDescSection, DescriptionKey(name), stored);
  return stored;
}

bool DescriptionStore::WriteRowComments(const std::vector<std::pair<size_t, std::string>>& rows) {
  ProfilePairs pairs;
  for (const auto& [index, comment] : rows)
    if (!comment.empty()) pairs.emplace_back("file" + std::to_string(index), StoredLineBreaks(comment));
  // The whole section is replaced, so the comments of the previous listing never linger under
  // "file<index>" keys.
  return profile_.ReplaceSection(kDescTempFile, kZipCommentsSection, pairs);
}

std::string DescriptionStore::RowComment(size_t index) {
  return profile_.Read(kDescTempFile, kZipCommentsSection, "file" + std::to_string(index));
}

}  // namespace vp::panes
