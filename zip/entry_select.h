#pragma once
// Which entries of an archive a list of names or patterns selects.
#include <string>
#include <vector>

#include "zip/records.h"

namespace vp::zip {

// An empty pattern list selects every entry.  A pattern selects entries it matches exactly or
// as a wildcard; a folder name also selects everything below it.  `unmatched` receives the
// patterns that selected nothing.
std::vector<size_t> SelectEntries(const std::vector<Entry>& entries, const std::vector<std::string>& patterns,
                                  std::vector<std::string>* unmatched);

}  // namespace vp::zip
