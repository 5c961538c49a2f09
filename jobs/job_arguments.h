#pragma once
// The argument text of a companion-program job and the checks around it: the zip-name test, the
// name proposed for a new zip, the confirmation text, and the walk over the file list that checks
// the working files, expands folder rows and joins every item, however long the list is.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job.h"

namespace vp {
class FileSystem;
}

namespace vp::jobs {

// The argument text stops taking items once it has this many characters.
inline constexpr size_t kArgumentTextLimit = 999'740;
// A confirmation lists the items themselves up to this many characters.
inline constexpr size_t kConfirmListLimit = 300;

// The message shown when a file to be zipped cannot be opened.
extern const char kInUseOrMissing[];

// The zip name as the job uses it, or nullopt when it is refused: the part before the first '.'
// has at most 255 characters and the part after it, up to a ',', is "zip" or "nasa" (any case); a
// name without '.' gets ".ZIP".
std::optional<std::string> CheckedZipName(std::string_view name);

// The name offered for a new zip: the first selected item (a file without its extension, a folder
// as it is) when it is the only one or the second begins with it, else the last component of the
// working folder; ".zip" appended.
std::string ProposedZipName(const std::vector<JobItem>& selected, std::string_view working_folder);

// The message of the "Add Files to" confirmation.
std::string ConfirmationText(std::string_view file_list, size_t item_count);

// Options as stored in zopts or uopts, read as the job takes them: at most 23 characters.
inline constexpr size_t kOptionChars = 23;
std::string StoredOptions(std::string_view value);
// The options of an unzip: "-o" is added when an unzip from the changed-items list may overwrite.
std::string UnzipOptions(std::string_view uopts, bool from_changed_items, bool auto_overwrite);

// Options typed by the user as argument items: blanks and commas become '|'.
std::string OptionItems(std::string_view options);

// kUnsafeName: a name the companion program would read as an option, a wildcard or a list
// separator, or that would break the argument file's one line.
enum class ArgumentStatus { kOk, kMissingFile, kTooManyFiles, kCancelled, kUnsafeName };

struct ArgumentResult {
  ArgumentStatus status = ArgumentStatus::kOk;
  std::string text;        // options, zip path, then every item, '|'-separated
  std::string item;        // the item being taken when the walk stopped
  std::string reason;      // kUnsafeName: what is wrong with `item`
  size_t names = 0;        // items appended after the zip path
  bool truncated = false;  // the text reached kArgumentTextLimit before the list ended
};

// Builds the argument text of `job`, the one place where items become '|' text.  For zip.exe
// with empty options every working file must open (else kMissingFile, `item` the full path); a
// working folder is replaced by everything in it (kTooManyFiles when that grows too long).  A
// working file that starts with '-' goes as ".\name"; an entry name that starts with '-' or holds
// '*' or '?', and any name with '|' or a control character, stops the job (kUnsafeName).
// `poll` runs between items so the window stays live; true from it stops the walk (kCancelled).
ArgumentResult BuildArgumentText(const Job& job, FileSystem& fs, const std::function<bool()>& poll = {});

}  // namespace vp::jobs
