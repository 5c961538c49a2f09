// Names from mail headers: encoded words, RFC 2231 parameters, charsets, and the safe name that
// may be shown and created.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "mail/attachments.h"
#include "mail/mail_format.h"

namespace vp::mail {
namespace {

// Picks one to four bytes by range; callers in this file pass only values below 0x10000. Example:
// 0xE9 is below 0x800, so it becomes 0xC0 | 3 = 0xC3 followed by 0x80 | 0x29 = 0xA9.
void PutUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Lead bytes 0x80-0xBF and lead bytes from 0xF8 up fail at once, and a sequence cut off by the end
// of the text fails the i + n check.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = uint8_t(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const uint8_t t = uint8_t(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their C1 code.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only the eight listed bytes differ; every other byte is its own code point.
uint32_t Latin9(uint8_t c) {
  switch (c) {
    case 0xA4:
      return 0x20AC;
    case 0xA6:
      return 0x0160;
    case 0xA8:
      return 0x0161;
    case 0xB4:
      return 0x017D;
    case 0xB8:
      return 0x017E;
    case 0xBC:
      return 0x0152;
    case 0xBD:
      return 0x0153;
    case 0xBE:
      return 0x0178;
    default:
      return c;
  }
}

enum class Charset { kUtf8, kLatin1, kLatin9, kCp1252 };

// Any name not listed, the empty one included, counts as UTF-8, which ToUtf8 verifies and
// otherwise reads as Windows-1252.
Charset CharsetOf(std::string_view name) {
  std::string n = ToLowerAscii(name);
  const size_t star = n.find('*');  // RFC 2231 language suffix: "utf-8*en"
  if (star != std::string::npos) n.resize(star);
  if (n == "iso-8859-1" || n == "iso8859-1" || n == "latin1" || n == "iso_8859-1") return Charset::kLatin1;
  if (n == "iso-8859-15" || n == "iso8859-15" || n == "latin-9" || n == "latin9") return Charset::kLatin9;
  if (n == "windows-1252" || n == "cp1252" || n == "us-ascii" || n == "ascii") return Charset::kCp1252;
  return Charset::kUtf8;
}

// The buffer covers Feed's n / 4 * 3 + 4 bytes plus what Finish adds. Finish runs only when no '='
// ended the data, so unpadded text still keeps its last bytes.
std::string DecodeB(std::string_view s) {
  std::string out(s.size() / 4 * 3 + 8, '\0');
  Base64Decoder d;
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  size_t n = d.Feed(s.data(), s.size(), o);
  if (!d.done) n += d.Finish(o + n);
  out.resize(n);
  return out;
}

// '_' is a space and "=XX" with two hex digits is a byte; any other '=' is copied. Example:
// "a_=E9" gives 'a', ' ' and the byte 0xE9 (14 * 16 + 9).
std::string DecodeQ(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '_') {
      out += ' ';
    } else if (s[i] == '=' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out += char(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out += char(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// An encoded word at `at` ("=?charset?B?text?="): its decoded text and its length.
bool ReadEncodedWord(std::string_view s, size_t at, std::string& decoded, size_t& length) {
  if (s.compare(at, 2, "=?") != 0) return false;
  const size_t q1 = s.find('?', at + 2);
  // q1 ends the charset, and the single letter after it must be followed by '?'. Example:
  // "=?utf-8?Q?a_b?=" at 0 gives q1 = 7, the text "a_b" from 10 up to the "?=" at 13, and a length
  // of 15.
  if (q1 == std::string_view::npos || q1 + 2 >= s.size() || s[q1 + 2] != '?') return false;
  const char kind = char(std::toupper(uint8_t(s[q1 + 1])));
  if (kind != 'B' && kind != 'Q') return false;
  const size_t end = s.find("?=", q1 + 3);
  if (end == std::string_view::npos) return false;
  const std::string_view charset = s.substr(at + 2, q1 - at - 2);
  const std::string_view text = s.substr(q1 + 3, end - q1 - 3);
  decoded = ToUtf8(kind == 'B' ? DecodeB(text) : DecodeQ(text), charset);
  length = end + 2 - at;
  return true;
}

struct Param {
  std::string key;  // lower case
  std::string value;
};

// Text before the first ';' is the header's main value and is skipped, so a value with no ';'
// gives an empty list. A key without '=' is dropped, keys are lowercased and values keep their
// case.
std::vector<Param> ParseParameters(std::string_view v) {
  std::vector<Param> params;
  size_t i = v.find(';');
  while (i != std::string_view::npos && i < v.size()) {
    while (i < v.size() && (v[i] == ';' || v[i] == ' ' || v[i] == '\t')) ++i;
    const size_t key_start = i;
    while (i < v.size() && v[i] != '=' && v[i] != ';') ++i;
    std::string key(v.substr(key_start, i - key_start));
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (i >= v.size() || v[i] == ';') continue;
    ++i;  // '='
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    std::string value;
    if (i < v.size() && v[i] == '"') {
      for (++i; i < v.size() && v[i] != '"'; ++i) {
        // A backslash takes the next character as it is, so "a\"b" gives a"b; any text after the
        // closing quote, up to the next ';', is ignored.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        value += v[i];
      }
      if (i < v.size()) ++i;
      while (i < v.size() && v[i] != ';') ++i;
    } else {
      const size_t start = i;
      while (i < v.size() && v[i] != ';') ++i;
      value = std::string(v.substr(start, i - start));
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    }
    params.push_back({ToLowerAscii(key), std::move(value)});
  }
  return params;
}

const Param* FindParam(const std::vector<Param>& params, const std::string& key) {
  for (const Param& p : params)
    if (p.key == key) return &p;
  return nullptr;
}

// "charset'language'%XX..." -> charset and the bytes.
void SplitExtended(std::string_view v, std::string& charset, std::string& bytes) {
  // Without two quotes the whole value is percent-decoded and charset is left as it was; the
  // language between the quotes is dropped. Bytes are appended so that continuations can build on
  // them.
  const size_t q1 = v.find('\'');
  const size_t q2 = q1 == std::string_view::npos ? q1 : v.find('\'', q1 + 1);
  if (q2 == std::string_view::npos) {
    bytes += PercentDecode(v);
    return;
  }
  charset = std::string(v.substr(0, q1));
  bytes += PercentDecode(v.substr(q2 + 1));
}

bool IsUnsafeByte(uint8_t c) {
  return IsUnsafeNameChar(c);
}

// Leading and trailing dots and spaces go: " ..a b. " becomes "a b", and a name made only of dots
// becomes empty.
std::string TrimDotsAndBlanks(std::string s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == '.' || s[a] == ' ')) ++a;
  while (b > a && (s[b - 1] == '.' || s[b - 1] == ' ')) --b;
  return s.substr(a, b - a);
}

constexpr size_t kMaxNameBytes = 240;

}  // namespace

// Only text claimed as UTF-8 that proves valid is kept as it is; otherwise ASCII passes unchanged
// and each byte from 0x80 becomes one code point. Example: the single byte 0xE9 with no charset
// fails the UTF-8 check, is read as Windows-1252 and comes out as 0xC3 0xA9.
std::string ToUtf8(std::string_view bytes, std::string_view charset) {
  Charset cs = CharsetOf(charset);
  if (cs == Charset::kUtf8) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    cs = Charset::kCp1252;
  }
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const uint8_t c = uint8_t(ch);
    if (c < 0x80)
      out += ch;
    else if (cs == Charset::kLatin1)
      PutUtf8(out, c);
    else if (cs == Charset::kLatin9)
      PutUtf8(out, Latin9(c));
    else
      PutUtf8(out, c < 0xA0 ? kCp1252High[c - 0x80] : c);
  }
  return out;
}

