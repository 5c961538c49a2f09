#include "tools/sfx/sfx_core.h"

#include <algorithm>

#include "core/text.h"
#include "fileops/split_merge.h"
#include "zip/directory.h"

namespace vp::sfx {
namespace {

// A little-endian field of `size` bytes at `off`; nullopt when the source ends first.
std::optional<uint64_t> Field(zip::ByteSource& src, uint64_t off, size_t size) {
  uint8_t b[8] = {};
  if (!src.ReadAt(off, b, size)) return std::nullopt;
  uint64_t v = 0;
  for (size_t i = size; i-- > 0;) v = (v << 8) | b[i];
  return v;
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && ToLowerAscii(std::string(s.substr(s.size() - tail.size()))) == tail;
}

}  // namespace

std::optional<uint64_t> ProgramImageEnd(zip::ByteSource& src) {
  char mz[2];
  if (!src.ReadAt(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return std::nullopt;
  auto pe = Field(src, 0x3c, 4);
  char sig[4];
  if (!pe || !src.ReadAt(*pe, sig, 4) || std::string_view(sig, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
  const uint64_t coff = *pe + 4;
  auto sections = Field(src, coff + 2, 2);
  auto symbols_at = Field(src, coff + 8, 4);
  auto symbols = Field(src, coff + 12, 4);
  auto optional_size = Field(src, coff + 16, 2);
  if (!sections || !symbols_at || !symbols || !optional_size) return std::nullopt;
  const uint64_t optional_at = coff + 20;
  uint64_t end = optional_at + *optional_size + *sections * 40;

  const uint64_t table = optional_at + *optional_size;
  for (uint64_t i = 0; i < *sections; ++i) {
    auto raw_size = Field(src, table + i * 40 + 16, 4);
    auto raw_at = Field(src, table + i * 40 + 20, 4);
    if (!raw_size || !raw_at) return std::nullopt;
    if (*raw_size) end = std::max(end, *raw_at + *raw_size);
  }
  // Builds without stripping keep a symbol table after the sections; its string table follows
  // it and starts with its own length.
  if (*symbols_at) {
    uint64_t strings_at = *symbols_at + *symbols * 18;
    auto strings = Field(src, strings_at, 4);
    end = std::max(end, strings_at + (strings && *strings >= 4 ? *strings : 0));
  }
  // The certificate table of a signed program is addressed by file position.
  auto magic = Field(src, optional_at, 2);
  if (magic && (*magic == 0x10b || *magic == 0x20b)) {
    const uint64_t dirs = optional_at + (*magic == 0x10b ? 96 : 112);
    auto count = Field(src, dirs - 4, 4);
    const uint64_t cert = dirs + 4 * 8;
    if (count && *count > 4 && cert + 8 <= optional_at + *optional_size) {
      auto at = Field(src, cert, 4);
      auto size = Field(src, cert + 4, 4);
      if (at && size && *at && *size) end = std::max(end, *at + *size);
    }
  }
  return end;
}

std::unique_ptr<JoinedSource> JoinedSource::Open(const std::vector<Piece>& pieces) {
  auto joined = std::unique_ptr<JoinedSource>(new JoinedSource);
  for (const Piece& p : pieces) {
    Slice s;
    s.src = zip::FileSource::Open(p.path);
    if (!s.src || s.src->Size() < p.from) return nullptr;
    s.from = p.from;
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
  auto it =
      std::upper_bound(slices_.begin(), slices_.end(), off, [](uint64_t o, const Slice& s) { return o < s.start; });
  if (it == slices_.begin()) return 0;
  for (--it; it != slices_.end() && done < n; ++it) {
    const uint64_t at = off + done;
    if (at >= it->start + it->size) continue;
    const size_t want = size_t(std::min<uint64_t>(n - done, it->start + it->size - at));
    const size_t got = it->src->ReadSome(it->from + (at - it->start), out + done, want);
    done += got;
    if (got < want) break;
  }
  return done;
}

bool JoinedSource::ReadAt(uint64_t off, void* buf, size_t n) {
  return ReadSome(off, buf, n) == n;
}

bool HoldsCompleteZip(zip::ByteSource& src) {
  return zip::ReadDirectoryIndex(src).status == zip::ReadStatus::kOk;
}

std::optional<std::string> AssemblerBase(std::string_view program_name) {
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
    std::string next = split::CountOn(numbered);
    if (next == numbered || next.ends_with("000")) return c;
    std::optional<uint64_t> size = size_of(next);
    if (!size) {
      c.missing = next;
      return c;
    }
    if (*size > *part_size) {
      c.too_large = next;
      return c;
    }
    c.names.push_back(next);
    numbered = std::move(next);
    last_size = *size;
  }
}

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
