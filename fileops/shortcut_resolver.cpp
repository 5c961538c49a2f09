#include "fileops/shortcut_resolver.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/text.h"

// How a shortcut file is read.  Its first bytes hold, after the fixed header, the target's item
// list, the target's stored location and the string data (relative path, working folder,
// arguments, icon), mostly as printable runs of single-byte text.  The scan walks those runs from
// the end of the data towards the start:
//   - a full path with an extension that exists is the link path;
//   - a path without extension (a folder, or a location) starts the pairing: the runs in front of
//     it are tried as the name, location or relative form of the target;
//   - link paths to programs and icons are only remembered, and the scan goes on;
//   - candidates are tested by entering them as the current directory, then as files.
// When the scan ends unresolved, the remembered program, untested combination, icon and
// location+name join are tried in that order, and once more with network paths considered.

namespace vp {
namespace {

constexpr size_t kFloor = 61;         // no run is taken from the fixed header below this offset
constexpr size_t kPairingFloor = 64;  // pairing ends on a run that starts below this offset
constexpr int kMaxChain = 8;          // shortcut to shortcut to ...: a cycle must end somewhere
constexpr int kStepBudget = 20000;    // runs read plus probes made, per resolution

bool Printable(uint8_t c) {
  return c >= 0x20 && c <= 0x7F;
}
bool IsNetworkPath(std::string_view s) {
  return s.size() >= 2 && s[0] == '\\' && s[1] == '\\';
}
bool IsDrivePath(std::string_view s) {
  return s.size() >= 3 && s[0] >= 'A' && s[0] <= 'z' && s[1] == ':' && s[2] == '\\';
}
bool IsFullPath(std::string_view s) {
  return IsNetworkPath(s) || IsDrivePath(s);
}
bool HasDot(std::string_view s) {
  return s.find('.') != std::string_view::npos;
}
bool Contains(std::string_view s, char c) {
  return s.find(c) != std::string_view::npos;
}

// An extension is a last '.' that is not part of "..".
bool HasExtension(std::string_view s) {
  size_t dot = s.rfind('.');
  return dot != std::string_view::npos && !(dot > 0 && s[dot - 1] == '.');
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '\\') s += '\\';
  return s;
}

std::string WithoutSlash(std::string_view s) {
  while (!s.empty() && s.back() == '\\') s.remove_suffix(1);
  return std::string(s);
}

// True when `folder` lies above `path` (not when they are the same).
bool IsAncestor(std::string_view folder, std::string_view path) {
  std::string f = WithoutSlash(folder), p = WithoutSlash(path);
  return p.size() > f.size() && StartsWithNoCase(p, f) && p[f.size()] == '\\';
}

bool Accepted(std::string_view path) {
  if (!EndsWithNoCase(path, "lnk")) return false;
  size_t cut = path.find_last_of("\\/:");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return base.empty() || base[0] != '_';
}

// The outcome of one step of the scan.
enum class Step {
  Resolved,    // result 1, path set
  Unresolved,  // result 0, decided now
  GoOn,        // the main scan goes on with the next run
  NotFound,    // the candidate failed; the pairing goes on
  End,         // the scan ends; the fallbacks follow
};

struct Run {
  std::string text;
  size_t start = 0;
};

class Resolver {
 public:
  Resolver(ShortcutMachine& m, std::string& path, std::string* location, NetworkMemo* memo, int depth)
      : m_(m), path_(path), location_(location), memo_(memo), depth_(depth) {}

  int Resolve();

 private:
  Step MainScan();
  Step Pair(std::string current, size_t pos);
  Step PairingRanOut(const std::string& current, size_t pos);
  Step TryCombination(const std::string& candidate, size_t pos);
  Step LinkPath(std::string link, size_t pos);
  Step Test(const std::string& candidate);

  std::optional<Run> Previous(size_t pos);
  std::string Take(size_t start, size_t end) const;
  PathKind Kind(const std::string& path);
  bool Exists(const std::string& path) { return Kind(path) != PathKind::Missing; }
  bool Spend() { return --budget_ > 0; }

  ShortcutMachine& m_;
  std::string& path_;
  std::string* location_;
  NetworkMemo* memo_;
  int depth_;

  std::string shortcut_;
  std::vector<uint8_t> buf_;  // the data plus two zero bytes
  size_t size_ = 0;
  bool second_pass_ = false;
  int budget_ = kStepBudget;

