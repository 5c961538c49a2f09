#pragma once
// Turns the names given to zip into files and folders on disk and their entry names.
#include <functional>
#include <string>
#include <vector>

namespace vp::zip {

struct SourceFile {
  std::string path;        // on disk (UTF-8)
  std::string entry_name;  // in the zip: '/' separators, folders end in '/'
  bool is_folder = false;
};

struct SourceOptions {
  std::string base_dir;       // names are relative to it; empty: the current folder
  std::string folder_in_zip;  // prefix inside the zip, without leading or trailing '/'
  bool recurse = false;
  bool junk_paths = false;
  bool folder_entries = true;
};

// Entry name for a name as given: '\' becomes '/', drive letters, leading separators, "." and
// ".." components are dropped; junk_paths keeps the last component.
std::string EntryNameFor(std::string_view given, bool junk_paths, std::string_view folder_in_zip);
// Disk path for a name relative to base_dir.
std::string DiskPath(std::string_view base_dir, std::string_view name);

// Appends the sources for one given name (wildcards in its last component are expanded);
// returns false when nothing matched.
bool CollectSources(std::string_view given, const SourceOptions& o, std::vector<SourceFile>& out);

}  // namespace vp::zip
