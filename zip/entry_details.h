#pragma once
// The entry detail table: one detail row per listed zip entry, kept for the program's life and read
// by the info line and the sync comparison.  Keys compare without regard to ASCII case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/typed_row.h"

namespace vp::zip {

// Keys and rows longer than this are kept as ".." and their last 510 characters.
inline constexpr size_t kDetailFieldMax = 512;
// Only this many characters of a key take part in a comparison.
inline constexpr size_t kDetailKeyCompared = 511;

using vp::EntryFacts;
// "name - HH:MM:SS - MM/DD/YYYY - N bytes > M".
std::string EntryDetailRow(std::string_view name, const EntryFacts& facts);

// Stores the row under the key, replacing the row of an equal key.
void PutEntryDetail(std::string_view key, std::string_view row);
// Stores the detail row of an entry whose row is named `name` (a '/' in it is a '\' in the key),
// to be made when the table is first read: a listing of many rows pays for the rows nobody asks
// for only in memory.
void PutEntryFacts(std::string name, const EntryFacts& facts);
// The row stored under the key, or "".
std::string GetEntryDetail(std::string_view key);
void ClearEntryDetails();
// Makes room for n rows ahead of a listing; TrimEntryDetails gives back what the listing did not use.
void ReserveEntryDetails(size_t n);
void TrimEntryDetails();
size_t EntryDetailCount();

// ".." and the last 510 characters of a text longer than 512 characters; the text itself otherwise.
std::string ShortenDetailField(std::string_view s);

}  // namespace vp::zip
