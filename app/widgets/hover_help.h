#pragma once
// Help for the control under the mouse: its help text (the string resource numbered like the
// control) in an info line, and after a short rest a pop-up balloon of class "BCLASS".
#include <windows.h>

#include <string>

namespace vp {

struct HoverSettings {
  int info_line_id = 140;    // receives the help texts
  bool info_enabled = true;  // help texts go to the info line
  bool balloons = true;      // [Paths] Balloons; off while the mode selector is dropped down
  bool tip_due = false;      // the start-up tip waits for the next tick
  bool tip_shown = false;    // shown at most once per run
};
HoverSettings& Hover();

// Called every 300 ms by the main window's timer with the range 101-300; first_id 0 only hides
// the balloon.
void HoverTick(HINSTANCE instance, HWND window, int first_id, int last_id);
void HideBalloon();
bool RegisterBalloonClass(HINSTANCE instance);
LRESULT CALLBACK BalloonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The help text of a control (empty when there is none).
std::string HelpText(HINSTANCE instance, int control_id);

// Shows the tip dialog "TipDlg" (modal).
void ShowTipDialog(HINSTANCE instance, HWND owner);

}  // namespace vp
