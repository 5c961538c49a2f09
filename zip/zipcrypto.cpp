/*
 * Implements the traditional zip stream cipher: three 32-bit keys are stirred by each plaintext
 * byte through CRC-32 and a multiply-add step, and each keystream byte comes from the third key.
 * Encoder and decoder must feed the same bytes in the same order, starting with the 12-byte
 * header.
 */
#include "zip/zipcrypto.h"

#include <array>

namespace vp::zip {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kTable = MakeTable();

inline uint32_t CrcByte(uint32_t crc, uint8_t b) {
  return kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

}  // namespace

ZipCryptoKeys::ZipCryptoKeys(std::string_view password) {
  for (char c : password) Update(uint8_t(c));
}

void ZipCryptoKeys::Update(uint8_t plain) {
  k0_ = CrcByte(k0_, plain);
  k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
  k2_ = CrcByte(k2_, uint8_t(k1_ >> 24));
}

uint8_t ZipCryptoKeys::StreamByte() const {
  uint32_t t = (k2_ | 2) & 0xFFFF;
  return uint8_t((t * (t ^ 1)) >> 8);
}

ZipCryptoDecoder::ZipCryptoDecoder(std::string_view password) : keys_(password) {}

void ZipCryptoDecoder::Decrypt(uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    data[i] = uint8_t(data[i] ^ keys_.StreamByte());
    // The keys are updated with the plaintext, so decryption updates after recovering the byte
    // while encryption uses it before overwriting.
    keys_.Update(data[i]);
  }
}

ZipCryptoEncoder::ZipCryptoEncoder(std::string_view password) : keys_(password) {}

void ZipCryptoEncoder::Encrypt(uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t plain = data[i];
    data[i] = uint8_t(plain ^ keys_.StreamByte());
    keys_.Update(plain);
  }
}

void ZipCryptoEncoder::EncryptHeader(uint8_t header[12], uint8_t check_byte) {
  header[11] = check_byte;
  Encrypt(header, 12);
}

// Decrypting the header advances the keys, so it must precede the entry's data.
bool ZipCryptoDecoder::CheckHeader(uint8_t header[12], uint8_t check_byte) {
  Decrypt(header, 12);
  return header[11] == check_byte;
}

}  // namespace vp::zip
