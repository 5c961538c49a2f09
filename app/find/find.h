#pragma once
// The Find dialog.
#include <windows.h>

#include <string>

namespace vp {

// Runs the Find dialog; with `required` (a type such as "*.wab", or a file name) it searches every
// hard disk at once and takes a single result without asking.  1 when a result was taken.
int RunFindDialog(HWND hwnd, const std::string& required);
// Commands 115-116.
void OnFindCommand(HWND hwnd, int id, int code);

}  // namespace vp
