#pragma once
// File descriptions (desc.ini) and the comments of the listed zip's rows (desctemp.ini), through
// the profile access of the store.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/profile_access.h"
#include "zip/zip_listing.h"

namespace vp::panes {

using zip::kCommentKept;

inline constexpr std::string_view kDescFile = "desc.ini";
inline constexpr std::string_view kDescSection = "File Descriptions";
inline constexpr std::string_view kDescTempFile = "desctemp.ini";
inline constexpr std::string_view kZipCommentsSection = "ZipComments";
// The info line shows this many bytes of a description.
inline constexpr size_t kDescriptionShown = 59;

// desc.ini key of a name: the part after the last '/' or '\', upper-cased.
std::string DescriptionKey(std::string_view name);

class DescriptionStore : public zip::CommentRecorder {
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
  std::string RecordComment(std::string_view name, std::string_view comment, bool record) override;

  // The comments of the content list's rows, by row index; replaces those of the last listing.
  // Rows without a comment are left out: they read as empty all the same.
  bool WriteRowComments(const std::vector<std::pair<size_t, std::string>>& rows);
  std::string RowComment(size_t index);

 private:
  ProfileAccess& profile_;
};

}  // namespace vp::panes
