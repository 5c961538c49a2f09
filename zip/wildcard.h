#pragma once
// Name patterns for entry and file selection: '*' any run of characters (also across '/'),
// '?' one character.
#include <string_view>

namespace vp::zip {

bool HasWildcards(std::string_view pattern);
bool WildMatch(std::string_view pattern, std::string_view name, bool ignore_case);

}  // namespace vp::zip
