/*
 * Finds the profile, program, temporary and record-file folders and caches each one process-wide
 * on first use, until ResetProfileFolderCache clears them. A folder counts as writable when a
 * probe file can be created in it; the probe is deleted when its handle closes. The record-file
 * choice depends on both ProfileFolder and ProgramFolder.
 */
#include <windows.h>

#include <shlobj.h>

#include <optional>

#include "core/text.h"
#include "platform/win32/handles.h"
#include "store/profile_folder.h"

namespace vp {
namespace {

std::optional<std::string> g_profile, g_program, g_temp, g_records;

// An empty value, or one too long for the buffer, reads as empty, so an overlong variable counts
// as unset.
std::string Env(const char* name) {
  char buf[kPathBuffer];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return (n > 0 && n < sizeof buf) ? std::string(buf, n) : std::string();
}

std::string StripSlash(std::string p) {
  while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  return p;
}

bool CanWriteFolder(const std::string& folder) {
  std::string probe = JoinPath(folder, "~vpwprobe.tmp");
  FileHandle h(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return bool(h);
}

}  // namespace

const std::string& ProfileFolder() {
  if (g_profile) return *g_profile;
  std::string env = Env("VELOPAK_PROFILE_DIR");
  if (!env.empty()) {
    CreateDirectoryA(env.c_str(), nullptr);
    g_profile = StripSlash(env);
    return *g_profile;
  }
  char win[MAX_PATH];
  UINT n = GetWindowsDirectoryA(win, MAX_PATH);
  if (n > 0 && n < MAX_PATH && CanWriteFolder(win)) {
    g_profile = StripSlash(win);
    return *g_profile;
  }
  char appdata[MAX_PATH] = "";
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appdata))) {
    std::string folder = JoinPath(appdata, "Velopak");
    CreateDirectoryA(folder.c_str(), nullptr);
    g_profile = folder;
  } else {
    g_profile = StripSlash(win);
  }
  return *g_profile;
}

std::string ProfilePath(std::string_view file_name) {
  return JoinPath(ProfileFolder(), file_name);
}

const std::string& ProgramFolder() {
  if (g_program) return *g_program;
  char buf[kPathBuffer];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // A failed or truncated module path becomes an empty string before FolderOf.
  g_program = FolderOf(std::string(buf, n < sizeof buf ? n : 0));
  return *g_program;
}

std::string RecordFilePath(std::string_view file_name) {
  if (!g_records) {
    // The program folder is used only when VELOPAK_PROFILE_DIR is unset and a probe file can be
    // created there.
    if (!Env("VELOPAK_PROFILE_DIR").empty() || !CanWriteFolder(ProgramFolder()))
      g_records = ProfileFolder();
    else
      g_records = ProgramFolder();
  }
  return JoinPath(*g_records, file_name);
}

const std::string& TempFolder() {
  if (g_temp) return *g_temp;
  char buf[kPathBuffer];
  DWORD n = GetTempPathA(sizeof buf, buf);
  // The fallback root and the appended backslash guarantee a trailing backslash.
  std::string t = (n > 0 && n < sizeof buf) ? std::string(buf, n) : std::string("C:\\");
  if (t.back() != '\\') t += '\\';
  g_temp = t;
  return *g_temp;
}

void ResetProfileFolderCache() {
  g_profile.reset();
  g_program.reset();
  g_temp.reset();
  g_records.reset();
}

}  // namespace vp
