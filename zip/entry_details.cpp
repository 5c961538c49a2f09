/*
 * Builds the text of an entry's detail row, and trims long fields so that their end is kept.
 */
#include "zip/entry_details.h"

#include "core/text.h"

namespace vp::zip {

// A 600-character text keeps its last 510 characters behind "..", which makes 512 in all.
std::string ShortenDetailField(std::string_view s) {
  if (s.size() <= kDetailFieldMax) return std::string(s);
  return ".." + std::string(s.substr(s.size() - (kDetailFieldMax - 2)));
}

std::string EntryDetailRow(std::string_view name, const EntryFacts& facts) {
  return FormatDetailRow(name, facts.dos_date, facts.dos_time, facts.size, facts.compressed_size);
}

}  // namespace vp::zip
