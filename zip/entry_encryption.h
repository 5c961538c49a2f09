#pragma once
// The encryption step of zip: applied to an entry's compressed data as it is written.
#include <cstdint>
#include <memory>
#include <string>

#include "zip/aes_crypt.h"
#include "zip/records.h"
#include "zip/zipcrypto.h"

namespace vp::zip {

enum class Encryption {
  kNone,
  kAes256,     // WinZip AES, vendor version 2 (the default of -e and -P)
  kZipCrypto,  // the traditional PKWARE cipher, for old readers only
};

class EntryEncryptor {
 public:
  // check_byte: for ZipCrypto, the CRC's high byte (or the time's high byte with a data
  // descriptor).  Null when the system gives no random bytes.
  static std::unique_ptr<EntryEncryptor> Create(Encryption kind, const std::string& password, uint8_t check_byte);
  ~EntryEncryptor();

  const std::string& header() const { return header_; }  // written before the data
  void Encrypt(uint8_t* data, size_t n);
  std::string Trailer();  // written after the data (the AES authentication code)
  // Bytes added around the data.
  uint64_t Overhead() const;

 private:
  EntryEncryptor() = default;
  Encryption kind_ = Encryption::kNone;
  std::string header_;
  std::unique_ptr<AesEntryCipher> aes_;
  std::unique_ptr<ZipCryptoEncoder> zc_;
};

// Marks a record written with `kind`: the encrypted flag and the version needed; for AES, method
// 99 with wi.method moved into its extra block and the CRC left 0.  Call once per record.
void DescribeEncryption(Encryption kind, WriteInfo& wi);

}  // namespace vp::zip
