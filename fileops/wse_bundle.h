#pragma once
// The self-expanding program's bundle: after the stub and its run-parameter line, a record per
// file (name, three file times, size, bytes) and an end marker.  Velopak writes it; the UNC32.EXE
// stub reads it back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Where the stub's own program image ends in its file: past the last section's raw data, past the
// certificate table when there is one and past a symbol table left by the linker.  Nothing when
// the bytes are not a PE image.  `read_at` reads `size` bytes at `offset`, false past the end.
using ReadAtFn = std::function<bool(uint64_t offset, void* buffer, size_t size)>;
std::optional<uint64_t> PeImageEnd(const ReadAtFn& read_at);
std::optional<uint64_t> PeImageEnd(std::string_view file);

// What follows the image: the run-parameter line up to its NUL byte, then the payload.
struct Appended {
  std::string run;
  size_t payload_offset = 0;  // in the bytes given to SplitAppended
};
std::optional<Appended> SplitAppended(std::string_view after_image);

// The run-parameter line "<program and arguments>[,<second setup program>|,auto]".  A ',' means
// the user is not asked where to expand and the files go without a question.
struct RunParameters {
  std::string program;  // program and its arguments; empty when nothing is to run
  std::string second;   // a second setup program to wait for (not "auto")
  bool skip_prompt = false;
};
RunParameters ParseRunParameters(std::string_view line);

// The program part split into its first token (quotes dropped) and the rest.
struct CommandParts {
  std::string program;
  std::string arguments;
};
CommandParts SplitCommand(std::string_view text);

// A name from a bundle turned into a relative path with '\' between folders, or an empty string
// when it is refused: empty, absolute, with a drive, a leading '\' or '/', a ".." or ":" anywhere,
// or an empty or "." component.
std::string SafeBundleName(std::string_view name);

struct BundleEntry {
  std::string name;  // as recorded
  BundleTimes times;
  std::string_view data;  // into the bundle given to ReadBundle
};

// Every record of a whole bundle.  False, with the reason in `error`, for a bundle cut short, one
// without its end marker, or a record whose size runs past the data.
bool ReadBundle(std::string_view bundle, std::vector<BundleEntry>& out, std::string& error);

}  // namespace vp::wse
