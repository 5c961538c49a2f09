#pragma once
// Shared option handling of zip and unzip.
#include <string>
#include <vector>

namespace vp::tools {

// An option item may hold several options separated by blanks ("-r -9", as typed into the
// options setting); those are split into one item each.
std::vector<std::string> ExpandOptionItems(const std::vector<std::string>& items);

}  // namespace vp::tools
