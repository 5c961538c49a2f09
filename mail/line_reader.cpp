/*
 * Hands out the lines of a file as views into one block-sized buffer. A line longer than the block
 * is split into pieces, and CR LF or LF CR counts as a single line end. Refill slides the unread
 * tail to the front of the buffer and tops it up. Next and the bulk pair Buffered and Consume
 * share begin_, mid_line_ and skip_, so a caller may alternate between them. The free helpers pick
 * cut points in Buffered() views and test bytes for control characters.
 */
#include "mail/line_reader.h"

#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vp::mail {

LineReader::LineReader(zip::File& file, uint64_t start, size_t block) : file_(file), buf_(block), base_(start) {}

bool LineReader::Refill() {
  if (eof_) return false;
  // Moving the tail to the front keeps a partial line whole, and advancing base_ by the dropped
  // bytes keeps position() a file offset; the cached CR and LF indexes are reset just below
  // because the move shifts them.
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    base_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  cr_known_ = lf_known_ = false;
  const size_t want = buf_.size() - end_;
  const size_t got = file_.Read(buf_.data() + end_, want);
  end_ += got;
  if (got < want) {
    eof_ = true;
    if (std::ferror(file_.get())) failed_ = true;
  }
  return got > 0;
}

std::string_view LineReader::Buffered() {
  // A pending second half of a line end that was split across blocks is dropped only when it is
  // the very next byte; with nothing buffered it cannot be checked yet, so the view stays empty.
  if (skip_ && begin_ < end_) {
    if (buf_[begin_] == skip_) ++begin_;
    skip_ = 0;
  }
  if (skip_ || mid_line_) return {};
  return {buf_.data() + begin_, end_ - begin_};
}

void LineReader::Consume(size_t n, bool at_line_start) {
  begin_ += n;
  if (n > 0) mid_line_ = !at_line_start;
}

bool LineReader::Next(LinePiece& piece) {
  for (;;) {
    if (begin_ == end_ && !Refill()) return false;
    if (skip_) {
      const char other = skip_;
      skip_ = 0;
      if (buf_[begin_] == other) {
        ++begin_;
        continue;
      }
    }
    const char* p = buf_.data();
    if (!cr_known_ || next_cr_ < begin_) {
      const void* hit = std::memchr(p + begin_, '\r', end_ - begin_);
      next_cr_ = hit ? size_t(static_cast<const char*>(hit) - p) : end_;
      cr_known_ = true;
    }
    if (!lf_known_ || next_lf_ < begin_) {
      const void* hit = std::memchr(p + begin_, '\n', end_ - begin_);
      next_lf_ = hit ? size_t(static_cast<const char*>(hit) - p) : end_;
      lf_known_ = true;
    }
    const size_t stop = next_cr_ < next_lf_ ? next_cr_ : next_lf_;
    if (stop < end_) {
      piece = {p + begin_, stop - begin_, base_ + begin_, !mid_line_, true};
      // Example: "a\r\n" gives the piece "a" and sets skip_ to LF, so the LF is eaten on the next
      // call even across a block end, while "a\r\r" still gives two line ends.
      skip_ = p[stop] == '\r' ? '\n' : '\r';
      begin_ = stop + 1;
      mid_line_ = false;
      return true;
    }
    if (eof_) {  // the last line has no line end
      piece = {p + begin_, end_ - begin_, base_ + begin_, !mid_line_, true};
      begin_ = end_;
      mid_line_ = false;
      return true;
    }
    // A full buffer that starts at the line's first unread byte holds no line end, so it goes out
    // whole with ends_line false, and mid_line_ marks the next piece as not starting a line.
    if (begin_ == 0 && end_ == buf_.size()) {  // a line longer than the block
      piece = {p, end_, base_, !mid_line_, false};
      begin_ = end_;
      mid_line_ = true;
      return true;
    }
    // Keep the unfinished line and read on: its end may be in the next block.
    const size_t before = end_ - begin_;
    Refill();
    if (end_ - begin_ == before && !eof_) return false;
  }
}

size_t FindDashLine(std::string_view w) {
  const char* p = w.data();
  const size_t n = w.size();
  size_t at = 0;
  while (at < n) {
    const void* hit = std::memchr(p + at, '-', n - at);
    if (!hit) break;
    const size_t i = size_t(static_cast<const char*>(hit) - p);
    if ((i == 0 || p[i - 1] == '\n' || p[i - 1] == '\r') && (i + 1 == n || p[i + 1] == '-')) return i;
    at = i + 1;
  }
  return std::string_view::npos;
}

// Example: "AB\r\n" gives 2, leaving the CR LF for Next; a view of only line ends, or one ending
// in more than 64 of them, gives 0.
size_t MidLineCut(std::string_view w) {
  // Line ends come in pairs at most, so a few steps back are enough for any real text.
  for (size_t c = w.size(), steps = 0; c > 0 && steps < 64; --c, ++steps)
    if (w[c - 1] != '\n' && w[c - 1] != '\r') return c;
  return 0;
}

bool HasControlByte(const char* s, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  size_t i = 0;
#ifdef __SSE2__
  // Sixteen at a time: a byte is below 0x20 when min(byte, 0x1F) is the byte itself.
  const __m128i top = _mm_set1_epi8(0x1F);
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, top), x))) return true;
  }
#endif
  // Subtracting 0x20 from a byte below 0x20 sets its high bit, and ~x drops bytes whose high bit
  // was already set: 0x0A gives 0xEA and is caught, 0x41 gives 0x21, and 0xC1 is masked out by ~x.
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, s + i, 8);
    if ((x - kOnes * 0x20) & ~x & kHigh) return true;  // some byte below 0x20
  }
  for (; i < n; ++i)
    if (uint8_t(s[i]) < 0x20) return true;
  return false;
}

}  // namespace vp::mail
