#include "sync/sync_scan.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "core/text.h"

namespace vp::sync {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The decimal number at `pos` (digits only; 0 when there are none or `pos` is past the end).
int DecimalAt(std::string_view s, size_t pos) {
  int n = 0;
  for (; pos < s.size() && IsDigit(s[pos]); ++pos) n = n * 10 + (s[pos] - '0');
  return n;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// Splits a detail row's tail into words the way it was written: spaces skipped, then the text up
// to the given stop character.
class TailReader {
 public:
  explicit TailReader(std::string_view text) : text_(text) {}
  std::string_view Next(char stop) {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != stop) ++pos_;
    std::string_view word = text_.substr(start, pos_ - start);
    if (pos_ < text_.size()) ++pos_;  // the stop character itself
    return word;
  }
  std::string_view Rest() const { return text_.substr(pos_); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// "h:mm:ss" or "hh:mm:ss" -> "hh:mm:ss".
std::optional<std::string> ReadTime(std::string_view t) {
  std::string out(t);
  if (out.size() == 7) out.insert(out.begin(), '0');
  if (out.size() != 8 || out[2] != ':' || out[5] != ':') return std::nullopt;
  if (!AllDigits(std::string_view(out).substr(0, 2)) || !AllDigits(std::string_view(out).substr(3, 2)) ||
      !AllDigits(std::string_view(out).substr(6, 2)))
    return std::nullopt;
  return out;
}

// A month or day of one or two digits, as two.
std::optional<std::string> TwoDigits(std::string_view s) {
  if (s.empty() || s.size() > 2 || !AllDigits(s)) return std::nullopt;
  return s.size() == 1 ? "0" + std::string(s) : std::string(s);
}

// The size after the date: " - N bytes", digits possibly grouped with commas.
std::optional<uint64_t> ReadSize(std::string_view rest) {
  size_t pos = 0;
  while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '-')) ++pos;
  uint64_t n = 0;
  bool any = false;
  for (; pos < rest.size() && (IsDigit(rest[pos]) || rest[pos] == ','); ++pos) {
    if (rest[pos] == ',') continue;
    n = n * 10 + uint64_t(rest[pos] - '0');
    any = true;
  }
  if (!any) return std::nullopt;
  return n;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Lower case of one code point below U+0800 (every letter FoldCase changes lies there).
uint32_t LowerCodePoint(uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  if (cp >= 0x100 && cp <= 0x17F) {
    if (cp == 0x130) return 'i';   // capital I with dot above
    if (cp == 0x178) return 0xFF;  // capital Y with diaeresis
    // Three runs pair an odd capital with the even letter after it; the rest pair even with odd.
    // U+0131, U+0138, U+0149 and U+017F stand alone.
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp + 1 : cp;
    if (cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
    return (cp & 1) ? cp : cp + 1;
  }
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 0x20;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  return cp;
}

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// Files the shell keeps in folders; they are never copied either way.
bool IsShellFile(std::string_view name) {
  return Contains(name, "desktop.ini") || Contains(name, "Thumbs.db");
}

using KeyIndex = std::unordered_map<std::string, size_t>;

// NameKey -> first comparable row holding it.
KeyIndex IndexByKey(const std::vector<SyncRow>& rows) {
  KeyIndex index;
  index.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].comparable) index.emplace(NameKey(rows[i].name), i);
  return index;
}

template <class F, class... Args>
auto Ask(const F& hook, Args&&... args) -> decltype(hook(std::forward<Args>(args)...)) {
  if (!hook) return {};
  return hook(std::forward<Args>(args)...);
}

int Sign(int n) {
  return (n > 0) - (n < 0);
}

}  // namespace

