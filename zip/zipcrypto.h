#pragma once
// Traditional PKWARE encryption ("ZipCrypto").  It is weak: zip writes it only when asked to.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vp::zip {

// The cipher's three keys, started from the password and moved on by every plain byte.
class ZipCryptoKeys {
 public:
  explicit ZipCryptoKeys(std::string_view password);
  void Update(uint8_t plain);
  uint8_t StreamByte() const;

 private:
  uint32_t k0_ = 0x12345678, k1_ = 0x23456789, k2_ = 0x34567890;
};

class ZipCryptoDecoder {
 public:
  explicit ZipCryptoDecoder(std::string_view password);
  // Decrypts the 12-byte header; true when its check byte matches (the password is probably right).
  bool CheckHeader(uint8_t header[12], uint8_t check_byte);
  void Decrypt(uint8_t* data, size_t n);

 private:
  ZipCryptoKeys keys_;
};

class ZipCryptoEncoder {
 public:
  explicit ZipCryptoEncoder(std::string_view password);
  // Encrypts the 12-byte header: 11 random bytes, then the check byte (the CRC's high byte, or
  // the time's high byte when the entry has a data descriptor).
  void EncryptHeader(uint8_t header[12], uint8_t check_byte);
  void Encrypt(uint8_t* data, size_t n);

 private:
  ZipCryptoKeys keys_;
};

}  // namespace vp::zip
