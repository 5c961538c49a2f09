/*
 * Splits any option item holding blanks or tabs into one item per word. Items shorter than two
 * characters, not starting with '-', or without a blank pass unchanged, so "-r -9" becomes "-r"
 * and "-9".
 */
#include "tools/options.h"

namespace vp::tools {

std::vector<std::string> ExpandOptionItems(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  for (const std::string& it : items) {
    if (it.size() < 2 || it[0] != '-' || it.find_first_of(" \t") == std::string::npos) {
      out.push_back(it);
      continue;
    }
    size_t i = 0;
    while (i < it.size()) {
      while (i < it.size() && (it[i] == ' ' || it[i] == '\t')) ++i;
      size_t j = i;
      while (j < it.size() && it[j] != ' ' && it[j] != '\t') ++j;
      if (j > i) out.push_back(it.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

}  // namespace vp::tools
