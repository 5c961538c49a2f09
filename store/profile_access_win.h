#pragma once
// The description store's profile files through the settings store: bare names resolve to the
// profile folder.  Header-only so that whichever program uses it links the settings store itself.
#include <windows.h>

#include <string>

#include "store/profile_access.h"
#include "store/settings.h"
#include "zip/zip_listing.h"

namespace vp {

class WinProfileAccess : public ProfileAccess {
 public:
  std::string Read(std::string_view file, std::string_view section, std::string_view key) override {
    return ProfileText(file, section, key, "", zip::kCommentKept + 1);
  }
  bool Write(std::string_view file, std::string_view section, std::string_view key,
             std::optional<std::string_view> value) override {
    return WriteProfile(file, section, key, value);
  }
  // One call for the whole section: a listing of many commented rows must not cost one profile
  // write (and one search of the section) per row.
  bool ReplaceSection(std::string_view file, std::string_view section, const ProfilePairs& pairs) override {
    if (pairs.empty()) return DeleteProfileSection(file, section);
    std::string block;
    for (const auto& [k, v] : pairs) {
      block += k;
      block += '=';
      block += v;
      block += '\0';
    }
    block += '\0';
    return WritePrivateProfileSectionA(std::string(section).c_str(), block.c_str(), ProfileFilePath(file).c_str()) != 0;
  }
};

}  // namespace vp
