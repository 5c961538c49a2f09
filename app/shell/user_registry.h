#pragma once
// The user's registry keys, read through the stand-in key when the environment names one.
#include <string>

#include "sync/clone_rules.h"

namespace vp {

// Reads a text value under HKEY_CURRENT_USER, or under the key named by VELOPAK_REGISTRY_ROOT
// (relative to HKEY_CURRENT_USER) when that variable is set, so a test can hand the program a
// user's keys of its own.
clone::RegistryRead UserRegistry();

// The user's name and this computer's name ("" when they cannot be read).
std::string UserName();
std::string ThisComputerName();

}  // namespace vp
