/*
 * Reads one entry's data and hands it to a DataFn. ReadEntry first runs CheckSupported and reads
 * the local header. Then it takes one of four paths: small unencrypted deflate entries inflated
 * whole by libdeflate, AES entries through ReadAesEntry, ZipCrypto entries after their 12-byte
 * header is checked, and the rest streamed. Streaming goes through CompressedStream into
 * CopyStored, Inflate or the registered decoders. Each path ends in Finish, which compares the
 * byte count and CRC with the central record. The decoders pointer is global and is set through
 * SetMethodDecoders before reading.
 */
#include "zip/entry_reader.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "zip/aes_entry.h"
#include "zip/crc32.h"
#include "zip/decoders.h"
#include "zip/zipcrypto.h"

#if VP_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace vp::zip {
namespace {

// While null, only stored and deflate can be read; CheckSupported and Decode both treat null as no
// other methods.
const MethodDecoders* g_decoders = nullptr;

// One MiB. Inflate reads its input in quarters of this (256 KiB) and writes its output in whole
// chunks.
constexpr size_t kChunk = size_t(1) << 20;

// The message ends with the entry name, for example "wrong password: docs/a.txt".
EntryResult Fail(EntryStatus s, const Entry& e, std::string_view what) {
  EntryResult r;
  r.status = s;
  r.message = std::string(what) + ": " + e.name;
  return r;
}

// Pulls the compressed bytes of one entry in chunks, decrypting when needed.
class CompressedStream {
 public:
  // The callers pass at most one cipher: ReadEntry passes the ZipCrypto decoder, and ReadAesEntry
  // passes the AES cipher.
  CompressedStream(ByteSource& src, uint64_t pos, uint64_t left, ZipCryptoDecoder* dec, AesEntryCipher* aes = nullptr)
      : src_(src), pos_(pos), left_(left), dec_(dec), aes_(aes) {}
  // Fills buf with up to n bytes; 0 at the end; SIZE_MAX on a read failure.
  size_t Next(uint8_t* buf, size_t n) {
    if (left_ == 0) return 0;
    // This stops at the entry's last byte: with 300 bytes left, a 262144-byte request reads 300.
    if (n > left_) n = size_t(left_);
    // SIZE_MAX keeps a failed read apart from the 0 that marks the end.
    if (!src_.ReadAt(pos_, buf, n)) return SIZE_MAX;
    if (dec_) dec_->Decrypt(buf, n);
    if (aes_) aes_->Decrypt(buf, n);
    pos_ += n;
    left_ -= n;
    return n;
  }

