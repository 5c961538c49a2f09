/*
 * Sets up zip encryption for one entry. Create draws random bytes and builds the header that is
 * written before the data. Encrypt then changes the compressed data in place, and Trailer gives
 * the AES authentication code written after it. DescribeEncryption sets the record's flag, method
 * and version to match.
 */
#include "zip/entry_encryption.h"

namespace vp::zip {

std::unique_ptr<EntryEncryptor> EntryEncryptor::Create(Encryption kind, const std::string& password,
                                                       uint8_t check_byte) {
  std::unique_ptr<EntryEncryptor> e(new EntryEncryptor);
  e->kind_ = kind;
  if (kind == Encryption::kAes256) {
    uint8_t salt[16];
    const size_t n = AesSaltSize(kAesStrength256);
    // Without random bytes Create returns null rather than go on with a fixed salt.
    if (!SystemRandom(salt, n)) return nullptr;
    e->aes_ = std::make_unique<AesEntryCipher>(password, kAesStrength256, salt);
    e->header_.assign(reinterpret_cast<const char*>(salt), n);
    e->header_.append(reinterpret_cast<const char*>(e->aes_->verifier()), kAesVerifierSize);
  } else if (kind == Encryption::kZipCrypto) {
    // The twelve random bytes carry check_byte once encrypted; a reader compares that byte to test
    // the password.
    uint8_t head[12];
    if (!SystemRandom(head, sizeof(head))) return nullptr;
    e->zc_ = std::make_unique<ZipCryptoEncoder>(password);
    e->zc_->EncryptHeader(head, check_byte);
    e->header_.assign(reinterpret_cast<const char*>(head), sizeof(head));
  }
  return e;
}

EntryEncryptor::~EntryEncryptor() = default;

void EntryEncryptor::Encrypt(uint8_t* data, size_t n) {
  if (aes_) aes_->Encrypt(data, n);
  if (zc_) zc_->Encrypt(data, n);
}

std::string EntryEncryptor::Trailer() {
  // Empty for ZipCrypto and kNone, which have no trailer.
  if (!aes_) return {};
  uint8_t code[kAesCodeSize];
  aes_->Code(code);
  return std::string(reinterpret_cast<const char*>(code), kAesCodeSize);
}

// ZipCrypto adds 12 bytes; AES adds its salt, the verifier and the code; kNone adds nothing.
uint64_t EntryEncryptor::Overhead() const {
  return header_.size() + (aes_ ? kAesCodeSize : 0);
}

void DescribeEncryption(Encryption kind, WriteInfo& wi) {
  // kNone leaves the record as it is.
  if (kind == Encryption::kNone) return;
  wi.flags |= kFlagEncrypted;
  if (kind == Encryption::kZipCrypto) {
    if (wi.min_version < 20) wi.min_version = 20;
    return;
  }
  AesInfo info;
  info.method = wi.method;
  // This appends, so a second call would add a second AES block and wrap method 99 inside itself.
  wi.extra += AesExtraBytes(info);
  wi.method = kMethodAes;
  wi.crc = 0;  // vendor version 2: the authentication code replaces the CRC
  if (wi.min_version < kAesVersionNeeded) wi.min_version = kAesVersionNeeded;
}

}  // namespace vp::zip
