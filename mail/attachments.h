#pragma once
// The attachments of a mail or news file: a scan that lists them (MIME parts and uuencoded
// blocks) and the decoders that write one of them to disk.  The scan reads the file line by line
// in large blocks and never holds it whole; each attachment is a record of where its body starts,
// so extraction acts on exactly the row the user picked, whatever its name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vp::mail {

enum class Encoding {
  kText,  // 7bit, 8bit, binary or no transfer encoding: lines as they are
  kQuotedPrintable,
  kBase64,
  kUuencode,
  kUnknown,  // a transfer encoding we cannot decode (its name in encoding_name)
};

struct Attachment {
  int index = 0;             // position in the scan's list, from 0
  std::string name;          // safe display and output name (UTF-8, one path component)
  std::string raw_name;      // the name as the mail gave it, decoded to UTF-8 ("" when none)
  std::string content_type;  // as written, parameters cut off ("" for uuencode)
  Encoding encoding = Encoding::kText;
  std::string encoding_name;  // the transfer encoding as written ("" when none)
  uint64_t body_offset = 0;   // where the encoded body starts in the file
  std::string boundary;       // the boundary that ends it ("" for uuencode and single parts)
  uint64_t size_hint = 0;     // encoded body size in bytes
  // The file as it was scanned; extraction refuses a file that has changed since.
  uint64_t mail_size = 0;
  int64_t mail_mtime = 0;
};

enum class ScanStatus { kOk, kOpenFailed, kReadFailed };

struct ScanResult {
  ScanStatus status = ScanStatus::kOk;
  std::vector<Attachment> attachments;
};

// Lists the attachments of the mail or news file at `path` (UTF-8).
//  - MIME: every part with a Content-Transfer-Encoding header or a name (Content-Disposition
//    filename=, Content-Type name=, RFC 2231 and RFC 2047 forms) and every message/rfc822 part.
//    Multipart containers never give a row; the text body of a single-part mail (text/plain,
//    no name, 7bit/8bit/binary or no transfer encoding) is not an attachment.
//  - uuencode: "begin <octal mode> <name>" up to "end", in the text of a mail that is not multipart.
// Parts without a usable name are called "~noname<N>.<ext>" (see FallbackName).
ScanResult ScanAttachments(const std::string& path);

// ---- Names ---------------------------------------------------------------------------------

// Decodes RFC 2047 encoded words ("=?UTF-8?B?...?=", "=?ISO-8859-1?Q?...?=") into UTF-8; text
// outside encoded words that is not valid UTF-8 is read as Windows-1252.
std::string DecodeEncodedWords(std::string_view value);

// Converts `bytes` in `charset` (UTF-8, US-ASCII, ISO-8859-1, ISO-8859-15, Windows-1252; any
// other is taken as UTF-8 when valid, else as Windows-1252) to UTF-8.
std::string ToUtf8(std::string_view bytes, std::string_view charset);

// The value of parameter `key` (case-insensitive) of a header value such as
// `attachment; filename*0*=UTF-8''%E2%82%AC; filename*1="x.txt"`, RFC 2231 forms and
// continuations joined and decoded, RFC 2047 words decoded.  Empty when absent.
std::string HeaderParameter(std::string_view header_value, std::string_view key);

// "~noname<N>.<ext>": ext is "txt" for text/plain, "jpg" for image/jpeg, else the subtype of
// `content_type` cut at the first ';', '"', '/' or blank ("txt" when there is none).
std::string FallbackName(int number, std::string_view content_type);

// A name from the mail made safe to show and to create in a folder: the last path component
// only, no drive prefix, no control characters or <>:"|?*, no leading or trailing dots and blanks.
// Returns "" when nothing usable is left (empty, ".", "..") or the name is a reserved device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension).
std::string SafeName(std::string_view raw_name);

// ---- Extraction ----------------------------------------------------------------------------

enum class ExtractStatus {
  kWritten,
  kDeclined,         // the output exists and the user kept it
  kCreateFailed,     // the output (or its temporary file) could not be created
  kReadFailed,       // the mail could not be opened or read
  kWriteFailed,      // a write failed (disk full)
  kUnknownEncoding,  // nothing written; encoding_name says which
  kCancelled,        // hooks.cancel() said stop
  kNotFound,         // the mail changed since the scan: the record no longer fits it
};

struct ExtractResult {
  ExtractStatus status = ExtractStatus::kWritten;
  std::string output_path;    // the file written, or the one that failed
  std::string encoding_name;  // for kUnknownEncoding
  uint64_t bytes_written = 0;
};

struct ExtractHooks {
  // The output exists: true replaces it.  Without this hook an existing file is kept.
  std::function<bool(const std::string& output_path)> ask_replace;
  // Polled now and then; true stops the extraction.
  std::function<bool()> cancel;
  // Encoded bytes read so far and the encoded size of the part.
  std::function<void(uint64_t done, uint64_t total)> progress;
};

// Decodes `attachment` of `mail_path` into `output_path`.  The output is written under a
// temporary name beside it and renamed into place when complete; on any failure the temporary
// file is removed and an existing output is left as it was.
ExtractResult ExtractAttachment(const std::string& mail_path, const Attachment& attachment,
                                const std::string& output_path, const ExtractHooks& hooks);

// `folder` joined with the attachment's name; "" when the result would not be a file directly
// inside `folder` (a name that is not one plain component).
std::string AttachmentOutputPath(const std::string& folder, const Attachment& attachment);

// Extracts each attachment into `folder` under its name, in order, and stops at the first
// failure, which it returns.  A declined replacement is not a failure: the next one goes on.
// An empty list is a success.
ExtractResult ExtractAttachments(const std::string& mail_path, const std::vector<Attachment>& attachments,
                                 const std::string& folder, const ExtractHooks& hooks);

}  // namespace vp::mail
