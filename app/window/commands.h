#pragma once
// Pieces of the main window's command handling that live beside the command table: the lists'
// popup menus and window procedure, and the keys watched on their way into the message loop.
#include <windows.h>

#include <cstdint>
#include <string_view>

namespace vp {

// "<feature> is not built yet." for a command whose feature does not exist yet.
void NotBuiltYet(std::string_view feature);

// Tracks the popup menu of list `list_id` at screen point `at` and runs the chosen command with
// that list as the popup context.
void TrackListPopup(HWND hwnd, int list_id, POINT at);
// Installs the lists' own window procedure (right click opens the popup).
void SubclassLists(HWND hwnd);
// The performance counter when `list` first painted rows after it was last emptied; 0 before.
int64_t ListFirstPaint(HWND list);

// The keys the window handles itself, watched on the way into the message loop.
void InstallKeyWatch(HWND hwnd);
void RemoveKeyWatch();

}  // namespace vp
