#include "zip/zip_listing.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "core/messages.h"
#include "core/name_match.h"
#include "core/text.h"
#include "zip/directory.h"
#include "zip/entry_details.h"
#include "zip/path_safety.h"
#include "zip/u8path.h"

namespace vp::zip {
namespace {

constexpr std::string_view kNoDirectoryText =
    "If this is a single downloaded file, you may need to obtain a fresh copy.  If it is multi-disk use "
    "Archive|Merge to create a single file on your hard drive";
constexpr std::string_view kNoDirectoryCaption = "Zipfile directory not found";
constexpr std::string_view kLongNameText = "Zip file contains a file name over 2048 characters, aborting.";
constexpr std::string_view kOpenFailedText = "Unable to Open File";

// The walk looks at the clock every so many entries and polls the cancel callback (which pumps the
// window's messages, tens of microseconds each time) once the request's interval has passed since
// the walk began or since the last poll: the window stays live without the polls costing more
// than the walk, and a small zip is read without any.
constexpr size_t kClockEvery = 256;

class SparsePoll {
 public:
  SparsePoll(const CancelFn& cancel, int every_ms) : cancel_(cancel), every_(every_ms) {}
  bool operator()() {
    if (!cancel_) return false;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < every_) return false;
    last_ = now;
    return cancel_();
  }

 private:
  const CancelFn& cancel_;
  std::chrono::milliseconds every_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The file is the folder joined with the name; a folder that already ends in '/' (a path of the
// portable build) gets no '\'.
std::string ZipFilePath(std::string_view folder, std::string_view name) {
  if (!folder.empty() && folder.back() == '/') return std::string(folder) + std::string(name);
  return JoinPath(folder, name);
}

bool LooksLikeZip(std::string_view lower_name) {
  return lower_name.find(".zip") != std::string_view::npos || IsZipName(lower_name);
}

void SortRows(std::vector<ContentRow>& rows, const RowOrderFn& row_order) {
  const RowOrderFn& before = row_order ? row_order : RowOrderFn(DefaultRowBefore);
  auto less = [&](const ContentRow& a, const ContentRow& b) { return before(a.text, b.text); };
  // Writers mostly store entries in order already.
  if (std::is_sorted(rows.begin(), rows.end(), less)) return;
  std::stable_sort(rows.begin(), rows.end(), less);
}

// Whether a name may differ from its form on disk: a component that is empty, starts with '.' or
// ends in a dot or blank, a backslash, a ':', a control character.  Most names are plain.
bool NeedsPathCheck(std::string_view name) {
  if (name.empty() || name[0] == '/') return true;
  bool component_start = true;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == '\\' || c == ':') return true;
    if (c == '/') {
      if (component_start && i + 1 < name.size()) return true;  // "a//b"
      if (i > 0 && (name[i - 1] == '.' || name[i - 1] == ' ')) return true;
      component_start = true;
      continue;
    }
    if (component_start && c == '.') return true;
    component_start = false;
  }
  return name.back() == '.' || name.back() == ' ';
}

// Rows of one entry in the folder views; `name` is the entry's path as extraction writes it,
// `stored` its name in the zip.  Returns the row's name (the lower-cased base name) when the entry
// gets a row of its own.
std::optional<std::string> FolderViewRows(std::string_view name, std::string_view stored, std::string_view cur,
                                          DirectoryListing& out, std::unordered_set<std::string>& folder_rows,
                                          ListingFlags& flags) {
  if (name.empty() || name == "/") return std::nullopt;
  // A folder stored as an entry of its own ("empty/") is a folder row even with nothing below it.
  const bool folder_entry = name.back() == '/';
  size_t slash = folder_entry ? name.size() - 1 : name.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  bool below =
      folder.substr(0, cur.size()) == cur && (cur.empty() || folder.size() == cur.size() || folder[cur.size()] == '/');
  if (below && !EqualsNoCase(folder, cur)) {
    std::string_view rest = folder.substr(cur.empty() ? 0 : std::min(folder.size(), cur.size() + 1));
    std::string_view sub = rest.substr(0, rest.find('/'));
    std::string row(1, '<');
    row.append(sub).push_back('>');
    if (folder_rows.insert(ToLowerAscii(row)).second) {
      std::string path(folder.substr(0, size_t(sub.data() + sub.size() - folder.data())));
      out.rows.push_back(ContentRow{RowKind::EntryFolder, std::move(path), row});
    }
  }
  if (folder_entry || !EqualsNoCase(folder, cur)) return std::nullopt;
  out.rows.push_back(ContentRow{RowKind::Entry, std::string(stored), std::string(base)});
  std::string lower = ToLowerAscii(base);
  if (LooksLikeZip(lower)) flags.contains_zips = true;
  return lower;
}

// The directory of the zip listed last: moving between the folders of a big zip reads it once.
// Only a folder change reuses it, and only while the file keeps its size and time (a time the
// platform may keep in whole seconds), so a zip rewritten in the same second is still read anew
// when it is opened or listed after a job.
struct CachedIndex {
  std::string path;
  uint64_t size = 0;
  std::filesystem::file_time_type written{};
  std::shared_ptr<const DirectoryIndex> index;
};

CachedIndex& IndexCache() {
  static CachedIndex cache;
  return cache;
}

std::shared_ptr<const DirectoryIndex> ReadIndex(const std::string& path, bool reuse, const ProgressFn& progress) {
  std::error_code ec;
  std::filesystem::path p = U8Path(path);
  uint64_t size = std::filesystem::file_size(p, ec);
  std::filesystem::file_time_type written{};
  if (!ec) written = std::filesystem::last_write_time(p, ec);
  CachedIndex& cache = IndexCache();
  if (reuse && !ec && cache.index && cache.path == path && cache.size == size && cache.written == written)
    return cache.index;
  auto index = std::make_shared<const DirectoryIndex>(ReadDirectoryIndex(path, progress));
  if (!ec && index->status != ReadStatus::kCancelled && index->status != ReadStatus::kOpenFailed)
    cache = {path, size, written, index};
  else
    cache = {};
  return index;
}

}  // namespace

