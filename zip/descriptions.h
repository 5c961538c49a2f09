#pragma once
// File descriptions (desc.ini, section [File Descriptions]) as entry comments.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vp::zip {

class Descriptions {
 public:
  // Reads the section from the text of an INI file.
  void LoadIniText(std::string_view ini_text);
  // Takes "key=value" lines of the section alone (as a profile API returns them, NUL-separated).
  void LoadSectionLines(std::string_view lines);
  // The entry comment for a file: its description with the stored ";;" turned back into CR LF.
  std::optional<std::string> CommentFor(std::string_view file_name) const;
  bool empty() const { return map_.empty(); }

 private:
  void AddLine(std::string_view line);
  std::map<std::string, std::string> map_;  // upper-cased base name -> stored value
};

}  // namespace vp::zip
