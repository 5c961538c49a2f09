#pragma once
// The argument file of a companion-program job: `vpwin.arg` in the temporary folder, holding the
// '|'-separated argument text followed by its NUL byte.  Re-created for every job.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

inline constexpr std::string_view kArgFileName = "vpwin.arg";

// temp_folder may or may not end in a separator.
std::string ArgFilePath(std::string_view temp_folder);
bool WriteArgFile(const std::string& path, std::string_view text);
// The text up to the first NUL (or the end of the file); nullopt when it cannot be read.
std::optional<std::string> ReadArgFile(const std::string& path);
// The items of an argument text.
std::vector<std::string> ArgItems(std::string_view text);

}  // namespace vp
