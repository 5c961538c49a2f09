#pragma once
// The zip directory reader's walk: which rows the content list gets for a listing style and the
// zip's current folder, the detail rows, the install check, the entries below a folder (style 'x'), the
// lookup of a name pattern, comments into the description store, and every message of a read
// (returned as notices; the caller shows them).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/typed_row.h"
#include "zip/entry_details.h"

namespace vp::zip {

// Comments are kept to this many bytes.
inline constexpr size_t kCommentKept = 4095;

// Where the walk records the comments it meets (the description store of the panes).
class CommentRecorder {
 public:
  virtual ~CommentRecorder() = default;
  // The stored form of `comment`, which the comment field shows; recorded as the description of
  // `name` when `record` is set and it is not empty.
  virtual std::string RecordComment(std::string_view name, std::string_view comment, bool record) = 0;
};

// Listing styles; 0 is the folder view as well.
inline constexpr char kStyleFolder = 'z';
inline constexpr char kStyleAfterUnzip = 'u';
inline constexpr char kStyleFlat = 'a';
inline constexpr char kStyleCollect = 'x';

// Names of this many bytes or more stop the walk.
inline constexpr size_t kMaxEntryName = 2048;

// Flags other features read; one set for the process (ZipListingFlags()).
struct ListingFlags {
  bool contains_zips = false;  // a listed name looks like a zip (the sync dialog reads it)
  bool has_comments = false;   // an entry or the zip has a comment (self-extractors read it)
};
ListingFlags& ZipListingFlags();

struct DirectoryRequest {
  std::string zip_name;    // as in the zip list; caption of the long-name message
  std::string zip_folder;  // joined with the name by JoinPath
  bool fill_list = false;  // the content list is filled
  char style = 0;
  std::string dir_in_zip;    // the zip's current folder; for style 'x' with a trailing '/'
  bool want_output = false;  // the caller passed an output buffer
  std::string pattern;       // non-empty: lookup mode
  int poll_every_ms = 25;    // the cancel callback is polled when this long has passed (0: every few entries)
  // Moving to another folder of the zip listed last: its directory as read then serves while the
  // file keeps its size and time.  Every other read reads the directory again.
  bool same_zip_folder_change = false;
  bool LookupMode() const { return !pattern.empty(); }
};

// The content list's rows: entry rows (kind Entry; name is the entry's path in the zip) and
// folder rows (kind EntryFolder; name is the folder's path).
using ContentRow = vp::TypedRow;
using vp::RowKind;

// The detail row of an entry row, made when it is shown: "name - HH:MM:SS - MM/DD/YYYY - N bytes > M".
std::string RowDetail(std::string_view text, const EntryFacts& facts, bool lowered);

// A message of a read, for the user.
struct Notice {
  std::string text;
  std::string caption;
  unsigned flags = 0;
};

struct DirectoryListing {
  int result = 0;                            // 1 when the pattern matched an entry
  std::vector<ContentRow> rows;              // in list order, without the top folder row
  std::string top_row;                       // "<" + current folder + ">" for index 0, or ""
  std::string output;                        // "install.exe" / "setup.exe" / "" at the top level
  std::vector<std::string> collected;        // style 'x': the entries below the folder, as stored
  std::optional<std::string> comment_field;  // the last text given to the comment field
  bool cancelled = false;
  size_t entries_walked = 0;
  std::string damaged;  // why the directory is damaged; its readable entries are listed
  std::vector<Notice> notices;
};

// The message of a damaged directory, of which `readable` entries could be read.
std::string DamagedDirectoryText(std::string_view reason, size_t readable);

// Orders the rows as the list box does: true when row a goes before row b.  Rows are sorted stably.
using RowOrderFn = std::function<bool(std::string_view a, std::string_view b)>;
// Polled during the walk; true stops it.
using CancelFn = std::function<bool()>;

// The portable order: ASCII case folded, bytewise.
bool DefaultRowBefore(std::string_view a, std::string_view b);

// The walk of the zip directory reader.  Messages go to listing.notices; comments go to
// `descriptions` when given (descriptions in style 'u').  Entry rows carry their facts; the detail
// row is made from them when it is shown.
DirectoryListing WalkZipDirectory(const DirectoryRequest& req, ListingFlags& flags, CommentRecorder* descriptions,
                                  const RowOrderFn& row_order = {}, const CancelFn& cancel = {});

// A detail row as the info line shows it: ',' thousands separators in the size and the
// compressed size.
std::string DetailForInfoLine(std::string_view detail_row);

}  // namespace vp::zip
