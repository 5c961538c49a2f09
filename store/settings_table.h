#pragma once
// Every key of the main profile (vpwin.ini) and the system profile entries the program reads,
// with section, type and default.  The Windows store (settings.h) reads and writes through it.
#include <span>
#include <string_view>

namespace vp {

enum class SettingType { Text, Integer, Flag, YesNo, Path, Rect };

// Defaults that depend on the machine are computed by the store.
enum class DynamicDefault { None, ProgramDriveRoot, FontSize };

enum class ProfileFile { Main, System };  // vpwin.ini, or win.ini (read only)

struct SettingKey {
  ProfileFile file;
  std::string_view section;
  std::string_view key;
  SettingType type;
  std::string_view default_value;
  DynamicDefault dynamic = DynamicDefault::None;
  int buffer = 4096;  // characters read for text values
};

std::span<const SettingKey> AllSettings();
// Null when the key is not in the table.  Keys of the main profile are found by key name alone
// (they are unique); system-profile keys by section and key.
const SettingKey* FindSetting(std::string_view key);
const SettingKey* FindSetting(std::string_view section, std::string_view key);

inline constexpr int kDefaultFontSize = 17;
inline constexpr int kDefaultFontSizeOs49 = 19;

}  // namespace vp
