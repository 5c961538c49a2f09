#include "store/string_database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/messages.h"
#include "core/text.h"

#ifdef _WIN32
#include <io.h>  // _commit
#else
#include <unistd.h>  // fsync
#endif

namespace vp {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoMemory =
    "Not enough free memory to allocate string database.  Some functions may not be available.";
constexpr std::string_view kCannotOpen = "Unable to open string database.";
constexpr std::string_view kNotOpen = "String Database not open or not found 3";
constexpr std::string_view kReadModeUpdate = "Attempted update while string database in read mode";

bool g_lower_case_sections = false;

// Paths are UTF-8; a plain fs::path(std::string) would take them in the ANSI code page on Windows.
fs::path Utf8Path(const std::string& s) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

// RAII for a C stream opened on a UTF-8 path.
struct File {
  std::FILE* f = nullptr;
  File(const std::string& path, const char* mode) {
#ifdef _WIN32
    wchar_t wmode[8] = {};
    for (size_t i = 0; mode[i] && i + 1 < std::size(wmode); ++i) wmode[i] = static_cast<wchar_t>(mode[i]);
    f = _wfopen(Utf8Path(path).c_str(), wmode);
#else
    f = std::fopen(path.c_str(), mode);
#endif
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    Release();
  }
  explicit operator bool() const {
    return f != nullptr;
  }
  // Closes now and reports whether everything buffered reached the file.
  bool Release() {
    if (!f) return true;
    bool ok = std::fclose(f) == 0;
    f = nullptr;
    return ok;
  }
};

// Pushes the file's data to the disk before the old file is replaced by it.
bool SyncToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

std::string Header(std::string_view name) {
  std::string header;
  header.reserve(name.size() + 2);
  header.append(1, '[').append(name).append(1, ']');
  return header;
}

std::string SearchName(std::string_view section) {
  return g_lower_case_sections ? ToLowerAscii(section) : std::string(section);
}

}  // namespace

void SetSectionNameLowerCase(bool on) {
  g_lower_case_sections = on;
}
bool SectionNameLowerCase() {
  return g_lower_case_sections;
}

bool StringDatabase::Init(std::string_view path) {
  path_ = BoundedCopy(path, kMaxPath);
  open_ = false;
  modified_ = false;
  mode_ = kRead;
  value_pos_ = key_pos_ = insert_pos_ = npos;
  cached_section_.clear();
  cached_header_ = npos;

  {
    File create(path_, "ab");  // creates the file when it does not exist, leaves it as it is otherwise
  }
  std::error_code ec;
  uint64_t size = fs::file_size(Utf8Path(path_), ec);
  if (ec) size = 0;
  return Allocate(size + kHeadroom);
}

bool StringDatabase::Allocate(uint64_t capacity) {
  // The old buffer goes first, so a large file never needs two buffers at once.
  text_ = std::string();
  has_buffer_ = false;
  capacity_ = 0;
  if (capacity <= std::numeric_limits<uint32_t>::max()) {
    try {
      text_.reserve(capacity);
      has_buffer_ = true;
      capacity_ = static_cast<uint32_t>(capacity);
      return true;
    } catch (const std::exception&) {
    }
  }
  ShowMessage(kNoMemory, path_, kMsgIconExclamation);
  return false;
}

bool StringDatabase::Open(int mode) {
  open_ = false;
  File file(path_, mode == kReadWrite ? "r+b" : "rb");
  if (!file) {
    ShowMessage(kCannotOpen, path_, kMsgIconStop);
    return false;
  }
  std::error_code ec;
  uint64_t size = fs::file_size(Utf8Path(path_), ec);
  if (ec) size = 0;
  if (!has_buffer_ || size + kRegrowMargin > capacity_) {
    if (!Allocate(size + kHeadroom)) return false;
  }
  text_.resize(size);
  text_.resize(std::fread(text_.data(), 1, size, file.f));
  // The text ends at its first NUL, as the text of a C string would.
  text_.resize(std::strlen(text_.c_str()));

  mode_ = mode == kReadWrite ? kReadWrite : kRead;
  open_ = true;
  modified_ = false;
  value_pos_ = key_pos_ = insert_pos_ = npos;
  cached_header_ = npos;
  return true;
}