std::string StampOf(uint16_t dos_date, uint16_t dos_time) {
  DosDateTime t = UnpackDos(dos_date, dos_time);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d %02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::optional<RowStamp> StampOfDetailRow(std::string_view row) {
  // The name may hold dashes of its own, so the fields are found from the end: the time follows
  // the third dash from the end (the size and the date follow the other two).
  size_t pos = row.size();
  int dashes = 0;
  while (pos > 0 && dashes < 3)
    if (row[--pos] == '-') ++dashes;
  if (dashes < 3) return std::nullopt;

  TailReader reader(row.substr(pos + 1));
  std::optional<std::string> time = ReadTime(reader.Next(' '));
  if (!time || reader.Next(' ') != "-") return std::nullopt;
  std::optional<std::string> month = TwoDigits(reader.Next('/'));
  std::optional<std::string> day = TwoDigits(reader.Next('/'));
  std::string_view year = reader.Next(' ');
  if (!month || !day || year.size() != 4 || !AllDigits(year)) return std::nullopt;
  std::optional<uint64_t> size = ReadSize(reader.Rest());
  if (!size) return std::nullopt;

  RowStamp out;
  out.stamp.reserve(19);
  out.stamp.append(year).append(" ").append(*month).append("/").append(*day).append(" ").append(*time);
  out.size = *size;
  return out;
}

int SecondsOfDay(std::string_view stamp) {
  std::string_view t = stamp.size() >= 8 ? stamp.substr(stamp.size() - 8) : stamp;
  return DecimalAt(t, 0) * 3600 + DecimalAt(t, 3) * 60 + DecimalAt(t, 6);
}

bool AdjacentDays(std::string_view left, std::string_view right) {
  if (left.size() < 10 || right.size() < 10) return false;
  int yl = DecimalAt(left, 0), ml = DecimalAt(left, 5), dl = DecimalAt(left, 8);
  int yr = DecimalAt(right, 0), mr = DecimalAt(right, 5), dr = DecimalAt(right, 8);
  if (yl == yr) {
    if (ml == mr) return std::abs(dl - dr) == 1;
    if (ml == mr + 1) return dl == 1 && dr >= 28;
    if (mr == ml + 1) return dr == 1 && dl >= 28;
    return false;
  }
  if (yl == yr + 1) return ml == 1 && mr == 12 && dl == 1 && dr == 31;
  if (yr == yl + 1) return mr == 1 && ml == 12 && dr == 1 && dl == 31;
  return false;
}

int CompareStamps(std::string_view left, std::string_view right) {
  int result = Sign(left.compare(right));
  if (result == 0) return 0;
  int tl = SecondsOfDay(left), tr = SecondsOfDay(right);
  int d = tl - tr;
  int ad = std::abs(d);
  if (left.substr(0, 10) == right.substr(0, 10)) {
    if (result > 0 && tl < tr + 5) result = 0;
    if (result < 0 && tl > tr - 5) result = 0;
    // A clock put forward or back an hour (daylight saving) leaves the times an hour apart.
    if (result != 0 && (ad <= 5 || std::abs(ad - 3600) <= 5)) result = 0;
  } else if (AdjacentDays(left, right) && (tl < 3600 || tr < 3600) && (ad <= 5 || std::abs(ad - 82800) <= 5)) {
    // The hour's shift carried one of the times over midnight.
    result = 0;
  }
  return result;
}

std::string FoldCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b >= 'A' && b <= 'Z') {
      out += char(b + 0x20);
      continue;
    }
    // Every letter that changes is ASCII or a two-byte sequence (lead C2..DF).  Bytes of longer
    // sequences are continuation bytes or leads E0 and up, so they, and any invalid byte, are
    // copied as they are.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < utf8.size()) {
      auto c = static_cast<unsigned char>(utf8[i + 1]);
      if ((c & 0xC0) == 0x80) {
        AppendUtf8(out, LowerCodePoint(uint32_t(b & 0x1F) << 6 | (c & 0x3F)));
        ++i;
        continue;
      }
    }
    out += char(b);
  }
  return out;
}

std::string NameKey(std::string_view name) {
  std::string slashed(name);
  for (char& c : slashed)
    if (c == '/') c = '\\';
  return FoldCase(slashed);
}

