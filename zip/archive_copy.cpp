/*
 * Copies entries from an existing archive into an ArchiveWriter byte for byte. CopyEntry sizes the
 * local record from its header, the compressed size and any data descriptor, and streams it
 * across. It then queues a rebuilt central record that points at the new offset.
 */
#include "zip/archive_copy.h"

#include <vector>

#include "zip/le.h"

namespace vp::zip {
namespace {

// Moves n bytes through a buffer of at most 1 MiB, stopping at the first failed read or write.
bool CopyRange(ByteSource& src, uint64_t at, uint64_t n, ArchiveWriter& w) {
  std::vector<uint8_t> buf(size_t(std::min<uint64_t>(n, uint64_t(1) << 20)));
  while (n > 0) {
    size_t k = size_t(std::min<uint64_t>(n, buf.size()));
    if (!src.ReadAt(at, buf.data(), k) || !w.Write(buf.data(), k)) return false;
    at += k;
    n -= k;
  }
  return true;
}

}  // namespace

bool CopyPrefix(ByteSource& src, uint64_t n, ArchiveWriter& w) {
  return CopyRange(src, 0, n, w);
}

bool CopyEntry(ByteSource& src, const Entry& e, ArchiveWriter& w, std::string& err) {
  uint8_t fixed[kLocalHeaderSize];
  LocalHeader lh;
  if (!src.ReadAt(e.local_offset, fixed, sizeof fixed) || !ParseLocalFixed(fixed, lh)) {
    err = "local header missing or damaged: " + e.name;
    return false;
  }
  uint64_t length = lh.HeaderSize() + e.compressed_size;
  if (e.flags & kFlagDescriptor) {
    uint64_t at = e.local_offset + length;
    uint8_t sig[4];
    // The descriptor body is the CRC and two sizes: 12 bytes with 4-byte sizes, or 20 with Zip64's
    // 8-byte sizes. An optional signature adds 4, so a Zip64 descriptor with one is 24 bytes.
    size_t body = e.zip64 ? 20 : 12;
    if (src.ReadAt(at, sig, 4) && Get32(sig) == kDescriptorSig) body += 4;
    length += body;
  }
  if (e.local_offset + length > src.Size()) {
    err = "entry data runs past the end of the archive: " + e.name;
    return false;
  }
  uint64_t new_offset = w.Offset();
  if (!CopyRange(src, e.local_offset, length, w)) {
    err = "cannot copy entry " + e.name;
    return false;
  }
  WriteInfo wi;
  wi.name = e.raw_name;
  wi.auto_utf8 = false;
  wi.flags = e.flags;
  wi.method = e.method;
  wi.dos_time = e.dos_time;
  wi.dos_date = e.dos_date;
  wi.crc = e.crc;
  wi.compressed_size = e.compressed_size;
  wi.size = e.size;
  wi.local_offset = new_offset;
  wi.external_attr = e.external_attr;
  wi.version_made = e.version_made;
  wi.min_version = e.version_needed;
  // Any Zip64 block is dropped from the copied extra field; the other blocks stay.
  wi.extra = StripExtra(e.extra, {kExtraZip64});
  wi.comment = e.comment;
  wi.local_zip64 = e.zip64;
  w.AddCentral(CentralHeaderBytes(wi));
  return true;
}

}  // namespace vp::zip
