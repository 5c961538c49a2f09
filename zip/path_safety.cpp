/*
 * Checks an entry name for anything that could lead outside the target folder and rebuilds it from
 * its components. The first problem found sets reason and returns with ok false.
 */
#include "zip/path_safety.h"

namespace vp::zip {

SafePath CheckEntryPath(std::string_view name) {
  SafePath r;
  if (name.empty()) {
    r.reason = "empty name";
    return r;
  }
  if (name.find('\0') != std::string_view::npos) {
    r.reason = "name contains a NUL character";
    return r;
  }
  if (name[0] == '/' || name[0] == '\\') {
    r.reason = "absolute path";
    return r;
  }
  if (name.size() >= 2 && name[1] == ':') {
    r.reason = "drive letter in path";
    return r;
  }
  size_t i = 0;
  // Running to i == size gives a trailing separator its own empty part, which is dropped:
  // "a//b/./c/" becomes "a/b/c".
  while (i <= name.size()) {
    size_t j = name.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view part = name.substr(i, j - i);
    if (part == "..") {
      r.reason = "\"..\" component in path";
      r.relative.clear();
      return r;
    }
    if (part.find(':') != std::string_view::npos) {
      r.reason = "':' in path";
      r.relative.clear();
      return r;
    }
    for (unsigned char c : part) {
      if (c < 0x20) {
        r.reason = "control character in path";
        r.relative.clear();
        return r;
      }
    }
    // Windows drops trailing dots and blanks, which would turn "..." or ".. " into "..".
    size_t keep = part.size();
    while (keep > 0 && (part[keep - 1] == '.' || part[keep - 1] == ' ')) --keep;
    // Refuses "...", ". " and the like, while "." alone is simply left out of relative.
    if (keep == 0 && !part.empty() && part != ".") {
      r.reason = "component made of dots and blanks";
      r.relative.clear();
      return r;
    }
    if (!part.empty() && part != ".") {
      if (!r.relative.empty()) r.relative += '/';
      r.relative += part;
    }
    i = j + 1;
  }
  // A name made only of separators and dots, such as "./", leaves no component.
  if (r.relative.empty()) {
    r.reason = "empty path";
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace vp::zip
