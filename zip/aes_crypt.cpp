/*
 * Encrypts and decrypts zip entries with AES and authenticates them, and reads and builds the AES
 * extra field. AesEntryCipher derives an AES key, an HMAC-SHA1 key and a password verifier from
 * the password and salt with PBKDF2. It encrypts in counter mode, with a little-endian counter
 * that starts at 1, and MACs the ciphertext. Calls must follow the entry's byte order: construct,
 * compare verifier(), feed data through Encrypt or Decrypt, then take Code or CodeMatches once at
 * the end. The destructor and the wipe helpers zero key material.
 */
#include "zip/aes_crypt.h"

#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/memops.h>
#include <nettle/memxor.h>
#include <nettle/pbkdf2.h>

#include <cstring>

#include "zip/le.h"
#include "zip/records.h"

namespace vp::zip {
namespace {

// PBKDF2 round count used for every entry key. Reader and writer must use the same count.
constexpr unsigned kIterations = 1000;
// Counter blocks encrypted in one call: the cipher's wide paths want many blocks at once.
constexpr size_t kBatchBlocks = 256;

size_t KeySize(uint8_t strength) {
  // Strength 1, 2 and 3 give 16, 24 and 32 key bytes. Any other strength gives 0, which marks it
  // as invalid.
  return strength >= 1 && strength <= 3 ? size_t(8 + 8 * strength) : 0;
}

}  // namespace

std::optional<AesInfo> ParseAesExtra(std::string_view extra) {
  auto block = FindExtra(extra, kExtraAes);
  // The block is version (2 bytes), "AE", strength (1 byte) and method (2 bytes), 7 bytes in all.
  if (!block || block->size() < 7) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(block->data());
  AesInfo info;
  info.version = Get16(p);
  info.strength = p[4];
  info.method = Get16(p + 5);
  if (p[2] != 'A' || p[3] != 'E') return std::nullopt;
  if (info.version != kAesVersion1 && info.version != kAesVersion2) return std::nullopt;
  if (KeySize(info.strength) == 0) return std::nullopt;
  return info;
}

std::string AesExtraBytes(const AesInfo& info) {
  std::string s;
  Put16(s, kExtraAes);
  // Declares a 7-byte payload, so the field is 11 bytes with its header.
  Put16(s, 7);
  Put16(s, info.version);
  s += "AE";
  s.push_back(char(info.strength));
  Put16(s, info.method);
  return s;
}

size_t AesSaltSize(uint8_t strength) {
  // The salt is half the key size: 8, 12 or 16 bytes.
  return KeySize(strength) / 2;
}

struct AesEntryCipher::Impl {
  // Only the key schedule that matches strength is ever set or used.
  union {
    aes128_ctx k128;
    aes192_ctx k192;
    aes256_ctx k256;
  } aes;
  uint8_t strength = 0;
  hmac_sha1_ctx mac;
  uint8_t verifier[kAesVerifierSize];
  uint64_t counter = 0;               // number of the last block turned into key stream
  uint8_t blocks[kBatchBlocks * 16];  // counter blocks, then their key stream
  // Starting full forces a refill on the first Xor, so the first counter is 1.
  size_t used = sizeof(blocks);       // key stream bytes already spent

  void Refill() {
    // Each 16-byte block holds the counter in its first 8 bytes, little-endian, with the rest
    // zero. One refill yields 4096 bytes of key stream.
    std::memset(blocks, 0, sizeof(blocks));
    for (size_t i = 0; i < kBatchBlocks; ++i) {
      uint64_t c = ++counter;
      for (int b = 0; b < 8; ++b) blocks[i * 16 + b] = uint8_t(c >> (8 * b));
    }
    switch (strength) {
      case 1:
        aes128_encrypt(&aes.k128, sizeof(blocks), blocks, blocks);
        break;
      case 2:
        aes192_encrypt(&aes.k192, sizeof(blocks), blocks, blocks);
        break;
      default:
        aes256_encrypt(&aes.k256, sizeof(blocks), blocks, blocks);
        break;
    }
    used = 0;
  }
};

AesEntryCipher::AesEntryCipher(std::string_view password, uint8_t strength, const uint8_t* salt)
    : impl_(std::make_unique<Impl>()) {
  const size_t key = KeySize(strength);
  impl_->strength = strength;
  // Sized for the largest key. Only 2 * key + verifier bytes are derived: the AES key, then the
  // HMAC key, then the verifier.
  uint8_t derived[2 * 32 + kAesVerifierSize];
  pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kIterations,
                   AesSaltSize(strength), salt, 2 * key + kAesVerifierSize, derived);
  switch (strength) {
    case 1:
      aes128_set_encrypt_key(&impl_->aes.k128, derived);
      break;
    case 2:
      aes192_set_encrypt_key(&impl_->aes.k192, derived);
      break;
    default:
      // Strength 3 takes this branch.
      aes256_set_encrypt_key(&impl_->aes.k256, derived);
      break;
  }
  hmac_sha1_set_key(&impl_->mac, key, derived + key);
  std::memcpy(impl_->verifier, derived + 2 * key, kAesVerifierSize);
  WipeBytes(derived, sizeof(derived));
}

AesEntryCipher::~AesEntryCipher() {
  // Zeroes the key schedules, the MAC state and any unspent key stream.
  WipeBytes(impl_.get(), sizeof(Impl));
}

const uint8_t* AesEntryCipher::verifier() const {
  return impl_->verifier;
}

void AesEntryCipher::Xor(uint8_t* data, size_t n) {
  Impl& s = *impl_;
  while (n) {
    if (s.used == sizeof(s.blocks)) s.Refill();
    // The key stream carries on across calls, so data may come in any piece sizes. For example,
    // 5000 bytes use 4096 from one refill and 904 from the next.
    size_t k = std::min(n, sizeof(s.blocks) - s.used);
    memxor(data, s.blocks + s.used, k);
    s.used += k;
    data += k;
    n -= k;
  }
}

void AesEntryCipher::Encrypt(uint8_t* data, size_t n) {
  Xor(data, n);
  hmac_sha1_update(&impl_->mac, n, data);
}

void AesEntryCipher::Decrypt(uint8_t* data, size_t n) {
  // The MAC covers ciphertext both ways: Decrypt hashes before XOR and Encrypt hashes after it.
  hmac_sha1_update(&impl_->mac, n, data);
  Xor(data, n);
}

void AesEntryCipher::Authenticate(const uint8_t* data, size_t n) {
  hmac_sha1_update(&impl_->mac, n, data);
}

void AesEntryCipher::Code(uint8_t out[kAesCodeSize]) {
  // Finishes the MAC, so this is called once, after the last data.
  hmac_sha1_digest(&impl_->mac, kAesCodeSize, out);
}

bool AesEntryCipher::CodeMatches(const uint8_t stored[kAesCodeSize]) {
  uint8_t mine[kAesCodeSize];
  Code(mine);
  // Compares without timing that depends on where the bytes differ.
  return memeql_sec(mine, stored, kAesCodeSize) != 0;
}

void WipeBytes(void* p, size_t n) {
  volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
  while (n--) *v++ = 0;
}

void WipeString(std::string& s) {
  // Only size() bytes are zeroed; clear() then empties the string.
  WipeBytes(s.data(), s.size());
  s.clear();
}

}  // namespace vp::zip
