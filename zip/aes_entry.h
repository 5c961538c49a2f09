#pragma once
// The reading side of AES entries: password check, then authentication of the whole ciphertext
// before any of it is decrypted and handed on.
#include <atomic>
#include <memory>
#include <string>

#include "zip/aes_crypt.h"
#include "zip/entry_reader.h"
#include "zip/file_io.h"
#include "zip/records.h"

namespace vp::zip {

struct AesEntryData {
  AesInfo info;
  uint64_t pos = 0;   // first ciphertext byte
  uint64_t left = 0;  // ciphertext bytes
  uint8_t code[kAesCodeSize] = {};
  std::unique_ptr<AesEntryCipher> cipher;  // fresh MAC, counter at the start of the data
};

// data_pos is where the entry's data starts (after the local header).  Fails with kBadPassword
// when the verifier does not match, kDataError when the authentication code does not (a damaged
// entry, or a wrong password that got past the verifier), kTruncated, kCancelled.
EntryResult OpenAesEntry(ByteSource& src, const Entry& e, const std::string& password, uint64_t data_pos,
                         const std::atomic<bool>* cancel, AesEntryData& d);

// After the data was decrypted: true when its authentication code still matches (the archive did
// not change between the checking pass and the decrypting pass).
bool AesEntryStillAuthentic(AesEntryData& d);

}  // namespace vp::zip
