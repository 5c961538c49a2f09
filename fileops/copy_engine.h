#pragma once
// The copy and move engine: files, folders and whole groups between two folders, the folder walk
// that copies, moves, deletes and finds, and the plain copies other features use.  No window is
// seen here: the caller gives callbacks for progress, cancel and the overwrite question, and every
// message goes through ShowMessage.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/copy_fs.h"
#include "fileops/file_group.h"

namespace vp {

// Data is moved in blocks of this size; cancel is looked at between blocks and between files.
inline constexpr size_t kCopyBlockSize = 1 << 20;

// Buttons of the overwrite dialog, with their ids.
enum class OverwriteAnswer { Yes = 1, Cancel = 2, YesToAll = 6, No = 7 };
enum class OverwriteAction { Copy, Skip, Cancel };
struct OverwriteDecision {
  OverwriteAction action = OverwriteAction::Copy;
  bool overwrite_all = false;  // the flag after this decision
  bool asked = false;
};
// Asks only when the target exists, prompts are on and Yes to All has not been given.
OverwriteDecision DecideOverwrite(bool target_exists, bool over_prompt, bool overwrite_all,
                                  const std::function<OverwriteAnswer()>& ask);

// "_copy" before the extension of the last path component ("letter.txt" -> "letter_copy.txt");
// a name with several dots keeps its last extension ("a.tar.gz" -> "a.tar_copy.gz").
std::string CopyName(std::string_view path);

// "name - HH:MM:SS - MM/DD/YYYY - N bytes" from the file's last-write time (local); empty when the
// file cannot be opened.
std::string DescribeFile(FileSystem& fs, std::string_view folder, std::string_view name);
// The text of the overwrite dialog.
std::string OverwriteText(FileSystem& fs, const std::string& target, const std::string& source);

struct CopyProgress {
  std::string_view source;      // the file being copied
  uint64_t files = 0;           // files begun in this operation
  uint64_t done_k = 0;          // units of 1,024 bytes of this file copied so far
  uint64_t total_k = 0;         // size of this file in units of 1,024 bytes
  bool bar_from_start = false;  // large file, or a copy to or from a floppy drive
};

// Bar position for done of total, both scaled down by 1,000 once either passes 30,000 so they
// fit 16 bits.
struct BarPosition {
  uint16_t pos = 0;
  uint16_t max = 0;
};
BarPosition ScaleBar(uint64_t done_k, uint64_t total_k);

struct CopyHooks {
  // Polled between files and between blocks; true stops the operation.  The window side pumps
  // messages here and reports its cancel flag (and Esc in a walk).
  std::function<bool()> cancel_requested;
  std::function<void(const CopyProgress&)> progress;
  // Shows the overwrite dialog with the given text; without it existing files are replaced.
  std::function<OverwriteAnswer(const std::string& text)> ask_overwrite;
  // The progress dialog opens with its title and total-items text, shows each item, and closes.
  std::function<void(std::string_view title, std::string_view total_items)> started;
  std::function<void(std::string_view item)> item;
  std::function<void()> finished;
  // The main window's info field.
  std::function<void(std::string_view text)> status;
  // Find mode: a hit, and whether a zip file holds an entry matching a text.
  std::function<void(const std::string& path, bool folder)> found;
  std::function<bool(const std::string& zip_path, const std::string& text)> zip_has_entry;
};

// One copy, move, delete or find operation and the flags it carries.
struct CopySession {
  explicit CopySession(FileSystem& file_system) : fs(file_system) {}
  FileSystem& fs;
  CopyHooks hooks;
  bool over_prompt = true;     // OverPrompt: ask before replacing a file
  bool copy_prompt = true;     // CopyPrompt: CopyGroup asks before it starts
  bool paste_or_drop = false;  // a paste or drop is carried out: no start question
  bool own_drag = false;       // a drag from the program's own lists is under way
  bool cancelled = false;      // raised by Cancel or by a failure that ends the operation
  bool overwrite_all = false;  // Yes to All was given
  uint64_t files = 0;          // files begun
  std::vector<char> buffer;
};

// True once the operation is to stop; asks the cancel callback while it is not.
bool Stopped(CopySession& s);

// 1 when the file was copied; 0 when it was skipped, failed or cancelled.  A target left half
// written by a failure or Cancel is removed.
int CopyOneFile(CopySession& s, std::string_view item, std::string_view source_folder, std::string_view dest_folder);

// 1 to go on with the group, 0 to stop it.
int CopyFolder(CopySession& s, std::string_view name, std::string_view source_folder, std::string_view dest_folder,
               bool move);

enum class WalkMode {
  Copy,  // copy folder's files into destination
  Move,  // copy, then delete each source; with an empty destination: delete
  Find,  // report matches through hooks.found; destination is the text looked for inside zips
};
void WalkFolder(CopySession& s, std::string_view folder, std::string_view pattern, std::string_view destination,
                WalkMode mode);

struct CopyRequest {
  std::string destination;
  std::string source;
  std::vector<FileItem> items;                     // handed over by paste or drop, else empty
  std::function<std::vector<FileItem>()> collect;  // the selection's items when none are handed over
  bool move = false;
};
void CopyGroup(CopySession& s, CopyRequest request);

// Flags of CopyFileSimple.
enum CopySimpleFlags : unsigned { kAskReplace = 1, kKeepExisting = 2, kCopyTimes = 4 };
int CopyFileSimple(FileSystem& fs, const std::string& target, const std::string& source, unsigned flags);

// The target gets the source's creation time, and its last-write time as both last-access and
// last-write time.
int CopyFileTimes(FileSystem& fs, const std::string& target, const std::string& source);

}  // namespace vp
