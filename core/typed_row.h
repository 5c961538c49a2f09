#pragma once
// A row of a list, typed: what it stands for and what it shows.  The side lists and the content
// list hold these; the zip directory reader makes the content list's rows directly, so a big
// listing is never copied from one kind of row into another.
#include <cstdint>
#include <string>

namespace vp {

enum class RowKind {
  File,         // a file of the folder
  Folder,       // a sub-folder ("<name>")
  Parent,       // "<..>" of a folder; in a zip, the top row that leads up one level
  Drive,        // "<-c->"
  Special,      // "<-desktop->" and the other special folders
  Entry,        // an entry of the zip
  EntryFolder,  // a folder inside the zip
};

// What an entry's detail row is made of.
struct EntryFacts {
  uint16_t dos_date = 0;
  uint16_t dos_time = 0;
  uint32_t crc = 0;  // CRC-32 of the data, from the central directory
  uint64_t size = 0;
  uint64_t compressed_size = 0;
};

struct TypedRow {
  RowKind kind = RowKind::File;
  std::string name;       // on disk: the file or folder name; in a zip: the entry's or folder's path
  std::string text;       // what the list shows
  EntryFacts facts;       // entries: what the detail row shows
  std::string comment;    // entries: the comment, in its stored one-line form
  bool refused = false;   // entries whose name would leave the target folder: never extracted
  bool lowered = false;   // entries: the detail row names the row in lower case (the folder views)
};

}  // namespace vp
