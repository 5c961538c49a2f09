#pragma once
// Decides where an entry may be written: never outside the target folder.
#include <string>
#include <string_view>

namespace vp::zip {

struct SafePath {
  bool ok = false;
  std::string relative;  // components joined with '/', no leading or trailing separator
  std::string reason;    // why the entry was refused
};

// Refuses absolute paths, drive letters, ".." components, ':' in a component and backslash
// tricks ('\' counts as a separator, so "a\..\..\x" is refused too).  "." and empty components
// are dropped.
SafePath CheckEntryPath(std::string_view name);

}  // namespace vp::zip
