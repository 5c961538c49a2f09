#pragma once
// The file system the copy engine works on.  Paths are UTF-8 texts with '\' separators as the
// program shows them; the disk adapter maps them for the platform ('\' becomes '/' natively).
// Tests use the same interface to make single calls fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vp {

enum class EntryKind { Missing, File, Folder };

// File times in 100-ns ticks since 1601-01-01 UTC (the Windows file-time scale); 0 = not known.
struct FileTimes {
  int64_t created = 0;
  int64_t accessed = 0;
  int64_t written = 0;
};

struct FolderEntry {
  std::string name;
  bool folder = false;
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Bytes read, 0 at the end, -1 on a read error.
  virtual long long Read(void* buf, size_t n) = 0;
  virtual uint64_t Size() const = 0;
  virtual FileTimes Times() const = 0;
};

class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual bool Write(const void* data, size_t n) = 0;
  // False when data still buffered could not be written.
  virtual bool Close() = 0;
};

// One block moved from a reader to a writer.
struct BlockResult {
  long long bytes = 0;  // 0 at the end of the source
  bool read_error = false;
  bool write_error = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual EntryKind Probe(const std::string& path) = 0;
  virtual std::unique_ptr<FileReader> OpenRead(const std::string& path) = 0;
  // Creates the file or truncates an existing one.
  virtual std::unique_ptr<FileWriter> Create(const std::string& path) = 0;
  // False when the folder cannot be made, also when it exists already.
  virtual bool MakeFolder(const std::string& path) = 0;
  // Renames a file or folder; fails when the target exists (as the platform's move does).
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Renames file `from` onto `to` in one step, replacing the file there.
  virtual bool ReplaceWith(const std::string& from, const std::string& to) = 0;
  // Clears the file's attributes (read-only) and deletes it.
  virtual bool RemoveFile(const std::string& path) = 0;
  virtual bool RemoveFolder(const std::string& path) = 0;
  // The entries of a folder without "." and ".."; false when it cannot be listed.
  virtual bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) = 0;
  // A symbolic link (or another kind of link to elsewhere): walks never go into it.
  virtual bool IsLink(const std::string& path) { return false; }
  virtual bool GetTimes(const std::string& path, FileTimes& times) = 0;
  // Sets the times that are non-zero.
  virtual bool SetTimes(const std::string& path, const FileTimes& times) = 0;
  // The system's text for the last failure.
  virtual std::string LastErrorText() = 0;
  // Moves up to `cap` bytes; the default reads into `buf` and writes it.
  virtual BlockResult CopyBlock(FileReader& in, FileWriter& out, char* buf, size_t cap);
};

// The disk through the C library and std::filesystem, natively and on Windows.  On Windows its
// times are whole seconds; the Windows side derives from it to give full file times.
class DiskFileSystem : public FileSystem {
 public:
  EntryKind Probe(const std::string& path) override;
  std::unique_ptr<FileReader> OpenRead(const std::string& path) override;
  std::unique_ptr<FileWriter> Create(const std::string& path) override;
  bool MakeFolder(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool ReplaceWith(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) override;
  bool IsLink(const std::string& path) override;
  bool GetTimes(const std::string& path, FileTimes& times) override;
  bool SetTimes(const std::string& path, const FileTimes& times) override;
  std::string LastErrorText() override { return last_error_; }
  BlockResult CopyBlock(FileReader& in, FileWriter& out, char* buf, size_t cap) override;

 protected:
  void NoteError(std::string text) { last_error_ = std::move(text); }
  void NoteErrno();

 private:
  std::string last_error_;
};

// One disk file system for the process.
FileSystem& Disk();

// Text of a path for the platform's file calls: '\' becomes '/' outside Windows.
std::string PlatformPath(const std::string& path);

}  // namespace vp
