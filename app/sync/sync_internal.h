#pragma once
// Shared state and pieces of the sync (app/sync/*.cpp).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "sync/sync_scan.h"

namespace vp::syncui {

// One sync of a pair, from its command to the jobs it starts.
// What a sync compares with the working folder.
enum class PairKind {
  Zip,     // the zip shown (zip mode)
  Folders  // the zip folder (the other modes)
};

struct SyncRun {
  bool updated = false;  // 141, 143
  bool added = false;    // 142, 143
  PairKind pair = PairKind::Zip;
  std::string key;  // the zip's name, or the zip folder
  bool dialog_open = false;
  bool subfolder_shown = false;  // the lists show the files of whole trees
  // The second job of a sync that chose both directions, with the rows it works on.
  int second_job = 0;
  std::vector<std::string> second_rows;
  bool second_tree = false;  // the rows are paths of a sub-folder sync
  bool select_all_left = false;  // the partner folder was just created: it takes every left-only item
};
SyncRun& Run();

// A run over every zip of the zip folder, or over a list of folders.
struct MultiRun {
  int index = 0;  // 0 idle; else the zip-list row after the current one, counted from 1
  int pending_jobs = 0;  // jobs of the current item still running
  bool paused = false;   // waiting for the user (pause, "Manual...")
  bool skip_unrecorded = false;  // "Skip all unrec.": items without a recorded folder are passed over
  std::string computer;          // the computer whose clone paths the run keeps using
  std::string removed_path;      // a recorded folder that no longer existed
  bool folders_run = false;      // the items are folders of a multi-folder run
  std::vector<std::string> folders;
  size_t next_folder = 0;
  std::string saved_zipdir;  // restored when a multi-folder run ends
};
MultiRun& Multi();

enum class Partner { Go, Stop, Skip, Pause };
enum class ItemEnd { Next, Waiting, Stop };
// The partner folder of the pair: recorded, from clone_folders.ini, or chosen; Go once the working
// folder is there.
Partner FindPartnerFolder(HWND hwnd, int command, bool in_run);
// The folder path dialog until a folder is used, the item skipped, the run paused or cancelled.
Partner ChooseFolder(HWND hwnd, bool in_run);
// The working folder moves to `path` and the pair is recorded.
void MoveWorkingFolder(const std::string& path);

// The main window's list of the left side: the content list in zip mode, the zip list otherwise.
int LeftListId();
// The sync dialog; its result (IDOK, IDCANCEL, SYNC_SKIPPED, SYNC_SKIPPED_ALWAYS, SYNC_PATH_CLEARED).
INT_PTR RunSyncDialog(HWND hwnd);
// The folder options dialog: `text` replaces its note when not empty.  Returns the button's id.
INT_PTR RunFolderOptions(HWND owner, const std::string& text);
// The changed-items dialog: 206 zip, 207 unzip (or copy to the right), 2 both, -1 skip, 0 none;
// `cancelled` tells Cancel from "Manual...".
int RunChangedItems(HWND hwnd, bool& cancelled);

// This computer's name ("" when it cannot be read): the section of clone_folders.ini.
std::string ComputerName();
// The last component of a folder path ("C:\\" stays as it is).
std::string LastComponent(const std::string& folder);
// Records the pair in vpwdirs.ini (and this computer's entry of clone_folders.ini).
void RecordSyncPaths();
// The sub-folder setting of the pair in vpwsubsync.ini: 0 ask, 1 never, 2 always, 3 always and collapse.
int SubfolderSetting();
void WriteSubfolderSetting(int value);
// Pairs whose times agree are compared by their CRC-32 too (vpwsubsync.ini, SyncContents).
bool CompareContentsSetting();
// Calls `visit` for every file of `root` (and below it with `tree`; links and junctions are not
// walked into) with its path relative to `root`.
using FileVisitor = std::function<void(const std::string& path, const WIN32_FIND_DATAA& data)>;
void ForEachFile(const std::string& root, bool tree, const FileVisitor& visit);
// Lists whole trees on both sides (the zip in its flat style).
void ShowSubfolderLists(HWND hwnd);

// The rows of a main list by their NameKey, and selection helpers of the main lists.
void SelectByName(HWND hwnd, int list_id, const std::vector<std::string>& names);
std::vector<std::string> SelectedNames(HWND hwnd, int list_id);
// The row names of a main list's pane in list order, and whether each takes part in a sync.
std::vector<sync::SyncRow> SyncRowsOf(int list_id);
// Stamps of the files of a folder (or its tree), by the name the list shows.
sync::RowStamp StampOfFile(uint64_t written_ticks, uint64_t size);

// Clone files: after a scan, the mail folder warning (when `left_only_found`) and the hint that help
// is available; the help pages' helper button (mail folder selection, address book naming).
void CheckCloneScan(HWND dlg, HWND main, bool left_only_found);
void OnCloneHelper(HWND dlg, HWND main, std::vector<std::string>& right_names);

}  // namespace vp::syncui
