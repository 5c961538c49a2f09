/*
 * Turns one folder level of a zip listing into the rows a pane shows, and works out what choosing
 * a row does. ContentRows copies the listing's rows and TakeContentRows moves them; both put the
 * row that leads up first when asked and the listing has one. RecordRowComments stores entry
 * comments under the index each row has in the list, so a shown top row shifts every index by one.
 * ListZipFolder walks the folder, shows its notices, and records comments only when the request
 * fills a list, a store is given and the walk's result is 0.
 */
#include "panes/pane.h"

#include <algorithm>

#include "core/messages.h"
#include "core/text.h"
#include "panes/description_store.h"

namespace vp::panes {

namespace {

// The row that leads up one level: "<folder>" for the folder inside the zip.
PaneRow TopRow(const zip::DirectoryListing& listing) {
  // Built from top_row twice, once whole and once with its first and last characters cut off, so
  // "<docs>" also gives "docs"; callers reach this only when top_row is not empty.
  return {RowKind::Parent, listing.top_row.substr(1, listing.top_row.size() - 2), listing.top_row};
}

}  // namespace

std::vector<PaneRow> ContentRows(const zip::DirectoryListing& listing, bool with_top_row) {
  std::vector<PaneRow> rows;
  // One extra slot keeps the top row from forcing a second allocation.
  rows.reserve(listing.rows.size() + 1);
  if (with_top_row && !listing.top_row.empty()) rows.push_back(TopRow(listing));
  rows.insert(rows.end(), listing.rows.begin(), listing.rows.end());
  return rows;
}

std::vector<PaneRow> TakeContentRows(zip::DirectoryListing& listing, bool with_top_row) {
  // The listing's rows are the pane's rows: they move as a whole, with room for the top row left
  // by the walk.
  std::vector<PaneRow> rows = std::move(listing.rows);
  // A moved-from vector is valid but unspecified, so clear makes the listing's rows certainly
  // empty.
  listing.rows.clear();
  // Inserting at the front shifts every row by one: listing row i becomes pane row i+1.
  if (with_top_row && !listing.top_row.empty()) rows.insert(rows.begin(), TopRow(listing));
  return rows;
}

std::string RowDetail(const PaneRow& row) {
  return zip::RowDetail(row.text, row.facts, row.lowered);
}

bool NavigateToRow(std::string& dir_in_zip, const PaneRow& row, bool ctrl_down) {
  // With Ctrl held nothing changes and the result is false.
  if (ctrl_down) return false;
  if (row.kind == RowKind::Parent) {
    // The last "/"-separated part is dropped: "a/b/c" becomes "a/b", and "a" with no slash becomes
    // "", the zip's top.
    size_t slash = dir_in_zip.rfind('/');
    dir_in_zip.resize(slash == std::string::npos ? 0 : slash);
    return true;
  }
  if (row.kind != RowKind::EntryFolder) return false;
  // The folder row's name replaces the folder rather than being appended to it.
  dir_in_zip = BoundedCopy(row.name);
  return true;
}

std::vector<const PaneRow*> Selection(const Pane& pane, const std::vector<size_t>& indexes) {
  std::vector<const PaneRow*> rows;
  rows.reserve(indexes.size());
  // Indexes past the end are skipped and a repeated index gives the same pointer twice; the
  // pointers stay valid only while pane.rows is unchanged.
  for (size_t i : indexes)
    if (i < pane.rows.size()) rows.push_back(&pane.rows[i]);
  return rows;
}

void RecordRowComments(DescriptionStore& descriptions, const zip::DirectoryListing& listing, size_t shown,
                       bool top_row_shown) {
  std::vector<std::pair<size_t, std::string>> rows;
  // A count above the listing's size records only the rows that exist.
  shown = std::min(shown, listing.rows.size());
  // Only Entry rows are recorded, empty comments included; with the top row shown, listing rows
  // 0..2 go under indexes 1..3.
  for (size_t i = 0; i < shown; ++i)
    if (listing.rows[i].kind == RowKind::Entry) rows.emplace_back(i + (top_row_shown ? 1 : 0), listing.rows[i].comment);
  descriptions.WriteRowComments(rows);
}

void RecordRowComments(DescriptionStore& descriptions, const std::vector<PaneRow>& rows) {
  std::vector<std::pair<size_t, std::string>> comments;
  // Pane rows already hold any top row, so each index is used as it is; entries with no comment
  // are skipped.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].kind == RowKind::Entry && !rows[i].comment.empty()) comments.emplace_back(i, rows[i].comment);
  descriptions.WriteRowComments(comments);
}

void ShowNotices(const zip::DirectoryListing& listing) {
  // Each notice goes to ShowMessage in listing order.
  for (const zip::Notice& n : listing.notices) ShowMessage(n.text, n.caption, n.flags);
}

zip::DirectoryListing ListZipFolder(const zip::DirectoryRequest& req, zip::ListingFlags& flags,
                                    DescriptionStore* descriptions, const zip::RowOrderFn& row_order,
                                    const zip::CancelFn& cancel) {
  zip::DirectoryListing listing = zip::WalkZipDirectory(req, flags, descriptions, row_order, cancel);
  ShowNotices(listing);
  // The whole listing counts as shown, with the top row counted whenever the listing has one.
  if (req.fill_list && descriptions && listing.result == 0)
    RecordRowComments(*descriptions, listing, listing.rows.size(), !listing.top_row.empty());
  return listing;
}

}  // namespace vp::panes
