/*
 * Rebuilds an archive from its local headers alone. RepairArchive scans the file in 1 MiB blocks
 * for local-header signatures. TryAt reads each candidate, checks that it is plausible and finds
 * where its data ends, either by verifying stored or deflated data or by measuring a deflate
 * stream whose sizes are only in a descriptor. The recovered entries are then copied, data
 * unchanged, through an ArchiveWriter with new headers and a new central directory. The original
 * is replaced only by the final Commit.
 */
#include "zip/repair.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "zip/archive_writer.h"
#include "zip/crc32.h"
#include "zip/entry_reader.h"
#include "zip/file_io.h"
#include "zip/le.h"
#include "zip/records.h"

namespace vp::zip {
namespace {

struct Found {
  LocalHeader lh;
  std::string name, extra;
  uint64_t data_pos = 0;
  uint64_t end = 0;  // after the data and any descriptor
};

// Inflates from data_pos to the end of the deflate stream: the compressed length, size and CRC.
bool MeasureDeflate(ByteSource& src, uint64_t data_pos, uint64_t& csize, uint64_t& size, uint32_t& crc) {
  z_stream zs{};
  // Negative window bits make zlib read raw deflate, with no zlib header or trailer.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  std::vector<uint8_t> in(1 << 16), out(1 << 18);
  uint64_t pos = data_pos;
  size = 0;
  crc = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (zs.avail_in == 0) {
      size_t n = src.ReadSome(pos, in.data(), in.size());
      if (n == 0) break;
      pos += n;
      zs.next_in = in.data();
      zs.avail_in = uInt(n);
    }
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t n = out.size() - zs.avail_out;
    crc = Crc32(crc, out.data(), n);
    size += n;
  }
  // total_in counts only the bytes the stream used, so bytes read past its end are not part of
  // csize. A source that runs out before the stream ends gives false.
  csize = zs.total_in;
  inflateEnd(&zs);
  return rc == Z_STREAM_END;
}

bool Verify(ByteSource& src, const Found& f) {
  // Data of any other method is accepted without a check.
  if (f.lh.method != kMethodStored && f.lh.method != kMethodDeflated) return true;
  if (f.lh.flags & kFlagEncrypted) return true;  // cannot be checked without the password
  Entry e;
  e.name = f.name;
  e.raw_name = f.name;
  e.flags = f.lh.flags;
  e.method = f.lh.method;
  e.crc = f.lh.crc;
  e.size = f.lh.size;
  e.compressed_size = f.lh.compressed_size;
  e.extra = f.extra;
  // ReadEntry gets the header's own offset, rebuilt from the data position. Its output is
  // discarded, and only the result of the check counts.
  e.local_offset = f.data_pos - f.lh.HeaderSize();
  ReadOptions ro;
  return ReadEntry(src, e, ro, [](const uint8_t*, size_t) { return true; }).ok();
}

bool TryAt(ByteSource& src, uint64_t p, Found& f) {
  uint8_t fixed[kLocalHeaderSize];
  if (!src.ReadAt(p, fixed, sizeof fixed) || !ParseLocalFixed(fixed, f.lh)) return false;
  LocalHeader& lh = f.lh;
  // A candidate must have a name of 1 to 4095 bytes and a version needed (at offset 4) of at most
  // 100.
  if (lh.name_len == 0 || lh.name_len > 4095 || Get16(fixed + 4) > 100) return false;
  std::string ne(lh.name_len + lh.extra_len, '\0');
  if (!src.ReadAt(p + kLocalHeaderSize, ne.data(), ne.size())) return false;
  f.name = ne.substr(0, lh.name_len);
  f.extra = ne.substr(lh.name_len);
  f.data_pos = p + lh.HeaderSize();
  if (lh.compressed_size == kMax32 || lh.size == kMax32) {
    auto z = FindExtra(f.extra, kExtraZip64);
    if (!z || z->size() < 16) return false;
    const auto* q = reinterpret_cast<const uint8_t*>(z->data());
    lh.size = Get64(q);
    lh.compressed_size = Get64(q + 8);
  }
  const uint64_t file_size = src.Size();
  // The header's sizes are trusted unless the descriptor flag is set and the compressed size or
  // CRC is 0.
  if (!(lh.flags & kFlagDescriptor) || (lh.compressed_size != 0 && lh.crc != 0)) {
    if (f.data_pos > file_size || file_size - f.data_pos < lh.compressed_size) return false;
    if (!Verify(src, f)) return false;
    f.end = f.data_pos + lh.compressed_size;
    if (lh.flags & kFlagDescriptor) {
      uint8_t sig[4];
      // A descriptor with its signature is 16 bytes, without it 12: the CRC and two 32-bit sizes.
      f.end += (src.ReadAt(f.end, sig, 4) && Get32(sig) == kDescriptorSig) ? 16 : 12;
    }
    return true;
  }
  // Sizes only in the data descriptor: find the end of the data itself.
  if ((lh.flags & kFlagEncrypted) || lh.method != kMethodDeflated) return false;
  uint64_t csize, size;
  uint32_t crc;
  if (!MeasureDeflate(src, f.data_pos, csize, size, crc)) return false;
  lh.compressed_size = csize;
  lh.size = size;
  lh.crc = crc;
  f.end = f.data_pos + csize;
  uint8_t d[24];
  size_t got = src.ReadSome(f.end, d, sizeof d);
  // After a measured stream, a signed descriptor counts as 24 bytes when its 8-byte compressed
  // size matches, else 16. An unsigned one is skipped as 12 bytes only when it starts with the
  // computed CRC; otherwise nothing is skipped.
  if (got >= 16 && Get32(d) == kDescriptorSig)
    f.end += (got >= 24 && Get64(d + 8) == csize) ? 24 : 16;
  else if (got >= 12 && Get32(d) == crc)
    f.end += 12;
  return true;
}

}  // namespace

