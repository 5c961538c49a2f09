#include "zip/entry_details.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/text.h"

namespace vp::zip {
namespace {

// Stored keys are folded to lower case and cut to the compared length, so a hashed lookup gives
// the same answer as comparing every stored key ignoring case over that length.
std::string FoldKey(std::string_view key) {
  if (key.size() > kDetailKeyCompared) key = key.substr(0, kDetailKeyCompared);
  std::string k(key);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
  return k;
}

struct PendingRow {
  std::string name;
  EntryFacts facts;
};

std::vector<PendingRow>& Pending() {
  static std::vector<PendingRow> pending;
  return pending;
}

std::unordered_map<std::string, std::string>& StoredTable() {
  static std::unordered_map<std::string, std::string> table;
  return table;
}

void Store(std::string_view key, std::string_view row) {
  StoredTable().insert_or_assign(FoldKey(ShortenDetailField(key)), ShortenDetailField(row));
}

// The table with the pending rows made, in the order they were put.
std::unordered_map<std::string, std::string>& Table() {
  std::vector<PendingRow>& pending = Pending();
  if (!pending.empty()) {
    StoredTable().reserve(StoredTable().size() + pending.size());
    for (const PendingRow& p : pending) {
      std::string key = p.name;
      std::replace(key.begin(), key.end(), '/', '\\');
      Store(key, EntryDetailRow(p.name, p.facts));
    }
    pending.clear();
    pending.shrink_to_fit();
  }
  return StoredTable();
}

}  // namespace

std::string ShortenDetailField(std::string_view s) {
  if (s.size() <= kDetailFieldMax) return std::string(s);
  return ".." + std::string(s.substr(s.size() - (kDetailFieldMax - 2)));
}

std::string EntryDetailRow(std::string_view name, const EntryFacts& facts) {
  return FormatDetailRow(name, facts.dos_date, facts.dos_time, facts.size, facts.compressed_size);
}

void PutEntryDetail(std::string_view key, std::string_view row) {
  Table();  // rows put before this one come first
  Store(key, row);
}

void PutEntryFacts(std::string name, const EntryFacts& facts) {
  Pending().push_back({std::move(name), facts});
}

std::string GetEntryDetail(std::string_view key) {
  auto& t = Table();
  auto it = t.find(FoldKey(key));
  return it == t.end() ? std::string() : it->second;
}

void ClearEntryDetails() {
  Pending().clear();
  StoredTable().clear();
}

void ReserveEntryDetails(size_t n) {
  Pending().reserve(n);
}

void TrimEntryDetails() {
  std::vector<PendingRow>& pending = Pending();
  if (pending.capacity() > 2 * (pending.size() + 1)) pending.shrink_to_fit();
}

size_t EntryDetailCount() {
  return Table().size();
}

}  // namespace vp::zip
