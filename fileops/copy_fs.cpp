/*
 * Implements the disk file system for the copy engine: on Windows through C stdio streams and the
 * CRT stat and utime calls, elsewhere through POSIX descriptors, with std::filesystem for probing,
 * folders, renames, deletes and listings on both. Each path passes through PlatformPath or FsPath
 * before a system call. A reader captures the file's size and times when it is opened, so Size and
 * Times do not change for the reader's life. Failing calls other than Probe, IsLink and CopyBlock
 * store their text in last_error_, which LastErrorText returns until the next failure. Natively,
 * CopyBlock tries a kernel copy first and falls back to the buffered base copy.
 */
#include "fileops/copy_fs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/utime.h>
#include <wchar.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vp {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// Seconds between 1601-01-01 and the Unix epoch, which link the two time scales.
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

// Example: sec 0, nsec 150 gives 116444736000000001; anything under 100 ns is dropped.
int64_t TicksFromUnix(int64_t sec, int64_t nsec) {
  return (sec + kSecondsFrom1601To1970) * kTicksPerSecond + nsec / 100;
}
#ifdef _WIN32
// Whole seconds only, truncated: ticks 116444736015000000 give 1.
int64_t UnixSeconds(int64_t ticks) {
  return ticks / kTicksPerSecond - kSecondsFrom1601To1970;
}
#endif

// Building from std::u8string makes the bytes be read as UTF-8 rather than in the narrow code
// page, so Wide yields correct UTF-16.
fs::path FsPath(const std::string& path) {
  std::string p = PlatformPath(path);
  return fs::path(std::u8string(p.begin(), p.end()));
}

#ifdef _WIN32

std::wstring Wide(const std::string& path) {
  return FsPath(path).wstring();
}

// Owns the stream and closes it on destruction.
class StdioReader : public FileReader {
 public:
  StdioReader(std::FILE* f, uint64_t size, FileTimes t) : f_(f), size_(size), times_(t) {}
  ~StdioReader() override { std::fclose(f_); }
  long long Read(void* buf, size_t n) override {
    size_t got = std::fread(buf, 1, n, f_);
    // fread returns a short count both at the end and on an error; only the error flag tells them
    // apart, and a partial block read before an error is still returned as data.
    if (got == 0 && std::ferror(f_)) return -1;
    return static_cast<long long>(got);
  }
  uint64_t Size() const override { return size_; }
  FileTimes Times() const override { return times_; }

 private:
  std::FILE* f_;
  uint64_t size_;
  FileTimes times_;
};

// fwrite may only buffer, so a late write failure shows up in Close, whose fclose flushes.
class StdioWriter : public FileWriter {
 public:
  explicit StdioWriter(std::FILE* f) : f_(f) {}
  ~StdioWriter() override {
    if (f_) std::fclose(f_);
  }
  bool Write(const void* data, size_t n) override { return std::fwrite(data, 1, n, f_) == n; }
  bool Close() override {
    bool ok = std::fclose(f_) == 0;
    // Cleared so the destructor does not close the stream a second time.
    f_ = nullptr;
    return ok;
  }

 private:
  std::FILE* f_;
};

#else

// Owns the descriptor and closes it on destruction.
class FdReader : public FileReader {
 public:
  FdReader(int fd, uint64_t size, FileTimes t) : fd_(fd), size_(size), times_(t) {}
  ~FdReader() override { ::close(fd_); }
  long long Read(void* buf, size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      // An interrupted read is retried; any other negative result is returned as the -1 error.
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
  }
  uint64_t Size() const override { return size_; }
  FileTimes Times() const override { return times_; }
  int fd() const { return fd_; }
  bool kernel_copy = true;  // cleared when the kernel cannot copy between these files

 private:
  int fd_;
  uint64_t size_;
  FileTimes times_;
};

