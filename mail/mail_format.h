#pragma once
// The transfer encodings' decoders, shared by extraction and its tests.  Each works on one line
// (or piece of a line) at a time and writes into a caller's buffer: no allocation per line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail/attachments.h"

namespace vp::mail {

// The Content-Transfer-Encoding value as a decoder ("" and 7bit/8bit/binary are plain text).
Encoding EncodingOf(std::string_view name);

// Base64 across lines: characters outside the alphabet are skipped, '=' ends the data.
// The value of a hexadecimal digit, -1 for any other character.
int Hex(char c);

struct Base64Decoder {
  uint32_t acc = 0;
  int have = 0;  // characters in acc
  bool done = false;

  // Decodes `n` characters into `out`, which must hold n / 4 * 3 + 4 bytes; returns the bytes written.
  size_t Feed(const char* s, size_t n, uint8_t* out);
  // Bytes of a last incomplete group (2 or 3 characters without their '='); returns the count.
  size_t Finish(uint8_t* out);
};

// One uuencoded line into `out` (at least 64 bytes).  Returns the bytes written, or -1 when the
// line ends the data (a count of 0 or above 45, or "end").
int DecodeUuLine(std::string_view line, uint8_t* out);

// The run of well-formed uuencoded data lines at the start of `w` (which starts a line), decoded
// into `out` (at least w.size() / 4 * 3 + 64 bytes).  A line is taken when its first character
// gives a count of 1 to 45, it holds exactly the characters for that count and no control
// character, and a line end follows; with `stop_at_dash` a line starting with '-' is left too.
// Returns the input consumed (line ends included) and sets `written` to the bytes decoded.  What
// it leaves is for DecodeUuLine, one line at a time.
size_t DecodeUuLines(std::string_view w, bool stop_at_dash, uint8_t* out, size_t& written);

// One quoted-printable line into `out` (at least line.size() bytes).  Trailing blanks are
// dropped, "=XX" becomes a byte, a '=' at the end joins the line to the next (`soft_break`), and
// a '=' followed by anything else is kept as it is.  Returns the bytes written.
size_t DecodeQuotedPrintableLine(std::string_view line, uint8_t* out, bool& soft_break);

}  // namespace vp::mail
