#pragma once
// The pane model: what a list shows, as typed rows (core/typed_row.h).  A side list shows each
// row's text and keeps the row's index as its item data; the content list keeps only the count and
// draws row i of its pane.  Commands learn what the user chose from the rows, never from the text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zip/zip_listing.h"

namespace vp::panes {

using vp::RowKind;
using PaneRow = vp::TypedRow;

// An entry row's detail row: "name - HH:MM:SS - MM/DD/YYYY - N bytes > M".
std::string RowDetail(const PaneRow& row);

struct Pane {
  std::vector<PaneRow> rows;
  std::string folder;  // the folder listed: on disk, or inside the zip ("" at its top)
  std::string zip;     // the content pane: the zip shown
  bool reading = false;  // a read is filling the pane: clicks on its rows are not acted on
};

// The rows of one folder level of a zip as the content list shows them: the row that leads up
// first (when `with_top_row` and the listing has one), then the listing's rows.
std::vector<PaneRow> ContentRows(const zip::DirectoryListing& listing, bool with_top_row);
// The same rows with the listing's row texts moved rather than copied (the listing's rows are left
// empty; its other fields stay).
std::vector<PaneRow> TakeContentRows(zip::DirectoryListing& listing, bool with_top_row);

// The folder inside the zip after choosing `row` in the content list (Ctrl or Shift held: no change);
// false when the row is no folder row.
bool NavigateToRow(std::string& dir_in_zip, const PaneRow& row, bool ctrl_down);

// The rows at `indexes` (out-of-range indexes are skipped).
std::vector<const PaneRow*> Selection(const Pane& pane, const std::vector<size_t>& indexes);

class DescriptionStore;

// Records the comments of the entry rows under the index each has in the list: `shown` rows of
// listing.rows were put into the list, after the top folder row when `top_row_shown`.
void RecordRowComments(DescriptionStore& descriptions, const zip::DirectoryListing& listing, size_t shown,
                       bool top_row_shown);
// Records the comments of the entry rows of a pane under their row index.
void RecordRowComments(DescriptionStore& descriptions, const std::vector<PaneRow>& rows);

// The walk of a zip folder level with its results delivered: the notices shown (through the
// message sink), the comments of the rows recorded in the description store (desctemp.ini, read
// by other programs) when a list is filled.
zip::DirectoryListing ListZipFolder(const zip::DirectoryRequest& req, zip::ListingFlags& flags,
                                    DescriptionStore* descriptions, const zip::RowOrderFn& row_order = {},
                                    const zip::CancelFn& cancel = {});
// Shows the notices of a listing through the message sink.
void ShowNotices(const zip::DirectoryListing& listing);

}  // namespace vp::panes
