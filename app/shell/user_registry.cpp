// Registry values of the current user, read for the special folders.
#include "app/shell/user_registry.h"

#include <windows.h>

namespace vp {
namespace {

// A result of zero (unset) or one at least the buffer size (the value does not fit) both give an
// empty prefix, so the plain user keys are read.
std::string RootPrefix() {
  char root[1024] = "";
  DWORD n = GetEnvironmentVariableA("VELOPAK_REGISTRY_ROOT", root, sizeof root);
  if (n == 0 || n >= sizeof root) return {};
  std::string prefix = root;
  // The trailing backslash lets the prefix be joined directly in front of a key path.
  if (prefix.back() != '\\') prefix += '\\';
  return prefix;
}

std::optional<std::string> ReadValue(const std::string& key, const std::string& value) {
  // Static: the variable is read once, on the first read, and later changes to the environment are
  // not seen.
  static const std::string prefix = RootPrefix();
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (prefix + key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
  char buf[2048];
  // One byte is held back so that the terminator written after the data always fits.
  DWORD size = sizeof buf - 1, type = 0;
  LONG r =
      RegQueryValueExA(k, value.empty() ? nullptr : value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  // An open key with a missing or non-text value gives "", while a key that cannot be opened gives
  // nullopt.
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  buf[size] = '\0';
  return std::string(buf);  // up to the first zero byte
}

}  // namespace

clone::RegistryRead UserRegistry() {
  return ReadValue;
}

std::string UserName() {
  char name[256] = "";
  DWORD size = sizeof name;
  // On failure the name is "".
  if (!GetUserNameA(name, &size)) return {};
  return name;
}

std::string ThisComputerName() {
  char name[256] = "";
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return {};
  return name;
}

}  // namespace vp
