/*
 * Turns the names given to zip into disk paths paired with entry names. CollectSources handles
 * wildcards in the last component by listing that folder, sorting the matches and recursing on
 * each one. A plain name is resolved against base_dir through DiskPath and named through
 * EntryNameFor. A folder is added as a folder entry and, with recurse, walked by AddTree. Each
 * walked tree is sorted by entry name before it is appended, so the result does not depend on the
 * order in which the directory is iterated.
 */
#include "zip/source_files.h"
#include "zip/u8path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "zip/wildcard.h"

namespace fs = std::filesystem;

namespace vp::zip {
namespace {

std::string Slashes(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

// An empty first part returns the second unchanged; otherwise one '/' is inserted only when it is
// missing, so Join("a/", "b") and Join("a", "b") both give "a/b".
std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  std::string r(a);
  if (r.back() != '/') r += '/';
  r += b;
  return r;
}

#ifdef _WIN32
// Used only when wildcards are matched against names listed on disk.
constexpr bool kFoldCase = true;
#else
constexpr bool kFoldCase = false;
#endif

void AddTree(const fs::path& root, const std::string& root_entry, const SourceOptions& o,
             std::vector<SourceFile>& out) {
  std::error_code ec;
  // Unreadable subfolders are skipped; any other iteration error ends the loop quietly, keeping
  // what was found so far.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  std::vector<SourceFile> found;
  const size_t root_len = U8String(root).size();
  for (; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& de = *it;
    // The iterator's paths start with the root as given; what follows is the relative path.
    std::string full = U8String(de.path());
    // Example: root "src" and path "src\lib\x.c" start with skip at 3, step over the separator,
    // and give rel "lib/x.c".
    size_t skip = root_len;
    while (skip < full.size() && (full[skip] == '/' || full[skip] == '\\')) ++skip;
    std::string rel = Slashes(std::string_view(full).substr(skip));
    std::error_code ec2;
    bool dir = de.is_directory(ec2);
    if (dir) {
      // With junk_paths every file lands at the top level, so folders get no entries.
      if (o.folder_entries && !o.junk_paths) found.push_back({U8String(de.path()), Join(root_entry, rel) + "/", true});
    } else if (de.is_regular_file(ec2)) {
      std::string name = o.junk_paths ? U8String(U8Path(rel).filename()) : Join(root_entry, rel);
      if (o.junk_paths && !o.folder_in_zip.empty()) name = Join(o.folder_in_zip, name);
      found.push_back({U8String(de.path()), name, false});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.entry_name < b.entry_name; });
  out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

// Example: "C:\a\..\b.txt" becomes "/a/../b.txt", which splits into "", "a", ".." and "b.txt" and
// gives "a/b.txt"; ".." is dropped, not resolved. Because the loop runs while i <= size, the part
// after the last '/' is still handled.
std::string EntryNameFor(std::string_view given, bool junk_paths, std::string_view folder_in_zip) {
  std::string s = Slashes(given);
  if (s.size() >= 2 && s[1] == ':') s.erase(0, 2);
  std::string out;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    if (!part.empty() && part != "." && part != "..") {
      if (junk_paths)
        out = part;
      else
        out = Join(out, part);
    }
    i = j + 1;
  }
  std::string folder = Slashes(folder_in_zip);
  while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder.empty() ? out : Join(folder, out);
}

std::string DiskPath(std::string_view base_dir, std::string_view name) {
#ifdef _WIN32
  fs::path p = U8Path(name);
#else
  // Names come from a Windows program: '\' separates folders here too.
  fs::path p = U8Path(Slashes(name));
#endif
  // A name with an empty base_dir, or one that is already absolute, is returned without joining.
  if (p.is_absolute() || base_dir.empty()) return U8String(p);
#ifdef _WIN32
  // On Windows a drive-relative name like "C:x" or a rooted one like "\x" is not absolute, yet it
  // must not be joined to base_dir either.
  if (p.has_root_name() || p.has_root_directory()) return U8String(p);
#endif
  return U8String(U8Path(base_dir) / p);
}

bool CollectSources(std::string_view given, const SourceOptions& o, std::vector<SourceFile>& out) {
  std::string name = std::string(given);
  std::string slashed = Slashes(name);
  size_t cut = slashed.rfind('/');
  std::string last = cut == std::string::npos ? slashed : slashed.substr(cut + 1);
  std::error_code ec;
  if (HasWildcards(last)) {
    // Slashes keeps the string's length, so the cut found in the slashed copy also splits the
    // original name.
    std::string dir_part = cut == std::string::npos ? std::string() : name.substr(0, cut);
    fs::path dir = U8Path(DiskPath(o.base_dir, dir_part.empty() ? "." : dir_part));
    bool any = false;
    std::vector<std::string> matches;
    // A listing error ends the scan, so an unreadable folder counts as no match.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (WildMatch(last, U8String(it->path().filename()), kFoldCase))
        matches.push_back(U8String(it->path().filename()));
    std::sort(matches.begin(), matches.end());
    // Each match goes through the full path again, so a matching folder is handled like a named
    // one; any comes last so that every match is collected.
    for (const std::string& m : matches) any = CollectSources(dir_part.empty() ? m : dir_part + "/" + m, o, out) || any;
    return any;
  }
  fs::path p = U8Path(DiskPath(o.base_dir, name));
  fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st)) return false;
  std::string entry = EntryNameFor(name, o.junk_paths, o.folder_in_zip);
  if (fs::is_directory(st)) {
    // When every component is dropped (for example "."), entry is just folder_in_zip, and that
    // gets no folder entry of its own.
    if (o.folder_entries && !o.junk_paths && !entry.empty() && entry != o.folder_in_zip)
      out.push_back({U8String(p), entry + "/", true});
    if (o.recurse) AddTree(p, o.junk_paths ? std::string() : entry, o, out);
    return true;
  }
  // A file whose name reduces to nothing is reported as not matched rather than added with an
  // empty name.
  if (entry.empty()) return false;
  out.push_back({U8String(p), entry, false});
  return true;
}

}  // namespace vp::zip
