#pragma once
// The clone wizard (commands 260-266) and the user's registry values it and the folder lists use.
#include <windows.h>

#include "app/shell/user_registry.h"
#include "sync/clone_rules.h"

namespace vp {

// 260 all pages, 261 logon and machine name, 262 location, 263 special folders, 264 special
// files, 265 user data folders, 266 clone folder paths.
void OnCloneWizardCommand(HWND hwnd, int id, int code);

}  // namespace vp
