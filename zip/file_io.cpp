/*
 * Wraps C streams opened by UTF-8 path with 64-bit offsets, and provides the random-access byte
 * sources the record readers use: MemorySource over a caller's buffer and FileSource over an
 * opened File. On Windows, paths are widened through U8Path and passed to wide-character runtime
 * calls; elsewhere the UTF-8 bytes go straight to the POSIX calls. Streams run unbuffered.
 */
#include "zip/file_io.h"
#include "zip/u8path.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <sys/utime.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vp::zip {

bool MemorySource::ReadAt(uint64_t off, void* buf, size_t n) {
  // off is checked first so size_ - off cannot wrap: with size 10, off 8 and n 3, the read fails
  // because 3 > 2.
  if (off > size_ || n > size_ - off) return false;
  std::memcpy(buf, data_ + off, n);
  return true;
}

size_t MemorySource::ReadSome(uint64_t off, void* buf, size_t n) {
  if (off >= size_) return 0;
  // Clamped to what remains; an offset at or past the end reads 0 bytes.
  if (n > size_ - off) n = size_t(size_ - off);
  std::memcpy(buf, data_ + off, n);
  return n;
}

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    // The object's own stream is closed before it takes the other's; moving into itself changes
    // nothing.
    if (f_) std::fclose(f_);
    f_ = o.f_;
    o.f_ = nullptr;
  }
  return *this;
}

File::~File() {
  if (f_) std::fclose(f_);
}

File File::Open(const std::string& utf8_path, const char* mode) {
  File f;
#ifdef _WIN32
  // The mode is widened byte by byte, which suits plain ASCII mode strings.
  std::wstring wmode(mode, mode + std::strlen(mode));
  f.f_ = _wfopen(U8Path(utf8_path).c_str(), wmode.c_str());
#else
  f.f_ = std::fopen(utf8_path.c_str(), mode);
#endif
  // Reads and writes come in large blocks; the stream's own buffer would only add a copy.
  if (f.f_) std::setvbuf(f.f_, nullptr, _IONBF, 0);
  return f;
}

bool File::Seek(uint64_t off) {
#ifdef _WIN32
  return _fseeki64(f_, int64_t(off), SEEK_SET) == 0;
#else
  return fseeko(f_, off_t(off), SEEK_SET) == 0;
#endif
}

uint64_t File::Tell() const {
#ifdef _WIN32
  return uint64_t(_ftelli64(f_));
#else
  return uint64_t(ftello(f_));
#endif
}

bool File::Write(const void* data, size_t n) {
  // A zero-length write succeeds without touching the stream.
  return n == 0 || std::fwrite(data, 1, n, f_) == n;
}

size_t File::Read(void* buf, size_t n) {
  return std::fread(buf, 1, n, f_);
}

bool File::Truncate(uint64_t size) {
  // Flushes first, because the truncation goes through the descriptor.
  std::fflush(f_);
#ifdef _WIN32
  return _chsize_s(_fileno(f_), int64_t(size)) == 0;
#else
  return ftruncate(fileno(f_), off_t(size)) == 0;
#endif
}

bool File::Stat(uint64_t& size, int64_t& mtime, uint32_t& mode) const {
#ifdef _WIN32
  struct _stat64 st;
  if (_fstat64(_fileno(f_), &st) != 0) return false;
#else
  struct stat st;
  if (fstat(fileno(f_), &st) != 0) return false;
#endif
  size = uint64_t(st.st_size);
  mtime = int64_t(st.st_mtime);
  mode = uint32_t(st.st_mode);
  return true;
}

bool PathModTime(const std::string& utf8_path, int64_t& mtime) {
#ifdef _WIN32
  struct _stat64 st;
  if (_wstat64(U8Path(utf8_path).c_str(), &st) != 0) return false;
#else
  struct stat st;
  if (stat(utf8_path.c_str(), &st) != 0) return false;
#endif
  mtime = int64_t(st.st_mtime);
  return true;
}

#ifndef _WIN32
// The Windows side is in file_io_win.cpp.
bool IsLinkPath(const std::string& utf8_path) {
  struct stat st;
  // lstat does not follow the link, so the link itself is tested.
  return lstat(utf8_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
#endif

bool IsReadOnlyFile(const std::string& utf8_path) {
#ifdef _WIN32
  // The C runtime shows the read-only attribute as a mode without write permission.
  struct _stat64 st;
  return _wstat64(U8Path(utf8_path).c_str(), &st) == 0 && (st.st_mode & _S_IWRITE) == 0;
#else
  struct stat st;
  // 0222 are the write bits of owner, group and others; all three must be clear.
  return stat(utf8_path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
#endif
}

bool File::SetModTime(int64_t t) {
  // Flushes first so no later stream write moves the time again. Access and modification time both
  // get t.
  std::fflush(f_);
#ifdef _WIN32
  __utimbuf64 tb;
  tb.actime = t;
  tb.modtime = t;
  return _futime64(_fileno(f_), &tb) == 0;
#else
  struct timespec ts[2];
  ts[0].tv_sec = t;
  ts[0].tv_nsec = 0;
  ts[1] = ts[0];
  return futimens(fileno(f_), ts) == 0;
#endif
}

bool File::Close() {
  if (!f_) return true;
  // Reports an earlier stream error as well as a failed fclose; a second Close returns true.
  bool ok = std::ferror(f_) == 0;
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  return ok;
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& utf8_path) {
  File f = File::Open(utf8_path, "rb");
  if (!f) return nullptr;
  std::error_code ec;
  // The size is taken once here, and ReadSome treats it as the end even if the file grows.
  uint64_t size = fs::file_size(U8Path(utf8_path), ec);
  if (ec) return nullptr;
  auto src = std::unique_ptr<FileSource>(new FileSource());
  src->file_ = std::move(f);
  src->size_ = size;
  return src;
}

size_t FileSource::ReadSome(uint64_t off, void* buf, size_t n) {
  if (off >= size_) return 0;
#ifndef _WIN32
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (done < n) {
    // pread leaves the stream position alone. Short reads are continued, and the loop stops at end
    // of file or on an error.
    ssize_t r = pread(fileno(file_.get()), p + done, n - done, off_t(off + done));
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
#else
  // pos_ remembers where the stream stands so sequential reads skip the seek. UINT64_MAX marks the
  // position unknown after a failure or a short read.
  if (pos_ != off && !file_.Seek(off)) {
    pos_ = UINT64_MAX;
    return 0;
  }
  size_t r = file_.Read(buf, n);
  pos_ = off + r;
  if (r < n) pos_ = UINT64_MAX;
  return r;
#endif
}

bool FileSource::ReadAt(uint64_t off, void* buf, size_t n) {
  return ReadSome(off, buf, n) == n;
}

bool ReadWholeFile(const std::string& utf8_path, std::vector<uint8_t>& out) {
  File f = File::Open(utf8_path, "rb");
  if (!f) return false;
  out.clear();
  std::error_code ec;
  uint64_t size = fs::file_size(U8Path(utf8_path), ec);
  // If the size cannot be taken, out stays empty and the loop below reads everything.
  if (!ec) out.resize(size_t(size));
  size_t got = out.empty() ? 0 : f.Read(out.data(), out.size());
  if (got < out.size()) {
    out.resize(got);
    // A short read is a success unless the stream reports an error.
    return !std::ferror(f.get());
  }
  // The file may have grown since the size was taken.
  uint8_t buf[65536];
  size_t r;
  while ((r = f.Read(buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + r);
  return !std::ferror(f.get());
}

}  // namespace vp::zip
