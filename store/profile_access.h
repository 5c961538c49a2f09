#pragma once
// Profile files reached through one interface: the platform's profile calls on Windows
// (store/profile_access_win.h), plain INI files in a folder elsewhere and in tests.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vp {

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

}  // namespace vp
