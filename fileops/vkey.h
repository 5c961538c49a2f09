#pragma once
// The file lock's cipher: a stream cipher over pairs of bytes with a key-dependent running state.
// A locked (".zlk") file has no header and no check value: it holds exactly as many bytes as the
// plain file, and a wrong key unlocks into a wrong file without notice.  The byte order of the
// key stream and the pair processing are the file format; do not change them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zip/file_io.h"

namespace vp::vkey {

// The mixing step: s times ch (32-bit, wrapping; 0 becomes 13), halved while even.
int32_t Mix(int32_t s, int8_t ch);

// This computer's key text from the volume serial number of its system drive.  A serial whose
// decimal text has fewer than five characters takes '0' for the missing fifth character.
std::string ComputerKey(uint32_t volume_serial);

// The running state of one lock or unlock: the prepared key text and the state word.
class KeyStream {
 public:
  // `base` is the computer's key, another person's key or the password-only base text; a
  // non-empty password is appended to it.
  KeyStream(std::string_view base, std::string_view password);
  // The next key character: K[1] ... K[L-1], then 0 (the text's end), then K[0], K[1], ...
  int8_t Draw();
  int32_t state() const { return s_; }
  const std::string& text() const { return k_; }

  // One block of up to 512 bytes, in place; the state carries over to the next block.
  void LockBlock(unsigned char* block, size_t n);
  void UnlockBlock(unsigned char* block, size_t n);

 private:
  std::string k_;
  int32_t s_ = 1;
  size_t p_ = 0;
};

inline constexpr size_t kBlock = 512;

enum class Status { kDone, kReadFailed, kWriteFailed };
// Locks or unlocks all of `in` into `out`, block by block.
Status Transform(zip::File& in, zip::File& out, KeyStream& key, bool lock);

}  // namespace vp::vkey
