#pragma once
// The "SZDD" compressed-file format that the platform's LZ functions (LZOpenFile, LZCopy) and
// older expand tools read: a 14-byte header, then LZSS data over a 4096-byte window that starts
// filled with blanks.  compress.exe writes it, compress mode expands it and the self-expanding
// stub reads its payload with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vp::szdd {

inline constexpr std::string_view kMagic{"SZDD\x88\xF0\x27\x33", 8};
inline constexpr size_t kHeaderSize = 14;

struct Header {
  char missing = 0;  // the last character of the name that the compressed name replaced by '_'
  uint32_t size = 0;  // the expanded size
};

// The header at the start of `data`, or nothing when it is not an SZDD file.
std::optional<Header> ReadHeader(std::string_view data);

// A whole SZDD file for `data`; `missing` goes into the header.
std::string Compress(std::string_view data, char missing = 0);

// Expands a whole SZDD file into `out`.  False, with the reason in `error`, for a file that is not
// SZDD, is cut short or expands to another size than its header gives.
bool Expand(std::string_view file, std::string& out, std::string& error);

struct CompressedName {
  std::string name;  // "poem.txt" -> "poem.tx_", "a.c" -> "a.c_", "README" -> "README_"
  char missing = 0;  // 't' for "poem.txt"; none when the '_' was appended
};
CompressedName NameWhenCompressed(std::string_view name);

// The name a compressed file expands to: a trailing '_' becomes the header's `missing` character
// (in the name's case) or goes when none was kept; a character no file name may hold, a separator
// or '_' is not taken.  Other names stay.
std::string ExpandedName(std::string_view compressed_name, char missing);

}  // namespace vp::szdd
