// Start-up steps that look around the machine: registered document types, the companion
// programs, the record files and the temp unzip folder.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "app/shell/app.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/record_files.h"
#include "store/settings.h"

namespace vp {
namespace {

std::string RegString(HKEY root, const std::string& sub, const char* value, bool* found = nullptr) {
  HKEY key;
  if (found) *found = false;
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char buf[1024];
  DWORD size = sizeof buf - 1, type = 0;
  LONG rc = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return {};
  if (found) *found = true;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  buf[size] = '\0';
  return buf;
}

bool KeyExists(HKEY root, const std::string& sub) {
  HKEY key;
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The template of a "ShellNew" key: a FileName value, or "*" + extension for NullFile.
bool ShellNewTemplate(const std::string& key, const std::string& ext, std::string& out) {
  if (!KeyExists(HKEY_CLASSES_ROOT, key)) return false;
  bool has_file = false;
  std::string file = RegString(HKEY_CLASSES_ROOT, key, "FileName", &has_file);
  if (has_file && !file.empty()) {
    std::string unquoted;
    for (char c : file)
      if (c != '"') unquoted += c;
    if (unquoted.find(':') == std::string::npos && unquoted.rfind("\\\\", 0) != 0)
      unquoted = JoinPath(JoinPath(WindowsFolder(), "shellnew"), unquoted);
    out = unquoted;
    return true;
  }
  bool has_null = false;
  RegString(HKEY_CLASSES_ROOT, key, "NullFile", &has_null);
  if (has_null) {
    out = "*" + ext;
    return true;
  }
  return false;
}

}  // namespace

HMENU FindSubmenu(HMENU menu, const char* title) {
  if (!menu) return nullptr;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[128] = "";
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (lstrcmpiA(text, title) == 0) return GetSubMenu(menu, i);
  }
  return nullptr;
}

// Collects the document types with a "ShellNew" template and stores them from id IDM_NEWDOC_FIRST on,
// as many as the command table has ids for.
void BuildNewDocumentMenus() {
  struct NewType {
    std::string display, tmpl;
  };
  std::vector<NewType> types;
  std::set<std::string> seen_names;
  char name[512];
  for (DWORD i = 0;; ++i) {
    DWORD len = sizeof name;
    LONG rc = RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;
    if (name[0] != '.') continue;
    std::string ext = name;
    std::string cls = RegString(HKEY_CLASSES_ROOT, ext, nullptr);
    if (cls.empty()) continue;
    std::string display = RegString(HKEY_CLASSES_ROOT, cls, nullptr);
    if (display.empty() || seen_names.count(display)) continue;
    std::string tmpl;
    if (!ShellNewTemplate(ext + "\\ShellNew", ext, tmpl) &&
        !ShellNewTemplate(ext + "\\" + cls + "\\ShellNew", ext, tmpl))
      continue;
    seen_names.insert(display);
    types.push_back({display, tmpl});
  }
  DeleteProfileSection("vpwin.ini", "ShellNew-Files");
  DeleteProfileSection("vpwin.ini", "ShellNew-Types");
  // The "New" submenus of the file and zip popups get one item per type.
  HMENU popups = App().popups.get();
  HMENU new_menus[] = {FindSubmenu(FindSubmenu(popups, "files"), "New"),
                       FindSubmenu(FindSubmenu(popups, "zipfile"), "New")};
  int id = IDM_NEWDOC_FIRST;
  for (size_t i = 0; i < types.size() && id <= IDM_NEWDOC_LAST; ++i, ++id) {
    std::string key = std::to_string(id);
    WriteProfile("vpwin.ini", "ShellNew-Files", key, types[i].tmpl);
    WriteProfile("vpwin.ini", "ShellNew-Types", key, types[i].display);
    for (HMENU m : new_menus)
      if (m) AppendMenuA(m, MF_STRING, UINT_PTR(id), types[i].display.c_str());
  }
}

// zip.exe and unzip.exe: the program folder, else [Paths] mydir.
bool FindCompanionPrograms() {
  auto both_in = [](const std::string& folder) {
    return !folder.empty() && FileExists(JoinPath(folder, "zip.exe")) && FileExists(JoinPath(folder, "unzip.exe"));
  };
  AppState& app = App();
  if (both_in(app.program_folder)) return true;
  std::string mydir = SettingText("mydir");
  if (both_in(mydir)) return true;
  ShowMessage("ZIP/UNZIP not found in above path - if you have moved ZU-Rev/Velopak you need to re-install it.",
              mydir.empty() ? app.program_folder : mydir, kMsgIconStop);
  return false;
}

void LoadRecordFiles() {
  InitRecordFiles();
  // Section names of the sync base are lower case since version 4.95.
  std::string version = SystemSettingText("Velopak", "Version");
  char raw[64];
  bool present = GetProfileStringA("Velopak", "Version", "", raw, sizeof raw) > 0;
  if (present && version < "4.95") UpgradeSyncBaseSectionNames();
}

void EmptyTempUnzipFolder() {
  AppState& app = App();
  DeleteTree(app.temp_unzip_folder);
}

}  // namespace vp
