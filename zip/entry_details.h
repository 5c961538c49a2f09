#pragma once
// The detail row of a zip entry, as the info line shows it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/typed_row.h"

namespace vp::zip {

// Fields longer than this are kept as ".." and their last 510 characters.
inline constexpr size_t kDetailFieldMax = 512;

using vp::EntryFacts;
// "name - HH:MM:SS - MM/DD/YYYY - N bytes > M".
std::string EntryDetailRow(std::string_view name, const EntryFacts& facts);

// ".." and the last 510 characters of a text longer than 512 characters; the text itself otherwise.
std::string ShortenDetailField(std::string_view s);

}  // namespace vp::zip
