#pragma once
// The self-expanding program's bundle: after the stub and its run-parameter line, a record per
// file (name, three file times, size, bytes) and an end marker.  Velopak writes it; the UNC32.EXE
// stub reads it back.
#include <cstdint>
#include <string>
#include <string_view>

namespace vp::wse {

// Platform file times (100 ns ticks since 1601) as the file system keeps them.
struct BundleTimes {
  uint64_t creation = 0;
  uint64_t last_access = 0;
  uint64_t last_write = 0;
};

// The bytes in front of a file's data: its name as listed (relative to the working folder, '\'
// between folders), a NUL byte, the creation, last access and last write times (8 bytes each)
// and the size (4 bytes), all little-endian.
std::string BundleRecordHeader(std::string_view name, const BundleTimes& times, uint32_t size);

// After the last record.
inline constexpr std::string_view kBundleEnd{"///END\0", 7};

// Files this large cannot be described by the record's 4-byte size.
inline constexpr uint64_t kBundleMaxFileSize = 0xFFFFFFFFu;

}  // namespace vp::wse
