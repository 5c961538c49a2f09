/*
 * Matches entry names against '*' and '?' patterns, folding ASCII case when asked, with a greedy
 * scan that falls back to the last star on a mismatch.
 */
#include "zip/wildcard.h"

namespace vp::zip {
namespace {

inline char Fold(char c, bool ic) {
  return (ic && c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

}  // namespace

bool HasWildcards(std::string_view p) {
  return p.find_first_of("*?") != std::string_view::npos;
}

bool WildMatch(std::string_view p, std::string_view s, bool ic) {
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && Fold(p[pi], ic) == Fold(s[si], ic)))) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      // On a mismatch after a star, the star takes one more character and matching resumes; "*b"
      // on "abb" first lets the star take nothing, then "a", then "ab".
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace vp::zip
