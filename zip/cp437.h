#pragma once
// Entry names without the UTF-8 flag or a Unicode path field are in code page 437.
#include <string>
#include <string_view>

namespace vp::zip {

bool IsAscii(std::string_view s);
bool IsValidUtf8(std::string_view s);
std::string Cp437ToUtf8(std::string_view s);

}  // namespace vp::zip
