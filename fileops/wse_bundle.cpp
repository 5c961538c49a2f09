/*
 * Builds and reads the parts of a self-expanding program. PeImageEnd finds where the stub's PE
 * image ends, SplitAppended separates the run-parameter line that follows it from the payload, and
 * ParseRunParameters and SplitCommand break that line into program, arguments and options.
 * BundleRecordHeader writes each file's record and ReadBundle reads the records back, with
 * SafeBundleName turning recorded names into relative paths.
 */
#include "fileops/wse_bundle.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"

namespace vp::wse {
namespace {

void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Little-endian value of `bytes` bytes at `at`; nothing when the data is too short.
std::optional<uint64_t> GetLe(std::string_view data, uint64_t at, int bytes) {
  // Comparing the remaining length instead of at + bytes keeps the test free of overflow.
  if (at > data.size() || data.size() - at < uint64_t(bytes)) return std::nullopt;
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(data[at + i]);
  return v;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The record header is the name's length plus 29 bytes: one NUL, three 8-byte times and a 4-byte
// size.
std::string BundleRecordHeader(std::string_view name, const BundleTimes& times, uint32_t size) {
  std::string out(name);
  out.push_back('\0');
  PutLe(out, times.creation, 8);
  PutLe(out, times.last_access, 8);
  PutLe(out, times.last_write, 8);
  PutLe(out, size, 4);
  return out;
}

std::optional<uint64_t> PeImageEnd(const ReadAtFn& read_at) {
  // A little-endian field of `size` bytes; nothing when the file ends first.
  auto field = [&](uint64_t at, size_t size) -> std::optional<uint64_t> {
    unsigned char b[8] = {};
    if (!read_at(at, b, size)) return std::nullopt;
    uint64_t v = 0;
    for (size_t i = size; i-- > 0;) v = v << 8 | b[i];
    return v;
  };
  char mz[2];
  // The DOS header must start with "MZ", and its field at 0x3C gives the offset of the "PE\0\0"
  // signature.
  if (!read_at(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return std::nullopt;
  const auto pe = field(0x3C, 4);
  char sig[4];
  if (!pe || !read_at(*pe, sig, 4) || std::string_view(sig, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
  const uint64_t coff = *pe + 4;
  // The COFF header gives the section count at +2, the symbol table offset at +8, the symbol count
  // at +12 and the optional header size at +16.
  const auto sections = field(coff + 2, 2), symbols_at = field(coff + 8, 4), symbols = field(coff + 12, 4),
             optional_size = field(coff + 16, 2);
  const uint64_t opt = coff + 20;
  const auto magic = field(opt, 2);
  // 0x10B is a PE32 optional header and 0x20B is PE32+. Any other magic is refused.
  if (!sections || !symbols_at || !symbols || !optional_size || !magic || (*magic != 0x10B && *magic != 0x20B))
    return std::nullopt;
  const bool plus = *magic == 0x20B;
  // The section table follows the optional header. Each entry is 40 bytes, with raw size at +16
  // and raw offset at +20.
  const uint64_t table = opt + *optional_size;
  uint64_t end = table + *sections * 40;
  for (uint64_t i = 0; i < *sections; ++i) {
    const auto raw_size = field(table + i * 40 + 16, 4), raw_at = field(table + i * 40 + 20, 4);
    if (!raw_size || !raw_at) return std::nullopt;
    // A section without raw data is skipped, since its raw offset need not point into the file.
    if (*raw_size) end = std::max(end, *raw_at + *raw_size);
  }
  // The certificate table's address is a file offset, not a memory address.
  const uint64_t dirs_at = opt + (plus ? 112 : 96);
  // The count of data directories sits just before the first directory. The certificate table is
  // the fifth entry, so the count must exceed 4 and the entry must lie inside the optional header.
  const auto dirs = field(dirs_at - 4, 4);
  if (dirs && *dirs > 4 && dirs_at + 5 * 8 <= table) {
    const auto cert_at = field(dirs_at + 4 * 8, 4), cert_size = field(dirs_at + 4 * 8 + 4, 4);
    if (cert_at && cert_size && *cert_at && *cert_size) end = std::max(end, *cert_at + *cert_size);
  }
  // A symbol table left by the linker, then the string table whose first 4 bytes give its size.
  if (*symbols_at) {
    // Symbols are 18 bytes each. A string table size below 4 is not counted, leaving the end at
    // the start of the string table.
    const uint64_t strings_at = *symbols_at + *symbols * 18;
    const auto strings = field(strings_at, 4);
    end = std::max(end, strings_at + (strings && *strings >= 4 ? *strings : 0));
  }
  return end;
}

std::optional<uint64_t> PeImageEnd(std::string_view file) {
  return PeImageEnd([file](uint64_t offset, void* buffer, size_t size) {
    // The remaining-length comparison keeps reads past the end from overflowing.
    if (offset > file.size() || file.size() - offset < size) return false;
    std::memcpy(buffer, file.data() + offset, size);
    return true;
  });
}

std::optional<Appended> SplitAppended(std::string_view after_image) {
  const size_t nul = after_image.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  // payload_offset points past the NUL. Text with no NUL gives nothing.
  return Appended{std::string(after_image.substr(0, nul)), nul + 1};
}

// "setup.exe /q, auto" gives program "setup.exe /q", skip_prompt set and no second program. "x,"
// also sets skip_prompt, with an empty second program.
RunParameters ParseRunParameters(std::string_view line) {
  RunParameters r;
  const size_t comma = line.find(',');
  r.program = std::string(Trim(line.substr(0, comma)));
  if (comma != std::string_view::npos) {
    r.skip_prompt = true;
    std::string_view second = Trim(line.substr(comma + 1));
    if (!EqualsNoCase(second, "auto")) r.second = std::string(second);
  }
  return r;
}

CommandParts SplitCommand(std::string_view text) {
  text = Trim(text);
  CommandParts c;
  size_t end;
  if (!text.empty() && text.front() == '"') {
    end = text.find('"', 1);
    // An unclosed quote takes the rest of the text as the program. "\"a b.exe\" -x" gives program
    // "a b.exe" and arguments "-x".
    c.program = std::string(text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    end = end == std::string_view::npos ? text.size() : end + 1;
  } else {
    end = std::min(text.find_first_of(" \t"), text.size());
    c.program = std::string(text.substr(0, end));
  }
  c.arguments = std::string(Trim(text.substr(end)));
  return c;
}

std::string SafeBundleName(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/') return {};
  std::string out;
  size_t start = 0;
  // Using <= lets the last component be read after the final separator. A trailing or doubled
  // separator gives an empty component, and the name is refused.
  while (start <= name.size()) {
    size_t stop = std::min(name.find_first_of("\\/", start), name.size());
    std::string_view part = name.substr(start, stop - start);
    if (part.empty() || part == "." || part == ".." || IsDeviceName(part)) return {};
    for (char c : part)
      if (IsUnsafeNameChar(static_cast<unsigned char>(c))) return {};
    // The platform drops trailing dots and blanks, so "..." or ". ." would name a parent.
    if (part.find_first_not_of(". ") == std::string_view::npos) return {};
    // Both separators are read, but only '\' is written: "sub/file.txt" becomes "sub\file.txt".
    if (!out.empty()) out.push_back('\\');
    out.append(part);
    start = stop + 1;
  }
  return out;
}

bool ReadBundle(std::string_view bundle, std::vector<BundleEntry>& out, std::string& error) {
  out.clear();
  size_t at = 0;
  for (;;) {
    // The end marker is looked for only where a record would start, so the records must lie back
    // to back.
    if (bundle.substr(at, kBundleEnd.size()) == kBundleEnd) return true;
    const size_t nul = bundle.find('\0', at);
    if (nul == std::string_view::npos) {
      error = at == bundle.size() ? "the end marker is missing" : "a record is cut short";
      return false;
    }
    BundleEntry e;
    e.name = std::string(bundle.substr(at, nul - at));
    const size_t fixed = nul + 1;
    // 28 bytes are three 8-byte times and the 4-byte size. fixed never passes the size, since the
    // NUL was found inside the bundle.
    if (bundle.size() - fixed < 28) {
      error = "the record of " + e.name + " is cut short";
      return false;
    }
    // These reads cannot fail after the 28-byte check.
    e.times = {*GetLe(bundle, fixed, 8), *GetLe(bundle, fixed + 8, 8), *GetLe(bundle, fixed + 16, 8)};
    const uint64_t size = *GetLe(bundle, fixed + 24, 4);
    const size_t data_at = fixed + 28;
    if (size > bundle.size() - data_at) {
      error = "the data of " + e.name + " is cut short";
      return false;
    }
    // The entry's data views the caller's bundle and is valid only as long as the bundle is.
    e.data = bundle.substr(data_at, size);
    out.push_back(std::move(e));
    at = data_at + size;
  }
}

}  // namespace vp::wse
