/*
 * Win32 file-system helpers: existence checks, deletion that clears read-only marks and removes
 * links as links, and folder listing. ForEachInFolder reads entries in batches through a directory
 * handle and falls back to FindFirstFile when that handle cannot be opened or the first batch
 * fails for any reason other than the end of the entries. Both paths fill one reused FolderItem
 * and stop as soon as the callback returns false.
 */
#include "platform/win32/files.h"

#include <windows.h>

#include <memory>

#include "core/text.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace vp {

bool FileExists(const std::string& path) {
  // A missing or unreadable path gives INVALID_FILE_ATTRIBUTES and so false.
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
  // ERROR_FILE_NOT_FOUND from the search still counts as enterable; any other failure, such as
  // denied access, gives false.
  return bool(h) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool IsLink(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool DeleteAnyFile(const std::string& path) {
  const std::wstring w = Wide(path);
  // DeleteFile fails on a read-only file, so the attributes are reset first; the result of that
  // step is ignored.
  SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(w.c_str()) != 0;
}

bool RemoveLink(const std::string& path) {
  // Opened as the link itself, then marked for deletion: the target is not touched.
  FileHandle link(CreateFileW(Wide(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr));
  if (!link) return false;
  // The file is deleted once its last handle closes, here when `link` goes out of scope.
  FILE_DISPOSITION_INFO gone{TRUE};
  return SetFileInformationByHandle(link.get(), FileDispositionInfo, &gone, sizeof gone) != 0;
}

bool DeleteTree(const std::string& path) {
  // The link test comes first: a junction also reads as a folder, and walking it would delete what
  // it points to.
  if (IsLink(path)) return RemoveLink(path);
  // Anything that is no folder ends here with true.
  if (!FolderExists(path)) return true;
  WIN32_FIND_DATAA fd;
  {
    // The enclosing block closes the find handle before the folder itself is removed.
    FindHandle h(FindFirstFileA(JoinPath(path, "*").c_str(), &fd));
    if (h) {
      do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..") continue;
        std::string full = JoinPath(path, name);
        // The reparse bit is tested before the folder bit, since a junction carries both. Results
        // for children are ignored; the final RemoveDirectoryA fails if anything stayed, and that
        // decides the result.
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

namespace {

// The two 32-bit halves of a FILETIME join into one count of 100-nanosecond ticks.
uint64_t Ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
uint64_t Ticks(const LARGE_INTEGER& t) { return uint64_t(t.QuadPart); }

bool ForEachFound(const std::string& folder, const std::function<bool(const FolderItem&)>& each) {
  WIN32_FIND_DATAA fd;
  // False only when the first search fails; stopping early through the callback still gives true.
  FindHandle h(FindFirstFileA(JoinPath(folder, "*.*").c_str(), &fd));
  if (!h) return false;
  FolderItem item;
  do {
    item.name = fd.cFileName;
    item.attributes = fd.dwFileAttributes;
    item.size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    item.write_time = Ticks(fd.ftLastWriteTime);
    if (!each(item)) break;
  } while (FindNextFileA(h.get(), &fd));
  return true;
}

// "C:\" or "\\server\share\": a root.  FindFirstFile lists no "." or ".." there (a Windows file
// system has none; Wine leaves them out), while Wine's batches hold a ".".
bool IsRootPath(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  // After trailing slashes are removed, "C:" is a root; "\\server\share" is one (no backslash
  // after the share), "\\server\share\dir" is not.
  if (path.size() == 2 && path[1] == ':') return true;
  if (!path.starts_with("\\\\")) return false;
  size_t server_end = path.find('\\', 2);
  return server_end != std::string_view::npos && path.find('\\', server_end + 1) == std::string_view::npos;
}

}  // namespace

bool ForEachInFolder(const std::string& folder, const std::function<bool(const FolderItem&)>& each) {
  std::string path = folder;
  // The trailing backslash makes a bare "C:" open the drive's root rather than its current folder.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  // At a root, "." and ".." are dropped from the batches to match FindFirstFile there.
  const bool root = IsRootPath(path);
  FileHandle dir(CreateFileW(Wide(path).c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // When the folder cannot be opened as a handle, the listing falls back to FindFirstFile on the
  // folder as given.
  if (!dir) return ForEachFound(folder, each);
  constexpr DWORD kBatch = 256 * 1024;
  // A uint64_t array keeps the buffer 8-byte aligned for the records and their 64-bit fields.
  std::unique_ptr<uint64_t[]> buf(new uint64_t[kBatch / sizeof(uint64_t)]);
  bool first = true;
  FolderItem item;
  while (GetFileInformationByHandleEx(dir.get(), FileFullDirectoryInfo, buf.get(), kBatch)) {
    first = false;
    const char* p = reinterpret_cast<const char*>(buf.get());
    // Records in one batch are chained by NextEntryOffset; 0 marks the last.
    for (const FILE_FULL_DIR_INFO* e;; p += e->NextEntryOffset) {
      e = reinterpret_cast<const FILE_FULL_DIR_INFO*>(p);
      // FileNameLength counts bytes, so it is halved to get UTF-16 units; the name has no
      // terminator.
      const std::wstring_view name(e->FileName, e->FileNameLength / sizeof(WCHAR));
      if (!root || (name != L"." && name != L"..")) {
        item.name = Utf8(name);
        item.attributes = e->FileAttributes;
        item.size = uint64_t(e->EndOfFile.QuadPart);
        item.write_time = Ticks(e->LastWriteTime);
        // When the callback stops, the result is true at once and the handle closes on leaving.
        if (!each(item)) return true;
      }
      if (!e->NextEntryOffset) break;
    }
  }
  // A file system that cannot list this way fails on the first batch; an empty folder ends at once.
  if (first && GetLastError() != ERROR_NO_MORE_FILES) return ForEachFound(folder, each);
  return true;
}

std::string WindowsFolder() {
  char buf[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
  // n is 0 on failure and MAX_PATH or more when the buffer is too small; both give "".
  return std::string(buf, n < MAX_PATH ? n : 0);
}

}  // namespace vp