ScanResult Scan(const std::vector<SyncRow>& left, const std::vector<SyncRow>& right, const ScanOptions& options,
                const ScanHooks& hooks) {
  ScanResult r;
  r.left_selected.assign(left.size(), false);
  r.right_selected.assign(right.size(), false);
  for (size_t j = 0; j < right.size(); ++j) r.right_selected[j] = right[j].comparable && !IsShellFile(right[j].name);

  const bool dups = options.duplicates;
  const KeyIndex right_index = IndexByKey(right);

  for (size_t i = 0; i < left.size(); ++i) {
    if (hooks.cancelled && hooks.cancelled()) {
      r.end = ScanResult::End::Cancelled;
      return r;
    }
    if (!left[i].comparable) continue;

    auto found = right_index.find(NameKey(left[i].name));
    if (found == right_index.end()) {
      if (dups) continue;
      if (options.added)
        r.left_selected[i] = true;
      else
        r.new_left.push_back(i);
      continue;
    }
    const size_t j = found->second;
    if (!options.updated && !dups) {
      r.right_selected[j] = false;
      continue;
    }

    std::optional<RowStamp> rs = Ask(hooks.right_stamp, j);
    std::optional<RowStamp> ls = Ask(hooks.left_stamp, i);
    if (!ls) {
      r.end = ScanResult::End::NoDetailRow;
      r.no_detail = i;
      return r;
    }

    int cmp = rs ? CompareStamps(ls->stamp, rs->stamp) : 1;
    if (cmp == 0) {
      if (ls->size != rs->size) {
        if (hooks.size_mismatch) hooks.size_mismatch(NameKey(left[i].name));
      } else if (options.compare_contents && !dups) {
        std::optional<uint32_t> lc = Ask(hooks.left_crc, i);
        std::optional<uint32_t> rc = lc ? Ask(hooks.right_crc, j) : std::nullopt;
        // Same stamp, different data: the stamp that reads later decides.
        if (lc && rc && *lc != *rc) cmp = ls->stamp.compare(rs->stamp) > 0 ? 1 : -1;
      }
    }

    if (cmp > 0) {
      if (!dups) {
        r.right_selected[j] = false;
        r.left_selected[i] = true;
      }
    } else if (cmp == 0) {
      r.right_selected[j] = false;
      if (dups) {
        r.new_left.push_back(i);
        r.new_right.push_back(j);
      }
    }
    // cmp < 0: the right row stays as it is.
  }

  if (dups) {
    r.right_selected.assign(right.size(), false);
    return r;
  }
  if (options.added) return r;

  // Right rows still selected and absent on the left are offered rather than copied.
  const KeyIndex left_index = IndexByKey(left);
  for (size_t j = 0; j < right.size(); ++j) {
    if (!r.right_selected[j]) continue;
    const std::string& name = right[j].name;
    if (left_index.count(NameKey(name))) continue;
    r.right_selected[j] = false;
    if (!options.consider_all && hooks.disregarded && hooks.disregarded(name)) continue;
    if (options.mode == Mode::Zip && !options.contains_zips &&
        (EndsWithNoCase(name, ".zip") || EndsWithNoCase(name, ".nasa")))
      continue;
    if (IsShellFile(name)) continue;
    r.new_right.push_back(j);
  }
  return r;
}

void Collapse(std::vector<CollapseRow>& rows, bool keep_selection) {
  std::vector<CollapseRow> out;
  out.reserve(rows.size());
  std::unordered_map<std::string, size_t> folder_rows;  // folded folder name -> its row in `out`
  for (size_t i = 0; i < rows.size(); ++i) {
    CollapseRow& row = rows[i];
    size_t sep = row.folder ? std::string::npos : row.name.find_first_of("\\/");
    if (sep == std::string::npos) {
      row.source = i;
      out.push_back(std::move(row));
      continue;
    }
    // A later row starts with "folder\" exactly when its first component is the folder.
    std::string folder = row.name.substr(0, sep);
    auto [it, first] = folder_rows.emplace(FoldCase(folder), out.size());
    if (first) {
      out.push_back({folder, keep_selection && row.selected, true, i});
    } else if (keep_selection && row.selected) {
      out[it->second].selected = true;
    }
  }
  rows = std::move(out);
}

}  // namespace vp::sync
