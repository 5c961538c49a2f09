#pragma once
// Text of windows and list-box rows as UTF-8, read through the W messages so the result does not
// depend on the code page of either side.
#include <windows.h>

#include <string>

namespace vp {

// Row `row` of a list box that keeps strings; empty for a row that does not exist.
std::string ListBoxText(HWND list, int row);

// The text of a window or control (caption, edit contents, static text).
std::string WindowText(HWND window);

}  // namespace vp
