// Writing one attachment: checks that the record still fits the file, decodes from its body
// offset up to its boundary into a temporary file and renames that into place when complete.
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/text.h"
#include "mail/attachments.h"
#include "mail/line_reader.h"
#include "mail/mail_format.h"
#include "zip/file_io.h"
#include "zip/u8path.h"

namespace vp::mail {
namespace {

namespace fs = std::filesystem;

constexpr size_t kOutputBuffer = size_t(1) << 20;
// Input read between two polls of the cancel and progress hooks.
constexpr uint64_t kPollBytes = uint64_t(1) << 20;

// Decoded bytes gathered into large buffers.  A full buffer goes to a writer thread while the
// decoder fills the other one, so that decoding and writing overlap; a small attachment is
// written at the end without a thread.
class Output {
 public:
  explicit Output(zip::File& file) : file_(file) {
    for (auto& b : bufs_) b.resize(kOutputBuffer);
  }
  ~Output() { Finish(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  uint8_t* Reserve(size_t n) {
    std::vector<uint8_t>& buf = bufs_[current_];
    if (buf.size() - used_ < n) {
      Hand();
      if (bufs_[current_].size() < n) bufs_[current_].resize(n);
    }
    return bufs_[current_].data() + used_;
  }
  void Commit(size_t n) {
    used_ += n;
    written_ += n;
  }
  void Put(const void* data, size_t n) {
    std::memcpy(Reserve(n), data, n);
    Commit(n);
  }
  // Writes everything given so far and waits for the writer; false when a write failed.
  bool Flush() {
    if (writer_.joinable()) {
      Hand();
      Finish();
    } else if (used_ > 0 && !failed_) {
      if (!file_.Write(bufs_[current_].data(), used_)) failed_ = true;
    }
    used_ = 0;
    return !failed();
  }
  bool failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
  }
  uint64_t written() const { return written_; }
  // Waits for the write in progress and ends the writer; what was not handed over is dropped.
  void Finish() {
    if (!writer_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_one();
    writer_.join();
    stop_ = false;  // a later buffer starts a new writer
  }

 private:
  // The current buffer to the writer (after the one before it is written); decoding goes on in
  // the other.
  void Hand() {
    if (used_ == 0) return;
    if (!writer_.joinable()) writer_ = std::thread([this] { Write(); });
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == nullptr; });
    pending_ = &bufs_[current_];
    pending_size_ = used_;
    lock.unlock();
    work_.notify_one();
    current_ ^= 1;
    used_ = 0;
  }
  void Write() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return pending_ != nullptr || stop_; });
      if (!pending_) return;
      const std::vector<uint8_t>* buf = pending_;
      const size_t size = pending_size_;
      const bool skip = failed_;
      lock.unlock();
      const bool ok = skip || file_.Write(buf->data(), size);
      lock.lock();
      if (!ok) failed_ = true;
      pending_ = nullptr;
      idle_.notify_one();
    }
  }
  zip::File& file_;
  std::vector<uint8_t> bufs_[2];
  int current_ = 0;
  size_t used_ = 0;
  uint64_t written_ = 0;
  std::thread writer_;
  mutable std::mutex mutex_;
  std::condition_variable work_, idle_;
  const std::vector<uint8_t>* pending_ = nullptr;  // the buffer being written
  size_t pending_size_ = 0;
  bool stop_ = false;  // the writer ends once nothing is pending
  bool failed_ = false;
};

bool IsBoundary(std::string_view line, const std::string& boundary) {
  return line.size() >= boundary.size() + 2 && line[0] == '-' && line[1] == '-' &&
         line.compare(2, boundary.size(), boundary) == 0;
}

