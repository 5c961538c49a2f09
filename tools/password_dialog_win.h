#pragma once
// The password dialog zip.exe and unzip.exe show in "+" mode (no console to ask on).
#include <windows.h>

#include <optional>
#include <string>

#include "tools/tool_run.h"

namespace vp::tools {

// Control ids of the dialog (the GUI tests find the fields by them).
inline constexpr int IDC_PASSWORD_TEXT = 1101;
inline constexpr int IDC_PASSWORD_EDIT = 1102;
inline constexpr int IDC_PASSWORD_CONFIRM = 1103;

// Window caption of the dialog: "Velopak unzip - password" / "Velopak zip - password".
std::wstring PasswordDialogCaption(Tool tool);

// Modal; nullopt on Cancel.  For a new password (q.confirm) both fields must match.
std::optional<std::string> RunPasswordDialog(HWND owner, const PasswordQuestion& q);

}  // namespace vp::tools
