#pragma once
// StringDatabase: a whole-file, in-memory editor of INI-style record files (vpwbase.ini, vpwdirs.ini)
// that grow far beyond what the platform's profile functions handle well.
//
// Format: a section starts at a line "[name]"; after the header, blanks, CR and LF are skipped and the
// section's "key=value" lines follow up to the next line that begins with '[' or the end of the text.
// Lines are written with CR LF; CR LF, a lone CR or a lone LF are accepted when reading.  There is no
// quoting and no comment syntax.
//
// Use: Init once per file, then for each use Open, any number of lookups and updates, Close.  Lookups
// and updates work on the text in memory; the file is read by Open and written back by Close.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vp {

// Under this program-wide flag every section name given to a search or an update is lower-cased
// first (start-up switches it on).
void SetSectionNameLowerCase(bool on);
bool SectionNameLowerCase();

class StringDatabase {
 public:
  enum Mode : int { kRead = 0, kReadWrite = 2 };

  static constexpr uint32_t kHeadroom = 30000;     // free bytes given to a buffer when it is allocated
  static constexpr uint32_t kRegrowMargin = 5000;  // Open reallocates when less than this would be free
  static constexpr size_t kValueSize = 512;        // the out size callers use for GetString
  static constexpr size_t kMaxPath = 2047;

  // Creates the file empty when it does not exist and sizes the buffer to the file plus headroom.
  // False (after a message) when the buffer cannot be allocated; later searches then find nothing.
  bool Init(std::string_view path);

  // Reads the whole file into the buffer (mode kRead or kReadWrite).
  bool Open(int mode);

  // Writes the text back when it was changed after a read/write Open.  The text goes to a new file
  // beside the old one, which is replaced only once the new one is complete; when writing fails the
  // old file stays as it was, the text stays marked modified, the result is false and a later Close
  // tries again.
  bool Close();

  // Position of the value of `key` in `section`, or null.  The pointer stays valid until the next
  // update.
  const char* FindKey(std::string_view section, std::string_view key);

  // Like the platform's profile reader: the value (or `default_value` when the key is missing), cut
  // to size - 1 characters, then for a found value cut at its line end and stripped of trailing
  // blanks.  Returns the length put in `out`.
  size_t GetString(std::string_view section, std::string_view key, std::string_view default_value, char* out,
                   size_t size);
  std::string GetString(std::string_view section, std::string_view key, std::string_view default_value = {},
                        size_t size = kValueSize);

  // Sets a value, creating the key and the section as needed.  False when the database is closed or
  // opened for reading, or when the text would outgrow the buffer; the text is then unchanged.
  bool PutString(std::string_view section, std::string_view key, std::string_view value);

  // Removes a section's header and its lines up to the next section.  The name is used as given.
  bool DeleteSection(std::string_view section);

  // Lower-cases every character between a '[' and the next ']' and rewrites the file (for record
  // files written before section names were kept in lower case).
  bool LowerCaseSectionNames();

  std::string_view Text() const { return text_; }
  const std::string& Path() const { return path_; }
  uint32_t Capacity() const { return capacity_; }
  bool IsOpen() const { return open_; }
  bool IsModified() const { return modified_; }
  int OpenMode() const { return mode_; }

 private:
  static constexpr size_t npos = std::string::npos;

  bool Allocate(uint64_t capacity);
  void ShowNotOpen() const;
  bool IsHeaderLine(size_t p) const;
  size_t FindHeader(std::string_view header, size_t from) const;
  size_t SectionEnd(size_t from) const;
  size_t InsertionPoint(size_t section_end) const;
  bool Fits(size_t erase, size_t insert) const;
  void Splice(size_t pos, size_t erase, std::string_view insert);
  bool WriteBack() const;

  std::string text_;
  bool has_buffer_ = false;
  size_t value_pos_ = npos;
  size_t key_pos_ = npos;
  size_t insert_pos_ = npos;
  std::string cached_section_;
  size_t cached_header_ = npos;
  uint32_t capacity_ = 0;
  bool open_ = false;
  int mode_ = kRead;
  bool modified_ = false;
  std::string path_;
};

}  // namespace vp