// Plain runs are decoded with no charset, and a '=' that does not open a well-formed word is plain
// text. Blanks between two words are dropped, but text before the first word is kept:
// "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives "ab", while "x =?utf-8?Q?a?=" keeps "x ".
std::string DecodeEncodedWords(std::string_view value) {
  std::string out, plain;
  bool after_word = false;
  size_t i = 0;
  while (i < value.size()) {
    std::string decoded;
    size_t length = 0;
    if (value[i] == '=' && ReadEncodedWord(value, i, decoded, length)) {
      // Blanks between two encoded words are not part of the text.
      const bool blank = plain.find_first_not_of(" \t\r\n") == std::string::npos;
      if (!(after_word && blank)) out += ToUtf8(plain, "");
      plain.clear();
      out += decoded;
      after_word = true;
      i += length;
      continue;
    }
    plain += value[i++];
  }
  out += ToUtf8(plain, "");
  return out;
}

// Forms are tried in order: numbered continuations, then a single extended key*, then the plain
// key with encoded words. The key is lowercased to match the parsed keys, and the result is empty
// when none of the forms is present.
std::string HeaderParameter(std::string_view header_value, std::string_view key) {
  const std::vector<Param> params = ParseParameters(header_value);
  const std::string k = ToLowerAscii(key);
  // Continuations: key*0 / key*0* and on, joined in order.
  if (FindParam(params, k + "*0") || FindParam(params, k + "*0*")) {
    std::string charset, bytes;
    // Segments are joined from 0 up to the first missing number. Only segment 0 carries charset
    // and language; later extended segments are percent-decoded, and plain ones are appended as
    // they are. Example: filename*0*=utf-8''%C3%A9 and filename*1=.txt give the bytes 0xC3 0xA9
    // and then ".txt", read as UTF-8.
    for (int n = 0;; ++n) {
      const std::string base = k + "*" + std::to_string(n);
      if (const Param* p = FindParam(params, base + "*")) {
        if (n == 0)
          SplitExtended(p->value, charset, bytes);
        else
          bytes += PercentDecode(p->value);
      } else if (const Param* p2 = FindParam(params, base)) {
        bytes += p2->value;
      } else {
        break;
      }
    }
    return ToUtf8(bytes, charset);
  }
  if (const Param* p = FindParam(params, k + "*")) {
    std::string charset, bytes;
    SplitExtended(p->value, charset, bytes);
    return ToUtf8(bytes, charset);
  }
  if (const Param* p = FindParam(params, k)) return DecodeEncodedWords(p->value);
  return {};
}

