#include "platform/win32/files.h"

#include <windows.h>

#include "core/text.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace vp {

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CanEnterFolder(const std::string& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(path, "*").c_str(), &fd));
  return bool(h) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool IsLink(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool DeleteAnyFile(const std::string& path) {
  const std::wstring w = Wide(path);
  SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(w.c_str()) != 0;
}

bool RemoveLink(const std::string& path) {
  // Opened as the link itself, then marked for deletion: the target is not touched.
  FileHandle link(CreateFileW(Wide(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr));
  if (!link) return false;
  FILE_DISPOSITION_INFO gone{TRUE};
  return SetFileInformationByHandle(link.get(), FileDispositionInfo, &gone, sizeof gone) != 0;
}

bool DeleteTree(const std::string& path) {
  if (IsLink(path)) return RemoveLink(path);
  if (!FolderExists(path)) return true;
  WIN32_FIND_DATAA fd;
  {
    FindHandle h(FindFirstFileA(JoinPath(path, "*").c_str(), &fd));
    if (h) {
      do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..") continue;
        std::string full = JoinPath(path, name);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          RemoveLink(full);
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          DeleteTree(full);
        } else {
          if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(h.get(), &fd));
    }
  }
  return RemoveDirectoryA(path.c_str()) != 0;
}

std::string WindowsFolder() {
  char buf[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
  return std::string(buf, n < MAX_PATH ? n : 0);
}

}  // namespace vp
