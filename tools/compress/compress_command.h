#pragma once
// compress: one file to SZDD and back.
//   compress SRC DST       DST a folder: writes DST/<compressed name>; else DST is the file
//   compress -d SRC DST    expands; in a folder the name comes from the header or drops the '_'
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vp::tools {

// Exit codes: 0 done, 1 failed (nothing written), 2 wrong arguments.
int RunCompress(const std::vector<std::string>& args, const std::function<void(std::string_view)>& err);

}  // namespace vp::tools
