// The file-drop block, the group on offer, drop effects and OLE error texts.
#include "fileops/drop_files.h"

#include <cstring>

#include "core/text.h"

namespace vp {
namespace {

// Writes the value as four bytes, low byte first, the byte order of the DROPFILES header fields.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Reads four bytes at `at` as a little-endian value by shifting in from the highest byte down; the
// caller must make sure at + 4 is within `in`.
uint32_t GetU32(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + size_t(i)]);
  return v;
}

// One UTF-16 code unit as two bytes, low byte first.
void PutUtf16(std::string& out, char16_t unit) {
  out += char(unit & 0xFF);
  out += char(unit >> 8);
}

// UTF-8 to UTF-16LE bytes; ill-formed bytes become U+FFFD.
void AppendUtf16(std::string& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    // The sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
    // gives 3, 11110xxx gives 4; a stray continuation byte or 0xF8 and above gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A bad lead byte, or a sequence cut off by the end of the text, yields one U+FFFD and
    // consumes one byte.
    if (len == 0 || i + len > s.size()) {
      ++i;
    } else {
      // Keeps the payload bits of the lead byte; each continuation byte then adds six bits.
      cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
      bool ok = true;
      for (size_t k = 1; k < len; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t >> 6) != 2) ok = false;
        cp = (cp << 6) | (t & 0x3F);
      }
      // Surrogate code points and values above U+10FFFF cannot be written as UTF-16, so they
      // become U+FFFD as well.
      if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
      // On a bad continuation only the lead byte is consumed, so the bytes after it are examined
      // again as new sequences.
      i += ok ? len : 1;
    }
    // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      PutUtf16(out, char16_t(0xD800 + (cp >> 10)));
      PutUtf16(out, char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      PutUtf16(out, char16_t(cp));
    }
  }
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Turns UTF-16 units into UTF-8, joining a high surrogate with the low surrogate that follows it.
std::string Utf8OfUnits(const std::vector<char16_t>& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    // A pair only counts when a low surrogate immediately follows; for example D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    AppendUtf8(out, u);
  }
  return out;
}

// A name that can be one item of a group: no separators, no stream or wildcard, no '|', no
// control characters, not "." or "..".
bool PlainName(std::string_view name) {
  // Only single bytes are tested, so UTF-8 names with non-ASCII characters pass.
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '|' || c == '"' || c == '<' ||
        c == '>')
      return false;
  return true;
}

// "C:\..." or "\\server\share\...".
bool FullPath(std::string_view path) {
  // A drive path needs a letter position, a colon and a backslash; "C:" or "C:x" alone do not
  // count.
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return true;
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

}  // namespace

// The block is the 20-byte header followed by each path as UTF-16 with its own zero unit, then one
// more zero unit that ends the list.
std::string PackDropFiles(const std::vector<std::string>& paths, int x, int y) {
  std::string block;
  PutU32(block, uint32_t(kDropFilesHeader));
  PutU32(block, uint32_t(x));
  PutU32(block, uint32_t(y));
  PutU32(block, 0);  // fNC
  PutU32(block, 1);  // fWide
  for (const std::string& p : paths) {
    AppendUtf16(block, p);
    PutUtf16(block, 0);
  }
  // The second zero after the last path closes the list; with no paths the block is just the
  // header and this one zero unit.
  PutUtf16(block, 0);
  return block;
}

std::optional<std::vector<std::string>> ReadDropFiles(std::string_view block) {
  // Less than a full header leaves no offset or wide flag to read.
  if (block.size() < kDropFilesHeader) return std::nullopt;
  size_t at = GetU32(block, 0);
  // The wide flag is the fifth header field, at byte 16.
  bool wide = GetU32(block, 16) != 0;
  // The offset must not point back into the header or past the end of the block.
  if (at < kDropFilesHeader || at > block.size()) return std::nullopt;
  std::vector<std::string> paths;
  if (wide) {
    std::vector<char16_t> units;
    for (;;) {
      // A list that runs off the end without its closing zero unit is rejected rather than
      // returned in part.
      if (at + 2 > block.size()) return std::nullopt;
      char16_t u = char16_t(static_cast<unsigned char>(block[at]) | (static_cast<unsigned char>(block[at + 1]) << 8));
      at += 2;
      if (u != 0) {
        units.push_back(u);
        continue;
      }
      // A zero right after a previous zero (or at the very start) ends the list; an empty list
      // therefore gives an empty vector, not nullopt.
      if (units.empty()) break;
      paths.push_back(Utf8OfUnits(units));
      units.clear();
    }
  } else {
    for (;;) {
      // Narrow names are copied byte for byte, with no code-page conversion.
      size_t end = block.find('\0', at);
      if (end == std::string_view::npos) return std::nullopt;
      if (end == at) break;
      paths.emplace_back(block.substr(at, end - at));
      at = end + 1;
    }
  }
  return paths;
}

