#pragma once
// Sync of two sides: which of a pair of rows is newer, and which rows exist on one side only.
// The scan sets selections of the window's two lists and fills the sync dialog's two lists; it
// moves nothing.  It works on typed rows; no window is seen here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vp::sync {

// A comparison stamp, "YYYY MM/DD hh:mm:ss" (19 characters), and the uncompressed size.
struct RowStamp {
  std::string stamp;
  uint64_t size = 0;
};

// The stamp of DOS date and time words (seconds are even).
std::string StampOf(uint16_t dos_date, uint16_t dos_time);
// The stamp of a detail row "name - hh:mm:ss - mm/dd/yyyy - N bytes" (a zip entry's row goes on
// with " > M"); dashes inside the name do not matter.  nullopt when the row does not read so.
std::optional<RowStamp> StampOfDetailRow(std::string_view row);
// hours * 3600 + minutes * 60 + seconds of a stamp's last 8 characters.
int SecondsOfDay(std::string_view stamp);
// The two stamps' dates are a day apart (any day from the 28th counts as a month's last day).
bool AdjacentDays(std::string_view left, std::string_view right);
// > 0: left newer, < 0: right newer, 0: equal.  Times up to 5 seconds apart are equal, and so
// are times an hour apart (plus or minus 5 seconds), also across midnight of adjacent days.
int CompareStamps(std::string_view left, std::string_view right);

// Lower case of a UTF-8 name, for the letters of Latin, Greek and Cyrillic scripts; other bytes
// and invalid sequences are kept as they are.
std::string FoldCase(std::string_view utf8);
// The key a name is matched by: '/' read as '\', then FoldCase.  It is also how a left-only
// name is shown in the sync dialog.
std::string NameKey(std::string_view name);

// One row of a side.  Rows that are not comparable (folders, drives, the dot rows, special
// folders) never take part and are never selected.
struct SyncRow {
  std::string name;         // entries: the path with '/'; files: the name, or the relative path with '\'
  bool comparable = true;
};

enum class Mode {
  Zip,      // left: the entries of the zip shown; right: the working folder's files
  Folders,  // left: the zip folder's files; right: the working folder's files
};

struct ScanOptions {
  Mode mode = Mode::Zip;
  bool updated = false;        // compare the rows found on both sides
  bool added = false;          // select one-side rows in the lists instead of offering them
  bool duplicates = false;     // list the pairs of equal stamp and length instead
  bool consider_all = false;   // offer disregarded files too
  bool contains_zips = false;  // the zip holds .zip entries: .zip files of the folder are offered
  bool compare_contents = false;  // equal stamps: a CRC-32 difference still selects the newer side
};

struct ScanHooks {
  // Stamps of a left or right row, asked only for rows found on both sides when they are
  // compared.  nullopt on the left ends the scan (no detail row); on the right the left row is
  // taken as newer.
  std::function<std::optional<RowStamp>(size_t index)> left_stamp, right_stamp;
  // CRC-32 of a row's data, asked only with compare_contents for pairs of equal stamps and sizes.
  std::function<std::optional<uint32_t>(size_t index)> left_crc, right_crc;
  // The right file (its name as shown) is recorded as not to be offered.
  std::function<bool(std::string_view name)> disregarded;
  // Asked once per left row; true stops the scan.
  std::function<bool()> cancelled;
  // A pair with equal stamps and different sizes (the left row's name as shown, NameKey).
  std::function<void(std::string_view name)> size_mismatch;
};

struct ScanResult {
  enum class End { Done, Cancelled, NoDetailRow };
  End end = End::Done;
  std::vector<bool> left_selected, right_selected;  // the window's lists, one flag per row
  std::vector<size_t> new_left;   // left rows for the dialog's left list ("New in:" / "Dup in:")
  std::vector<size_t> new_right;  // right rows for the dialog's right list
  size_t no_detail = 0;           // End::NoDetailRow: the left row without a stamp
};

ScanResult Scan(const std::vector<SyncRow>& left, const std::vector<SyncRow>& right, const ScanOptions& options,
                const ScanHooks& hooks);

// Collapse of a sub-folder listing to its top level: every row holding '\' or '/' becomes the
// folder row of its first component and the later rows under that folder (case-insensitive) go;
// with keep_selection the folder row is selected when it or any row it replaced was.  A row that
// stays keeps `source`, the index it had before.
struct CollapseRow {
  std::string name;  // a path below the listed folder; a folder row's folder name
  bool selected = false;
  bool folder = false;
  size_t source = 0;
};
void Collapse(std::vector<CollapseRow>& rows, bool keep_selection);

}  // namespace vp::sync
