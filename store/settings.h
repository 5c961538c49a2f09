#pragma once
// The settings store: profile files read one key at a time at the point of use and written at once.
// Keys of vpwin.ini are named alone (their section comes from the key table); other files and
// sections go through the Profile* calls with a file name relative to the profile folder.
#include <optional>
#include <string>
#include <string_view>

namespace vp {

std::string SettingText(std::string_view key);
int SettingInt(std::string_view key);
void WriteSetting(std::string_view key, std::string_view value);
void WriteSettingInt(std::string_view key, long long value);
void EraseSetting(std::string_view key);

// System profile (win.ini), read only.
std::string SystemSettingText(std::string_view section, std::string_view key);
int SystemSettingInt(std::string_view section, std::string_view key);

// Any profile file: `file` is a bare name ("vpwsizes.ini", resolved in the profile folder) or a full path.
std::string ProfileText(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view def = "", size_t buffer = 4096);
int ProfileInt(std::string_view file, std::string_view section, std::string_view key, int def = 0);
// A missing value (nullopt) deletes the key.
bool WriteProfile(std::string_view file, std::string_view section, std::string_view key,
                  std::optional<std::string_view> value);
bool DeleteProfileSection(std::string_view file, std::string_view section);

// Full path of a profile file.
std::string ProfileFilePath(std::string_view file);

// The machine-dependent defaults.
std::string ProgramDriveRoot();
int DefaultFontSize();

}  // namespace vp