std::string DamagedDirectoryText(std::string_view reason, size_t readable) {
  return "The directory of this zip is damaged: " + std::string(reason) + ".\n" +
         (readable ? "The " + std::to_string(readable) + " entries that could be read are listed.  "
                   : std::string("No entry could be read.  ")) +
         "Archive|Fix can repair the zip.";
}

ListingFlags& ZipListingFlags() {
  static ListingFlags flags;
  return flags;
}

bool DefaultRowBefore(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

DirectoryListing WalkZipDirectory(const DirectoryRequest& req, ListingFlags& flags, CommentRecorder* descriptions,
                                  const RowOrderFn& row_order, const CancelFn& cancel) {
  DirectoryListing out;
  const bool lookup = req.LookupMode();
  const std::string& cur = req.dir_in_zip;
  flags.contains_zips = false;
  if (req.fill_list) flags.has_comments = false;
  const std::string path = ZipFilePath(req.zip_folder, req.zip_name);
  SparsePoll poll(cancel, req.poll_every_ms);
  std::shared_ptr<const DirectoryIndex> index =
      ReadIndex(path, req.same_zip_folder_change, [&](uint64_t, uint64_t) { return !poll(); });
  const DirectoryIndex& read = *index;
  if (read.status == ReadStatus::kOpenFailed) {
    out.notices.push_back({std::string(kOpenFailedText), path, kMsgIconExclamation});
    return out;
  }
  if (read.status == ReadStatus::kNoDirectory && !lookup)
    out.notices.push_back({std::string(kNoDirectoryText), std::string(kNoDirectoryCaption), kMsgIconExclamation});
  if (read.status == ReadStatus::kDamaged && !lookup) {
    out.damaged = read.message;
    out.notices.push_back(
        {DamagedDirectoryText(read.message, read.entries.size()), req.zip_name, kMsgIconExclamation});
  }

  const std::vector<IndexEntry>& entries = read.entries;
  const bool flat = req.style == kStyleFlat;
  const bool record = req.style == kStyleAfterUnzip;
  std::unordered_set<std::string> folder_rows;
  bool walk_done = read.status == ReadStatus::kOk;
  out.cancelled = read.status == ReadStatus::kCancelled;
  if (req.fill_list) {
    // Room for a row an entry: memory reserved and never touched costs nothing, while a vector that
    // grows by doubling copies its rows into fresh memory again and again (each new page a fault,
    // which is what a big listing mostly costs).
    out.rows.reserve(entries.size() + 1);
  }
  for (size_t i = 0; i < entries.size() && !out.cancelled; ++i) {
    if (i % kClockEvery == 0 && poll()) {
      out.cancelled = true;
      break;
    }
    const IndexEntry& e = entries[i];
    ++out.entries_walked;
    if (e.raw_name_len >= kMaxEntryName) {
      out.notices.push_back({std::string(kLongNameText), req.zip_name, kMsgIconStop});
      walk_done = false;
      break;
    }
    const std::string_view name = read.Name(e);
    if (lookup && NameMatch(name, req.pattern)) {
      out.result = 1;
      return out;
    }
    // Rows show where extraction puts an entry: "./" and empty components dropped; a name that
    // would leave the target folder is listed as it is stored, marked, and never as a folder.
    std::string placed;
    std::string refused;
    if (NeedsPathCheck(name)) {
      SafePath safe = CheckEntryPath(name);
      if (safe.ok)
        placed = safe.relative + (name.back() == '/' || name.back() == '\\' ? "/" : "");
      else
        refused = safe.reason;
    }
    const std::string_view at = placed.empty() ? name : std::string_view(placed);
    if (req.style == kStyleCollect && refused.empty() && at.compare(0, cur.size(), cur) == 0)
      out.collected.emplace_back(name);
    std::optional<std::string> row_name;
    if (req.fill_list) {
      if (req.want_output && req.style != kStyleCollect) {
        if (EqualsNoCase(name, "install.exe"))
          out.output = "install.exe";
        else if (EqualsNoCase(name, "setup.exe"))
          out.output = "setup.exe";
      }
      if (!refused.empty()) {
        // At the top level (and in the flat view) only, not in every folder.
        if (flat || cur.empty()) {
          std::string text = std::string(name) + " (refused: " + refused + ")";
          out.rows.push_back(ContentRow{RowKind::Entry, std::string(name), std::move(text), {}, {}, true});
          row_name = out.rows.back().text;
        }
      } else if (flat) {
        out.rows.push_back(ContentRow{RowKind::Entry, std::string(name), std::string(at)});
        row_name = std::string(at);
      } else {
        row_name = FolderViewRows(at, name, cur, out, folder_rows, flags);
      }
      if (row_name) {
        // The detail row is made when it is asked for: most rows of a big listing never are.
        ContentRow& row = out.rows.back();
        row.facts = e.facts;
        row.lowered = !flat && refused.empty();
      }
    }
    std::string_view comment = read.Comment(e).substr(0, kCommentKept);
    if (!comment.empty()) flags.has_comments = true;
    std::string shown = descriptions ? descriptions->RecordComment(name, comment, record) : StoredLineBreaks(comment);
    if (row_name) out.rows.back().comment = shown;
    out.comment_field = std::move(shown);
  }

  if (walk_done && !out.cancelled && !lookup) {
    std::string_view comment = std::string_view(read.comment).substr(0, kCommentKept);
    if (!comment.empty()) flags.has_comments = true;
    out.comment_field =
        descriptions ? descriptions->RecordComment(req.zip_name, comment, record) : StoredLineBreaks(comment);
  }
  if (req.fill_list) {
    // Room reserved for a row an entry that a folder view did not use is given back.
    if (out.rows.capacity() > 2 * (out.rows.size() + 1)) {
      std::vector<ContentRow> fitted;
      fitted.reserve(out.rows.size() + 1);
      std::move(out.rows.begin(), out.rows.end(), std::back_inserter(fitted));
      out.rows = std::move(fitted);
    }
    SortRows(out.rows, row_order);
    if (!cur.empty() && !out.cancelled) out.top_row = "<" + cur + ">";
  }
  return out;
}

std::string RowDetail(std::string_view text, const EntryFacts& facts, bool lowered) {
  return EntryDetailRow(lowered ? ToLowerAscii(text) : std::string(text), facts);
}

namespace {

// Replaces the run of digits that ends just before `end` by its form with thousands separators;
// returns the position where the run began.
size_t GroupDigitsBefore(std::string& s, size_t end) {
  size_t begin = end;
  while (begin > 0 && s[begin - 1] >= '0' && s[begin - 1] <= '9') --begin;
  if (begin == end || end - begin > 20) return begin;
  uint64_t n = std::stoull(s.substr(begin, end - begin));
  s.replace(begin, end - begin, WithThousands(n));
  return begin;
}

}  // namespace

std::string DetailForInfoLine(std::string_view detail_row) {
  std::string s(detail_row);
  size_t bytes_end = s.size();
  size_t arrow = s.rfind(" > ");
  if (arrow != std::string::npos && arrow + 3 < s.size() &&
      s.find_first_not_of("0123456789", arrow + 3) == std::string::npos) {
    GroupDigitsBefore(s, s.size());
    bytes_end = arrow;
  }
  constexpr std::string_view kBytes = " bytes";
  if (bytes_end >= kBytes.size() && std::string_view(s).substr(bytes_end - kBytes.size(), kBytes.size()) == kBytes)
    GroupDigitsBefore(s, bytes_end - kBytes.size());
  return s;
}

}  // namespace vp::zip