ExtractStatus Decode(zip::File& in, const Attachment& a, Output& out, const ExtractHooks& hooks) {
  const uint64_t total = a.size_hint;
  LineReader reader(in, a.body_offset);
  LinePiece piece;
  Base64Decoder base64;
  bool line_end_due = false;  // text: a line end goes before the next line, so the last one is dropped
  bool uu_started = false;
  std::string long_line;  // a quoted-printable line that came in pieces
  uint64_t next_poll = a.body_offset + kPollBytes;
  bool ended = false;  // the encoding's own end mark was read
  while (!ended) {
    if (reader.position() >= next_poll) {
      next_poll = reader.position() + kPollBytes;
      if (hooks.cancel && hooks.cancel()) return ExtractStatus::kCancelled;
      if (hooks.progress) hooks.progress(reader.position() - a.body_offset, total);
      if (out.failed()) return ExtractStatus::kWriteFailed;
    }
    // Bulk paths over the buffered input; what they leave goes line by line below.
    if (a.encoding == Encoding::kBase64) {
      const std::string_view w = reader.Buffered();
      if (!w.empty()) {
        const size_t dash = a.boundary.empty() ? std::string_view::npos : FindDashLine(w);
        const size_t take = dash == std::string_view::npos ? MidLineCut(w) : dash;
        if (take > 0) {
          out.Commit(base64.Feed(w.data(), take, out.Reserve(take / 4 * 3 + 4)));
          reader.Consume(take, dash != std::string_view::npos);
          ended = base64.done;
          continue;
        }
      }
    } else if (a.encoding == Encoding::kUuencode && uu_started) {
      const std::string_view w = reader.Buffered();
      if (!w.empty()) {
        size_t written = 0;
        const size_t used = DecodeUuLines(w, !a.boundary.empty(), out.Reserve(w.size() / 4 * 3 + 64), written);
        if (used > 0) {
          out.Commit(written);
          reader.Consume(used, true);
          continue;
        }
      }
    }
    if (!reader.Next(piece)) break;
    std::string_view line(piece.data, piece.size);
    if (piece.starts_line && !a.boundary.empty() && IsBoundary(line, a.boundary)) break;
    switch (a.encoding) {
      case Encoding::kBase64:
        out.Commit(base64.Feed(piece.data, piece.size, out.Reserve(piece.size / 4 * 3 + 4)));
        break;
      case Encoding::kUuencode: {
        if (!piece.starts_line) break;
        if (!uu_started) {
          // A MIME part in uuencode starts with its own "begin" line.
          if (line.empty()) break;
          uu_started = true;
          if (StartsWithNoCase(line, "begin ")) break;
        }
        const int n = DecodeUuLine(line, out.Reserve(64));
        if (n < 0)
          ended = true;
        else
          out.Commit(size_t(n));
        break;
      }
      case Encoding::kQuotedPrintable: {
        if (!piece.starts_line || !piece.ends_line) {
          long_line.append(line);
          if (!piece.ends_line) break;
          line = long_line;
        }
        if (line_end_due) out.Put("\r\n", 2);
        bool soft_break = false;
        out.Commit(DecodeQuotedPrintableLine(line, out.Reserve(line.size()), soft_break));
        line_end_due = !soft_break;
        long_line.clear();
        break;
      }
      default:
        if (piece.starts_line && line_end_due) out.Put("\r\n", 2);
        out.Put(piece.data, piece.size);
        line_end_due = piece.ends_line;
        break;
    }
    if (base64.done) ended = true;  // '=' ended the data: the rest up to the boundary is padding
  }
  if (reader.failed()) return ExtractStatus::kReadFailed;
  if (a.encoding == Encoding::kBase64) out.Commit(base64.Finish(out.Reserve(4)));
  if (hooks.progress) hooks.progress(total, total);
  return out.Flush() ? ExtractStatus::kWritten : ExtractStatus::kWriteFailed;
}

// The record must still describe the file: same size and time as at the scan, and its body
// offset at the start of a line.
bool RecordFits(zip::File& in, const Attachment& a) {
  uint64_t size = 0;
  int64_t mtime = 0;
  uint32_t mode = 0;
  if (!in.Stat(size, mtime, mode)) return false;
  if ((a.mail_size != 0 || a.mail_mtime != 0) && (size != a.mail_size || mtime != a.mail_mtime)) return false;
  if (a.body_offset > size) return false;
  if (a.body_offset == 0) return true;
  char before = 0;
  return in.Seek(a.body_offset - 1) && in.Read(&before, 1) == 1 && (before == '\n' || before == '\r');
}