 private:
  ByteSource& src_;
  uint64_t pos_, left_;
  ZipCryptoDecoder* dec_;
  AesEntryCipher* aes_;
};

bool Cancelled(const ReadOptions& opt) {
  // Relaxed load: only the flag itself is read, and cancel may be null.
  return opt.cancel && opt.cancel->load(std::memory_order_relaxed);
}

EntryResult Finish(const Entry& e, uint64_t produced, uint32_t crc) {
  // The size is checked first. crc_unused skips the CRC for entries whose stored CRC is not used,
  // such as AES version 2.
  if (produced != e.size) return Fail(EntryStatus::kSizeMismatch, e, "size mismatch (damaged archive)");
  if (crc != e.crc && !e.crc_unused) return Fail(EntryStatus::kCrcMismatch, e, "CRC error (damaged archive)");
  return {};
}

EntryResult Inflate(CompressedStream& in, const Entry& e, const ReadOptions& opt, const DataFn& out) {
  z_stream zs{};
  // Negative window bits select raw deflate, with no zlib header or trailer.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return Fail(EntryStatus::kDataError, e, "out of memory");
  // Ender calls inflateEnd on every return path, including the early Fail returns.
  struct Ender {
    z_stream* z;
    ~Ender() { inflateEnd(z); }
  } ender{&zs};
  std::vector<uint8_t> ibuf(kChunk / 4), obuf(kChunk);
  uint64_t produced = 0;
  uint32_t crc = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (Cancelled(opt)) return Fail(EntryStatus::kCancelled, e, "cancelled");
    // Input is read again only when the last chunk is used up; if the entry's bytes end before
    // Z_STREAM_END, the data is cut short.
    if (zs.avail_in == 0) {
      size_t n = in.Next(ibuf.data(), ibuf.size());
      if (n == SIZE_MAX) return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
      if (n == 0) return Fail(EntryStatus::kDataError, e, "compressed data ends early (damaged archive)");
      zs.next_in = ibuf.data();
      zs.avail_in = uInt(n);
    }
    zs.next_out = obuf.data();
    zs.avail_out = uInt(obuf.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress could be made this round; the loop reads more input and
    // tries again.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
      return Fail(EntryStatus::kDataError, e, "invalid compressed data (damaged archive)");
    size_t n = obuf.size() - zs.avail_out;
    if (n) {
      produced += n;
      // The overrun is caught before the CRC and before out, so no byte past e.size reaches the
      // caller.
      if (produced > e.size) return Fail(EntryStatus::kSizeMismatch, e, "size mismatch (damaged archive)");
      crc = Crc32(crc, obuf.data(), n);
      if (!out(obuf.data(), n)) return Fail(EntryStatus::kWriteFailed, e, "write failed");
    }
  }
  return Finish(e, produced, crc);
}

// The methods besides stored and deflate, through their streaming decoders.
EntryResult Decode(CompressedStream& in, const Entry& e, const ReadOptions& opt, const DataFn& out) {
  // The decoder pulls its input through in.Next, so in must outlive dec; both live in this call.
  std::unique_ptr<Decoder> dec =
      g_decoders ? g_decoders->make(e.method, e.flags, e.size, [&in](uint8_t* b, size_t n) { return in.Next(b, n); })
                 : nullptr;
  if (!dec) return Fail(EntryStatus::kUnsupportedMethod, e, "unsupported method (" + MethodName(e.method) + ")");
  // One byte more than the entry should hold is enough to see that it holds more.
  std::vector<uint8_t> obuf(e.size < kChunk ? size_t(e.size) + 1 : kChunk);
  uint64_t produced = 0;
  uint32_t crc = 0;
  for (;;) {
    if (Cancelled(opt)) return Fail(EntryStatus::kCancelled, e, "cancelled");
    size_t n = 0;
    DecodeStatus st = dec->Read(obuf.data(), obuf.size(), n);
    if (st == DecodeStatus::kReadFailed) return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
    if (st == DecodeStatus::kDataError)
      return Fail(EntryStatus::kDataError, e,
                  "invalid " + MethodName(e.method) + " data (" + dec->Error() + "; damaged archive)");
    if (n) {
      produced += n;
      if (produced > e.size) return Fail(EntryStatus::kSizeMismatch, e, "size mismatch (damaged archive)");
      crc = Crc32(crc, obuf.data(), n);
      if (!out(obuf.data(), n)) return Fail(EntryStatus::kWriteFailed, e, "write failed");
    }
    // kEnd can arrive together with the last bytes, so n is handled before the loop breaks.
    if (st == DecodeStatus::kEnd) break;
  }
  return Finish(e, produced, crc);
}

EntryResult CopyStored(CompressedStream& in, const Entry& e, const ReadOptions& opt, const DataFn& out) {
  // The buffer is never larger than the entry itself; with compressed_size 0 the first Next
  // returns 0.
  std::vector<uint8_t> buf(size_t(std::min<uint64_t>(kChunk, e.compressed_size)));
  uint64_t produced = 0;
  uint32_t crc = 0;
  for (;;) {
    if (Cancelled(opt)) return Fail(EntryStatus::kCancelled, e, "cancelled");
    // Exactly compressed_size bytes are copied; Finish then finds any difference from e.size.
    size_t n = in.Next(buf.data(), buf.size());
    if (n == SIZE_MAX) return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
    if (n == 0) break;
    crc = Crc32(crc, buf.data(), n);
    produced += n;
    if (!out(buf.data(), n)) return Fail(EntryStatus::kWriteFailed, e, "write failed");
  }
  return Finish(e, produced, crc);
}

// Method 99: the password and the whole ciphertext are checked first, then the data is decrypted
// and read as the method inside says.
EntryResult ReadAesEntry(ByteSource& src, const Entry& e, uint64_t data_pos, const ReadOptions& opt,
                         const DataFn& out) {
  AesEntryData d;
  // The cancel flag is passed down, as the whole ciphertext is read here before any output.
  EntryResult r = OpenAesEntry(src, e, *opt.password, data_pos, opt.cancel, d);
  if (!r.ok()) return r;
  // The inner entry takes the real method from the AES extra block and the ciphertext length
  // d.left. This lets the usual readers check sizes against it.
  Entry inner = e;
  inner.method = d.info.method;
  inner.compressed_size = d.left;
  inner.crc_unused = d.info.version == kAesVersion2;
  CompressedStream in(src, d.pos, d.left, nullptr, d.cipher.get());
  r = inner.method == kMethodStored    ? CopyStored(in, inner, opt, out)
      : inner.method == kMethodDeflated ? Inflate(in, inner, opt, out)
                                        : Decode(in, inner, opt, out);
  // Even after a good read, a failed authenticity check turns the result into kDataError.
  if (r.ok() && !AesEntryStillAuthentic(d))
    return Fail(EntryStatus::kDataError, e, "the archive changed while it was read");
  return r;
}

}  // namespace

