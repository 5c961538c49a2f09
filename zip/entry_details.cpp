#include "zip/entry_details.h"

#include <unordered_map>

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

std::unordered_map<std::string, std::string>& Table() {
  static std::unordered_map<std::string, std::string> table;
  return table;
}

}  // namespace

std::string ShortenDetailField(std::string_view s) {
  if (s.size() <= kDetailFieldMax) return std::string(s);
  return ".." + std::string(s.substr(s.size() - (kDetailFieldMax - 2)));
}

void PutEntryDetail(std::string_view key, std::string_view row) {
  Table().insert_or_assign(FoldKey(ShortenDetailField(key)), ShortenDetailField(row));
}

std::string GetEntryDetail(std::string_view key) {
  auto& t = Table();
  auto it = t.find(FoldKey(key));
  return it == t.end() ? std::string() : it->second;
}

void ClearEntryDetails() {
  Table().clear();
}

void ReserveEntryDetails(size_t n) {
  Table().reserve(n);
}

size_t EntryDetailCount() {
  return Table().size();
}

}  // namespace vp::zip
