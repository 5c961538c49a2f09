/*
 * Reads and writes the zip records. ParseCentralHeader fills an Entry from one central header: it
 * takes 64-bit values from the Zip64 block, the modification time from the extended timestamp, and
 * decodes the name. The writers build local, central and end records from WriteInfo or from
 * counts. A field too large for its width gets its all-ones value, and the real value goes into a
 * Zip64 record.
 */
#include "zip/records.h"

#include "zip/cp437.h"
#include "zip/crc32.h"
#include "zip/le.h"

namespace vp::zip {

// Each block is a 16-bit id and a 16-bit length, followed by the data. A block whose stated length
// runs past the end ends the search with no result.
std::optional<std::string_view> FindExtra(std::string_view extra, uint16_t id) {
  const auto* p = reinterpret_cast<const uint8_t*>(extra.data());
  size_t i = 0;
  while (i + 4 <= extra.size()) {
    uint16_t bid = Get16(p + i);
    uint16_t len = Get16(p + i + 2);
    if (i + 4 + len > extra.size()) return std::nullopt;
    if (bid == id) return extra.substr(i + 4, len);
    i += 4 + size_t(len);
  }
  return std::nullopt;
}

// Blocks are copied whole and in order. A truncated block at the end is dropped along with
// anything after it.
std::string StripExtra(std::string_view extra, std::initializer_list<uint16_t> ids) {
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(extra.data());
  size_t i = 0;
  while (i + 4 <= extra.size()) {
    uint16_t bid = Get16(p + i);
    size_t len = Get16(p + i + 2);
    if (i + 4 + len > extra.size()) break;
    bool drop = false;
    for (uint16_t id : ids) drop = drop || id == bid;
    if (!drop) out.append(extra.substr(i, 4 + len));
    i += 4 + len;
  }
  return out;
}

namespace {

// Applies the Zip64 block: only the fields whose 32-bit value is saturated are present, in order.
void ApplyZip64(std::string_view z, Entry& e, bool size_max, bool csize_max, bool off_max, bool disk_max) {
  const auto* p = reinterpret_cast<const uint8_t*>(z.data());
  size_t i = 0;
  // A field is read only when 8 bytes remain, in the order size, compressed size, offset, then the
  // 4-byte disk number. e.zip64 is set once any 64-bit value is taken.
  auto take = [&](uint64_t& v) {
    if (i + 8 <= z.size()) {
      v = Get64(p + i);
      i += 8;
      e.zip64 = true;
    }
  };
  if (size_max) take(e.size);
  if (csize_max) take(e.compressed_size);
  if (off_max) take(e.local_offset);
  if (disk_max && i + 4 <= z.size()) e.disk_start = Get32(p + i);
}

// Unicode path block: version 1, CRC-32 of the stored name, then the UTF-8 name.
std::optional<std::string> UnicodePath(std::string_view block, std::string_view raw_name) {
  if (block.size() < 5 || uint8_t(block[0]) != 1) return std::nullopt;
  uint32_t crc = Get32(reinterpret_cast<const uint8_t*>(block.data()) + 1);
  // The CRC must match the stored name bytes. A block that no longer matches is ignored, and the
  // stored name is decoded instead.
  if (crc != Crc32(0, raw_name.data(), raw_name.size())) return std::nullopt;
  return std::string(block.substr(5));
}

}  // namespace

size_t ParseCentralHeader(const uint8_t* p, size_t avail, Entry& e) {
  // Both the fixed 46 bytes and the variable parts must lie within avail, or 0 is returned before
  // e is touched.
  if (avail < kCentralHeaderSize || Get32(p) != kCentralSig) return 0;
  size_t name_len = Get16(p + 28), extra_len = Get16(p + 30), comment_len = Get16(p + 32);
  size_t total = kCentralHeaderSize + name_len + extra_len + comment_len;
  if (total > avail) return 0;
  e.version_made = Get16(p + 4);
  e.version_needed = Get16(p + 6);
  e.flags = Get16(p + 8);
  e.method = Get16(p + 10);
  e.dos_time = Get16(p + 12);
  e.dos_date = Get16(p + 14);
  e.crc = Get32(p + 16);
  uint32_t csize = Get32(p + 20), size = Get32(p + 24), off = Get32(p + 42);
  uint16_t disk = Get16(p + 34);
  e.compressed_size = csize;
  e.size = size;
  e.local_offset = off;
  e.disk_start = disk;
  e.internal_attr = Get16(p + 36);
  e.external_attr = Get32(p + 38);
  // zip64 and mtime are reset because the same Entry may be filled again from another record.
  e.zip64 = false;
  const char* q = reinterpret_cast<const char*>(p + kCentralHeaderSize);
  e.raw_name.assign(q, name_len);
  e.extra.assign(q + name_len, extra_len);
  e.comment.assign(q + name_len + extra_len, comment_len);
  e.mtime.reset();
  if (extra_len > 0) {
    // The Zip64 block is consulted only when one of the 32-bit fields, or the 16-bit disk, is
    // saturated.
    if (csize == kMax32 || size == kMax32 || off == kMax32 || disk == kMax16) {
      if (auto z = FindExtra(e.extra, kExtraZip64))
        ApplyZip64(*z, e, size == kMax32, csize == kMax32, off == kMax32, disk == kMax16);
    }
    // Bit 0 of the timestamp flags says the modification time follows, as signed 32-bit seconds.
    if (auto ts = FindExtra(e.extra, kExtraTimestamp); ts && ts->size() >= 5 && (uint8_t((*ts)[0]) & 1))
      e.mtime = int32_t(Get32(reinterpret_cast<const uint8_t*>(ts->data()) + 1));
  }
  // Names are chosen in this order: the UTF-8 flag, then a Unicode path block whose CRC matches,
  // then raw bytes from hosts 3 and 19 when they are valid UTF-8, and code page 437 otherwise.
  if (e.flags & kFlagUtf8) {
    e.name = e.raw_name;
  } else {
    std::optional<std::string> u;
    if (extra_len > 0)
      if (auto up = FindExtra(e.extra, kExtraUnicodePath)) u = UnicodePath(*up, e.raw_name);
    // Unix writers store the bytes of the local file name without saying so; those are UTF-8 on
    // any current system.  Names from DOS and Windows hosts are code page 437.
    const unsigned host = e.version_made >> 8;
    if (u)
      e.name = std::move(*u);
    else if ((host == 3 || host == 19) && IsValidUtf8(e.raw_name))
      e.name = e.raw_name;
    else
      e.name = Cp437ToUtf8(e.raw_name);
  }
  return total;
}

bool ParseLocalFixed(const uint8_t* p, LocalHeader& h) {
  if (Get32(p) != kLocalSig) return false;
  h.flags = Get16(p + 6);
  h.method = Get16(p + 8);
  h.dos_time = Get16(p + 10);
  h.dos_date = Get16(p + 12);
  h.crc = Get32(p + 14);
  h.compressed_size = Get32(p + 18);
  h.size = Get32(p + 22);
  h.name_len = Get16(p + 26);
  h.extra_len = Get16(p + 28);
  return true;
}

namespace {

// 45 for Zip64, 20 for deflate or a folder name, else 10. A copied record's min_version can only
// raise it: 51 stays 51.
uint16_t VersionNeeded(const WriteInfo& w, bool zip64) {
  uint16_t v = 10;
  if (zip64)
    v = 45;
  else if (w.method == kMethodDeflated || w.name.ends_with('/'))
    v = 20;
  return v > w.min_version ? v : w.min_version;
}

uint16_t Flags(const WriteInfo& w) {
  return uint16_t(w.flags | (!w.auto_utf8 || IsAscii(w.name) ? 0 : kFlagUtf8));
}

}  // namespace

std::string LocalHeaderBytes(const WriteInfo& w) {
  std::string zext;
  // A local Zip64 block always carries both sizes (16 bytes), with both 32-bit fields set to
  // kMax32.
  if (w.local_zip64) {
    Put16(zext, kExtraZip64);
    Put16(zext, 16);
    Put64(zext, w.size);
    Put64(zext, w.compressed_size);
  }
  std::string s;
  s.reserve(kLocalHeaderSize + w.name.size() + zext.size() + w.extra.size());
  Put32(s, kLocalSig);
  Put16(s, VersionNeeded(w, w.local_zip64));
  Put16(s, Flags(w));
  Put16(s, w.method);
  Put16(s, w.dos_time);
  Put16(s, w.dos_date);
  Put32(s, w.crc);
  Put32(s, w.local_zip64 ? kMax32 : uint32_t(w.compressed_size));
  Put32(s, w.local_zip64 ? kMax32 : uint32_t(w.size));
  Put16(s, uint16_t(w.name.size()));
  Put16(s, uint16_t(zext.size() + w.extra.size()));
  s += w.name;
  s += zext;
  s += w.extra;
  return s;
}

std::string CentralHeaderBytes(const WriteInfo& w) {
  // '>=' sends a value equal to kMax32 to Zip64 as well, since that value in the 32-bit field
  // means the Zip64 block holds the real one. A 5 GiB size with a 1 GiB compressed size gives an
  // 8-byte body holding only the size.
  bool big_size = w.size >= kMax32, big_csize = w.compressed_size >= kMax32, big_off = w.local_offset >= kMax32;
  std::string zext;
  if (big_size || big_csize || big_off) {
    std::string body;
    if (big_size) Put64(body, w.size);
    if (big_csize) Put64(body, w.compressed_size);
    if (big_off) Put64(body, w.local_offset);
    Put16(zext, kExtraZip64);
    Put16(zext, uint16_t(body.size()));
    zext += body;
  }
  bool zip64 = !zext.empty() || w.local_zip64;
  std::string s;
  s.reserve(kCentralHeaderSize + w.name.size() + zext.size() + w.extra.size() + w.comment.size());
  Put32(s, kCentralSig);
  Put16(s, uint16_t((w.version_made & 0xFF00) | (zip64 ? 45 : (w.version_made & 0xFF))));
  Put16(s, VersionNeeded(w, zip64));
  Put16(s, Flags(w));
  Put16(s, w.method);
  Put16(s, w.dos_time);
  Put16(s, w.dos_date);
  Put32(s, w.crc);
  Put32(s, big_csize ? kMax32 : uint32_t(w.compressed_size));
  Put32(s, big_size ? kMax32 : uint32_t(w.size));
  Put16(s, uint16_t(w.name.size()));
  Put16(s, uint16_t(zext.size() + w.extra.size()));
  Put16(s, uint16_t(w.comment.size()));
  Put16(s, 0);  // disk
  Put16(s, 0);  // internal attributes
  Put32(s, w.external_attr);
  Put32(s, big_off ? kMax32 : uint32_t(w.local_offset));
  s += w.name;
  s += zext;
  s += w.extra;
  s += w.comment;
  return s;
}

std::string EndRecordBytes(uint64_t n, uint64_t cd_offset, uint64_t cd_size, std::string_view comment) {
  std::string s;
  // A count of exactly kMax16 also needs Zip64, for the same reason as the saturated 32-bit
  // fields.
  bool zip64 = n >= kMax16 || cd_offset >= kMax32 || cd_size >= kMax32;
  if (zip64) {
    // The locator points right after the central directory, so these bytes must be written there.
    uint64_t end64_at = cd_offset + cd_size;
    Put32(s, kEnd64Sig);
    // The size field excludes the signature and itself: 56 - 12 = 44.
    Put64(s, kEnd64Size - 12);
    Put16(s, 45);
    Put16(s, 45);
    Put32(s, 0);
    Put32(s, 0);
    Put64(s, n);
    Put64(s, n);
    Put64(s, cd_size);
    Put64(s, cd_offset);
    Put32(s, kEnd64LocatorSig);
    Put32(s, 0);
    Put64(s, end64_at);
    Put32(s, 1);
  }
  Put32(s, kEndSig);
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, n >= kMax16 ? kMax16 : uint16_t(n));
  Put16(s, n >= kMax16 ? kMax16 : uint16_t(n));
  Put32(s, cd_size >= kMax32 ? kMax32 : uint32_t(cd_size));
  Put32(s, cd_offset >= kMax32 ? kMax32 : uint32_t(cd_offset));
  Put16(s, uint16_t(comment.size()));
  s += comment;
  return s;
}

std::string TimestampExtra(int64_t unix_time) {
  std::string s;
  Put16(s, kExtraTimestamp);
  Put16(s, 5);
  s.push_back(1);
  Put32(s, uint32_t(int32_t(unix_time)));
  return s;
}

}  // namespace vp::zip