JobResult RepairArchive(const std::string& zip_path, const JobEvents& ev) {
  auto src = FileSource::Open(zip_path);
  if (!src) return {kExitIo, "cannot open " + zip_path};
  const uint64_t size = src->Size();
  std::vector<Found> found;
  std::vector<uint8_t> block(size_t(1) << 20);
  uint64_t resume = 0;
  for (uint64_t base = 0; base < size;) {
    if (ev.Cancelled()) return {kExitCancelled, "cancelled; " + zip_path + " is unchanged"};
    size_t n = src->ReadSome(base, block.data(), block.size());
    if (n < 4) break;
    for (size_t i = 0; i + 4 <= n; ++i) {
      // 'P' is the first byte of the little-endian signature. The search stops 3 bytes short of
      // the block end, so Get32(hit) stays inside it.
      const uint8_t* hit = static_cast<const uint8_t*>(std::memchr(block.data() + i, 'P', n - 3 - i));
      if (!hit) break;
      i = size_t(hit - block.data());
      uint64_t p = base + i;
      // Hits before resume lie inside an entry already recovered and are skipped.
      if (p < resume || Get32(hit) != kLocalSig) continue;
      Found f;
      if (TryAt(*src, p, f)) {
        ev.Info("recovered: " + f.name);
        resume = f.end;
        found.push_back(std::move(f));
      }
    }
    // Stepping back 3 bytes lets a signature split across two blocks be found in the next one.
    base += n - 3;
    ev.Progress(base, size, "");
  }
  if (found.empty()) return {kExitBadArchive, "no entries could be recovered from " + zip_path + "; it is unchanged"};
  ArchiveWriter w;
  if (!w.Open(zip_path)) return {kExitIo, "cannot create a temporary file beside " + zip_path};
  std::vector<uint8_t> buf(size_t(1) << 20);
  for (const Found& f : found) {
    WriteInfo wi;
    wi.name = f.name;
    wi.auto_utf8 = false;
    // The descriptor flag is cleared because the CRC and sizes now go in the header and no
    // descriptor is copied.
    wi.flags = uint16_t(f.lh.flags & ~kFlagDescriptor);
    wi.method = f.lh.method;
    wi.dos_time = f.lh.dos_time;
    wi.dos_date = f.lh.dos_date;
    wi.crc = f.lh.crc;
    wi.size = f.lh.size;
    wi.compressed_size = f.lh.compressed_size;
    // The old Zip64 block is removed; LocalHeaderBytes adds a fresh one when local_zip64 is set.
    wi.extra = StripExtra(f.extra, {kExtraZip64});
    wi.local_zip64 = wi.size >= kMax32 || wi.compressed_size >= kMax32;
    wi.local_offset = w.Offset();
    wi.external_attr = f.name.ends_with('/') ? 0x10 : 0;
    if (!w.Write(LocalHeaderBytes(wi))) return {kExitIo, "cannot write " + w.temp_path()};
    uint64_t at = f.data_pos, left = f.lh.compressed_size;
    while (left > 0) {
      size_t k = size_t(std::min<uint64_t>(left, buf.size()));
      if (!src->ReadAt(at, buf.data(), k) || !w.Write(buf.data(), k))
        return {kExitIo, "cannot write " + w.temp_path() + "; " + zip_path + " is unchanged"};
      at += k;
      left -= k;
    }
    w.AddCentral(CentralHeaderBytes(wi));
  }
  if (!w.Finish("")) return {kExitIo, "cannot write " + w.temp_path() + "; " + zip_path + " is unchanged"};
  // The source is closed before Commit replaces the file it reads.
  src.reset();
  if (!w.Commit()) return {kExitIo, "cannot replace " + zip_path + "; it is unchanged"};
  JobResult r;
  r.message = std::to_string(found.size()) + " entries recovered into " + zip_path;
  return r;
}

}  // namespace vp::zip
