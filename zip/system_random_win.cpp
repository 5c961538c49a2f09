/*
 * Fills the buffer from the system-preferred generator in pieces of at most 1 MiB, because
 * BCryptGenRandom takes a ULONG length, and returns false at the first failed call.
 */
#include <windows.h>
// after windows.h
#include <bcrypt.h>

#include <algorithm>

#include "zip/aes_crypt.h"

namespace vp::zip {

bool SystemRandom(uint8_t* buf, size_t n) {
  while (n) {
    ULONG k = ULONG(std::min<size_t>(n, 1u << 20));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, buf, k, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    buf += k;
    n -= k;
  }
  return true;
}

}  // namespace vp::zip
