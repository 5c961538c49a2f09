#pragma once
// Reads a zip's end records and its whole central directory in one read.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/typed_row.h"
#include "zip/file_io.h"
#include "zip/records.h"

namespace vp::zip {

using vp::EntryFacts;

// Called now and then with the entries read so far and the total expected; false cancels.
using ProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

struct Archive {
  std::vector<Entry> entries;
  std::string comment;        // the zip's own comment (raw bytes)
  uint64_t prefix_bytes = 0;  // data in front of the archive (self-extractor stub)
  uint64_t cd_offset = 0;     // true position of the central directory
  uint64_t cd_size = 0;
  uint64_t end_offset = 0;  // true position of the first end record (Zip64 or classic)
  bool zip64 = false;
};

enum class ReadStatus {
  kOk,
  kOpenFailed,   // the file cannot be opened
  kNoDirectory,  // no end record: not a zip, or cut off
  kDamaged,      // the end records or the directory do not hold together
  kCancelled,
};

struct ReadResult {
  ReadStatus status = ReadStatus::kOk;
  std::string message;  // a sentence for the user when status is not kOk
  Archive archive;      // with kDamaged, the entries read before the damage was found

};

ReadResult ReadArchive(ByteSource& src, const ProgressFn& progress = {});
ReadResult ReadArchive(const std::string& utf8_path, const ProgressFn& progress = {});

// What a listing needs of an entry; its name and comment are in DirectoryIndex::text.
struct IndexEntry {
  size_t name_at = 0;
  uint32_t name_len = 0;
  uint32_t raw_name_len = 0;  // length of the stored name bytes
  size_t comment_at = 0;
  uint32_t comment_len = 0;
  EntryFacts facts;  // date, time and sizes
};

// A directory read for listing: the entries' names (as ReadArchive decodes them) and comments in
// one text, no allocation per entry.  Status and message as with ReadArchive; with kDamaged, the
// entries read before the damage.
struct DirectoryIndex {
  ReadStatus status = ReadStatus::kOk;
  std::string message;
  std::string comment;  // the zip's own comment (raw bytes)
  std::vector<IndexEntry> entries;
  std::string text;
  std::string_view Name(const IndexEntry& e) const { return std::string_view(text).substr(e.name_at, e.name_len); }
  std::string_view Comment(const IndexEntry& e) const {
    return std::string_view(text).substr(e.comment_at, e.comment_len);
  }
};

DirectoryIndex ReadDirectoryIndex(ByteSource& src, const ProgressFn& progress = {});
DirectoryIndex ReadDirectoryIndex(const std::string& utf8_path, const ProgressFn& progress = {});

}  // namespace vp::zip
