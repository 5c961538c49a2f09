/*
 * Chooses which archive entries a list of names and patterns selects and returns their indexes.
 * Patterns are normalized first. Wildcard patterns are matched against every name. Plain names are
 * looked up in a map, and a folder name takes everything below it. Case is folded only on Windows.
 * Patterns that select nothing can be reported through unmatched.
 */
#include "zip/entry_select.h"

#include <unordered_map>

#include "zip/wildcard.h"

namespace vp::zip {
namespace {

#ifdef _WIN32
constexpr bool kFoldCase = true;
#else
constexpr bool kFoldCase = false;
#endif

// For example "\\docs\\a.txt" becomes "docs/a.txt"; a lone "/" is kept.
std::string Normalize(std::string_view p) {
  std::string s(p);
  for (char& c : s)
    if (c == '\\') c = '/';
  while (s.size() > 1 && s.front() == '/') s.erase(0, 1);
  return s;
}

// Only ASCII A to Z is folded, and only when kFoldCase is set.
std::string Key(std::string_view s) {
  std::string r(s);
  if (kFoldCase)
    for (char& c : r)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}

}  // namespace

std::vector<size_t> SelectEntries(const std::vector<Entry>& entries, const std::vector<std::string>& patterns,
                                  std::vector<std::string>* unmatched) {
  std::vector<size_t> out;
  if (patterns.empty()) {
    out.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) out[i] = i;
    return out;
  }
  // Flags rather than pushes: an entry hit by several patterns is listed once.
  std::vector<char> chosen(entries.size(), 0);
  std::unordered_map<std::string, std::vector<size_t>> by_name;
  bool any_wild = false;
  std::vector<std::string> pats;
  for (const std::string& p : patterns) {
    pats.push_back(Normalize(p));
    any_wild = any_wild || HasWildcards(pats.back());
  }
  // Each key maps to every index with that name, since names may repeat or fold together.
  for (size_t i = 0; i < entries.size(); ++i) by_name[Key(entries[i].name)].push_back(i);
  for (const std::string& p : pats) {
    bool hit = false;
    if (HasWildcards(p)) {
      for (size_t i = 0; i < entries.size(); ++i)
        if (WildMatch(p, entries[i].name, kFoldCase)) chosen[i] = hit = true;
    } else {
      if (auto it = by_name.find(Key(p)); it != by_name.end()) {
        for (size_t i : it->second) chosen[i] = 1;
        hit = true;
      }
      // A folder selects what lies below it.
      if (!hit || p.ends_with('/')) {
        std::string folder = Key(p.ends_with('/') ? p : p + "/");
        for (size_t i = 0; i < entries.size(); ++i)
          if (Key(entries[i].name).starts_with(folder)) chosen[i] = hit = true;
      }
    }
    // The normalized form is reported, not the text that was given.
    if (!hit && unmatched) unmatched->push_back(p);
  }
  (void)any_wild;
  // Indexes come out in archive order, whatever the order of the patterns.
  for (size_t i = 0; i < entries.size(); ++i)
    if (chosen[i]) out.push_back(i);
  return out;
}

}  // namespace vp::zip
