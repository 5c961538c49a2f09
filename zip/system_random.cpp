#include "zip/aes_crypt.h"

#ifndef _WIN32
#include <sys/random.h>

#include <cerrno>

namespace vp::zip {

bool SystemRandom(uint8_t* buf, size_t n) {
  while (n) {
    ssize_t got = getrandom(buf, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += got;
    n -= size_t(got);
  }
  return true;
}

}  // namespace vp::zip
#endif  // the Windows side is in system_random_win.cpp
