#pragma once
// Native builds only: temporary and profile folders and profile files without the platform's API.
#include <string>

#include "zip/descriptions.h"

namespace vp::tools {

std::string PosixTempFolder();     // $TMPDIR or /tmp, with a trailing '/'
std::string PosixProfileFolder();  // $VELOPAK_PROFILE_DIR, else the temporary folder
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);
zip::Descriptions LoadDescriptionsFile(const std::string& file);

}  // namespace vp::tools
