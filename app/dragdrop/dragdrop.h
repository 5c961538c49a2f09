#pragma once
// Drag-and-drop and the clipboard: the program's data object (CF_HDROP and the shell's effect
// formats), its drop source and drop target, and the commands Copy, Cut and Paste.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "fileops/drop_files.h"

namespace vp {

// Registers the effect formats; false (after its message) when "Preferred DropEffect" cannot be.
bool RegisterDropFormats();
// The main window takes drops from other programs (and from its own lists) / no longer does.
void RegisterDropTarget(HWND hwnd);
void RevokeDropTarget(HWND hwnd);

// Offers `items` of `folder` (rows of list `list_id`) on the clipboard with `effect` (copy, or
// move after Cut).  False after the OLE error's message.
bool PutGroupOnClipboard(HWND hwnd, unsigned effect, int list_id, const std::string& folder,
                         const std::vector<std::string>& items);
// The group on offer on the clipboard, for the marks of the rows (empty when none).
const Offer& ClipboardOffer();
// Forgets the group on offer (timer 99 after a Cut was pasted).
void ClearClipboardOffer();
// At exit: files on offer stay on the clipboard as a plain file list; content rows, which would
// have to be unzipped first, are taken off it.
void LeaveClipboard();
// "Preferred DropEffect" of the clipboard's data, 0 when it has none.
unsigned GetPreferredDropEffect();

// Runs a drag of the selection of list `list_id`; true when the drop moved the items.
bool StartDrag(HWND hwnd, int list_id);
// The list a drag of the program runs from (0 when none).
int DragSourceList();

// The message box of a failed OLE call; 0 for success codes, 1 otherwise (silently without a
// context text).
int ReportOleError(HRESULT result, const char* context);

// Main window commands 215 (Paste), 216 (Copy) and 217 (Cut).
void OnClipboardCommand(HWND hwnd, int id, int code);

// Files dropped or pasted onto list `target_list`: copied or moved by the copy engine, or added to
// a zip by a zip job.  `row_target` is the folder or zip of the drop row the drop landed on.
struct DropRequest {
  std::vector<std::string> paths;
  int target_list = 0;
  std::string row_target;
  bool move = false;
  bool link = false;  // from another program onto the file list without keys: ask first
};
void HandleDrop(HWND hwnd, DropRequest r);
// WM_DROPFILES from another program (the program's own drops come through the drop target).
void OnDropFiles(HWND hwnd, HDROP drop);
// The drop target hands its drop over with this message once the drag has ended.
inline constexpr UINT kDropMessage = WM_APP + 40;
void OnPendingDrop(HWND hwnd);
// Timer 99: the group on offer after a Cut is forgotten and both sides listed again.
void OnClipboardRefresh(HWND hwnd);

// The drop row of a side list while a drag is over it (-1 none): drawn with a frame.
int DropRowOf(int list_id);

}  // namespace vp
