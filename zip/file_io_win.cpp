// The file calls of the zip engine that need the platform's own view of a path.
#include <windows.h>

#include "zip/file_io.h"
#include "zip/u8path.h"

namespace vp::zip {

// The C++ library there reports symbolic links and junctions as plain folders; the attribute
// tells them.
bool IsLinkPath(const std::string& utf8_path) {
  DWORD attributes = GetFileAttributesW(U8Path(utf8_path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace vp::zip
