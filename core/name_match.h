#pragma once
// File-name patterns of the lists, the find function and the zip lookup.
#include <string>
#include <string_view>

namespace vp {

// Pattern match on the last component of `name` (after the last '\' and then the last '/'):
// "*.*" and "*" match everything; a pattern without '.' matches when it occurs anywhere in the name;
// a pattern with '.' is matched character by character, where '*' runs to the next '.' of both.
bool NameMatch(std::string_view name, std::string_view pattern);

// The file-list filter from the text of the filter combo: "ALL" is "*.*"; a word that begins with
// '.' gets '*' in front; a bare word ("txt") gets "*." in front; a word with wildcards ("a*") stays.
std::string BuildFileFilter(std::string_view combo_text);

// The next key of the five remembered filters: filter_a .. filter_e, then filter_a again.
std::string NextFilterKey(std::string_view key);

}  // namespace vp
