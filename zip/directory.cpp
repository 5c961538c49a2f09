#include "zip/directory.h"

#include <algorithm>
#include <cstring>

#include "zip/le.h"

namespace vp::zip {
namespace {

constexpr size_t kMaxTail = kEndSize + 0xFFFF;

ReadResult Fail(ReadStatus s, std::string msg) {
  ReadResult r;
  r.status = s;
  r.message = std::move(msg);
  return r;
}

struct EndInfo {
  uint64_t pos = 0;  // position of the record found
  uint64_t entries = 0;
  uint64_t cd_size = 0;
  uint64_t cd_offset = 0;  // as stored
  uint64_t dir_end = 0;    // where the directory should end: the record that follows it
  std::string comment;
  bool zip64 = false;
};

// Looks for the classic end record from the end backwards.  A candidate must have a comment
// length that fits in the file, which rules out "PK\5\6" bytes inside a comment in most cases.
bool FindEnd(ByteSource& src, EndInfo& end) {
  uint64_t size = src.Size();
  if (size < kEndSize) return false;
  size_t tail_len = size_t(std::min<uint64_t>(size, kMaxTail));
  std::vector<uint8_t> tail(tail_len);
  if (!src.ReadAt(size - tail_len, tail.data(), tail_len)) return false;
  for (size_t i = tail_len - kEndSize + 1; i-- > 0;) {
    if (tail[i] != 'P' || Get32(&tail[i]) != kEndSig) continue;
    uint16_t comment_len = Get16(&tail[i + 20]);
    if (i + kEndSize + comment_len > tail_len) continue;
    end.pos = size - tail_len + i;
    end.entries = Get16(&tail[i + 10]);
    end.cd_size = Get32(&tail[i + 12]);
    end.cd_offset = Get32(&tail[i + 16]);
    // An end record without a comment is the tail's last bytes: its comment starts one past the
    // end, where the tail may be pointed at but not indexed.
    end.comment.assign(reinterpret_cast<const char*>(tail.data() + i + kEndSize), comment_len);
    end.dir_end = end.pos;
    return true;
  }
  return false;
}

// A Zip64 locator sits right before the classic record when any field overflowed.
bool ReadZip64End(ByteSource& src, EndInfo& end, std::string& err) {
  if (end.pos < kEnd64LocatorSize) return true;
  uint8_t loc[kEnd64LocatorSize];
  if (!src.ReadAt(end.pos - kEnd64LocatorSize, loc, sizeof loc) || Get32(loc) != kEnd64LocatorSig) return true;
  // The locator names the record's offset as stored; with data in front it is off by the stub's
  // size, so the record is looked for right before the locator first.
  uint64_t stored = Get64(loc + 8);
  uint8_t rec[kEnd64Size];
  uint64_t candidates[2] = {end.pos - kEnd64LocatorSize >= kEnd64Size ? end.pos - kEnd64LocatorSize - kEnd64Size : 0,
                            stored};
  for (uint64_t at : candidates) {
    if (!src.ReadAt(at, rec, sizeof rec) || Get32(rec) != kEnd64Sig) continue;
    // A record with an extensible data sector is longer than 56 bytes; only the stored-offset
    // candidate can be such a record.
    end.zip64 = true;
    end.entries = Get64(rec + 32);
    end.cd_size = Get64(rec + 40);
    end.cd_offset = Get64(rec + 48);
    end.dir_end = at;
    return true;
  }
  err = "Zip64 end record missing";
  return false;
}

}  // namespace

namespace {

// Reads the end records and walks the central directory, handing each parsed entry to `take`
// (which may move from it).  The result carries the status, the message and the archive's facts;
// its entry list is left to `take`.
template <typename Take>
ReadResult WalkDirectory(ByteSource& src, const ProgressFn& progress, Take&& take) {
  EndInfo end;
  if (!FindEnd(src, end))
    return Fail(ReadStatus::kNoDirectory, "end of central directory not found (not a zip file, or cut off)");
  std::string err;
  if (!ReadZip64End(src, end, err)) return Fail(ReadStatus::kDamaged, err);
  if (end.cd_size > end.dir_end)
    return Fail(ReadStatus::kDamaged, "central directory size points before the start of the file");
  if (end.cd_size > (uint64_t(1) << 34)) return Fail(ReadStatus::kDamaged, "central directory is implausibly large");
  // The directory ends where the end record begins; its distance from the stored offset is the
  // size of any data in front of the archive.
  uint64_t cd_pos = end.dir_end - end.cd_size;
  ReadResult r;
  Archive& a = r.archive;
  a.comment = std::move(end.comment);
  a.zip64 = end.zip64;
  a.cd_offset = cd_pos;
  a.cd_size = end.cd_size;
  a.end_offset = end.dir_end;
  if (cd_pos < end.cd_offset) {
    // Directory placed before where the record says: trust the stored offset if a directory is
    // really there (some writers pad between the directory and the end record).
    uint8_t sig[4];
    if (src.ReadAt(end.cd_offset, sig, 4) && Get32(sig) == kCentralSig) {
      cd_pos = end.cd_offset;
      a.cd_offset = cd_pos;
    } else {
      return Fail(ReadStatus::kDamaged, "central directory offset is inconsistent");
    }
  }
  a.prefix_bytes = cd_pos - end.cd_offset;
  std::vector<uint8_t> cd(size_t(end.cd_size));
  if (!cd.empty() && !src.ReadAt(cd_pos, cd.data(), cd.size()))
    return Fail(ReadStatus::kDamaged, "central directory cannot be read (file cut off?)");
  uint64_t expect = end.entries;
  // A count that cannot fit in the directory is not used for reserving.
  take.Reserve(size_t(std::min<uint64_t>(expect, cd.size() / kCentralHeaderSize)));
  size_t pos = 0, count = 0;
  Entry e;
  while (pos + 4 <= cd.size() && Get32(&cd[pos]) == kCentralSig) {
    size_t len = ParseCentralHeader(&cd[pos], cd.size() - pos, e);
    if (len == 0) {
      // The entries read so far stay with the result: a listing can still show them.
      r.status = ReadStatus::kDamaged;
      r.message = "central directory entry " + std::to_string(count + 1) + " is damaged";
      return r;
    }
    e.local_offset += a.prefix_bytes;
    take(e);
    ++count;
    pos += len;
    if (progress && (count & 0x3FFF) == 0 && !progress(count, expect)) {
      r.status = ReadStatus::kCancelled;
      r.message = "cancelled";
      return r;
    }
  }
  if (count != expect && (expect != kMax16 || count < kMax16) && !end.zip64) {
    // Writers that overflowed the 16-bit count without a Zip64 record keep the count modulo 65536.
    if ((count & 0xFFFF) != expect) {
      r.status = ReadStatus::kDamaged;
      r.message =
          "central directory holds " + std::to_string(count) + " entries, the end record says " + std::to_string(expect);
      return r;
    }
  } else if (end.zip64 && count != expect) {
    r.status = ReadStatus::kDamaged;
    r.message = "central directory holds " + std::to_string(count) + " entries, the Zip64 end record says " +
                std::to_string(expect);
    return r;
  }
  if (progress) progress(count, count);
  return r;
}

}  // namespace

ReadResult ReadArchive(ByteSource& src, const ProgressFn& progress) {
  std::vector<Entry> entries;
  struct Take {
    std::vector<Entry>& entries;
    void Reserve(size_t n) { entries.reserve(n); }
    void operator()(Entry& e) { entries.push_back(std::move(e)); }
  } take{entries};
  ReadResult r = WalkDirectory(src, progress, take);
  r.archive.entries = std::move(entries);
  return r;
}

DirectoryIndex ReadDirectoryIndex(ByteSource& src, const ProgressFn& progress) {
  DirectoryIndex index;
  struct Take {
    DirectoryIndex& index;
    void Reserve(size_t n) {
      index.entries.reserve(n);
      index.text.reserve(n * 24);
    }
    // The scratch entry keeps its strings' room, so an entry costs no allocation of its own.
    void operator()(const Entry& e) {
      IndexEntry x;
      x.name_at = index.text.size();
      x.name_len = uint32_t(e.name.size());
      index.text += e.name;
      x.comment_at = index.text.size();
      x.comment_len = uint32_t(e.comment.size());
      index.text += e.comment;
      x.raw_name_len = uint32_t(e.raw_name.size());
      x.facts = {e.dos_date, e.dos_time, e.crc, e.size, e.compressed_size};
      index.entries.push_back(x);
    }
  } take{index};
  ReadResult r = WalkDirectory(src, progress, take);
  index.status = r.status;
  index.message = std::move(r.message);
  index.comment = std::move(r.archive.comment);
  return index;
}

ReadResult ReadArchive(const std::string& utf8_path, const ProgressFn& progress) {
  auto src = FileSource::Open(utf8_path);
  if (!src) return Fail(ReadStatus::kOpenFailed, "cannot open " + utf8_path);
  return ReadArchive(*src, progress);
}

DirectoryIndex ReadDirectoryIndex(const std::string& utf8_path, const ProgressFn& progress) {
  auto src = FileSource::Open(utf8_path);
  if (!src) {
    DirectoryIndex index;
    index.status = ReadStatus::kOpenFailed;
    index.message = "cannot open " + utf8_path;
    return index;
  }
  return ReadDirectoryIndex(*src, progress);
}

}  // namespace vp::zip
