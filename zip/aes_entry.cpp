/*
 * Prepares one AES entry for reading. It parses the 0x9901 block and reads the salt, verifier and
 * stored code, then checks the password through the verifier. It runs the whole ciphertext through
 * the MAC and compares codes before anything is decrypted. The filled AesEntryData carries the
 * cipher on to the decrypting pass, which ends with AesEntryStillAuthentic.
 */
#include "zip/aes_entry.h"

#include <cstring>
#include <vector>

namespace vp::zip {
namespace {

EntryResult Fail(EntryStatus s, const Entry& e, std::string_view what) {
  return {s, std::string(what) + ": " + e.name};
}

}  // namespace

EntryResult OpenAesEntry(ByteSource& src, const Entry& e, const std::string& password, uint64_t data_pos,
                         const std::atomic<bool>* cancel, AesEntryData& d) {
  auto info = ParseAesExtra(e.extra);
  if (!info) return Fail(EntryStatus::kUnsupportedMethod, e, "unsupported AES encryption");
  d.info = *info;
  const size_t salt_size = AesSaltSize(info->strength);
  // Checking here keeps the subtraction for d.left from wrapping; at strength 3 the minimum is 16
  // + 2 + 10 = 28 bytes.
  if (e.compressed_size < AesOverhead(info->strength))
    return Fail(EntryStatus::kDataError, e, "encrypted entry too short (damaged archive)");
  uint8_t head[16 + kAesVerifierSize];
  if (!src.ReadAt(data_pos, head, salt_size + kAesVerifierSize))
    return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
  // After the local header come the salt, the verifier, d.left bytes of ciphertext and then the
  // code, which is read next from the end.
  d.pos = data_pos + salt_size + kAesVerifierSize;
  d.left = e.compressed_size - AesOverhead(info->strength);
  if (!src.ReadAt(d.pos + d.left, d.code, kAesCodeSize))
    return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
  d.cipher = std::make_unique<AesEntryCipher>(password, info->strength, head);
  if (std::memcmp(d.cipher->verifier(), head + salt_size, kAesVerifierSize) != 0)
    return Fail(EntryStatus::kBadPassword, e, "wrong password");

  // The buffer holds at most 1 MiB; an empty ciphertext gives an empty buffer and skips the loop.
  std::vector<uint8_t> buf(size_t(std::min<uint64_t>(d.left, uint64_t(1) << 20)));
  for (uint64_t at = d.pos, left = d.left; left;) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return Fail(EntryStatus::kCancelled, e, "cancelled");
    size_t n = size_t(std::min<uint64_t>(left, buf.size()));
    if (!src.ReadAt(at, buf.data(), n)) return Fail(EntryStatus::kTruncated, e, "unexpected end of archive");
    d.cipher->Authenticate(buf.data(), n);
    at += n;
    left -= n;
  }
  // CodeMatches goes through Code(), which restarts the MAC, so the decrypting pass builds its
  // own.
  if (!d.cipher->CodeMatches(d.code))
    return Fail(EntryStatus::kDataError, e, "authentication failed (data altered or damaged, or a wrong password)");
  return {};
}

bool AesEntryStillAuthentic(AesEntryData& d) {
  return d.cipher->CodeMatches(d.code);
}

}  // namespace vp::zip
