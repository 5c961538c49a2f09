/*
 * Computes the zip CRC-32 with libdeflate when the build has it, otherwise with zlib.
 */
#include "zip/crc32.h"

#if VP_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace vp::zip {

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
#if VP_HAVE_LIBDEFLATE
  return libdeflate_crc32(crc, data, size);
#else
  const auto* p = static_cast<const Bytef*>(data);
  while (size > 0) {
    // zlib takes its length as a uInt, so input goes in 1 GiB pieces; 3 GiB takes three calls.
    uInt chunk = size > (1u << 30) ? (1u << 30) : uInt(size);
    crc = uint32_t(crc32(crc, p, chunk));
    p += chunk;
    size -= chunk;
  }
  return crc;
#endif
}

}  // namespace vp::zip
