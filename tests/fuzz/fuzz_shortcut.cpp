// libFuzzer target for the shortcut resolver: raw shortcut bytes against a made-up machine whose
// folders and files are decided by a hash of the path, so the paths the scan finds in the data
// exist or not as the input says.
//
// Input: four control bytes, then the shortcut's bytes.
//   byte 0: bit 0 a network memo, bit 1 a location buffer, bits 2-3 the shortcut's own path,
//           bit 4 shortcuts named inside read as the same bytes (a chain), else as missing
//   bytes 1-2: the seed of the machine's hash
//   byte 3: how many paths exist (1/8 .. 7/8)
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text.h"
#include "fileops/shortcut_resolver.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace vp;

class HashMachine : public ShortcutMachine {
 public:
  HashMachine(std::string link, std::string data, uint32_t seed, unsigned share, bool chain)
      : link_(std::move(link)), data_(std::move(data)), seed_(seed), share_(share), chain_(chain) {}

  std::optional<std::string> ReadHead(const std::string& path, size_t max_bytes) override {
    ++reads;
    if (!EqualsNoCase(path, link_) && !chain_) return std::nullopt;
    return data_.substr(0, max_bytes);
  }
  PathKind Probe(const std::string& path) override { return Kind(path); }
  bool EnterFolder(const std::string& folder) override {
    if (folder.empty() || folder.back() != '\\') fuzz::Violation("a folder test without its '\\'", folder);
    return Kind(folder) == PathKind::Folder;
  }
  void SetCurrentDrive(char letter) override {}

  // Case is ignored and trailing '\' too, as on Windows; "C:" is the drive "C:\", which is a
  // folder or missing; a server without a share name and the empty path are missing.
  PathKind Kind(std::string_view path) const {
    while (path.size() > 2 && path.back() == '\\') path.remove_suffix(1);
    const bool drive = path.size() == 2 && path[1] == ':';
    if (path.empty() || path == "\\\\" || (path.size() > 2 && path.substr(0, 2) == "\\\\" &&
                                           path.find('\\', 2) == std::string_view::npos))
      return PathKind::Missing;
    uint32_t h = 2166136261u ^ seed_;
    for (char c : ToLowerAscii(path)) h = (h ^ uint8_t(c)) * 16777619u;
    h ^= h >> 15;
    if ((h & 7) >= share_) return PathKind::Missing;
    return drive || (h >> 3) & 1 ? PathKind::Folder : PathKind::File;
  }

  int reads = 0;

 private:
  std::string link_, data_;
  uint32_t seed_;
  unsigned share_;
  bool chain_;
};

const char* const kLinks[] = {
    "C:\\Users\\me\\Desktop\\Target.lnk",
    "D:\\x.LNK",
    "\\\\server\\share\\folder\\Target.lnk",
    "Target.lnk",
};

bool IsFullPath(std::string_view s) {
  return (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') || (s.size() >= 3 && s[1] == ':' && s[2] == '\\');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t c0 = in.Byte();
  const uint32_t seed = in.U16();
  const unsigned share = 1 + in.Byte() % 7;
  const std::string link = kLinks[(c0 >> 2) & 3];
  HashMachine m(link, std::string(in.Rest()), seed, share, (c0 & 0x10) != 0);

  NetworkMemo memo;
  std::string location = "stale";
  std::string path = link;
  int r = ResolveShortcutWith(m, path, (c0 & 2) ? &location : nullptr, (c0 & 1) ? &memo : nullptr);
  if (r != 0 && r != 1) fuzz::Violation("result other than 0 or 1");
  if (m.reads > 64) fuzz::Violation("a chain of shortcuts is followed without end");
  if (memo.Text().size() > kNetworkMemoLimit) fuzz::Violation("the network memo outgrew its limit");
  if ((c0 & 2) && location == "stale") fuzz::Violation("the location buffer was not emptied");
  if (r == 1) {
    // A resolved shortcut names what exists: a folder with its '\', or a file.
    if (!IsFullPath(path)) fuzz::Violation("resolved to a path that is not full", path);
    const bool folder = path.back() == '\\';
    if (m.Kind(path) != (folder ? PathKind::Folder : PathKind::File))
      fuzz::Violation("resolved to what does not exist", path);
  }
  return 0;
}
