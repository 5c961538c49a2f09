#pragma once
// Files by UTF-8 path with 64-bit offsets, and the byte sources the record readers work on.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vp::zip {

// Random-access input: a zip file on disk or a buffer in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at off; false when the source ends first or the read fails.
  virtual bool ReadAt(uint64_t off, void* buf, size_t n) = 0;
  // Reads up to n bytes at off and returns how many were read.
  virtual size_t ReadSome(uint64_t off, void* buf, size_t n) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t off, void* buf, size_t n) override;
  size_t ReadSome(uint64_t off, void* buf, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// Owns a C stream; closes it on destruction.
class File {
 public:
  File() = default;
  File(File&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // mode as for fopen ("rb", "wb", "r+b").
  static File Open(const std::string& utf8_path, const char* mode);
  explicit operator bool() const { return f_ != nullptr; }
  std::FILE* get() const { return f_; }

  bool Seek(uint64_t off);
  uint64_t Tell() const;
  bool Write(const void* data, size_t n);
  size_t Read(void* buf, size_t n);
  bool Truncate(uint64_t size);
  // Size, modification time (Unix seconds) and mode bits of the open file.
  bool Stat(uint64_t& size, int64_t& mtime, uint32_t& mode) const;
  // Sets the modification time (seconds since 1970, UTC) of the open file; flushes first.
  bool SetModTime(int64_t unix_time);
  bool Close();  // false when a buffered write failed

 private:
  std::FILE* f_ = nullptr;
};

class FileSource : public ByteSource {
 public:
  static std::unique_ptr<FileSource> Open(const std::string& utf8_path);
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t off, void* buf, size_t n) override;
  size_t ReadSome(uint64_t off, void* buf, size_t n) override;

 private:
  File file_;
  uint64_t size_ = 0;
  uint64_t pos_ = UINT64_MAX;
};

// Modification time (Unix seconds) of a file or folder by path.
bool PathModTime(const std::string& utf8_path, int64_t& mtime);

bool ReadWholeFile(const std::string& utf8_path, std::vector<uint8_t>& out);

// The file is marked read-only (the read-only attribute; natively, no write permission for
// anyone).  A zip so marked is never rewritten, whoever runs the program.
bool IsReadOnlyFile(const std::string& utf8_path);

// The path is a link (a symbolic link; on Windows any reparse point: symbolic links and junctions,
// which the C++ library there reports as plain folders).
bool IsLinkPath(const std::string& utf8_path);

}  // namespace vp::zip
