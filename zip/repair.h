#pragma once
// Rebuilds a usable archive from the local headers of a damaged one (zip -FF).
#include <string>

#include "zip/job.h"

namespace vp::zip {

// Scans the whole file for local headers, keeps the entries whose data checks out and writes a
// new archive over the old one (through a temporary file).
JobResult RepairArchive(const std::string& zip_path, const JobEvents& ev);

}  // namespace vp::zip
