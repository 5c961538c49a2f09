#pragma once
// The disk for the copy engine on Windows: full file times (creation, last access, last write)
// through the platform's file-time calls, the platform's move and delete, and its error texts.
#include <memory>
#include <string>
#include <vector>

#include "fileops/copy_fs.h"

namespace vp {

class WinDiskFileSystem : public DiskFileSystem {
 public:
  // The reader carries the file's full times.
  std::unique_ptr<FileReader> OpenRead(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool ReplaceWith(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) override;
  bool IsLink(const std::string& path) override;
  bool GetTimes(const std::string& path, FileTimes& times) override;
  bool SetTimes(const std::string& path, const FileTimes& times) override;

 private:
  void NoteLastError();
};

// One Windows disk for the process.
FileSystem& WinDisk();

}  // namespace vp
