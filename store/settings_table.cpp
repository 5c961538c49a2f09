/*
 * Holds the fixed table of known settings and looks entries up by name. Each entry names its
 * profile file, section, key, value type and default text, and some add further fields. Lookups
 * scan the table in order, compare names without regard to case, and return the first match or
 * null.
 */
#include "store/settings_table.h"

#include "core/text.h"

namespace vp {
namespace {

using T = SettingType;
using D = DynamicDefault;
// One-letter aliases for the two profile files keep the table rows short.
constexpr ProfileFile M = ProfileFile::Main;
constexpr ProfileFile S = ProfileFile::System;

// A lookup by key alone sees only Main rows and takes the first, so a key repeated among them
// would hide the later row. System rows may reuse a key: mydir appears under Paths, Warden and
// Grepster.
constexpr SettingKey kSettings[] = {
    {M, "Paths", "OSver", T::Text, ""},
    {M, "Paths", "mydir", T::Path, ""},
    {M, "Paths", "startflag", T::YesNo, "no"},
    {M, "Paths", "workdir", T::Path, "", D::ProgramDriveRoot},
    {M, "Paths", "zipdir", T::Path, "", D::ProgramDriveRoot},
    {M, "Paths", "PrevWorkdir", T::Path, ""},
    {M, "Paths", "PrevZipdir", T::Path, ""},
    {M, "Paths", "zipfile", T::Text, ""},
    {M, "Paths", "cmdline", T::Text, ""},
    {M, "Paths", "alt_cmdline", T::Text, "", D::None, 2048},
    {M, "Paths", "FMhandle", T::Integer, "0"},
    {M, "Paths", "hWnd", T::Text, ""},
    {M, "Paths", "myWnd", T::Text, ""},
    {M, "Paths", "View", T::Integer, "2"},
    {M, "Paths", "SelectStyle", T::Integer, "0"},
    {M, "Paths", "FaceName", T::Text, "", D::None, 128},
    {M, "Paths", "FontSize", T::Integer, "17", D::FontSize},
    {M, "Paths", "FontStyle", T::Integer, "400"},
    {M, "Paths", "useSysFont", T::Flag, "0"},
    {M, "Paths", "WindowPosA", T::Rect, ""},
    {M, "Paths", "WindowPosB", T::Rect, ""},
    {M, "Paths", "WindowVary", T::Integer, "0"},
    {M, "Paths", "WindowLeftDelta", T::Integer, "0"},
    {M, "Paths", "lastmode", T::Integer, "-1"},
    {M, "Paths", "mode", T::Integer, "0"},
    {M, "Paths", "fltrkey", T::Text, "filter_a"},
    {M, "Paths", "filter_a", T::Text, ""},
    {M, "Paths", "filter_b", T::Text, ""},
    {M, "Paths", "filter_c", T::Text, ""},
    {M, "Paths", "filter_d", T::Text, ""},
    {M, "Paths", "filter_e", T::Text, ""},
    {M, "Paths", "First40", T::Integer, "1"},
    {M, "Paths", "ihelp", T::Flag, "0"},
    {M, "Paths", "Tips", T::Flag, "1"},
    {M, "Paths", "lasttip", T::Integer, "0"},
    {M, "Paths", "Balloons", T::Flag, "1"},
    {M, "Paths", "CopyPrompt", T::Flag, "1"},
    {M, "Paths", "OverPrompt", T::Flag, "1"},
    {M, "Paths", "SyncPrompt", T::Flag, "1"},
    {M, "Paths", "AutoOverwrite", T::Flag, "0"},
    {M, "Paths", "CloneHelp", T::Flag, ""},
    {M, "Paths", "SyncModeConf", T::Flag, ""},
    {M, "Paths", "zopts", T::Text, ""},
    {M, "Paths", "uopts", T::Text, ""},
    {M, "Paths", "Error", T::Text, "NONE"},
    {M, "Paths", "dir_in_zip", T::Text, ""},
    {M, "Paths", "splitsize", T::Integer, "1457"},
    {M, "Paths", "wse_run", T::Text, "install.exe"},
    {M, "Paths", "unctype", T::Text, ""},
    {M, "Paths", "lastZpath", T::Text, ""},
    {M, "Paths", "passonly", T::Text, ""},
    {M, "Paths", "passbase", T::Text, "#9k!Rd2%"},
    {M, "User", "parms", T::Text, "", D::None, 1000000},
    {S, "Velopak", "Version", T::Text, "4.95"},
    {S, "Mail", "MAPI", T::Integer, "0"},
    {S, "windows", "device", T::Text, ",,,"},
    {S, "Warden", "mydir", T::Path, ""},
    {S, "Grepster", "mydir", T::Path, ""},
};

}  // namespace

// A view over the whole static table in table order, valid for the program's life.
std::span<const SettingKey> AllSettings() {
  return kSettings;
}

// Only rows of the main profile file are searched, and their section is ignored, so vpwin.ini keys
// can be named alone.
const SettingKey* FindSetting(std::string_view key) {
  for (const SettingKey& k : kSettings)
    if (k.file == ProfileFile::Main && EqualsNoCase(k.key, key)) return &k;
  return nullptr;
}

// Section and key are matched together across both files, and the file itself is not compared, so
// the first row in table order wins.
const SettingKey* FindSetting(std::string_view section, std::string_view key) {
  for (const SettingKey& k : kSettings)
    if (EqualsNoCase(k.section, section) && EqualsNoCase(k.key, key)) return &k;
  return nullptr;
}

}  // namespace vp
