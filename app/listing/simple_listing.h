#pragma once
// Fills a side list with the entries of a folder: "<..>" for the parent (below a root), folders as
// "<name>", files that match a comma-separated filter.
#include <windows.h>

#include <string>
#include <string_view>

namespace vp {

bool WildcardMatch(std::string_view pattern, std::string_view name);
bool MatchesFilterList(std::string_view filters, std::string_view name);
// Returns the number of rows, or -1 when the folder cannot be read.
int FillFolderList(HWND list, const std::string& folder, std::string_view filters, bool folders_too);

}  // namespace vp
