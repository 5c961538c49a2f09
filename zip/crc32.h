#pragma once
// CRC-32 of the zip format, computed with the fastest routine the build has.
#include <cstddef>
#include <cstdint>

namespace vp::zip {

uint32_t Crc32(uint32_t crc, const void* data, size_t size);

}  // namespace vp::zip
