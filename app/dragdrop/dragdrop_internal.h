#pragma once
// State shared by the data object, the drop target and the commands of drag-and-drop.
#include <windows.h>

#include <string>
#include <vector>

#include "fileops/drop_files.h"

namespace vp {

// What one offer (the clipboard's, or a drag's) has handed over so far: the cursor at its first
// render and, for content rows, the folder they were extracted into and the paths there.
struct RenderState {
  bool rendered = false;
  bool failed = false;       // the extraction failed: nothing is handed over, nothing removed
  POINT drop_point{};        // the cursor at the first render
  std::string folder;        // the offer's own extraction folder ("" before the first render)
  std::vector<std::string> extracted;
};

struct DragState {
  Offer clipboard;  // the group on offer on the clipboard
  Offer drag;       // the group of the drag under way
  RenderState clipboard_render;
  RenderState drag_render;
  HWND owner = nullptr;
  bool in_drag = false;
  int source_list = 0;  // the list a drag of the program runs from
  bool dropped_outside = false;
  bool dropped_on_self = false;  // the drag ended on the program's own window
  DWORD performed = 0;           // the effect a drop target reported through SetData
};
DragState& Drag();

UINT PreferredEffectFormat();

// The selection of list `list_id` as a group: its folder (the working or zip folder, or the open
// zip's path for content rows) and its items.  False when nothing is selected.
bool CurrentGroup(HWND hwnd, int list_id, Offer& offer);
// Extracts the entries of a content-list group into a fresh folder of its own under the temporary
// folder (the DRAGOUT dialog), kept in `render.folder`, and gives the paths there of their top
// components.  False (after its message) when the extraction did not complete.
bool ExtractForDragOut(const Offer& offer, RenderState& render, std::vector<std::string>& paths);
// Forgets what an offer handed over; its extraction folder is deleted.
void ResetRender(RenderState& render);
// Deletes the items of a group of the side lists (a move to another program); content rows stay.
void DeleteOfferedItems(const Offer& offer);
// After a Cut was pasted elsewhere: the sources are deleted and both sides listed again.
void DeleteCutSources();
// The folder or zip of the drop row of list `list_id` under `screen_at` ("" for none).
std::string DropRowTargetAt(HWND hwnd, int list_id, POINT screen_at);
// Repaints the three lists (rows on offer are marked).
void RedrawLists(HWND hwnd);

}  // namespace vp