// text/plain and image/jpeg have fixed extensions. Any other type uses its subtype up to ';', a
// quote, '/' or a blank, without unsafe bytes or backslashes, capped at 32 bytes and trimmed, with
// txt when nothing is left. Example: 3 and "application/pdf; name=x" give "~noname3.pdf".
std::string FallbackName(int number, std::string_view content_type) {
  std::string_view ct = content_type;
  while (!ct.empty() && (ct.front() == ' ' || ct.front() == '\t')) ct.remove_prefix(1);
  std::string ext;
  if (StartsWithNoCase(ct, "text/plain")) {
    ext = "txt";
  } else if (StartsWithNoCase(ct, "image/jpeg")) {
    ext = "jpg";
  } else {
    const size_t slash = ct.find('/');
    if (slash != std::string_view::npos) {
      std::string_view sub = ct.substr(slash + 1);
      sub = sub.substr(0, sub.find_first_of(";\"/ \t"));
      for (char c : sub)
        if (!IsUnsafeByte(uint8_t(c)) && c != '\\' && ext.size() < 32) ext += c;
      ext = TrimDotsAndBlanks(ext);
    }
    if (ext.empty()) ext = "txt";
  }
  return "~noname" + std::to_string(number) + "." + ext;
}

// Keeps only the text after the last '/' or '\' and drops a leading letter-and-colon prefix.
// AttachmentOutputPath rejects any record name that this function would change.
std::string SafeName(std::string_view raw_name) {
  std::string_view s = raw_name;
  const size_t sep = s.find_last_of("/\\");
  if (sep != std::string_view::npos) s.remove_prefix(sep + 1);
  if (s.size() >= 2 && std::isalpha(uint8_t(s[0])) && s[1] == ':') s.remove_prefix(2);
  std::string name;
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t c = uint8_t(s[i]);
    if (IsUnsafeByte(c)) continue;
    // C1 control characters (U+0080-U+009F) go too.
    if (c == 0xC2 && i + 1 < s.size() && uint8_t(s[i + 1]) >= 0x80 && uint8_t(s[i + 1]) <= 0x9F) {
      // The second byte goes too, since 0xC2 followed by 0x80-0x9F is the two-byte UTF-8 form of a
      // C1 control.
      ++i;
      continue;
    }
    name += char(c);
  }
  name = TrimDotsAndBlanks(name);
  if (name.size() > kMaxNameBytes) {
    // Backing up while name[cut] is a continuation byte puts the cut before a lead byte. Example:
    // a two-byte character at bytes 239-240 gives a cut of 239. The result is trimmed again
    // because the cut may leave a dot or space at the end.
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) --cut;  // keep whole characters
    name = TrimDotsAndBlanks(name.substr(0, cut));
  }
  if (name.empty() || IsDeviceName(name)) return {};
  return name;
}

}  // namespace vp::mail