bool StringDatabase::Close() {
  bool ok = true;
  // A read-mode Open never writes the file back.
  if (modified_ && mode_ == kReadWrite) ok = WriteBack();
  if (ok) modified_ = false;
  open_ = false;
  return ok;
}

bool StringDatabase::WriteBack() const {
  const std::string fresh = path_ + ".new";
  std::error_code ec;
  {
    File out(fresh, "wb");
    if (!out) return false;
    bool written = std::fwrite(text_.data(), 1, text_.size(), out.f) == text_.size();
    written = SyncToDisk(out.f) && written;
    if (!out.Release() || !written) {
      fs::remove(Utf8Path(fresh), ec);
      return false;
    }
  }
  // Replaces the old file in one step (libstdc++ renames over an existing file on Windows too).
  fs::rename(Utf8Path(fresh), Utf8Path(path_), ec);
  if (ec) {
    fs::remove(Utf8Path(fresh), ec);
    return false;
  }
  return true;
}

void StringDatabase::ShowNotOpen() const {
  ShowMessage(kNotOpen, path_, kMsgIconStop);
}

// A header line starts with '[' and holds a ']' and no '=': a key such as "[draft].txt=1" (file
// names may begin with '[') is a key, not the start of another section.
bool StringDatabase::IsHeaderLine(size_t p) const {
  if (p >= text_.size() || text_[p] != '[') return false;
  const size_t eol = std::min(text_.find_first_of("\r\n", p), text_.size());
  const std::string_view line = std::string_view(text_).substr(p, eol - p);
  return line.find(']') != std::string_view::npos && line.find('=') == std::string_view::npos;
}

// A header counts only at the start of a line, so the same text inside a value is passed over, and
// only when nothing but blanks follows it on its line: "[C:\a]" is not the header "[C:\a]b]" of
// another section (folder names may hold ']').
size_t StringDatabase::FindHeader(std::string_view header, size_t from) const {
  for (size_t pos = text_.find(header, from); pos != npos; pos = text_.find(header, pos + 1)) {
    if ((pos == 0 || IsLineEnd(text_[pos - 1])) && IsHeaderLine(pos)) {
      size_t end = pos + header.size();
      while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) ++end;
      if (end == text_.size() || IsLineEnd(text_[end])) return pos;
    }
  }
  return npos;
}

// From just after a header: where the section's lines end (a line starting with '[' or the end).
size_t StringDatabase::SectionEnd(size_t p) const {
  const size_t n = text_.size();
  while (p < n && (text_[p] == ' ' || IsLineEnd(text_[p]))) ++p;
  while (p < n && !IsHeaderLine(p)) {
    p = std::min(text_.find_first_of("\r\n", p), n);
    if (p < n && text_[p] == '\r') ++p;
    if (p < n && text_[p] == '\n') ++p;
  }
  return p;
}

// Backs up over the empty lines at the end of a section so that a new key goes directly under the
// last line, with exactly one CR LF between them.
size_t StringDatabase::InsertionPoint(size_t p) const {
  while (p >= 4 && text_.compare(p - 4, 4, "\r\n\r\n") == 0) p -= 2;
  return p;
}

bool StringDatabase::Fits(size_t erase, size_t insert) const {
  // The text keeps one byte of its buffer for the terminator.
  return has_buffer_ && text_.size() - erase + insert < capacity_;
}

void StringDatabase::Splice(size_t pos, size_t erase, std::string_view insert) {
  text_.replace(pos, erase, insert);
  modified_ = true;
  // Keep the cached header on its section: text before it moves it, removing it drops it.
  if (cached_header_ != npos) {
    if (pos + erase <= cached_header_)
      cached_header_ = cached_header_ - erase + insert.size();
    else if (pos <= cached_header_)
      cached_header_ = npos;
  }
}

