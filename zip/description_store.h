#pragma once
// File descriptions (desc.ini) and the comments of the listed zip's rows (desctemp.ini).  The
// profile files are reached through ProfileAccess: the platform's profile calls on Windows, plain
// INI files in a folder elsewhere and in tests.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vp::zip {

inline constexpr std::string_view kDescFile = "desc.ini";
inline constexpr std::string_view kDescSection = "File Descriptions";
inline constexpr std::string_view kDescTempFile = "desctemp.ini";
inline constexpr std::string_view kZipCommentsSection = "ZipComments";
// Comments are kept to this many bytes; the info line shows this many bytes of a description.
inline constexpr size_t kCommentKept = 4095;
inline constexpr size_t kDescriptionShown = 59;

using ProfilePairs = std::vector<std::pair<std::string, std::string>>;

class ProfileAccess {
 public:
  virtual ~ProfileAccess() = default;
  // `file` is a bare name in the profile folder.  A missing key reads as "".
  virtual std::string Read(std::string_view file, std::string_view section, std::string_view key) = 0;
  // A missing value deletes the key.
  virtual bool Write(std::string_view file, std::string_view section, std::string_view key,
                     std::optional<std::string_view> value) = 0;
  // The section afterwards holds exactly these pairs, in order; no pairs removes it.
  virtual bool ReplaceSection(std::string_view file, std::string_view section, const ProfilePairs& pairs) = 0;
};

// Profile files as plain INI text files in one folder (CR LF lines, keys and sections compared
// without regard to ASCII case).
class IniFolderProfile : public ProfileAccess {
 public:
  explicit IniFolderProfile(std::string folder) : folder_(std::move(folder)) {}
  std::string Read(std::string_view file, std::string_view section, std::string_view key) override;
  bool Write(std::string_view file, std::string_view section, std::string_view key,
             std::optional<std::string_view> value) override;
  bool ReplaceSection(std::string_view file, std::string_view section, const ProfilePairs& pairs) override;
  std::string PathOf(std::string_view file) const;

 private:
  std::string folder_;
};

// desc.ini key of a name: the part after the last '/' or '\', upper-cased.
std::string DescriptionKey(std::string_view name);
// Stored form: every CR and every LF becomes ';'.
std::string StoredLineBreaks(std::string_view text);
// Shown form: every ";;" becomes CR LF, left to right.
std::string ShownLineBreaks(std::string_view stored);

class DescriptionStore {
 public:
  explicit DescriptionStore(ProfileAccess& profile) : profile_(profile) {}

  // The info line's text for a file: the first 59 bytes of its description (never half a
  // character), line breaks restored.
  std::string ShownDescription(std::string_view name);
  // The whole description, line breaks restored.
  std::string Description(std::string_view name);
  // Stores a description; an empty one removes the file's key.
  bool SetDescription(std::string_view name, std::string_view text);

  // A comment met while listing a zip: returns its stored form, which the comment field shows,
  // and records it as the description of `name` when `record` is set and it is not empty.
  std::string RecordComment(std::string_view name, std::string_view comment, bool record);

  // The comments of the content list's rows, by row index; replaces those of the last listing.
  // Rows without a comment are left out: they read as empty all the same.
  bool WriteRowComments(const std::vector<std::pair<size_t, std::string>>& rows);
  std::string RowComment(size_t index);

 private:
  ProfileAccess& profile_;
};

}  // namespace vp::zip