// Owns the descriptor; Close hands it back as -1 so the destructor skips it.
class FdWriter : public FileWriter {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  ~FdWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Write(const void* data, size_t n) override {
    const char* p = static_cast<const char*>(data);
    // Loops over partial writes: for n 10 and a write that takes 4, p advances 4 and the remaining
    // 6 are written next. A write of 0 counts as failure so the loop cannot spin.
    while (n > 0) {
      ssize_t put = ::write(fd_, p, n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      p += put;
      n -= static_cast<size_t>(put);
    }
    return true;
  }
  bool Close() override {
    bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

#endif

}  // namespace

std::string PlatformPath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
#endif
}

// A read error yields bytes 0 with read_error; 0 bytes means the end and nothing is written. On a
// write failure, bytes still reports what was read.
BlockResult FileSystem::CopyBlock(FileReader& in, FileWriter& out, char* buf, size_t cap) {
  BlockResult r;
  r.bytes = in.Read(buf, cap);
  if (r.bytes < 0) {
    r.read_error = true;
    r.bytes = 0;
  } else if (r.bytes > 0 && !out.Write(buf, static_cast<size_t>(r.bytes))) {
    r.write_error = true;
  }
  return r;
}

// Must run before any further call that could change errno, which is why OpenRead calls it before
// closing.
void DiskFileSystem::NoteErrno() {
  last_error_ = std::strerror(errno);
}

// Follows links; any error reading the status reports Missing.
EntryKind DiskFileSystem::Probe(const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::status(FsPath(path), ec);
  if (ec || !fs::exists(st)) return EntryKind::Missing;
  return fs::is_directory(st) ? EntryKind::Folder : EntryKind::File;
}

#ifdef _WIN32

std::unique_ptr<FileReader> DiskFileSystem::OpenRead(const std::string& path) {
  std::wstring w = Wide(path);
  std::FILE* f = _wfopen(w.c_str(), L"rb");
  if (!f) {
    NoteErrno();
    return nullptr;
  }
  struct _stat64 st {};
  // A folder can open as a stream, so it is rejected here.
  if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFDIR)) {
    NoteErrno();
    std::fclose(f);
    return nullptr;
  }
  // CRT times are whole seconds, so the sub-second part of each tick value is zero.
  FileTimes t{TicksFromUnix(st.st_ctime, 0), TicksFromUnix(st.st_atime, 0), TicksFromUnix(st.st_mtime, 0)};
  return std::make_unique<StdioReader>(f, static_cast<uint64_t>(st.st_size), t);
}

std::unique_ptr<FileWriter> DiskFileSystem::Create(const std::string& path) {
  std::FILE* f = _wfopen(Wide(path).c_str(), L"wb");
  if (!f) {
    NoteErrno();
    return nullptr;
  }
  return std::make_unique<StdioWriter>(f);
}

bool DiskFileSystem::GetTimes(const std::string& path, FileTimes& times) {
  struct _stat64 st {};
  if (_wstat64(Wide(path).c_str(), &st) != 0) {
    NoteErrno();
    return false;
  }
  times = {TicksFromUnix(st.st_ctime, 0), TicksFromUnix(st.st_atime, 0), TicksFromUnix(st.st_mtime, 0)};
  return true;
}

bool DiskFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  FileTimes now;
  // _wutime64 sets both times together, so a zero field takes the file's current value, read
  // first; the creation time is not set here.
  if ((!times.accessed || !times.written) && !GetTimes(path, now)) return false;
  struct __utimbuf64 ut {};
  ut.actime = UnixSeconds(times.accessed ? times.accessed : now.accessed);
  ut.modtime = UnixSeconds(times.written ? times.written : now.written);
  if (_wutime64(Wide(path).c_str(), &ut) != 0) {
    NoteErrno();
    return false;
  }
  return true;
}

BlockResult DiskFileSystem::CopyBlock(FileReader& in, FileWriter& out, char* buf, size_t cap) {
  return FileSystem::CopyBlock(in, out, buf, cap);
}

#else

std::unique_ptr<FileReader> DiskFileSystem::OpenRead(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of child processes.
  int fd = ::open(PlatformPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    NoteErrno();
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    NoteErrno();
    ::close(fd);
    return nullptr;
  }
  // Created stays 0 (unknown): POSIX keeps no creation time in stat.
  FileTimes t{0, TicksFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec),
              TicksFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)};
  return std::make_unique<FdReader>(fd, static_cast<uint64_t>(st.st_size), t);
}

std::unique_ptr<FileWriter> DiskFileSystem::Create(const std::string& path) {
  // O_TRUNC empties an existing file; the process umask reduces the 0666 mode.
  int fd = ::open(PlatformPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteErrno();
    return nullptr;
  }
  return std::make_unique<FdWriter>(fd);
}

bool DiskFileSystem::GetTimes(const std::string& path, FileTimes& times) {
  struct stat st {};
  if (::stat(PlatformPath(path).c_str(), &st) != 0) {
    NoteErrno();
    return false;
  }
  times = {0, TicksFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec),
           TicksFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)};
  return true;
}

bool DiskFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  auto spec = [](int64_t ticks) {
    timespec ts{};
    // UTIME_OMIT leaves that time on the file unchanged, matching "0 = not known".
    if (!ticks) {
      ts.tv_nsec = UTIME_OMIT;
    } else {
      int64_t unix_ticks = ticks - kSecondsFrom1601To1970 * kTicksPerSecond;
      int64_t sec = unix_ticks / kTicksPerSecond, rest = unix_ticks % kTicksPerSecond;
      // % truncates toward zero, so a negative remainder borrows a second: unix_ticks -5 gives sec
      // -1 and rest 9999995, which is 999999500 ns.
      if (rest < 0) {
        rest += kTicksPerSecond;
        --sec;
      }
      ts.tv_sec = sec;
      ts.tv_nsec = rest * 100;
    }
    return ts;
  };
  timespec ts[2] = {spec(times.accessed), spec(times.written)};
  // Flags 0 follows a link and sets the times of what it points to.
  if (::utimensat(AT_FDCWD, PlatformPath(path).c_str(), ts, 0) != 0) {
    NoteErrno();
    return false;
  }
  return true;
}

