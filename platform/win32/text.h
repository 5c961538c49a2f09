#pragma once
// UTF-8 (the program's text) to and from UTF-16 (the W functions).
#include <string>
#include <string_view>

namespace vp {

// Ill-formed input turns into U+FFFD rather than failing.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace vp
