#include "core/name_match.h"

#include "core/text.h"

namespace vp {

namespace {

// After each step, while the name is at its end or at a '.', the pattern's '*' and '?' are skipped.
size_t SkipWildAtDot(const std::string& name, size_t n, const std::string& pat, size_t p) {
  while ((n == name.size() || name[n] == '.') && p < pat.size() && (pat[p] == '*' || pat[p] == '?')) ++p;
  return p;
}

bool MatchFrom(const std::string& name, size_t n, const std::string& pat, size_t p) {
  p = SkipWildAtDot(name, n, pat, p);
  while (n < name.size() || p < pat.size()) {
    if (p >= pat.size()) return false;
    char pc = pat[p];
    if (pc == '*') {
      size_t pd = pat.find('.', p);
      // A '*' in the last part of the pattern takes the rest of the name.
      if (pd == std::string::npos) return true;
      // Otherwise it runs to a '.' of the name; any of them may be the one ("*.gz" and "a.tar.gz").
      for (size_t nd = name.find('.', n); nd != std::string::npos; nd = name.find('.', nd + 1))
        if (MatchFrom(name, nd, pat, pd)) return true;
      return false;
    }
    if (pc == '?') {
      ++p;
      if (n < name.size() && name[n] != '.') ++n;
    } else {
      if (n >= name.size() || name[n] != pc) return false;
      ++n;
      ++p;
    }
    p = SkipWildAtDot(name, n, pat, p);
  }
  return true;
}

}  // namespace

bool NameMatch(std::string_view full_name, std::string_view pattern_in) {
  std::string_view base = full_name;
  if (size_t p = base.rfind('\\'); p != std::string_view::npos) base.remove_prefix(p + 1);
  if (size_t p = base.rfind('/'); p != std::string_view::npos) base.remove_prefix(p + 1);
  if (pattern_in == "*.*" || pattern_in == "*") return true;
  const std::string name = ToLowerAscii(base);
  const std::string pat = ToLowerAscii(pattern_in);
  if (pat.find('.') == std::string::npos) return name.find(pat) != std::string::npos;
  return MatchFrom(name, 0, pat, 0);
}

std::string BuildFileFilter(std::string_view text) {
  if (EqualsNoCase(text, "ALL") || text.empty()) return "*.*";
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string word(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    while (!word.empty() && word.front() == ' ') word.erase(0, 1);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    if (!word.empty()) {
      if (word.front() == '.')
        word = "*" + word;
      else if (word.find_first_of(".*?") == std::string::npos)
        word = "*." + word;
      if (!out.empty()) out += ',';
      out += word;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out.empty() ? "*.*" : out;
}

std::string NextFilterKey(std::string_view key) {
  char last = key.empty() ? 'e' : key.back();
  char next = (last >= 'a' && last < 'e') ? char(last + 1) : 'a';
  return std::string("filter_") + next;
}

}  // namespace vp
