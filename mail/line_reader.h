#pragma once
// Lines of a file read in large blocks.  A line ends at the first CR or LF; "CR LF" and "LF CR"
// count as one line end.  A line longer than the block comes in pieces; nothing is allocated per
// line and the file is never held whole.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zip/file_io.h"

namespace vp::mail {

struct LinePiece {
  const char* data = nullptr;
  size_t size = 0;
  uint64_t offset = 0;      // file offset of data[0]
  bool starts_line = true;  // the piece is the start of its line
  bool ends_line = true;    // a line end (or the end of the file) follows the piece
};

class LineReader {
 public:
  static constexpr size_t kDefaultBlock = size_t(1) << 20;

  // Reads `file` from its current position, which is file offset `start`.
  LineReader(zip::File& file, uint64_t start, size_t block = kDefaultBlock);

  // The next line or piece of a line; false at the end of the file or when a read fails.
  // The piece stays valid until the next call.
  bool Next(LinePiece& piece);
  bool failed() const { return failed_; }
  bool at_end() const { return eof_ && begin_ == end_; }

  // Bulk access for callers that recognise whole lines themselves and skip or decode many at
  // once.  The unread bytes of the buffer, starting at the start of a line; empty when the reader
  // is inside a line (take the rest of it with Next) or nothing is buffered.
  std::string_view Buffered();
  // Hands out the first `n` bytes of Buffered() without making pieces of them.  With
  // `at_line_start` the next byte starts a line (the caller consumed whole line ends); otherwise
  // byte n - 1 must not be a CR or LF, and Next goes on with the rest of that line.
  void Consume(size_t n, bool at_line_start);
  // File offset of the first byte not yet handed out.
  uint64_t position() const { return base_ + begin_; }

 private:
  bool Refill();

  zip::File& file_;
  std::vector<char> buf_;
  size_t begin_ = 0, end_ = 0;
  uint64_t base_;  // file offset of buf_[0]
  // Positions of the next CR and LF at or after begin_ (end_ when there is none in the buffer),
  // remembered so that a file with only one kind of line end is not searched again per line.
  size_t next_cr_ = 0, next_lf_ = 0;
  bool cr_known_ = false, lf_known_ = false;
  char skip_ = 0;  // the other half of a two-byte line end, when the line before ended a block
  bool mid_line_ = false;
  bool eof_ = false;
  bool failed_ = false;
};

// Helpers for the bulk paths over LineReader::Buffered(); `w` starts at the start of a line.

// Offset of the first line in `w` that starts with "--" (or with a '-' that is the last byte of
// `w`, whose line cannot be judged yet); npos when there is none.
size_t FindDashLine(std::string_view w);

// A place to stop inside the line that runs past the end of `w`: an offset > 0 whose byte
// before is no CR or LF, as near the end as possible; 0 when the last bytes are all line ends.
size_t MidLineCut(std::string_view w);

// True when one of the `n` bytes at `s` is below 0x20 (a CR, an LF or another control).
bool HasControlByte(const char* s, size_t n);

}  // namespace vp::mail
