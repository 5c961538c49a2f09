#pragma once
// Small file-system helpers over the Win32 calls (UTF-8 paths through the A functions).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vp {

bool FileExists(const std::string& path);    // an existing file (not a folder)
bool FolderExists(const std::string& path);  // an existing folder
bool CanEnterFolder(const std::string& path);
// A reparse point: a symbolic link or a junction (the C++ library reports them as folders).
bool IsLink(const std::string& path);
// Removes a link itself, never what it points to; false when it stays.
bool RemoveLink(const std::string& path);
// Deletes a file, read-only or not; true when it is gone.
bool DeleteAnyFile(const std::string& path);
// Deletes a folder with everything in it; true when it is gone.  Links inside it (and the path
// itself, when it is one) are removed as links: the walk never goes into what they point to.
bool DeleteTree(const std::string& path);
// One entry of a folder, as a listing reads it.
struct FolderItem {
  std::string name;
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t write_time = 0;  // FILETIME ticks
};
// Calls `each` with every entry of `folder` (with "." and "..", except at a root, as FindFirstFile
// lists them) until it returns false.  The entries come in large batches, which under Wine takes
// about half the time of FindNextFile; where a file system cannot give them that way, FindFirstFile
// does.  False when the folder cannot be read.
bool ForEachInFolder(const std::string& folder, const std::function<bool(const FolderItem&)>& each);
// The Windows folder ("" when it cannot be read).
std::string WindowsFolder();

}  // namespace vp