std::string TemporaryBeside(const std::string& output_path) {
  std::error_code ec;
  for (int n = 0;; ++n) {
    std::string name = output_path + ".~" + std::to_string(n) + ".tmp";
    if (!fs::exists(zip::U8Path(name), ec)) return name;
  }
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(zip::U8Path(from), zip::U8Path(to), ec);
  if (!ec) return true;
  // Some platforms refuse to rename onto an existing file: the user has agreed to replace it.
  if (!fs::remove(zip::U8Path(to), ec) || ec) return false;
  fs::rename(zip::U8Path(from), zip::U8Path(to), ec);
  return !ec;
}

}  // namespace

ExtractResult ExtractAttachment(const std::string& mail_path, const Attachment& attachment,
                                const std::string& output_path, const ExtractHooks& hooks) {
  ExtractResult r;
  r.output_path = output_path;
  r.encoding_name = attachment.encoding_name;
  if (attachment.encoding == Encoding::kUnknown) {
    r.status = ExtractStatus::kUnknownEncoding;
    return r;
  }
  zip::File in = zip::File::Open(mail_path, "rb");
  if (!in) {
    r.status = ExtractStatus::kReadFailed;
    return r;
  }
  if (!RecordFits(in, attachment)) {
    r.status = ExtractStatus::kNotFound;
    return r;
  }
  if (!in.Seek(attachment.body_offset)) {
    r.status = ExtractStatus::kReadFailed;
    return r;
  }
  std::error_code ec;
  if (fs::exists(fs::symlink_status(zip::U8Path(output_path), ec)) &&
      !(hooks.ask_replace && hooks.ask_replace(output_path))) {
    r.status = ExtractStatus::kDeclined;
    return r;
  }
  const std::string temp = TemporaryBeside(output_path);
  ExtractStatus status;
  {
    zip::File out = zip::File::Open(temp, "wb");
    if (!out) {
      r.status = ExtractStatus::kCreateFailed;
      return r;
    }
    Output sink(out);
    status = Decode(in, attachment, sink, hooks);
    sink.Finish();  // the file is closed next: no write may still be running
    r.bytes_written = sink.written();
    if (!out.Close() && status == ExtractStatus::kWritten) status = ExtractStatus::kWriteFailed;
  }
  if (status == ExtractStatus::kWritten && !MoveIntoPlace(temp, output_path)) status = ExtractStatus::kCreateFailed;
  if (status != ExtractStatus::kWritten) fs::remove(zip::U8Path(temp), ec);
  r.status = status;
  return r;
}

std::string AttachmentOutputPath(const std::string& folder, const Attachment& attachment) {
  // The name is safe by construction; checked again here so no record can reach outside folder.
  if (attachment.name.empty() || SafeName(attachment.name) != attachment.name) return {};
  const fs::path name = zip::U8Path(attachment.name);
  if (name.has_parent_path() || name.has_root_path() || !name.has_filename()) return {};
  const fs::path full = zip::U8Path(folder) / name;
  if (full.filename() != name) return {};
  return zip::U8String(full);
}

ExtractResult ExtractAttachments(const std::string& mail_path, const std::vector<Attachment>& attachments,
                                 const std::string& folder, const ExtractHooks& hooks) {
  ExtractResult last;
  for (const Attachment& a : attachments) {
    const std::string path = AttachmentOutputPath(folder, a);
    if (path.empty()) {
      last = ExtractResult{ExtractStatus::kCreateFailed, a.name, a.encoding_name, 0};
      return last;
    }
    last = ExtractAttachment(mail_path, a, path, hooks);
    if (last.status != ExtractStatus::kWritten && last.status != ExtractStatus::kDeclined) return last;
  }
  if (last.status == ExtractStatus::kDeclined) last.status = ExtractStatus::kWritten;
  return last;
}

}  // namespace vp::mail
