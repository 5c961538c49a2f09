/*
 * Reads and writes program settings through the Windows profile functions, with the settings table
 * supplying each key's section and default. The Setting* functions resolve a key with KeyOrPaths,
 * compute its default with DefaultOf, and pass the main profile's name to the Profile* functions.
 * ProfileFilePath turns a bare file name into a full path. System-profile reads go to the Windows
 * system profile functions instead and use only the table's static default. Keys missing from the
 * table are stored in the Paths section with an empty default.
 */
#include <windows.h>

#include <vector>

#include "core/text.h"
#include "store/profile_folder.h"
#include "store/settings.h"
#include "store/settings_table.h"

namespace vp {
namespace {

constexpr const char* kMainProfile = "vpwin.ini";

std::string Str(std::string_view s) {
  return std::string(s);
}

// Dynamic defaults are recomputed on each call; for example, a FontSize key yields "19" when the
// OSver value in Paths starts with "4.9", otherwise "17".
std::string DefaultOf(const SettingKey& k) {
  switch (k.dynamic) {
    case DynamicDefault::ProgramDriveRoot:
      return ProgramDriveRoot();
    case DynamicDefault::FontSize:
      return std::to_string(DefaultFontSize());
    case DynamicDefault::None:
      break;
  }
  return Str(k.default_value);
}

// Keys outside the table still work (with an empty default) so that a new key never loses data.
const SettingKey& KeyOrPaths(std::string_view key, SettingKey& scratch) {
  if (const SettingKey* k = FindSetting(key)) return *k;
  // The fallback lives in the caller's local scratch and refers to the caller's key text, so the
  // returned reference is valid only while both still exist.
  scratch = SettingKey{ProfileFile::Main, "Paths", key, SettingType::Text, ""};
  return scratch;
}

}  // namespace

std::string ProfileFilePath(std::string_view file) {
  // A name holding a backslash or a colon is used as given, for example "C:\x.ini"; a bare name
  // such as "vpwin.ini" goes through ProfilePath.
  if (file.find('\\') != std::string_view::npos || file.find(':') != std::string_view::npos) return Str(file);
  return ProfilePath(file);
}

std::string ProfileText(std::string_view file, std::string_view section, std::string_view key, std::string_view def,
                        size_t buffer) {
  // GetPrivateProfileStringA returns the number of characters copied, not counting the terminator,
  // so n gives the length directly; a longer value comes back cut short.
  std::vector<char> buf(buffer + 1, '\0');
  DWORD n = GetPrivateProfileStringA(Str(section).c_str(), Str(key).c_str(), Str(def).c_str(), buf.data(),
                                     DWORD(buffer), ProfileFilePath(file).c_str());
  return std::string(buf.data(), n);
}

int ProfileInt(std::string_view file, std::string_view section, std::string_view key, int def) {
  return int(GetPrivateProfileIntA(Str(section).c_str(), Str(key).c_str(), def, ProfileFilePath(file).c_str()));
}

bool WriteProfile(std::string_view file, std::string_view section, std::string_view key,
                  std::optional<std::string_view> value) {
  // Every value is one line: a line break would end it and start another key.
  auto one_line = [](std::string_view t) { return t.find_first_of(std::string_view("\r\n\0", 3)) == t.npos; };
  // A rejected value is not written at all, and the result is false; a NUL is refused too, because
  // it would end the C string early.
  if (!one_line(section) || !one_line(key) || (value && !one_line(*value))) return false;
  std::string v = value ? Str(*value) : std::string();
  // A null value makes WritePrivateProfileStringA delete the key; v is declared outside the call
  // so its buffer outlives it.
  return WritePrivateProfileStringA(Str(section).c_str(), Str(key).c_str(), value ? v.c_str() : nullptr,
                                    ProfileFilePath(file).c_str()) != 0;
}

bool DeleteProfileSection(std::string_view file, std::string_view section) {
  // A null key name makes Windows remove the whole section.
  return WritePrivateProfileStringA(Str(section).c_str(), nullptr, nullptr, ProfileFilePath(file).c_str()) != 0;
}

std::string SettingText(std::string_view key) {
  SettingKey scratch;
  const SettingKey& k = KeyOrPaths(key, scratch);
  return ProfileText(kMainProfile, k.section, k.key, DefaultOf(k), size_t(k.buffer));
}

int SettingInt(std::string_view key) {
  SettingKey scratch;
  const SettingKey& k = KeyOrPaths(key, scratch);
  // The textual default is parsed with atoi, so an empty or non-numeric default becomes 0.
  return ProfileInt(kMainProfile, k.section, k.key, atoi(DefaultOf(k).c_str()));
}

void WriteSetting(std::string_view key, std::string_view value) {
  SettingKey scratch;
  const SettingKey& k = KeyOrPaths(key, scratch);
  WriteProfile(kMainProfile, k.section, k.key, value);
}

// The number is stored as decimal text.
void WriteSettingInt(std::string_view key, long long value) {
  WriteSetting(key, std::to_string(value));
}

void EraseSetting(std::string_view key) {
  SettingKey scratch;
  const SettingKey& k = KeyOrPaths(key, scratch);
  WriteProfile(kMainProfile, k.section, k.key, std::nullopt);
}

std::string SystemSettingText(std::string_view section, std::string_view key) {
  const SettingKey* k = FindSetting(section, key);
  std::string def = k ? Str(k->default_value) : std::string();
  char buf[4096];
  // System-profile text is always read into a fixed 4096-character buffer, whatever the table's
  // buffer field says.
  DWORD n = GetProfileStringA(Str(section).c_str(), Str(key).c_str(), def.c_str(), buf, sizeof buf);
  return std::string(buf, n);
}

int SystemSettingInt(std::string_view section, std::string_view key) {
  const SettingKey* k = FindSetting(section, key);
  // A key that is not in the table defaults to 0.
  int def = k ? atoi(Str(k->default_value).c_str()) : 0;
  return int(GetProfileIntA(Str(section).c_str(), Str(key).c_str(), def));
}

std::string ProgramDriveRoot() {
  const std::string& p = ProgramFolder();
  // A drive-letter folder such as "D:\vp\bin" gives "D:\"; any other form of path falls back to
  // "C:\".
  if (p.size() >= 2 && p[1] == ':') return p.substr(0, 2) + "\\";
  return "C:\\";
}

int DefaultFontSize() {
  // OSver is read directly with an empty default, bypassing the table. The rfind at position 0
  // tests for a prefix, so "4.90" matches and "4.10" does not.
  std::string os = ProfileText(kMainProfile, "Paths", "OSver", "");
  return os.rfind("4.9", 0) == 0 ? kDefaultFontSizeOs49 : kDefaultFontSize;
}

}  // namespace vp
