#pragma once
// The self-extractor's portable side: where its own program image ends, the parts a
// self-assembling first part gathers before it writes the zip they hold, and its command line.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/file_io.h"

namespace vp::sfx {

// The first byte after the program image of a PE file: the furthest end of any section's raw data,
// of the COFF symbol table with its strings, and of the certificate table.  Whatever follows is
// data appended to the program.  nullopt when `src` holds no PE image.
std::optional<uint64_t> ProgramImageEnd(zip::ByteSource& src);

// Pieces of files read as one source: `from` bytes of each file are left out, the rest follows the
// previous piece.  Sizes are taken when the source is made.
class JoinedSource : public zip::ByteSource {
 public:
  struct Piece {
    std::string path;
    uint64_t from = 0;
  };
  // nullptr when a file cannot be opened or is shorter than its `from`.
  static std::unique_ptr<JoinedSource> Open(const std::vector<Piece>& pieces);
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t off, void* buf, size_t n) override;
  size_t ReadSome(uint64_t off, void* buf, size_t n) override;

 private:
  struct Slice {
    std::unique_ptr<zip::FileSource> src;
    uint64_t from = 0, start = 0, size = 0;  // start: where the slice begins in the joined bytes
  };
  std::vector<Slice> slices_;
  uint64_t size_ = 0;
};

// The joined bytes hold a zip whose end records and central directory read without a fault.
bool HoldsCompleteZip(zip::ByteSource& src);

// "x.001.exe" -> "x" (any case of ".exe"); nullopt for a name that is no self-assembling first part.
std::optional<std::string> AssemblerBase(std::string_view program_name);

struct PartsCheck {
  std::vector<std::string> names;  // part 1 first, every part the zip needs
  std::string missing;             // the part that should come next and is not there
  std::string too_large;           // a part larger than part 1
  bool complete = false;           // the parts hold the whole zip
};

// Gathers the parts after first part `first` ("x.001.exe": "x.002", "x.003", ...) until the joined
// bytes hold a complete zip.  Every part but the last has the size of part 1; a shorter part is the
// last.  `size_of` gives a part's size (nullopt when it is not there); `holds_zip` says whether the
// parts given, joined, hold a complete zip.  Nothing is read or written beyond those two calls.
PartsCheck CheckParts(std::string_view first, const std::function<std::optional<uint64_t>(const std::string&)>& size_of,
                      const std::function<bool(const std::vector<std::string>&)>& holds_zip);

// The folder offered for extraction: the program's path without ".exe" and then without ".zip"
// ("D:\\get\\pack.zip.exe" -> "D:\\get\\pack").
std::string DefaultExtractFolder(std::string_view program_path);

// "3 files, 12,345 bytes"
std::string DescribeContents(uint64_t files, uint64_t bytes);

struct Options {
  std::string folder;      // -d: empty for the default
  bool overwrite = false;  // -o
  bool at_once = false;    // -y or -s: no dialog
  bool quiet = false;      // -q: with -y, no message boxes
};
// Options in separate arguments or grouped ("-oy"); -d takes the next argument or the rest of its
// own ("-dC:\\out").  On a fault, `error` says what is wrong.
Options ParseOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace vp::sfx
