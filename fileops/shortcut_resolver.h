#pragma once
// Shortcut resolver: turns a .lnk file into the folder or file it points to by reading the file's
// first bytes and looking for existing paths among its printable strings, from the end backwards.
// No shell interface is used.  The scan itself is portable; the machine it asks (does this path
// exist, can the current directory be changed to it) is an interface so tables of hand-made
// shortcut images can be run without Windows.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vp {

// Shortcuts are read up to this many bytes; a file that fills them (or is empty) is refused.
inline constexpr size_t kShortcutReadLimit = 2048;
// The network memo holds at most this many characters.
inline constexpr size_t kNetworkMemoLimit = 1023;

enum class PathKind { Missing, File, Folder };

// What the resolver asks of the computer.
class ShortcutMachine {
 public:
  virtual ~ShortcutMachine() = default;
  // Up to `max_bytes` bytes from the start of the file; nullopt when it cannot be opened.
  virtual std::optional<std::string> ReadHead(const std::string& path, size_t max_bytes) = 0;
  virtual PathKind Probe(const std::string& path) = 0;
  // The folder test: changes the current directory to `folder` (ends in '\').
  virtual bool EnterFolder(const std::string& folder) = 0;
  virtual void SetCurrentDrive(char letter) = 0;
};

// Network folders found unreachable: one '|'-separated list kept for the program's life.
class NetworkMemo {
 public:
  // True when `path` is a remembered folder or lies below one (case is ignored, a trailing '\' too).
  bool Covers(std::string_view path) const;
  // Adds `path` while the list stays within kNetworkMemoLimit characters.
  void Add(std::string_view path);
  const std::string& Text() const { return list_; }
  void Clear() { list_.clear(); }

 private:
  std::string list_;
};

// Relative strings found in a shortcut: ".\rest" is joined to the folder of `base`; "..\" groups
// climb from `base` when its second character is ':' (..\x\y against C:\a\b\c.lnk gives C:\a\x\y,
// stopping at the drive root); anything else is returned unchanged.
std::string ApplyRelativePath(std::string_view s, std::string_view base);

// Resolves the shortcut named by `path` (see the .cpp for the scan).  Returns 1 when `path` now
// holds an existing folder (ending in '\') or an existing file; 0 otherwise, with `path` unchanged
// or holding a program or icon path the shortcut names.  `location`, when given, is emptied and
// receives the full folder paths the scan meets (the last one kept is nearest the data's start).
// `memo`, when given, keeps unreachable network folders from being probed again.
int ResolveShortcutWith(ShortcutMachine& machine, std::string& path, std::string* location = nullptr,
                        NetworkMemo* memo = nullptr);

// Windows side (shortcut_resolver_win.cpp), over the file calls and the process-wide network memo.
// `network_memo` is true for the list-navigation callers.
int ResolveShortcut(std::string& path, std::string* location = nullptr, bool network_memo = false);
// Start-up turns the resolver off while the crash guard is active (the previous start hung, maybe
// on an unreachable path); every ResolveShortcut call then returns 0 at once, path unchanged.
void SetShortcutResolverEnabled(bool enabled);
bool ShortcutResolverEnabled();

}  // namespace vp
