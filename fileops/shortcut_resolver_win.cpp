// ResolveShortcut over the Windows file calls, with the network memo and the on/off switch that
// live for the process.
#include <windows.h>

#include "fileops/shortcut_resolver.h"
#include "platform/win32/handles.h"

namespace vp {
namespace {

class Win32ShortcutMachine : public ShortcutMachine {
 public:
  std::optional<std::string> ReadHead(const std::string& path, size_t max_bytes) override {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return std::nullopt;
    std::string data(max_bytes, '\0');
    DWORD got = 0;
    if (!ReadFile(f.get(), data.data(), DWORD(max_bytes), &got, nullptr)) return std::nullopt;
    data.resize(got);
    return data;
  }
  PathKind Probe(const std::string& path) override {
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
  }
  // The folder test leaves the current directory in the folder found, as callers that navigate
  // there expect.
  bool EnterFolder(const std::string& folder) override { return SetCurrentDirectoryA(folder.c_str()) != 0; }
  void SetCurrentDrive(char letter) override {
    const char drive[3] = {letter, ':', '\0'};
    SetCurrentDirectoryA(drive);
  }
};

struct ShortcutResolverState {
  bool enabled = true;
  NetworkMemo memo;  // unreachable network folders, for the whole run
};

ShortcutResolverState& State() {
  static ShortcutResolverState state;
  return state;
}

}  // namespace

int ResolveShortcut(std::string& path, std::string* location, bool network_memo) {
  ShortcutResolverState& s = State();
  // Off while the crash guard is active: the last start may have hung on an unreachable path.
  if (!s.enabled) return 0;
  Win32ShortcutMachine machine;
  return ResolveShortcutWith(machine, path, location, network_memo ? &s.memo : nullptr);
}

void SetShortcutResolverEnabled(bool enabled) {
  State().enabled = enabled;
}
bool ShortcutResolverEnabled() {
  return State().enabled;
}

}  // namespace vp
