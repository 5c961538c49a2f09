/*
 * Buffers output up to 1 MiB and tracks the logical offset. Finish appends the queued central
 * records and the end record. Commit renames the temporary file into place, and anything left
 * uncommitted is removed.
 */
#include "zip/archive_writer.h"
#include "zip/u8path.h"

#include <atomic>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace vp::zip {
namespace {
constexpr size_t kBuffer = size_t(1) << 20;
}

ArchiveWriter::~ArchiveWriter() {
  if (!committed_) Discard();
}

bool ArchiveWriter::Open(const std::string& final_path) {
  final_ = final_path;
  // The counter is shared by every writer in the process, so two opens in the same clock tick
  // still try different names.
  static std::atomic<unsigned> counter{0};
  auto tick = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".~vp%05x%03u.tmp", unsigned(tick & 0xFFFFF), (counter++ + attempt) % 1000);
    std::string candidate = final_path + suffix;
    std::error_code ec;
    // Names that already exist are skipped, for up to 100 tries; a failed open of a free name
    // gives up at once.
    if (fs::exists(U8Path(candidate), ec)) continue;
    file_ = File::Open(candidate, "wb");
    if (file_) {
      temp_ = candidate;
      buf_.reserve(kBuffer);
      return true;
    }
    return false;
  }
  return false;
}

bool ArchiveWriter::Flush() {
  if (buf_.empty()) return true;
  bool ok = file_.Write(buf_.data(), buf_.size());
  buf_.clear();
  return ok;
}

bool ArchiveWriter::Write(const void* data, size_t n) {
  offset_ += n;
  // Large writes flush the buffer first so bytes reach the file in order, then bypass it; offset_
  // has already counted them.
  if (n >= kBuffer / 2) return Flush() && file_.Write(data, n);
  if (buf_.size() + n > kBuffer && !Flush()) return false;
  buf_.append(static_cast<const char*>(data), n);
  return true;
}

bool ArchiveWriter::Patch(uint64_t at, const std::string& bytes) {
  if (!Flush()) return false;
  // Flushing first puts every byte up to offset_ in the file, so seeking back to offset_ resumes
  // appending.
  return file_.Seek(at) && file_.Write(bytes.data(), bytes.size()) && file_.Seek(offset_);
}

bool ArchiveWriter::Rewind(uint64_t at) {
  if (!Flush()) return false;
  offset_ = at;
  return file_.Truncate(at) && file_.Seek(at);
}

bool ArchiveWriter::Finish(std::string_view comment) {
  uint64_t cd_offset = offset_;
  for (const std::string& c : central_)
    if (!Write(c)) return false;
  uint64_t cd_size = offset_ - cd_offset;
  if (!Write(EndRecordBytes(central_.size(), cd_offset, cd_size, comment))) return false;
  if (!Flush()) return false;
  return file_.Close();
}

bool ArchiveWriter::Commit() {
  file_.Close();
  std::error_code ec;
  fs::rename(U8Path(temp_), U8Path(final_), ec);
  // On failure committed_ stays false, so the destructor removes the temporary file.
  if (ec) return false;
  committed_ = true;
  return true;
}

void ArchiveWriter::Discard() {
  file_.Close();
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove(U8Path(temp_), ec);
  }
}

}  // namespace vp::zip