  std::string program_, icon_, untested_, first_location_, bare_name_;
  std::map<std::string, PathKind> kinds_;  // probe results of this resolution, by lower-case path
  std::set<std::string> failed_;           // candidates already tested in vain
};

int Resolver::Resolve() {
  if (!Accepted(path_)) return 0;
  shortcut_ = path_;
  if (location_) location_->clear();
  std::optional<std::string> data = m_.ReadHead(shortcut_, kShortcutReadLimit);
  if (!data || data->empty() || data->size() >= kShortcutReadLimit) return 0;
  size_ = data->size();
  buf_.assign(kShortcutReadLimit + 2, 0);
  std::copy(data->begin(), data->end(), buf_.begin());

  for (int pass = 0; pass < 2; ++pass) {
    second_pass_ = pass == 1;
    if (second_pass_ && location_) location_->clear();
    budget_ = kStepBudget;
    switch (MainScan()) {
      case Step::Resolved:
        return 1;
      case Step::Unresolved:
        return 0;
      default:
        break;
    }
    if (!program_.empty()) {
      path_ = program_;
      return 0;
    }
    if (!untested_.empty()) {
      std::string candidate = std::move(untested_);
      untested_.clear();
      Step s = Test(candidate);
      if (s == Step::Resolved) return 1;
      if (s == Step::Unresolved) return 0;
    }
    if (!icon_.empty()) {
      path_ = icon_;
      return 0;
    }
    if (!bare_name_.empty() && !first_location_.empty()) {
      std::string candidate = JoinPath(first_location_, bare_name_);
      bare_name_.clear();
      Step s = Test(candidate);
      if (s == Step::Resolved) return 1;
      if (s == Step::Unresolved) return 0;
    }
  }
  return 0;
}

// The run [start, end), cut to the 16-bit character count in front of it when that count is
// plausible: string data is stored as count + characters without a terminator, so a count byte
// that happens to be printable runs on at the end of the string before it.
std::string Resolver::Take(size_t start, size_t end) const {
  std::string s(buf_.begin() + start, buf_.begin() + end);
  if (start >= 2 && !Printable(buf_[start - 1])) {
    size_t count = buf_[start - 2] + 256u * buf_[start - 1];
    if (count > 0 && count < s.size() && (count > 5 || s[0] == '-')) s.resize(count);
  }
  return s;
}

// The printable run in front of `pos`, skipping the unprintable bytes between.
std::optional<Run> Resolver::Previous(size_t pos) {
  size_t i = pos;
  while (i > kFloor && !Printable(buf_[i - 1])) --i;
  if (i <= kFloor) return std::nullopt;
  size_t end = i;
  while (i > kFloor && Printable(buf_[i - 1])) --i;
  return Run{Take(i, end), i};
}

PathKind Resolver::Kind(const std::string& path) {
  // An unreachable network folder and everything below it is not probed again.
  if (memo_ && IsNetworkPath(path) && memo_->Covers(path)) return PathKind::Missing;
  std::string key = ToLowerAscii(path);
  auto it = kinds_.find(key);
  if (it != kinds_.end()) return it->second;
  --budget_;
  PathKind k = m_.Probe(path);
  kinds_[key] = k;
  return k;
}

Step Resolver::MainScan() {
  size_t end = size_;
  std::string following;  // the run after the current one in the data
  while (end > kFloor) {
    if (!Spend()) return Step::End;
    size_t start = end;
    while (start > kFloor && Printable(buf_[start - 1])) --start;
    std::string s = Take(start, end);
    end = start > kFloor ? start - 1 : kFloor;
    std::string after = std::move(following);
    following = s;

    if (s.size() < 5 || Contains(s, '{')) continue;  // short runs and class identifiers
    if (s[0] == '-') continue;                       // command-line arguments
    if (IsNetworkPath(s) && !second_pass_) continue;

    if (!HasExtension(s)) {
      if (!IsFullPath(s) && bare_name_.empty()) bare_name_ = s;
      if (!Contains(s, '\\')) continue;
      if (location_ && IsFullPath(s)) *location_ = s;
      // A share name is stored with the path below it (the common path suffix) right after it.
      if (IsNetworkPath(s) && !after.empty() && !IsFullPath(after) && after[0] != '-' && !Contains(after, '{')) {
        Step r = Test(JoinPath(s, after));
        if (r != Step::NotFound) return r;
      }
      Step r = Pair(s, start);
      if (r == Step::GoOn) continue;
      return r;
    }
    size_t dot = s.rfind('.');
    for (size_t i = dot + 1; i < s.size(); ++i)
      if (s[i] >= 'A' && s[i] <= 'Z') s[i] = char(s[i] - 'A' + 'a');
    // Existing folders count too: a folder's name may hold a dot.
    if (!IsFullPath(s) || !Exists(s)) continue;
    Step r = LinkPath(s, start);
    if (r == Step::NotFound) r = Pair(s, start);
    if (r == Step::GoOn) continue;
    return r;
  }
  return Step::End;
}

// Pairing: the runs in front of `current` name the target's location and name.
Step Resolver::Pair(std::string current, size_t pos) {
  std::string name;  // the first plain name met
  bool network_passed = false;
  // A full path that starts a pairing is a location too; the fallbacks may join it with a name.
  if (IsFullPath(current) && first_location_.empty()) first_location_ = current;
  size_t p = pos;
  while (true) {
    if (!Spend()) return Step::End;
    std::optional<Run> prev = Previous(p);
    if (!prev || prev->start < kPairingFloor) return PairingRanOut(current, p);
    p = prev->start;
    const std::string& ps = prev->text;

    if (IsFullPath(ps) && first_location_.empty()) first_location_ = ps;
    if (IsNetworkPath(ps) && !network_passed) {
      network_passed = true;
      continue;
    }
    if (ps.size() > 1 && ps.find_first_of("\\*#") == std::string::npos) {
      if (name.empty()) name = ps;
      continue;
    }
    if (Contains(current, '{') || (current[0] == '.' && !IsFullPath(ps))) continue;

    // A run that names an existing path in full (relative to the shortcut's own folder) is the
    // target itself, unless it is only a folder above the current string (the drive item of the
    // item list, say).
    std::string direct = ApplyRelativePath(ps, shortcut_);
    if (IsFullPath(direct) && !IsAncestor(direct, ApplyRelativePath(current, shortcut_)) && Exists(direct)) {
      Step r = LinkPath(direct, p);
      if (r != Step::NotFound) return r;
      continue;
    }

    std::string new_name = ApplyRelativePath(ps, current);
    if (!name.empty() && !(name.size() >= 2 && name[1] == ':')) {
      // A plain name was met: it goes into a drive path, the current string or else the new name.
      std::string drive = IsDrivePath(current) ? current : IsDrivePath(new_name) ? new_name : std::string();
      if (!drive.empty()) {
        current = WithSlash(drive);
        Step r = TryCombination(current + name, p);
        if (r != Step::NotFound) return r;
        continue;
      }
    }
    if (!HasDot(new_name) && Contains(new_name, '\\')) {
      // The new name is a folder: the longer of it and the current string is the link path.
      std::string link = ApplyRelativePath(current, shortcut_);
      if (link.size() < new_name.size()) link = WithSlash(new_name);
      Step r = LinkPath(link, p);
      if (r != Step::NotFound) return r;
      continue;
    }
    if (new_name.empty()) continue;
    bool name_exists = IsFullPath(new_name) && Exists(new_name);
    if (!name_exists) {
      if (!HasDot(new_name)) {
        Step r = LinkPath(WithSlash(current), p);
        if (r != Step::NotFound) return r;
        continue;
      }
      current = ApplyRelativePath(current, shortcut_);
      if (IsFullPath(current) && Kind(current) == PathKind::File) {
        path_ = current;
        return Step::Unresolved;
      }
      if (!IsFullPath(current)) continue;
    }
    Step r = TryCombination(name_exists ? new_name : WithSlash(current) + new_name, p);
    if (r != Step::NotFound) return r;
  }
}

// The runs in front are used up: the current string is taken as the link path on its own.
Step Resolver::PairingRanOut(const std::string& current, size_t pos) {
  std::string link = ApplyRelativePath(current, shortcut_);
  if (IsFullPath(link)) {
    Step r = LinkPath(link, pos);
    if (r != Step::NotFound) return r;
  }
  return Step::End;
}

Step Resolver::TryCombination(const std::string& candidate, size_t pos) {
  if (!Exists(candidate)) {
    if (untested_.empty()) untested_ = candidate;
    return Step::NotFound;
  }
  return Test(candidate);
}

Step Resolver::LinkPath(std::string link, size_t pos) {
  if (link.empty()) return Step::NotFound;
  if (!IsFullPath(link)) {
    if (link[0] == '.') return Pair(link, pos);
    // The run in front replaces it (a drive letter after a share name is a mapped drive).
    const std::string original = link;
    size_t p = pos;
    do {
      std::optional<Run> prev = Previous(p);
      if (!prev) break;
      p = prev->start;
      link = prev->text;
      if (link.size() == 2 && link[1] == ':') {
        std::optional<Run> share = Previous(p);
        if (share && IsNetworkPath(share->text)) {
          link = share->text + "\\" + original;
          p = share->start;
        }
      }
    } while (link.size() < 4 && p > kFloor);
    std::string_view tail = std::string_view(link).substr(link.size() < 4 ? 0 : link.size() - 4);
    if (!HasDot(tail)) return Pair(link, p);
    if (!IsFullPath(link)) return Step::End;
  }
  link = ApplyRelativePath(link, shortcut_);
  if (link.size() > 4 && (EndsWithNoCase(link, ".ico") || EndsWithNoCase(link, ".dll"))) {
    icon_ = link;
    return Step::GoOn;
  }
  if (EndsWithNoCase(link, ".exe")) {
    if (program_.empty()) program_ = link;
    return Step::GoOn;
  }
  return Test(link);
}

Step Resolver::Test(const std::string& candidate) {
  if (!IsFullPath(candidate)) return Step::NotFound;
  std::string key = ToLowerAscii(WithoutSlash(candidate));
  if (failed_.count(key)) return Step::NotFound;
  if (IsDrivePath(candidate)) m_.SetCurrentDrive(candidate[0]);
  std::string folder = WithSlash(candidate);
  if (memo_ && IsNetworkPath(folder) && memo_->Covers(folder)) return Step::NotFound;
  --budget_;
  if (m_.EnterFolder(folder)) {
    path_ = folder;
    return Step::Resolved;
  }
  std::string file = WithoutSlash(folder);
  if (Kind(file) == PathKind::File) {
    path_ = file;
    if (!EndsWithNoCase(file, "lnk") || depth_ >= kMaxChain) return Step::Resolved;
    // A shortcut to a shortcut: the inner resolution decides, and replaces the path.
    int inner = Resolver(m_, path_, nullptr, memo_, depth_ + 1).Resolve();
    return inner ? Step::Resolved : Step::Unresolved;
  }
  failed_.insert(key);
  if (memo_ && IsNetworkPath(file)) memo_->Add(file);
  return Step::NotFound;
}

}  // namespace