ReadScratch::ReadScratch() {
#if VP_HAVE_LIBDEFLATE
  // Without libdeflate the pointer stays null and the whole-entry path is compiled out.
  decompressor = libdeflate_alloc_decompressor();
#endif
}

ReadScratch::~ReadScratch() {
#if VP_HAVE_LIBDEFLATE
  if (decompressor) libdeflate_free_decompressor(static_cast<libdeflate_decompressor*>(decompressor));
#endif
}

std::string MethodLabel(uint16_t method) {
  switch (method) {
    case 0:
      return "Stored";
    case 8:
      return "Deflate";
    case kMethodDeflate64:
      return "Deflate64";
    case kMethodBzip2:
      return "BZip2";
    case kMethodLzma:
      return "LZMA";
    case kMethodZstd:
      return "Zstd";
    case kMethodXz:
      return "XZ";
    case 99:
      return "AES";
  }
  // Methods not listed give "Unk:" and the number, for example "Unk:7".
  return "Unk:" + std::to_string(method);
}

void SetMethodDecoders(const MethodDecoders* decoders) {
  g_decoders = decoders;
}

std::string MethodName(uint16_t m) {
  // Methods 2 to 5 all share the name "reduced"; any number not listed gives "method N".
  switch (m) {
    case 0:
      return "stored";
    case 1:
      return "shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduced";
    case 6:
      return "imploded";
    case 8:
      return "deflate";
    case 9:
      return "deflate64";
    case 10:
      return "PKWARE DCL implode";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 18:
      return "IBM TERSE";
    case 19:
      return "IBM LZ77";
    case 93:
      return "Zstandard";
    case 94:
      return "MP3";
    case 95:
      return "XZ";
    case 96:
      return "JPEG";
    case 97:
      return "WavPack";
    case 98:
      return "PPMd";
    case 99:
      return "AES-encrypted";
  }
  return "method " + std::to_string(m);
}

EntryResult CheckSupported(const Entry& e0, bool have_password) {
  // The checks run in a fixed order: strong encryption, then the inner AES method, then method
  // support, then the password. So an AES entry holding an unreadable method reports the method,
  // not the missing password.
  if (e0.flags & kFlagStrongEncryption)
    return Fail(EntryStatus::kUnsupportedMethod, e0, "unsupported method (strong encryption)");
  Entry e = e0;
  if (e0.method == kMethodAes) {
    auto aes = ParseAesExtra(e0.extra);
    if (!aes) return Fail(EntryStatus::kUnsupportedMethod, e0, "unsupported method (unknown AES encryption)");
    e.method = aes->method;
  }
  if (e.method != kMethodStored && e.method != kMethodDeflated && !(g_decoders && g_decoders->can_decode(e.method)))
    return Fail(EntryStatus::kUnsupportedMethod, e, "unsupported method (" + MethodName(e.method) + ")");
  // Method 99 needs a password whether or not the encrypted flag is set.
  if ((e.IsEncrypted() || e0.method == kMethodAes) && !have_password)
    return Fail(EntryStatus::kNeedPassword, e, "password required (use -P)");
  return {};
}

