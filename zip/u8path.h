#pragma once
// UTF-8 text to and from filesystem paths (a plain path(std::string) is not UTF-8 on Windows).
#include <filesystem>
#include <string>
#include <string_view>

namespace vp::zip {

inline std::filesystem::path U8Path(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}
inline std::string U8String(const std::filesystem::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace vp::zip
