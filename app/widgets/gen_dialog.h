#pragma once
// The generic dialog runner and the input box.
#include <windows.h>

#include <string>
#include <vector>

namespace vp {

// Process-wide parameters of the next `GenDlg` dialog.
struct GenDlgParams {
  std::string title;  // control 76 when the template has one, else the caption
  std::string entry;  // edit 75 (or entry_id)
  int entry_id = 75;
  std::vector<std::string> list;  // the items of list 77
  std::string chosen;             // the item of list 77 chosen at OK
  unsigned check_bits = 0;  // bits 1, 2, 4, 8 <-> check boxes 81, 80, 79, 78
  // On OK, flag 1: read the title back from 76; flag 2: read the entry back.  Flag 4: read them
  // back on any button but Cancel.
  unsigned read_back = 0;
  // Suppress key: INI file, section and key; empty file = none.
  std::string suppress_file, suppress_section, suppress_key;
};
GenDlgParams& GenParams();

INT_PTR CALLBACK GenDlg(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// Runs a template with GenDlg; 82 when the suppress key says the dialog is not to be shown.
INT_PTR RunGenDialog(HINSTANCE instance, const char* template_name, HWND owner);

// Title, prompt and an editable text (up to 120 characters back): 1 for OK, 2 for Cancel.
int InputBox(HINSTANCE instance, HWND owner, const std::string& title, const std::string& prompt, std::string& text);

}  // namespace vp
