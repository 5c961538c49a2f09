/*
 * Replaces the Windows disk's times, renames, deletes and listings with Win32 calls, while
 * reading, writing, probing and folder creation come from DiskFileSystem. Times go through a
 * handle opened with backup semantics, so folders as well as files get full 100-ns creation,
 * access and write times, and OpenRead wraps the base reader so its Times carry them. Links are
 * found with IsLink and removed as links, never followed. Failures store the system's message for
 * the last error through NoteLastError.
 */
#include "fileops/copy_fs_win.h"

#include <windows.h>

#include <utility>

#include "core/text.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace vp {
namespace {

// FILETIME already counts 100-ns ticks since 1601, so only its two halves are joined.
int64_t Ticks(const FILETIME& ft) {
  return int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
FILETIME FromTicks(int64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = DWORD(uint64_t(t) & 0xFFFFFFFFu);
  ft.dwHighDateTime = DWORD(uint64_t(t) >> 32);
  return ft;
}

// Opens a file or a folder so that its times can be read or set.
FileHandle OpenForTimes(const std::string& path, DWORD access) {
  // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder; the share flags let files open
  // elsewhere still be reached.
  return FileHandle(CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

class TimedReader : public FileReader {
 public:
  TimedReader(std::unique_ptr<FileReader> in, FileTimes t) : in_(std::move(in)), times_(t) {}
  long long Read(void* buf, size_t n) override { return in_->Read(buf, n); }
  uint64_t Size() const override { return in_->Size(); }
  FileTimes Times() const override { return times_; }

 private:
  std::unique_ptr<FileReader> in_;
  FileTimes times_;
};

}  // namespace

std::unique_ptr<FileReader> WinDiskFileSystem::OpenRead(const std::string& path) {
  auto in = DiskFileSystem::OpenRead(path);
  FileTimes t;
  // Without full times the base reader, with whole-second times, is returned as it is.
  if (!in || !GetTimes(path, t)) return in;
  return std::make_unique<TimedReader>(std::move(in), t);
}

void WinDiskFileSystem::NoteLastError() {
  // Read first, as later calls can change the last error.
  DWORD err = GetLastError();
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (!n || !text) {
    NoteError("unable to translate err msg");
    return;
  }
  // n excludes the terminator; the buffer FormatMessageW allocated is freed after conversion.
  std::string utf8 = Utf8(std::wstring_view(text, n));
  LocalFree(text);
  NoteError(std::move(utf8));
}

bool WinDiskFileSystem::Rename(const std::string& from, const std::string& to) {
  // MoveFileW fails on an existing target.
  if (MoveFileW(Wide(from).c_str(), Wide(to).c_str())) return true;
  NoteLastError();
  return false;
}

bool WinDiskFileSystem::ReplaceWith(const std::string& from, const std::string& to) {
  // MOVEFILE_WRITE_THROUGH returns only once the move has been flushed to disk.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  NoteLastError();
  return false;
}

bool WinDiskFileSystem::IsLink(const std::string& path) {
  return vp::IsLink(path);
}

bool WinDiskFileSystem::RemoveFolder(const std::string& path) {
  // A link is removed as a link, so what it points to is untouched.
  if (!vp::IsLink(path)) return DiskFileSystem::RemoveFolder(path);
  if (RemoveLink(path)) return true;
  NoteLastError();
  return false;
}

// The C++ library lists links and junctions as folders; here they are entries of their own.
bool WinDiskFileSystem::ListFolder(const std::string& folder, std::vector<FolderEntry>& out) {
  WIN32_FIND_DATAW fd;
  FindHandle h(FindFirstFileW(Wide(JoinPath(folder, "*")).c_str(), &fd));
  if (!h) {
    // An empty search result counts as an empty folder listed successfully.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    NoteLastError();
    return false;
  }
  do {
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    bool is_folder =
        (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    out.push_back({Utf8(name), is_folder});
  } while (FindNextFileW(h.get(), &fd));
  return true;
}

bool WinDiskFileSystem::RemoveFile(const std::string& path) {
  if (vp::IsLink(path)) {
    if (RemoveLink(path)) return true;
    NoteLastError();
    return false;
  }
  std::wstring w = Wide(path);
  // Clears read-only and the like so DeleteFileW can remove the file; its result is not checked.
  SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileW(w.c_str())) return true;
  NoteLastError();
  return false;
}

bool WinDiskFileSystem::GetTimes(const std::string& path, FileTimes& times) {
  FileHandle h = OpenForTimes(path, FILE_READ_ATTRIBUTES);
  FILETIME c, a, w;
  if (!h || !GetFileTime(h.get(), &c, &a, &w)) {
    NoteLastError();
    return false;
  }
  times = {Ticks(c), Ticks(a), Ticks(w)};
  return true;
}

bool WinDiskFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  FileHandle h = OpenForTimes(path, FILE_WRITE_ATTRIBUTES);
  FILETIME c = FromTicks(times.created), a = FromTicks(times.accessed), w = FromTicks(times.written);
  // A zero tick value passes nullptr, leaving that time on the file unchanged.
  if (!h || !SetFileTime(h.get(), times.created ? &c : nullptr, times.accessed ? &a : nullptr,
                         times.written ? &w : nullptr)) {
    NoteLastError();
    return false;
  }
  return true;
}

// A single instance created on first call, shared by every caller.
FileSystem& WinDisk() {
  static WinDiskFileSystem disk;
  return disk;
}

}  // namespace vp
