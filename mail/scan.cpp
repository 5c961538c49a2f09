// The scan of a mail or news file for its attachments: one pass over the lines, following the
// MIME structure (boundaries, part headers) and, in mails that are not multipart, uuencoded blocks.
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "mail/attachments.h"
#include "mail/line_reader.h"
#include "mail/mail_format.h"
#include "zip/file_io.h"

namespace vp::mail {
namespace {

// Headers longer than this are cut: enough for any name, bounded for hostile files.
constexpr size_t kMaxHeader = 16 * 1024;
// A line starting with "--" is taken as the boundary when a Content-Type header follows within
// this many lines (for parts whose multipart header is missing).
constexpr int kProbeLines = 2;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "Name: value" with a name of printable characters and no blank.
bool SplitHeader(std::string_view line, std::string_view& name, std::string_view& value) {
  const size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (size_t i = 0; i < colon; ++i)
    if (uint8_t(line[i]) <= ' ' || uint8_t(line[i]) >= 0x7F) return false;
  name = line.substr(0, colon);
  value = line.substr(colon + 1);
  return true;
}

class Scanner {
 public:
  Scanner(uint64_t size, int64_t mtime) : size_(size), mtime_(mtime) {}

  void Line(const LinePiece& piece);
  void End();
  // Lines that cannot change anything may be skipped unseen: in the body of a part of a mail that
  // holds no uuencode, every line but those starting with "--" ...
  bool OnlyDashLinesMatter() const { return state_ == State::kBody && !body_pending_ && !uu_allowed_; }
  // ... and inside a uuencoded block, every well-formed data line.
  bool InUuBody() const { return state_ == State::kUuBody && !body_pending_ && boundaries_.empty(); }
  std::vector<Attachment> Take() { return std::move(out_); }

 private:
  enum class State { kHeaders, kBody, kProbe, kUuBody };
  struct Part {
    std::string content_type, encoding, disposition;
    std::string header;  // the header being read (folded lines joined)
    bool top = true;
    std::string boundary;  // the boundary line that opened the part
  };

  void HeaderLine(std::string_view line, uint64_t offset);
  void CommitHeader();
  void EndHeaders();
  void BodyLine(std::string_view line, uint64_t offset);
  bool MatchBoundary(std::string_view line, std::string& which, bool& closing) const;
  void OpenPart(const std::string& boundary);
  void Close(uint64_t at);
  void Add(Attachment a);