EntryResult ReadEntry(ByteSource& src, const Entry& e, const ReadOptions& opt, const DataFn& out) {
  EntryResult sup = CheckSupported(e, opt.password != nullptr);
  if (!sup.ok()) return sup;
  const uint64_t file_size = src.Size();
  // The check is written as a subtraction so the sum cannot overflow; the fixed header must fit
  // before the end of the file.
  if (e.local_offset >= file_size || file_size - e.local_offset < kLocalHeaderSize)
    return Fail(EntryStatus::kTruncated, e, "local header lies beyond the end of the archive");
  // Only unencrypted deflate entries qualify, and both sizes must be within whole_limit (48 MiB by
  // default).
  const bool whole = e.method == kMethodDeflated && !e.IsEncrypted() && e.size <= opt.whole_limit &&
                     e.compressed_size <= opt.whole_limit;
#if !VP_HAVE_LIBDEFLATE
  const bool use_whole = false;
#else
  const bool use_whole = whole;
#endif
  // One read brings the local header and, for entries inflated in one piece, their data.
  std::unique_ptr<ReadScratch> own;
  ReadScratch* scratch = opt.scratch;
  if (!scratch) {
    own = std::make_unique<ReadScratch>();
    scratch = own.get();
  }
  std::vector<uint8_t>& buf = scratch->in;
  // The stored name, the extra field and 64 bytes of slack cover the usual local header, whose own
  // lengths may differ from the central ones.
  size_t guess = kLocalHeaderSize + e.raw_name.size() + e.extra.size() + 64;
  size_t want = guess + (use_whole ? size_t(e.compressed_size) : 0);
  if (buf.size() < want) buf.resize(want);
  // ReadSome may return fewer bytes near the end of the file; anything shorter than the fixed
  // header counts as damage.
  size_t got = src.ReadSome(e.local_offset, buf.data(), want);
  LocalHeader lh;
  if (got < kLocalHeaderSize || !ParseLocalFixed(buf.data(), lh))
    return Fail(EntryStatus::kBadLocalHeader, e, "local header is missing or damaged");
  // The data starts after the local header's own name and extra lengths, not the central record's.
  const uint64_t data_pos = e.local_offset + lh.HeaderSize();
  if (data_pos > file_size || file_size - data_pos < e.compressed_size)
    return Fail(EntryStatus::kTruncated, e, "entry data runs past the end of the archive (file cut off?)");
  if (Cancelled(opt)) return Fail(EntryStatus::kCancelled, e, "cancelled");

#if VP_HAVE_LIBDEFLATE
  if (use_whole) {
    const uint8_t* in;
    // If the first read already reached past the data, the data is used where it lies; otherwise
    // it is read again, just after the header.
    if (lh.HeaderSize() + e.compressed_size <= got) {
      in = buf.data() + lh.HeaderSize();
    } else {
      if (buf.size() < lh.HeaderSize() + e.compressed_size) buf.resize(lh.HeaderSize() + size_t(e.compressed_size));
      if (!src.ReadAt(data_pos, buf.data() + lh.HeaderSize(), size_t(e.compressed_size)))
        return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
      in = buf.data() + lh.HeaderSize();
    }
    std::vector<uint8_t>& obuf = scratch->out;
    // The output is exactly e.size bytes, so a stream that decodes to more gives
    // INSUFFICIENT_SPACE. A stream that decodes to less leaves actual short, and Finish reports
    // the mismatch.
    if (obuf.size() < e.size) obuf.resize(size_t(e.size));
    size_t actual = 0;
    auto rc = libdeflate_deflate_decompress(static_cast<libdeflate_decompressor*>(scratch->decompressor), in,
                                            size_t(e.compressed_size), obuf.data(), size_t(e.size), &actual);
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
      return Fail(EntryStatus::kSizeMismatch, e, "size mismatch (damaged archive)");
    if (rc != LIBDEFLATE_SUCCESS) return Fail(EntryStatus::kDataError, e, "invalid compressed data (damaged archive)");
    uint32_t crc = Crc32(0, obuf.data(), actual);
    EntryResult r = Finish(e, actual, crc);
    if (!r.ok()) return r;
    // Here out gets the data only after the size and CRC pass. The streaming paths hand data over
    // before the CRC is known.
    if (!out(obuf.data(), actual)) return Fail(EntryStatus::kWriteFailed, e, "write failed");
    return r;
  }
#endif
  (void)whole;
  // AES is handled only after the header read, because its data position comes from the local
  // header.
  if (e.method == kMethodAes) return ReadAesEntry(src, e, data_pos, opt, out);
  std::unique_ptr<ZipCryptoDecoder> dec;
  uint64_t pos = data_pos, left = e.compressed_size;
  if (e.IsEncrypted()) {
    // ZipCrypto puts a 12-byte encrypted header in front of the data, so anything shorter is
    // damaged.
    if (left < 12) return Fail(EntryStatus::kDataError, e, "encrypted entry too short (damaged archive)");
    dec = std::make_unique<ZipCryptoDecoder>(*opt.password);
    uint8_t header[12];
    if (!src.ReadAt(pos, header, 12)) return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
    // The check byte is the time's high byte when a data descriptor is used, because the CRC is
    // not known when the header is written; otherwise it is the CRC's high byte.
    uint8_t check = (e.flags & kFlagDescriptor) ? uint8_t(e.dos_time >> 8) : uint8_t(e.crc >> 24);
    if (!dec->CheckHeader(header, check)) return Fail(EntryStatus::kBadPassword, e, "wrong password");
    pos += 12;
    left -= 12;
  }
  CompressedStream in(src, pos, left, dec.get());
  if (e.method == kMethodStored) {
    Entry stored = e;
    // The copy uses the length without the 12-byte header, so that the copied bytes can match
    // e.size.
    stored.compressed_size = left;
    return CopyStored(in, stored, opt, out);
  }
  if (e.method == kMethodDeflated) return Inflate(in, e, opt, out);
  return Decode(in, e, opt, out);
}

}  // namespace vp::zip
