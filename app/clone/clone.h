#pragma once
// The clone wizard (commands 260-266) and the user's registry values it and the folder lists use.
#include <windows.h>

#include "sync/clone_wizard.h"

namespace vp {

// 260 all pages, 261 logon and machine name, 262 location, 263 special folders, 264 special
// files, 265 user data folders, 266 clone folder paths.
void OnCloneWizardCommand(HWND hwnd, int id, int code);

// Reads a text value under HKEY_CURRENT_USER, or under the key named by VELOPAK_REGISTRY_ROOT
// (relative to HKEY_CURRENT_USER) when that variable is set, so a test can hand the program a
// user's keys of its own.
clone::RegistryRead UserRegistry();

// The user's name and this computer's name ("" when they cannot be read).
std::string UserName();
std::string ThisComputerName();

}  // namespace vp