  uint64_t size_;
  int64_t mtime_;
  std::vector<Attachment> out_;
  std::vector<std::string> boundaries_;  // every boundary known so far
  State state_ = State::kHeaders;
  Part part_;
  int encoded_ = 0;            // parts counted for ~noname<N>
  bool body_pending_ = false;  // the next line starts the body of out_.back()
  bool open_ = false;          // out_.back() has not reached its end yet
  bool uu_allowed_ = false;    // the body is plain text of a mail that is not multipart
  bool first_line_ = true;
  std::string probe_;  // candidate boundary
  std::vector<std::string> probe_lines_;
  uint64_t probe_offset_ = 0;
};

void Scanner::Add(Attachment a) {
  a.index = int(out_.size());
  a.mail_size = size_;
  a.mail_mtime = mtime_;
  out_.push_back(std::move(a));
  body_pending_ = true;
  open_ = true;
}

void Scanner::Close(uint64_t at) {
  if (!open_) return;
  Attachment& a = out_.back();
  if (body_pending_) a.body_offset = at;
  a.size_hint = at > a.body_offset ? at - a.body_offset : 0;
  open_ = body_pending_ = false;
}

bool Scanner::MatchBoundary(std::string_view line, std::string& which, bool& closing) const {
  if (line.size() < 2 || line[0] != '-' || line[1] != '-') return false;
  for (const std::string& b : boundaries_) {
    if (line.size() >= b.size() + 2 && line.compare(2, b.size(), b) == 0) {
      which = b;
      closing = line.compare(2 + b.size(), 2, "--") == 0;
      return true;
    }
  }
  return false;
}

void Scanner::OpenPart(const std::string& boundary) {
  part_ = Part{};
  part_.top = false;
  part_.boundary = boundary;
  state_ = State::kHeaders;
  uu_allowed_ = false;
}

void Scanner::Line(const LinePiece& piece) {
  std::string_view line(piece.data, piece.size);
  if (body_pending_ && piece.starts_line) {
    out_.back().body_offset = piece.offset;
    body_pending_ = false;
  }
  if (!piece.starts_line) {  // the rest of a very long line: only a header can use it
    if (state_ == State::kHeaders && part_.header.size() < kMaxHeader)
      part_.header.append(line.substr(0, kMaxHeader - part_.header.size()));
    return;
  }
  if (state_ == State::kHeaders) {
    HeaderLine(line, piece.offset);
  } else {
    BodyLine(line, piece.offset);
  }
  first_line_ = false;
}

void Scanner::HeaderLine(std::string_view line, uint64_t offset) {
  if (line.empty()) {
    EndHeaders();
    return;
  }
  if ((line[0] == ' ' || line[0] == '\t') && !part_.header.empty()) {
    if (part_.header.size() < kMaxHeader) part_.header.append(line.substr(0, kMaxHeader - part_.header.size()));
    return;
  }
  std::string_view name, value;
  if (SplitHeader(line, name, value)) {
    CommitHeader();
    part_.header.assign(line.substr(0, kMaxHeader));
    return;
  }
  if (first_line_ && line.compare(0, 5, "From ") == 0) return;  // mbox separator
  // Text where a header should be: the headers have ended without their blank line.
  EndHeaders();
  if (state_ != State::kHeaders) BodyLine(line, offset);
}

void Scanner::CommitHeader() {
  std::string_view name, value;
  if (!part_.header.empty() && SplitHeader(part_.header, name, value)) {
    const std::string v(TrimBlanks(value));
    if (EqualsNoCase(name, "Content-Type"))
      part_.content_type = v;
    else if (EqualsNoCase(name, "Content-Transfer-Encoding"))
      part_.encoding = v;
    else if (EqualsNoCase(name, "Content-Disposition"))
      part_.disposition = v;
  }
  part_.header.clear();
}

void Scanner::EndHeaders() {
  CommitHeader();
  state_ = State::kBody;
  const std::string type(TrimBlanks(std::string_view(part_.content_type).substr(0, part_.content_type.find(';'))));
  if (StartsWithNoCase(type, "multipart/")) {
    const std::string b = HeaderParameter(part_.content_type, "boundary");
    if (!b.empty()) boundaries_.push_back(b);
    return;
  }
  std::string raw = HeaderParameter(part_.disposition, "filename");
  if (raw.empty()) raw = HeaderParameter(part_.content_type, "name");
  const Encoding encoding = EncodingOf(part_.encoding);
  const bool message = EqualsNoCase(type, "message/rfc822");
  const bool counted = !part_.encoding.empty() || message;
  if (counted) ++encoded_;
  bool row;
  if (part_.top) {
    // A single-part mail: its text is the mail itself unless it is named or encoded.
    row = !raw.empty() || (encoding != Encoding::kText && !part_.encoding.empty());
    uu_allowed_ = !row;
  } else {
    row = !raw.empty() || counted;
  }
  if (!row) return;
  Attachment a;
  a.raw_name = raw;
  a.name = SafeName(raw);
  if (a.name.empty()) a.name = FallbackName(encoded_ > 0 ? encoded_ : 1, type);
  a.content_type = type;
  a.encoding = encoding;
  a.encoding_name = part_.encoding;
  a.boundary = part_.boundary;
  Add(std::move(a));
}

void Scanner::BodyLine(std::string_view line, uint64_t offset) {
  std::string which;
  bool closing = false;
  if (MatchBoundary(line, which, closing)) {
    Close(offset);
    if (state_ == State::kProbe) probe_lines_.clear();
    if (closing) {
      state_ = State::kBody;  // the epilogue of that multipart
      uu_allowed_ = false;
    } else {
      OpenPart(which);
    }
    return;
  }
  if (state_ == State::kProbe) {
    std::string_view name, value;
    if (SplitHeader(line, name, value) && EqualsNoCase(name, "Content-Type")) {
      // The candidate was a boundary after all: the lines since it are this part's headers.
      boundaries_.push_back(probe_);
      Close(probe_offset_);
      std::vector<std::string> before = std::move(probe_lines_);
      probe_lines_.clear();
      OpenPart(probe_);
      for (const std::string& l : before)
        if (!l.empty()) HeaderLine(l, offset);
      HeaderLine(line, offset);
      return;
    }
    probe_lines_.emplace_back(line.substr(0, kMaxHeader));
    if (int(probe_lines_.size()) >= kProbeLines) {
      state_ = open_ && out_.back().encoding == Encoding::kUuencode ? State::kUuBody : State::kBody;
      probe_lines_.clear();
    }
    return;
  }
  if (boundaries_.empty() && line.size() >= 3 && line[0] == '-' && line[1] == '-' && state_ != State::kUuBody &&
      !TrimBlanks(line.substr(2)).empty()) {
    probe_.assign(TrimBlanks(line.substr(2)));
    probe_offset_ = offset;
    probe_lines_.clear();
    state_ = State::kProbe;
    return;
  }
  if (state_ == State::kUuBody) {
    if (TrimBlanks(line) == "end") {
      Close(offset);
      state_ = State::kBody;
      return;
    }
    if (!StartsWithNoCase(line, "begin ")) return;
  }
  if (!uu_allowed_ || !StartsWithNoCase(line, "begin ")) return;
  std::string_view rest = line.substr(6);
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '7') ++digits;
  if (digits == 0 || digits >= rest.size() || rest[digits] != ' ') return;
  const std::string_view raw = TrimBlanks(rest.substr(digits + 1));
  if (raw.empty()) return;
  Close(offset);
  ++encoded_;
  Attachment a;
  a.raw_name = ToUtf8(raw, "");
  a.name = SafeName(a.raw_name);
  if (a.name.empty()) a.name = FallbackName(encoded_, "");
  a.encoding = Encoding::kUuencode;
  a.encoding_name = "uuencode";
  Add(std::move(a));
  state_ = State::kUuBody;
}

void Scanner::End() {
  if (state_ == State::kHeaders) EndHeaders();
  Close(size_);
}

// The length of the run of well-formed uuencoded data lines at the start of `w`, line ends
// included, stopping before any line that could be "end" or "begin".  A data line is known by its
// first character, which gives its length; it must hold no control character before its line end.
size_t SkipUuLines(std::string_view w) {
  constexpr size_t kLongest = 1 + 60 + 2;  // count, 15 groups, a two-byte line end
  const char* s = w.data();
  size_t p = 0;
  while (p + kLongest < w.size()) {
    const char c = s[p];
    if (c < '!' || c > 'M' || c == 'B') break;  // 'B' might start "BEGIN "
    const size_t len = 1 + size_t((c - 32 + 2) / 3) * 4;
    const char e = s[p + len];
    if ((e != '\n' && e != '\r') || HasControlByte(s + p + 1, len - 1)) break;
    p += len + 1;
    if (s[p] == (e == '\r' ? '\n' : '\r')) ++p;
  }
  return p;
}

}  // namespace

