#pragma once
// The side lists: filling them from a folder, opening folder entries, the path combos, drawing the
// entries of the three lists and the info line of the file list.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/drop_files.h"
#include "panes/pane.h"
#include "sync/clone_rules.h"

namespace vp {

// Folders of the user read once from the registry (the desktop, documents, favorites, the mail
// store and the address book).
using SpecialFolders = clone::SpecialFolders;
const SpecialFolders& Specials();

// Empties list `list_id` of `hwnd` and fills it with the files of `folder` matching the
// comma-separated `filter`, its sub-folders, the drives and the special folders.  Returns false
// when Escape stopped the listing.
bool FillList(HWND hwnd, int list_id, const std::string& folder, std::string_view filter);
// The pane of side list `list_id` (IDC_FILELIST or IDC_ZIPLIST): its rows as FillList made them.
panes::Pane& SidePane(int list_id);
// Shows `rows` in side list `list_id` in the list's order, as the pane of that list (a sub-folder
// sync shows the files of a whole tree this way).
void ShowSideRows(HWND hwnd, int list_id, const std::string& folder, std::vector<panes::PaneRow> rows);
// The rows selected in side list `list_id`, in list order.  The side lists keep no texts of their
// own (LBS_NODATA): row i of the list is row i of its pane.
std::vector<const panes::PaneRow*> SelectedSideRows(HWND hwnd, int list_id);
// The first selected file row of the zip list that names a zip, by its name ("" when none).  After
// a sub-folder sync the rows name files by their path below the zip folder.
std::string SelectedZipRow(HWND hwnd);
// Row `index` of side list `list` (IDC_FILELIST or IDC_ZIPLIST of the main window), or null.
const panes::PaneRow* SideRowAt(HWND list, int index);
// The index of the file row named `name` in a side list, else of the folder row of that name
// (ASCII case ignored, as the list box's own search does), or LB_ERR.
LRESULT FindNamedRow(HWND list, const std::string& name);
// The index of the row of `kind` named `name` in a side list (ASCII case ignored unless
// `exact_case`), or LB_ERR.
LRESULT FindSideRow(HWND list, panes::RowKind kind, const std::string& name, bool exact_case = false);
// Removes row `index` from a side list and its pane.
void RemoveSideRow(HWND list, int index);
// What the lists mark on their rows for the clipboard and drag-and-drop: the group on offer (the
// copy or cut icon) and the row a drag rests on.  The window wires them.
struct RowMarks {
  std::function<const Offer&()> offer;
  std::function<int(int list_id)> drop_row;  // -1 when no drag rests on a row of the list
};
RowMarks& ListRowMarks();

// Row `index` of any of the three lists of the main window (the content list's from the content
// pane), or null.
const panes::PaneRow* PaneRowAt(HWND list, int index);

// The folder a click on the selected folder entry of `list_id` leads to, or nullopt when the
// selection is no folder entry (or Shift or Ctrl is held).  `folder` is the side's current folder.
std::optional<std::string> OpenEntryTarget(HWND hwnd, int list_id, const std::string& folder);
// The nearest folder, from `path` upwards, that can be made current ("" when none).
std::string NearestEnterableFolder(std::string path);
// When `folder` holds "target.lnk" and the user agrees to follow it, the link's folder.
std::optional<std::string> FollowFolderShortcut(const std::string& folder);

// Fills path combo `combo_id` (110 working side, 111 zip side) for `path`.
void SetPathCombo(HWND hwnd, int combo_id, const std::string& path);

// Opening a drive entry clears its skip flag (and forgets the cached free space of A:).
void ForgetDriveState(char letter);

// Folder-size mode of the file list.
enum class SizeView {
  Off = 0,     // names only
  Sizes = 1,   // each row's size at its right, in the list's order (the printed list)
  BySize = 2,  // largest first, folder trees summed
  ByDate = 3,  // newest first
};
SizeView FolderSizeMode();
// Sets the mode; Off also gives the file list its normal column width back.  The caller lists again.
void SetFolderSizeMode(HWND hwnd, SizeView mode);
// Size of a folder tree in thousands of bytes; Escape held
// down stops the count with "Operation aborted.".
int64_t FolderSizeKB(HWND hwnd, const std::string& folder);
// Sizes of the listed entries, kept for the run and written to vpwsizes.ini by SaveFolderSizes.
// Files and folders are kept by name (case ignored).
void RecordEntrySize(std::string_view name, uint64_t bytes, uint32_t write_high);
void RecordFolderSize(HWND hwnd, const std::string& folder, const std::string& name);
void SaveFolderSizes();
// The value a row is sorted by in modes 2 (size) and 3 (date); largest first.
int64_t SortValue(const panes::PaneRow& row);
// The text drawn at the right of row `index`: the column header on the first row.
std::string FolderSizeText(int index, const panes::PaneRow& row, const std::string& folder);
// Widens the file list's column to `needed` + 8 once per mode and posts a refresh.
void WidenFileColumn(HWND list, int needed);

// The platform's file dialog: kind 's' saves (asking before overwriting), 'f' chooses a folder
// (result: the folder), any other kind opens one file.  The current folder is kept.  False when
// nothing was chosen.
bool CommonFileDialog(char kind, HWND owner, std::string& result, const std::string& start_folder,
                      const std::string& start_name = "");

// The row of side list `list_id` (101 or 102) under client point `pt` of that list, from the
// geometry its drawing recorded; -1 when there is none.
int DropRowAt(int list_id, POINT pt);
// Forgets the recorded geometry of a side list (it is being filled again).
void ResetListGeometry(int list_id);

// The icon of row `index` of one of the three lists while it is on offer on the clipboard:
// "docucopy" / "foldercopy" for a copy, "docuclip" / "folderclip" for a cut; "" when not on offer.
std::string OfferIcon(HWND list, int index);
// Owner-draw handler of the three lists.
void DrawListEntry(const DRAWITEMSTRUCT* di);
// The bitmap name of an entry of a side list (`zip_list`: the entry is in the zip list).
std::string EntryIconName(const panes::PaneRow& row, bool content_list);
// The icon of a file by its name's extension.
std::string FileIconName(std::string_view name);

// Info line 108 for `file` (a full path); "" when the file cannot be read.
std::string InfoLineFor(const std::string& file);
// Chooses the file list's current row (the bottom-most selected entry, or the top-most when the
// bottom-most is the one shown last) and shows its info line (108) and description (140).
void ShowCurrentFileInfo(HWND hwnd);
// Puts `line`, the facts of the row `name`, into the info line (108) and records which row it shows.
void ShowRowInfo(HWND hwnd, const std::string& name, const std::string& line);
// The row whose facts the info line shows now, or "" when it shows something else.
std::string InfoLineRow(HWND hwnd);
// The description of file `name` in line 140.
void ShowFileDescription(HWND hwnd, const std::string& name);

// Filter combo 109: applies its text to the file list; `store` adds a new word to the combo and
// the remembered filter keys.
void ApplyFilterCombo(HWND hwnd, bool from_selection, bool store);

}  // namespace vp
