/*
 * Helpers of the self-extracting program: where the program image ends, reading several part files
 * as one byte source, checking a numbered set of parts, and parsing options. JoinedSource::Open
 * lays its pieces end to end, each skipping its first `from` bytes. ReadSome finds the piece
 * holding an offset by binary search and continues across pieces. CheckParts adds parts one at a
 * time and asks the caller's holds_zip after each, so it stops at the shortest set that holds a
 * complete zip.
 */
#include "tools/sfx/sfx_core.h"

#include <algorithm>

#include "core/text.h"
#include "fileops/split_merge.h"
#include "fileops/wse_bundle.h"
#include "zip/directory.h"

namespace vp::sfx {

std::optional<uint64_t> ProgramImageEnd(zip::ByteSource& src) {
  return wse::PeImageEnd([&src](uint64_t offset, void* buffer, size_t size) { return src.ReadAt(offset, buffer, size); });
}

std::unique_ptr<JoinedSource> JoinedSource::Open(const std::vector<Piece>& pieces) {
  auto joined = std::unique_ptr<JoinedSource>(new JoinedSource);
  for (const Piece& p : pieces) {
    Slice s;
    s.src = zip::FileSource::Open(p.path);
    // Fails when any piece cannot be opened or is shorter than the bytes it skips.
    if (!s.src || s.src->Size() < p.from) return nullptr;
    s.from = p.from;
    // start is the running total, so slices stay sorted by start, as the search in ReadSome needs.
    s.start = joined->size_;
    s.size = s.src->Size() - p.from;
    joined->size_ += s.size;
    joined->slices_.push_back(std::move(s));
  }
  return joined;
}

size_t JoinedSource::ReadSome(uint64_t off, void* buf, size_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  size_t done = 0;
  // upper_bound finds the first slice starting after off, and the one before it holds off. With
  // slices starting at 0 and 100, off 150 reads from byte 50 of the second slice.
  auto it =
      std::upper_bound(slices_.begin(), slices_.end(), off, [](uint64_t o, const Slice& s) { return o < s.start; });
  if (it == slices_.begin()) return 0;
  for (--it; it != slices_.end() && done < n; ++it) {
    const uint64_t at = off + done;
    // Skips empty slices, whose range ends where the next one starts.
    if (at >= it->start + it->size) continue;
    const size_t want = size_t(std::min<uint64_t>(n - done, it->start + it->size - at));
    const size_t got = it->src->ReadSome(it->from + (at - it->start), out + done, want);
    done += got;
    // A short read from one part ends the whole read, so the result never has a gap.
    if (got < want) break;
  }
  return done;
}

bool JoinedSource::ReadAt(uint64_t off, void* buf, size_t n) {
  // Succeeds only when all n bytes were read.
  return ReadSome(off, buf, n) == n;
}

bool HoldsCompleteZip(zip::ByteSource& src) {
  return zip::ReadDirectoryIndex(src).status == zip::ReadStatus::kOk;
}

std::optional<std::string> AssemblerBase(std::string_view program_name) {
  // The name must end in ".001.exe", ignoring case, with something before it. "a.001.exe" gives
  // "a".
  if (!EndsWithNoCase(program_name, ".001.exe") || program_name.size() == 8) return std::nullopt;
  return std::string(program_name.substr(0, program_name.size() - 8));
}

PartsCheck CheckParts(std::string_view first, const std::function<std::optional<uint64_t>(const std::string&)>& size_of,
                      const std::function<bool(const std::vector<std::string>&)>& holds_zip) {
  PartsCheck c;
  std::optional<std::string> base = AssemblerBase(first);
  std::optional<uint64_t> part_size = size_of(std::string(first));
  if (!base || !part_size) return c;
  c.names.push_back(std::string(first));
  std::string numbered = *base + ".001";
  uint64_t last_size = *part_size;
  for (;;) {
    if (holds_zip(c.names)) {
      c.complete = true;
      return c;
    }
    // A part shorter than the first is the last one: the zip in front of it is cut or damaged.
    if (last_size < *part_size) return c;
    // The search stops when CountOn returns the name unchanged or a number ending in "000".
    std::string next = split::CountOn(numbered);
    if (next == numbered || next.ends_with("000")) return c;
    std::optional<uint64_t> size = size_of(next);
    if (!size) {
      c.missing = next;
      return c;
    }
    // A later part larger than the first cannot belong to the set.
    if (*size > *part_size) {
      c.too_large = next;
      return c;
    }
    c.names.push_back(next);
    numbered = std::move(next);
    last_size = *size;
  }
}

// "C:\x\a.zip.exe" gives "C:\x\a", since ".exe" is removed before ".zip". "C:\x\.exe" leaves
// "C:\x\", which becomes "C:\x\extracted".
std::string DefaultExtractFolder(std::string_view program_path) {
  std::string folder(program_path);
  for (std::string_view ext : {".exe", ".zip"})
    if (EndsWithNoCase(folder, ext)) folder.resize(folder.size() - ext.size());
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':') folder += "extracted";
  return folder;
}

std::string DescribeContents(uint64_t files, uint64_t bytes) {
  return WithThousands(files) + (files == 1 ? " file, " : " files, ") + WithThousands(bytes) +
         (bytes == 1 ? " byte" : " bytes");
}

// Letters may be combined after one dash, as in "-oy". -d takes the rest of its item, or else the
// next argument, and ends the item. On the first bad item, error is set and the options parsed so
// far are returned.
Options ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  error.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') {
      error = "unexpected argument: " + a;
      return o;
    }
    for (size_t k = 1; k < a.size(); ++k) {
      switch (a[k]) {
        case 'o':
          o.overwrite = true;
          break;
        case 'y':
        case 's':
          o.at_once = true;
          break;
        case 'q':
          o.quiet = true;
          break;
        case 'd':
          if (k + 1 < a.size()) {
            o.folder = a.substr(k + 1);
          } else if (i + 1 < args.size()) {
            o.folder = args[++i];
          } else {
            error = "option -d needs a folder";
            return o;
          }
          k = a.size();
          break;
        default:
          error = "unknown option -" + std::string(1, a[k]);
          return o;
      }
    }
  }
  return o;
}

}  // namespace vp::sfx
