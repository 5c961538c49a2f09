#pragma once
// desc's command line: "-a <file>" from the describe command, or "<file>" alone from the Run-with
// menu.  The file is the rest of the line, blanks included; surrounding quotes are dropped.
#include <string>
#include <string_view>

namespace vp::tools {

inline std::string DescFileArgument(std::string_view tail) {
  auto trim = [](std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
      s.remove_suffix(1);
  };
  trim(tail);
  if (tail.size() >= 2 && (tail[0] == '-' || tail[0] == '/') && (tail[1] == 'a' || tail[1] == 'A') &&
      (tail.size() == 2 || tail[2] == ' ' || tail[2] == '\t')) {
    tail.remove_prefix(2);
    trim(tail);
  }
  if (tail.size() >= 2 && tail.front() == '"' && tail.back() == '"') tail = tail.substr(1, tail.size() - 2);
  return std::string(tail);
}

}  // namespace vp::tools
