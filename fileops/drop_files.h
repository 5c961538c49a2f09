#pragma once
// Files handed over by drag-and-drop and the clipboard, without a window: the file-drop block
// (a DROPFILES header and the paths), the group on offer and its marks, the effect a drop gets,
// the names of content rows dragged out, and the texts of OLE errors.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

// Drop effects, with the platform's values.
enum DropEffect : unsigned { kEffectNone = 0, kEffectCopy = 1, kEffectMove = 2, kEffectLink = 4 };

// The header of a file-drop block: offset of the names, drop point, non-client flag, wide flag.
inline constexpr size_t kDropFilesHeader = 20;

// A file-drop block of full paths (UTF-8) with the drop point.  The names are written as UTF-16
// (wide flag set): the program's names are UTF-8, and the other programs reading the block may
// use another code page, so narrow names would not survive there.
std::string PackDropFiles(const std::vector<std::string>& paths, int x, int y);
// The paths of a file-drop block as UTF-8, narrow (the process code page, which is UTF-8 for this
// program) or wide.  nullopt when the block is cut short or its offset points outside it.
std::optional<std::vector<std::string>> ReadDropFiles(std::string_view block);

// Dropped or pasted paths as the copy engine and the zip job take them: the folder of the first
// path and the names of every path in that folder.  A path that is relative, in another folder,
// or whose name is no plain name ("." or "..", a stream, a wildcard, a list separator, a control
// character) is refused: it becomes no item and is named in `refused`.
struct DroppedGroup {
  std::string folder;
  std::vector<std::string> names;
  std::vector<std::string> refused;
};
DroppedGroup GroupOfPaths(const std::vector<std::string>& paths);

// The group text of the copy engine: every name followed by '|'.

// The group put on the clipboard or dragged: its folder (a zip's path for content rows), its
// items as the rows name them ("<name>" for folders, entry paths for content rows) and the effect
// offered (copy, or move after Cut).
struct Offer {
  std::string folder;
  std::vector<std::string> items;
  unsigned effect = kEffectCopy;
  int list = 0;  // the list the group came from
  bool from_mail = false;  // content rows of a mail (mime mode): attachments, decoded rather than unzipped
};
// Whether folder\name is part of the offer: the folder compared without regard to case, the name
// exactly.  Items are the names of files and folders (or entry paths for content rows).
bool IsOnOffer(const Offer& offer, std::string_view folder, std::string_view name);

// The full paths of the offer's items: folder\item.
std::vector<std::string> OfferPaths(std::string_view folder, const std::vector<std::string>& items);

// Content rows dragged out are extracted first; the shell then receives the top of each: every
// entry path reduced to its first component, consecutive equal components listed once; a
// component that is no plain name ("..", a drive, a stream) is left out.
std::vector<std::string> DragOutItems(const std::vector<std::string>& entry_paths);

// Where a dragged group is over, and what the drag allows.
struct DropSituation {
  int target_list = 0;         // the list under the cursor (101, 102, 103), 0 for none
  int source_list = 0;         // the list the drag started from, 0 for another program
  bool over_drop_row = false;  // the cursor rests on a folder or zip row that takes drops
  bool mime_mode = false;      // the content list shows no zip in this mode
  bool shift = false, ctrl = false;
  unsigned allowed = kEffectCopy | kEffectMove | kEffectLink;
};
// The effect of a drop: none onto the list the drag came from (unless onto a drop row), a link
// for files from another program onto the file list without keys (the question whether to change
// the working folder follows), else Ctrl+Shift link, Ctrl copy, Shift move, no key copy; an
// effect the source does not allow, or a link onto the content list, is none.
unsigned DecideDropEffect(const DropSituation& s);

// The text of an OLE result in the error box ("" for the silent success codes).
std::string OleErrorText(uint32_t result);

}  // namespace vp
