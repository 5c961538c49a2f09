#pragma once
// The lines of the binary viewer: an offset, sixteen bytes in hex and the same bytes as text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vp::hex {

inline constexpr size_t kBytesPerLine = 16;

// "00000010  48 65 6C 6C 6F 00 ...  Hello." for up to 16 bytes at `offset`; bytes outside the
// printable ASCII range show as '.', a short last line keeps the text column in place.
std::string HexLine(uint64_t offset, const unsigned char* data, size_t count);
// Lines needed for a file of `size` bytes (at least one).
uint64_t LineCount(uint64_t size);

}  // namespace vp::hex
