// libFuzzer target for the zip directory walk: every listing style, the content list or not, the
// install check, lookup mode, cancelling, comments into a description recorder, and navigation
// into a folder row of the first listing.
//
// Input: four control bytes, then the zip file's bytes.
//   byte 0: bits 0-2 the style (0, 'z', 'u', 'a', 'x'), bit 3 the second walk fills the list,
//           bit 4 an output buffer is passed, bit 5 lookup mode, bit 6 a description recorder,
//           bit 7 a cancel callback
//   byte 1: which folder row the second walk enters
//   byte 2: the lookup pattern's form; the poll on which the cancel callback says stop
//   byte 3: bit 0 the second walk is a move within the zip listed last (its directory is reused);
//           0xFF joins the zip's folder and name the Windows way (the open fails natively)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "tests/fuzz/fuzz_input.h"
#include "zip/entry_details.h"
#include "zip/zip_listing.h"

namespace {

using namespace vp;
using namespace vp::zip;

class Recorder : public CommentRecorder {
 public:
  std::string RecordComment(std::string_view name, std::string_view comment, bool record) override {
    std::string stored = StoredLineBreaks(comment);
    if (record && !stored.empty()) ++recorded;
    return stored;
  }
  size_t recorded = 0;
};

constexpr char kStyles[] = {0, kStyleFolder, kStyleAfterUnzip, kStyleFlat, kStyleCollect};

// What every listing promises, whatever the zip holds.
void Check(const DirectoryRequest& req, const ListingFlags& flags, const DirectoryListing& out) {
  if (!req.fill_list && !out.rows.empty()) fuzz::Violation("rows without a list to fill");
  if (req.LookupMode() && out.result == 1 && !out.rows.empty() && !req.fill_list)
    fuzz::Violation("lookup filled rows");
  if (!req.fill_list) return;
  for (size_t i = 1; i < out.rows.size(); ++i)
    if (DefaultRowBefore(out.rows[i].text, out.rows[i - 1].text))
      fuzz::Violation("rows out of order", out.rows[i].text);
  const bool folder_view = req.style != kStyleFlat;
  for (const ContentRow& r : out.rows) {
    const bool entry = r.kind == RowKind::Entry;
    if (!entry && r.kind != RowKind::EntryFolder) fuzz::Violation("a content row of another kind", r.text);
    // One folder level at a time: a row's text names no deeper level (refused names are shown as
    // they are stored).
    if (folder_view && !r.refused && r.text.find('/') != std::string::npos)
      fuzz::Violation("a folder view row spans folders", r.text);
    if (!entry && (r.text.size() < 2 || r.text.front() != '<' || r.text.back() != '>'))
      fuzz::Violation("a folder row without its brackets", r.text);
    const std::string detail = entry ? RowDetail(r.text, r.facts, r.lowered) : std::string();
    if (entry && detail.empty()) fuzz::Violation("an entry row without its detail", r.text);
    if (r.comment.size() > kCommentKept) fuzz::Violation("a comment over the kept length");
    if (r.comment.find_first_of("\r\n") != std::string::npos) fuzz::Violation("a comment with a line break");
    if (!detail.empty()) (void)DetailForInfoLine(detail);
  }
  const bool want_top = !req.dir_in_zip.empty() && !out.cancelled;
  if (want_top != !out.top_row.empty()) fuzz::Violation("top row", out.top_row);
  if (want_top && out.top_row != "<" + req.dir_in_zip + ">") fuzz::Violation("top row text", out.top_row);
}

DirectoryListing Walk(DirectoryRequest req, ListingFlags& flags, Recorder* rec, int cancel_after) {
  int polls = 0;
  CancelFn cancel;
  if (cancel_after >= 0) cancel = [&] { return ++polls > cancel_after; };
  // A cancel by the clock would make runs differ: the walk polls every few entries instead.
  if (cancel_after >= 0) req.poll_every_ms = 0;
  DirectoryListing out = WalkZipDirectory(req, flags, rec, {}, cancel);
  Check(req, flags, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz::ScratchFolder("listing");
  fuzz::Input in(data, size);
  const uint8_t c0 = in.Byte(), c1 = in.Byte(), c2 = in.Byte(), c3 = in.Byte();
  std::string_view zip = in.Rest();
  if (!fuzz::WriteFile(folder + "fuzz.zip", zip)) return 0;

  const char style = kStyles[(c0 & 7) % 5];
  Recorder recorder;
  Recorder* rec = (c0 & 0x40) ? &recorder : nullptr;
  const int cancel_after = (c0 & 0x80) ? int(c2 & 0x0F) : -1;
  ListingFlags flags;

  // The first walk lists the zip's top level.
  DirectoryRequest req;
  req.zip_name = "fuzz.zip";
  req.zip_folder = c3 == 0xFF ? folder.substr(0, folder.size() - 1) : folder;
  req.fill_list = true;
  req.style = style;
  req.want_output = (c0 & 0x10) != 0;
  DirectoryListing top = Walk(req, flags, rec, cancel_after);

  // The second walk enters a folder row of the first one (or the folder of an entry).
  std::vector<std::pair<std::string, bool>> folders;  // path, taken from a folder row
  for (const ContentRow& r : top.rows) {
    if (r.kind == RowKind::EntryFolder)
      folders.emplace_back(r.name, true);
    else if (size_t slash = r.name.rfind('/'); slash != std::string::npos && slash > 0)
      folders.emplace_back(r.name.substr(0, slash), false);
  }
  DirectoryRequest sub = req;
  sub.fill_list = (c0 & 0x08) != 0;
  sub.same_zip_folder_change = (c3 & 1) != 0;
  bool from_row = false;
  if (!folders.empty()) {
    const auto& [path, row] = folders[c1 % folders.size()];
    sub.dir_in_zip = path;
    from_row = row;
    if (style == kStyleCollect) sub.dir_in_zip += '/';
  }
  DirectoryListing inner = Walk(sub, flags, rec, cancel_after);
  // A folder row stands for an entry below it: entering it lists at least that entry's row.
  if (from_row && sub.fill_list && style != kStyleFlat && style != kStyleCollect && cancel_after < 0 &&
      !top.cancelled && !inner.cancelled && inner.rows.empty())
    fuzz::Violation("an entered folder row lists nothing", sub.dir_in_zip);

  // Lookup mode: a pattern made from a listed name.
  if (c0 & 0x20) {
    DirectoryRequest look = req;
    look.fill_list = false;
    std::string pattern = "*";
    if (!top.rows.empty()) {
      pattern = top.rows[c2 % top.rows.size()].name;
      if (pattern.empty()) pattern = "*";
      switch ((c2 >> 4) & 3) {
        case 1: pattern.back() = '*'; break;
        case 2: pattern.front() = '?'; break;
        case 3: pattern = "*" + pattern.substr(pattern.size() / 2); break;
        default: break;
      }
    }
    look.pattern = pattern;
    Walk(look, flags, rec, cancel_after);
  }
  return 0;
}
