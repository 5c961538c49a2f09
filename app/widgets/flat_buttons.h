#pragma once
// Flat bitmap buttons: push buttons that show a bitmap on the button face, rise under the mouse,
// sink when pressed and send a command id that may differ from their control id.
#include <windows.h>

#include <string>

namespace vp {

// Turns a control into a flat button; -1 when the control does not exist or the table is full.
int InitBtn(HINSTANCE instance, HWND dialog, int control_id, const char* bitmap_name);
// Gives a button a new bitmap (and its own id as command again); an unknown control is initialised.
int ChangeBtn(HINSTANCE instance, HWND dialog, int control_id, const char* bitmap_name);
// Clicks on the button send `command_id` from now on.
void AltBtnID(int control_id, int command_id);
// Whether the button shows a bitmap (a control that is not a flat button counts as enabled).
bool BtnEnabled(HWND dialog, int control_id, int* index = nullptr);
// Draws the bitmaps of every flat button of `dialog` onto `dc` (client coordinates of the dialog).
void PaintFlatBtns(HWND dialog, HDC dc);
LRESULT CALLBACK BtnProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// For queries: the bitmap name (empty when blank) and the command of a flat button.
bool FlatButtonInfo(HWND dialog, int control_id, std::string* bitmap_name, int* command_id);
// The command a click on this button window sends, or 0 when it is not a flat button.
int FlatButtonCommand(HWND button);

// Draws a bitmap with light grey (192,192,192) left transparent.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y);

}  // namespace vp