// The kernel copies between the two files without passing the data through the buffer; where it
// cannot (other file systems, special files) the buffer is used.
BlockResult DiskFileSystem::CopyBlock(FileReader& in, FileWriter& out, char* buf, size_t cap) {
  // Only a pair of this file's descriptor classes can use the kernel copy; wrapped or other
  // readers and writers go through the buffer.
  auto* r = dynamic_cast<FdReader*>(&in);
  auto* w = dynamic_cast<FdWriter*>(&out);
  if (r && w && r->kernel_copy) {
    for (;;) {
      // Null offsets use and advance both descriptors' file positions, so a later buffered block
      // continues where this one stopped; a result of 0 is the end of the source.
      ssize_t n = ::copy_file_range(r->fd(), nullptr, w->fd(), nullptr, cap, 0);
      if (n >= 0) return BlockResult{n, false, false};
      if (errno == EINTR) continue;
      // Unsupported here, or a failure: the buffered path tells a read error from a write error.
      r->kernel_copy = false;
      break;
    }
  }
  return FileSystem::CopyBlock(in, out, buf, cap);
}

#endif

bool DiskFileSystem::MakeFolder(const std::string& path) {
  std::error_code ec;
  // create_directory returns false without an error when the folder exists, hence the "folder
  // exists" text.
  if (fs::create_directory(FsPath(path), ec)) return true;
  NoteError(ec ? ec.message() : "folder exists");
  return false;
}

bool DiskFileSystem::Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::path a = FsPath(from), b = FsPath(to);
  // The platform's move refuses an existing target; a change of case only is a rename in place.
  if (fs::exists(fs::symlink_status(b, ec)) && !fs::equivalent(a, b, ec)) {
    NoteError("target exists");
    return false;
  }
  // fs::rename would replace an existing file natively, so the check above keeps the move from
  // overwriting.
  fs::rename(a, b, ec);
  if (ec) NoteError(ec.message());
  return !ec;
}

bool DiskFileSystem::ReplaceWith(const std::string& from, const std::string& to) {
  std::error_code ec;
  // fs::rename replaces an existing target file.
  fs::rename(FsPath(from), FsPath(to), ec);
  if (ec) NoteError(ec.message());
  return !ec;
}

bool DiskFileSystem::RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::path p = FsPath(path);
  // Makes a read-only file deletable; its failure is not checked, as ec is reused below.
  fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
  // symlink_status makes a link to a folder count as a file here, so the link itself is removed.
  if (fs::is_directory(fs::symlink_status(p, ec))) {
    NoteError("is a folder");
    return false;
  }
  bool ok = fs::remove(p, ec);
  if (!ok) NoteError(ec ? ec.message() : "no such file");
  return ok;
}

bool DiskFileSystem::RemoveFolder(const std::string& path) {
  std::error_code ec;
  fs::path p = FsPath(path);
  fs::file_status st = fs::symlink_status(p, ec);
  if (fs::is_symlink(st)) {
    // The link itself goes.
    bool ok = fs::remove(p, ec);
    if (!ok) NoteError(ec ? ec.message() : "no such link");
    return ok;
  }
  if (!fs::is_directory(st)) {
    NoteError("not a folder");
    return false;
  }
  // fs::remove deletes only an empty folder; a folder with entries fails with an error.
  bool ok = fs::remove(p, ec);
  if (!ok) NoteError(ec ? ec.message() : "no such folder");
  return ok;
}

// Appends to out without clearing it. When the iteration fails partway, the entries read so far
// stay in out and false is returned.
bool DiskFileSystem::ListFolder(const std::string& folder, std::vector<FolderEntry>& out) {
  std::error_code ec;
  fs::directory_iterator it(FsPath(folder), ec), end;
  if (ec) {
    NoteError(ec.message());
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::u8string u = it->path().filename().u8string();
    std::error_code kind_ec;
    // A link to a folder is an entry of its own: walks never go through it into another tree
    // (a delete removes the link, not what it points to).
    bool folder = it->is_directory(kind_ec) && !it->is_symlink(kind_ec);
    // An entry whose type cannot be read is listed as a file, since kind_ec is not checked.
    out.push_back({std::string(u.begin(), u.end()), folder});
  }
  if (ec) NoteError(ec.message());
  return !ec;
}

bool DiskFileSystem::IsLink(const std::string& path) {
  std::error_code ec;
  // Any error reading the status reports "not a link".
  return fs::is_symlink(fs::symlink_status(FsPath(path), ec));
}

// A single instance created on first call; its last_error_ is shared by every caller.
FileSystem& Disk() {
  static DiskFileSystem disk;
  return disk;
}

}  // namespace vp