bool NetworkMemo::Covers(std::string_view path) const {
  std::string key = WithoutSlash(path);
  if (key.empty()) return false;
  std::string_view rest = list_;
  while (!rest.empty()) {
    size_t bar = rest.find('|');
    std::string_view item = rest.substr(0, bar);
    if (!item.empty() && (EqualsNoCase(item, key) || IsAncestor(item, key))) return true;
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return false;
}

void NetworkMemo::Add(std::string_view path) {
  std::string key = WithoutSlash(path);
  if (key.empty() || Covers(key)) return;
  if (list_.size() + key.size() + 1 > kNetworkMemoLimit) return;
  list_ += key;
  list_ += '|';
}

std::string ApplyRelativePath(std::string_view s, std::string_view base) {
  if (s.substr(0, 2) == ".\\") return JoinPath(FolderOf(base), s.substr(2));
  if (s.substr(0, 3) != "..\\" || base.size() < 2 || base[1] != ':') return std::string(s);
  const std::string_view original = s;
  size_t groups = 0;
  while (s.substr(0, 3) == "..\\") {
    ++groups;
    s.remove_prefix(3);
  }
  std::vector<size_t> slashes;
  for (size_t i = 0; i < base.size(); ++i)
    if (base[i] == '\\') slashes.push_back(i);
  if (slashes.empty()) return std::string(original);
  // Cut before the (groups+1)-th '\' from the end; climbing above the drive root stays there.
  size_t cut = slashes.size() > groups ? slashes[slashes.size() - 1 - groups] : slashes.front();
  std::string out(base.substr(0, cut));
  out += '\\';
  out += s;
  return out;
}

int ResolveShortcutWith(ShortcutMachine& machine, std::string& path, std::string* location, NetworkMemo* memo) {
  return Resolver(machine, path, location, memo, 0).Resolve();
}

}  // namespace vp
