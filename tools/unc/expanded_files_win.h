#pragma once
// The files and folders the stub writes under its destination, so that a failure or the final
// clean-up removes exactly those and nothing else.
#include <windows.h>

#include <string>
#include <vector>

#include "fileops/wse_bundle.h"

namespace vp::unc {

class ExpandedFiles {
 public:
  // Creates `root` (a full path) and any missing folders above it.  False with the reason.
  bool CreateRoot(const std::wstring& root, std::string& error);
  const std::wstring& Root() const { return root_; }

  // Writes one entry (its name already checked) with its three times.  Folders on the way are
  // created; an existing link or junction on the way is refused, never followed.
  bool Write(const std::string& safe_name, const wse::BundleEntry& entry, std::string& error);

  // Deletes the files written and then the folders created (when empty), newest first.  Returns
  // what could not be deleted (a file still open in the program that was run, say).
  std::vector<std::wstring> Remove();

 private:
  bool MakeFolder(const std::wstring& path, std::string& error);

  std::wstring root_;
  std::vector<std::wstring> files_;
  std::vector<std::wstring> folders_;
};

}  // namespace vp::unc
