#pragma once
// State shared by the data object, the drop target and the commands of drag-and-drop.
#include <windows.h>

#include <string>
#include <vector>

#include "fileops/drop_files.h"

namespace vp {

struct DragState {
  Offer clipboard;  // the group on offer on the clipboard
  Offer drag;       // the group of the drag under way
  HWND owner = nullptr;
  bool in_drag = false;
  int source_list = 0;  // the list a drag of the program runs from
  bool rendered = false;
  bool dropped_outside = false;
  POINT drop_point{};                  // the cursor at the first render
  DWORD performed = 0;                 // the effect a drop target reported through SetData
  std::vector<std::string> extracted;  // content rows dragged out: their paths in the temp folder
};
DragState& Drag();

UINT PreferredEffectFormat();

// The selection of list `list_id` as a group: its folder (the working or zip folder, or the open
// zip's path for content rows) and its items.  False when nothing is selected.
bool CurrentGroup(HWND hwnd, int list_id, Offer& offer);
// Extracts the entries of a content-list group into the temporary folder (the DRAGOUT dialog) and
// gives the paths there of their top components.  False when nothing could be extracted.
bool ExtractForDragOut(const Offer& offer, std::vector<std::string>& paths);
// Deletes the items of a group of the side lists (a move to another program); content rows stay.
void DeleteOfferedItems(const Offer& offer);
// After a Cut was pasted elsewhere: the sources are deleted and both sides listed again.
void DeleteCutSources();
// The folder or zip of the drop row of list `list_id` under `screen_at` ("" for none).
std::string DropRowTargetAt(HWND hwnd, int list_id, POINT screen_at);
// Repaints the three lists (rows on offer are marked).
void RedrawLists(HWND hwnd);

}  // namespace vp