Encoding EncodingOf(std::string_view name) {
  const std::string_view n = TrimBlanks(name);
  if (n.empty() || EqualsNoCase(n, "7bit") || EqualsNoCase(n, "8bit") || EqualsNoCase(n, "binary"))
    return Encoding::kText;
  if (EqualsNoCase(n, "base64")) return Encoding::kBase64;
  if (EqualsNoCase(n, "quoted-printable")) return Encoding::kQuotedPrintable;
  if (EqualsNoCase(n, "x-uuencode") || EqualsNoCase(n, "x-uue") || EqualsNoCase(n, "uuencode"))
    return Encoding::kUuencode;
  return Encoding::kUnknown;
}

ScanResult ScanAttachments(const std::string& path) {
  ScanResult result;
  zip::File file = zip::File::Open(path, "rb");
  if (!file) {
    result.status = ScanStatus::kOpenFailed;
    return result;
  }
  uint64_t size = 0;
  int64_t mtime = 0;
  uint32_t mode = 0;
  if (!file.Stat(size, mtime, mode)) {
    result.status = ScanStatus::kReadFailed;
    return result;
  }
  Scanner scanner(size, mtime);
  LineReader reader(file, 0);
  LinePiece piece;
  for (;;) {
    // Skip the lines that cannot matter in big strides; the rest go one by one.
    if (scanner.OnlyDashLinesMatter()) {
      const std::string_view w = reader.Buffered();
      if (!w.empty()) {
        const size_t dash = FindDashLine(w);
        if (dash == std::string_view::npos) {
          if (const size_t cut = MidLineCut(w)) {
            reader.Consume(cut, false);
            continue;
          }
        } else if (dash > 0) {
          reader.Consume(dash, true);
        }
      }
    } else if (scanner.InUuBody()) {
      if (const size_t n = SkipUuLines(reader.Buffered())) {
        reader.Consume(n, true);
        continue;
      }
    }
    if (!reader.Next(piece)) break;
    scanner.Line(piece);
  }
  if (reader.failed()) {
    result.status = ScanStatus::kReadFailed;
    return result;
  }
  scanner.End();
  result.attachments = scanner.Take();
  return result;
}

}  // namespace vp::mail