const char* StringDatabase::FindKey(std::string_view section, std::string_view key) {
  const std::string name = SearchName(section);
  const std::string header = Header(name);
  value_pos_ = key_pos_ = insert_pos_ = npos;
  if (!open_) {
    ShowNotOpen();
    return nullptr;
  }
  const size_t start = cached_header_ != npos && name == cached_section_ ? cached_header_ : 0;
  cached_section_ = name;
  cached_header_ = FindHeader(header, start);
  if (cached_header_ == npos) return nullptr;

  const size_t n = text_.size();
  size_t p = cached_header_ + header.size();
  while (p < n && (text_[p] == ' ' || IsLineEnd(text_[p]))) ++p;
  while (p < n && !IsHeaderLine(p)) {
    const size_t eol = std::min(text_.find_first_of("\r\n", p), n);
    const size_t after_key = p + key.size();
    if (after_key < eol && text_[after_key] == '=' &&
        EqualsNoCase(std::string_view(text_).substr(p, key.size()), key)) {
      key_pos_ = p;
      value_pos_ = after_key + 1;
      return text_.data() + value_pos_;
    }
    p = eol;
    if (p < n && text_[p] == '\r') ++p;
    if (p < n && text_[p] == '\n') ++p;
  }
  insert_pos_ = InsertionPoint(p);
  return nullptr;
}

size_t StringDatabase::GetString(std::string_view section, std::string_view key, std::string_view default_value,
                                 char* out, size_t size) {
  const char* found = FindKey(section, key);
  if (!out || size == 0) return 0;
  std::string_view result;
  if (!found) {
    result = default_value.substr(0, size - 1);
  } else {
    result = std::string_view(text_).substr(value_pos_, size - 1);
    result = result.substr(0, result.find_first_of("\r\n"));
    while (!result.empty() && result.back() == ' ') result.remove_suffix(1);
  }
  std::memcpy(out, result.data(), result.size());
  out[result.size()] = '\0';
  return result.size();
}

std::string StringDatabase::GetString(std::string_view section, std::string_view key, std::string_view default_value,
                                      size_t size) {
  std::string out(size, '\0');
  out.resize(GetString(section, key, default_value, out.data(), size));
  return out;
}

bool StringDatabase::PutString(std::string_view section, std::string_view key, std::string_view value) {
  const bool found = FindKey(section, key) != nullptr;
  if (!open_) return false;
  if (mode_ != kReadWrite) {
    ShowMessage(kReadModeUpdate, "Internal Error", kMsgIconStop);
    return false;
  }
  const size_t n = text_.size();

  if (found) {
    const size_t end = std::min(text_.find_first_of("\r\n", value_pos_), n);
    const size_t old_len = end - value_pos_;
    size_t line_end = 0;
    if (end < n) line_end = text_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    const bool same_place = value.size() == old_len && line_end == 2;
    std::string replacement(value);
    if (!same_place) replacement += "\r\n";
    if (!Fits(old_len + line_end, replacement.size())) return false;
    // The key takes the caller's spelling.
    text_.replace(key_pos_, key.size(), key);
    if (same_place)
      text_.replace(value_pos_, old_len, value);
    else
      Splice(value_pos_, old_len + line_end, replacement);
    modified_ = true;
    return true;
  }

  std::string line;
  if (insert_pos_ == npos) {
    line = "\r\n[" + SearchName(section) + "]\r\n";
  } else if (insert_pos_ > 0 && !IsLineEnd(text_[insert_pos_ - 1])) {
    line = "\r\n";  // the last line of the text has no line end yet
  }
  line.append(key).append("=").append(value).append("\r\n");
  if (!Fits(0, line.size())) return false;
  if (insert_pos_ == npos) {
    Splice(n, 0, line);
    insert_pos_ = text_.size();
  } else {
    Splice(insert_pos_, 0, line);
  }
  return true;
}

bool StringDatabase::DeleteSection(std::string_view section) {
  value_pos_ = insert_pos_ = npos;
  if (!open_) {
    ShowNotOpen();
    return false;
  }
  const std::string header = Header(section);
  const size_t at = FindHeader(header, 0);
  if (at == npos) return false;
  // The last section is cut off at its header; otherwise the next section moves up to it.
  Splice(at, SectionEnd(at + header.size()) - at, {});
  cached_header_ = npos;
  return true;
}

bool StringDatabase::LowerCaseSectionNames() {
  if (!Open(kReadWrite)) return false;
  for (size_t open = text_.find('['); open != npos;) {
    const size_t close = text_.find(']', open + 1);
    if (close == npos) break;
    for (size_t i = open + 1; i < close; ++i)
      if (text_[i] >= 'A' && text_[i] <= 'Z') text_[i] = static_cast<char>(text_[i] - 'A' + 'a');
    open = text_.find('[', close + 1);
  }
  modified_ = true;
  return Close();
}

}  // namespace vp
