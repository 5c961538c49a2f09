#pragma once
// Small file-system helpers over the Win32 calls (UTF-8 paths through the A functions).
#include <string>
#include <string_view>

namespace vp {

bool FileExists(const std::string& path);    // an existing file (not a folder)
bool FolderExists(const std::string& path);  // an existing folder
bool CanEnterFolder(const std::string& path);
// Deletes a folder with everything in it; true when it is gone.
bool DeleteTree(const std::string& path);

}  // namespace vp
