#pragma once
// The main window itself: its layout, fonts, modes, painting and the command table.
#include <windows.h>

#include <cstddef>
#include <optional>

#include "app/shell/main_window.h"

namespace vp {

void InterpretStartCommandLine();

// main_window_layout.cpp
void ApplyScaledLayout(HWND hwnd);
void RecordListRects(HWND hwnd);
void RestoreWindowPosition(HWND hwnd);
void OnSizeMessage(HWND hwnd, WPARAM kind, int width, int height);
void OnMoveMessage(HWND hwnd);
void MoveSplitter(HWND hwnd, int delta);
bool OnSplitterMouse(HWND hwnd, UINT msg, int x, int y);
bool OnSplitterCursor(HWND hwnd);
void WriteWindowRect(HWND hwnd);

// main_window_fonts.cpp
void BuildFonts(HWND hwnd);
void OnFontCommand(HWND hwnd, int id);

// main_window_modes.cpp
void ApplyMode(HWND hwnd, Mode mode, bool from_selector);
void MimeSwitch(HWND hwnd);
void OnModeDefault(HWND hwnd);
void UpdateContextButtons(HWND hwnd);
void CheckModeMenu(HWND hwnd, Mode mode);

// main_window_paint.cpp
void PaintMainWindow(HWND hwnd);
INT_PTR OnColourMessage(HWND hwnd, UINT msg, HDC dc, HWND control);

// main_window_commands.cpp
void OnCommand(HWND hwnd, int id, int code, HWND control);
// 1: the command has a handler; 2: its feature is not built yet; 0: no row of the table.
int CommandKind(int id);
// The ids of row `index` of the command table, in table order; nullopt past the last row.
struct CommandRange {
  int first = 0, last = 0;
};
std::optional<CommandRange> CommandTableRow(size_t index);

}  // namespace vp