// The folder is taken from the first full path whose name is plain; relative or odd paths before
// it are refused but do not stop a later path from setting it.
DroppedGroup GroupOfPaths(const std::vector<std::string>& paths) {
  DroppedGroup g;
  for (const std::string& path : paths) {
    SplitResult parts = SplitPath(path);
    // Checked before the test below, so the path that sets the folder is itself tested and, if it
    // passes, listed as an item.
    if (g.folder.empty() && FullPath(path) && PlainName(parts.name)) g.folder = parts.folder;
    // Besides folder and name, a path is refused when it holds "\..\" or "\.\" anywhere or a ':'
    // past the drive colon, which would name a stream.
    if (!g.folder.empty() && FullPath(path) && EqualsNoCase(parts.folder, g.folder) && PlainName(parts.name) &&
        path.find("\\..\\") == std::string::npos && path.find("\\.\\") == std::string::npos &&
        path.find(':', 2) == std::string::npos)
      g.names.push_back(parts.name);
    else
      g.refused.push_back(path);
  }
  return g;
}

bool IsOnOffer(const Offer& offer, std::string_view folder, std::string_view name) {
  // An offer with no items matches nothing, even in its own folder.
  if (offer.items.empty() || !EqualsNoCase(folder, offer.folder)) return false;
  for (const std::string& item : offer.items)
    if (item == name) return true;
  return false;
}

std::vector<std::string> OfferPaths(std::string_view folder, const std::vector<std::string>& items) {
  std::vector<std::string> paths;
  for (const std::string& item : items) paths.push_back(JoinPath(folder, item));
  return paths;
}

std::vector<std::string> DragOutItems(const std::vector<std::string>& entry_paths) {
  std::vector<std::string> items;
  for (const std::string& entry : entry_paths) {
    // With no '/', find gives npos and the whole entry path is taken; "dir/a.txt" gives "dir", and
    // "/x" gives an empty component that is skipped.
    std::string first = entry.substr(0, entry.find('/'));
    // A component that would lead out of the extraction folder is never offered.
    if (!PlainName(first)) continue;
    // Only a repeat of the previous item is dropped, so ["a/1", "b", "a/2"] yields a, b, a.
    if (!items.empty() && items.back() == first) continue;
    items.push_back(first);
  }
  return items;
}

unsigned DecideDropEffect(const DropSituation& s) {
  // No list under the cursor means there is nothing to drop onto.
  if (s.target_list == 0) return kEffectNone;
  constexpr int kFileList = 101, kContentList = 103;
  // Onto its own list, or onto the content list in mime mode, a drop is refused unless it lands on
  // a row that takes drops.
  if (!s.over_drop_row && (s.target_list == s.source_list || (s.target_list == kContentList && s.mime_mode)))
    return kEffectNone;
  unsigned effect;
  // Files from another program dropped on the file list with no key pressed are linked, not
  // copied.
  if (s.source_list == 0 && s.target_list == kFileList && !s.shift && !s.ctrl)
    effect = kEffectLink;
  else if (s.ctrl && s.shift)
    effect = kEffectLink;
  else if (s.ctrl)
    effect = kEffectCopy;
  else if (s.shift)
    effect = kEffectMove;
  else
    effect = kEffectCopy;
  // `allowed` is a bit mask; a chosen effect whose bit is clear is refused rather than replaced by
  // another effect.
  if (!(effect & s.allowed)) return kEffectNone;
  // The content list never takes a link, whichever way the link was chosen.
  if (effect == kEffectLink && s.target_list == kContentList) return kEffectNone;
  return effect;
}

std::string OleErrorText(uint32_t result) {
  struct Known {
    uint32_t code;
    const char* text;
  };
  static constexpr Known kKnown[] = {
      {0x8007000E, "out of memory"},
      {0x80070057, "invalid arg"},
      {0x800401D4, "can't close clipboard"},
      {0x800401D0, "can't open clipboard"},
      {0x800401D1, "can't empty existing clipboard content"},
      {0x8000FFFF, "unexpected error"},
      {0x80040068, "invalid lindex, only -1 is supported"},
      {0x80040064, "invalid value for pFormatetc"},
      {0x80040069, "invalid tymed value"},
      {0x8004006B, "invalid dwAspect value"},
      {0x80040005, "object application is not running"},
      {0x80030070, "error allocating the storage medium (full?)"},
      {0x00040101, "operation cancelled by user"},
      {0x00000001, "library already initialized"},
      {0x8004000E, "COMPOBJ.DLL is the wrong version for OLE2.DLL"},
      {0x80004001, "requested function not implemented"},
      {0x80040003, "OLE_E_ADVISENOTSUPPORTED"},
      {0x80004002, "requested interface not supported"},
  };
  // The two success codes need no message and give an empty text.
  if (result == 0 || result == 0x00040100) return {};  // S_OK, DRAGDROP_S_DROP
  for (const Known& k : kKnown)
    if (k.code == result) return k.text;
  // The code in decimal from the 19th character on.
  std::string text = "Some other error:                 ";
  // Cutting to 18 characters keeps "Some other error: " with exactly one blank before the number.
  text.resize(18);
  // The code is printed as signed, so an error code such as 0x80000000 appears as -2147483648.
  return text + std::to_string(int32_t(result));
}

}  // namespace vp
