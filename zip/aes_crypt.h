#pragma once
// WinZip AES encryption of entry data: PBKDF2-HMAC-SHA1 keys from the password and a per-entry
// salt, AES in counter mode with a little-endian counter from 1, HMAC-SHA1 over the ciphertext.
// The block cipher, the hash and the key derivation come from Nettle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vp::zip {

inline constexpr uint16_t kMethodAes = 99;
inline constexpr uint16_t kExtraAes = 0x9901;
inline constexpr uint16_t kAesVersion1 = 1;  // AE-1: the CRC is stored and checked
inline constexpr uint16_t kAesVersion2 = 2;  // AE-2: the CRC is 0
inline constexpr uint8_t kAesStrength256 = 3;
inline constexpr size_t kAesVerifierSize = 2;
inline constexpr size_t kAesCodeSize = 10;
inline constexpr uint16_t kAesVersionNeeded = 51;

// The 0x9901 extra block: vendor version, key strength (1/2/3 = 128/192/256 bits), real method.
struct AesInfo {
  uint16_t version = kAesVersion2;
  uint8_t strength = kAesStrength256;
  uint16_t method = 0;
};
// nullopt when the block is missing or names an unknown version or strength.
std::optional<AesInfo> ParseAesExtra(std::string_view extra);
std::string AesExtraBytes(const AesInfo& info);
// Salt length for a strength (8, 12, 16); 0 for an unknown strength.
size_t AesSaltSize(uint8_t strength);
// Bytes an encrypted entry has on top of its compressed data: salt, verifier, authentication code.
inline size_t AesOverhead(uint8_t strength) {
  return AesSaltSize(strength) + kAesVerifierSize + kAesCodeSize;
}

// Keys for one entry, and the running counter and MAC of its data.
class AesEntryCipher {
 public:
  // salt holds AesSaltSize(strength) bytes; strength must be 1, 2 or 3.
  AesEntryCipher(std::string_view password, uint8_t strength, const uint8_t* salt);
  ~AesEntryCipher();
  AesEntryCipher(const AesEntryCipher&) = delete;
  AesEntryCipher& operator=(const AesEntryCipher&) = delete;

  // The two bytes stored after the salt; a different value means a wrong password.
  const uint8_t* verifier() const;
  void Encrypt(uint8_t* data, size_t n);             // encrypts, then adds the ciphertext to the MAC
  void Decrypt(uint8_t* data, size_t n);             // adds the ciphertext to the MAC, then decrypts
  void Authenticate(const uint8_t* data, size_t n);  // MAC only (a pass that checks first)
  // The authentication code of everything seen so far; the MAC starts again afterwards.
  void Code(uint8_t out[kAesCodeSize]);
  // Compares a stored code with Code() in constant time.
  bool CodeMatches(const uint8_t stored[kAesCodeSize]);

 private:
  void Xor(uint8_t* data, size_t n);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Fills buf from the system's random source; false when it cannot.
bool SystemRandom(uint8_t* buf, size_t n);

// Overwrites a buffer in a way the compiler keeps.
void WipeBytes(void* p, size_t n);
void WipeString(std::string& s);

}  // namespace vp::zip
