// The Find dialog: files by type or name part, folders by name, or zips holding an entry, in a
// folder, a drive or every hard disk.  The search walks on a thread of its own and hands its
// results to the dialog as it finds them, so the window stays live and Stop acts at once.
#include "app/find/find.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/launch/launcher.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/name_match.h"
#include "core/text.h"
#include "panes/content_list_win.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "zip/directory.h"

namespace vp {
namespace {

// Found posts this only when no earlier one is waiting; the handler empties the pending list and
// clears found_posted under the lock, so one message carries every result found since the last
// one.
constexpr UINT WM_FIND_FOUND = WM_APP + 1;   // results wait in the search's pending list
constexpr UINT WM_FIND_STATUS = WM_APP + 2;  // the folder being searched waits in the search
// The worker posts this once, after its loop over the roots ends, whether it finished or was
// cancelled; OnDone tells the two apart by the cancel flag.
constexpr UINT WM_FIND_DONE = WM_APP + 3;
// Shown in the type box while a name part is in use; OnSearch keeps only the text before the first
// space, "-", which it treats as no type chosen.
constexpr const char* kUsingName = "- using filename -";

// OnSearch uses only the text before the first space as the pattern, e.g. "*.HTM? [webpage]" gives
// "*.HTM?".
const char* const kTypes[] = {"* [all files]",         "*.ZIP [zip files]",    "*.TXT [text]",
                              "*.DOC [document]",      "*.GIF [gif image]",    "*.JPG [jpeg image]",
                              "*.BMP [bitmap image]",  "*.XLS [spreadsheet]",  "*.PP? [presentation]",
                              "*.HTM? [webpage]",      "*.DBX [mail folder]",  "*.WAB [address book]"};

// What the dialog keeps between openings.
struct Remembered {
  // ApplyRadio writes the mode here, so the next opening of the dialog starts in it.
  int radio = IDC_FIND_FILES;
  // InitFind restores this only when it starts with '*', so "- using filename -" or "<*>
  // [folders]" is never put back.
  std::string type = "*.* [all files]";
};
// A function-local static: one copy for the program's life, shared by every opening of the dialog.
Remembered& Kept() {
  static Remembered kept;
  return kept;
}

// The path is kept plain; the folder flag decides whether the list shows it in brackets and
// whether a double click opens Explorer on it.
struct Result {
  std::string path;
  bool folder = false;
};

// One search: its roots, what it looks for, and the flag that stops it.
struct Search {
  // Walked in order by the worker; the cancel flag is checked before each one.
  std::vector<std::string> roots;
  std::string pattern;  // file-name pattern, or "<name>" for folders
  std::string inside;   // with zips: an entry name the zip must hold
  bool folders = false;
  // Set on the UI thread by Stop, StopWorker or the dialog closing; read by the worker before each
  // root and each folder entry.
  std::atomic<bool> cancel{false};
  HWND dlg = nullptr;
  size_t found = 0;
  // Handed over in batches: one message stands for everything found since the last one, so the
  // dialog's queue never fills up and Stop is seen at once.
  std::mutex lock;
  // Guarded by `lock`: the worker appends, the dialog's WM_FIND_FOUND handler swaps the whole
  // vector out.
  std::vector<Result> pending;
  std::string status;
  // True while a message is posted and not yet handled; if PostMessageA fails the flag stays
  // false, so the next result or folder posts again.
  bool found_posted = false, status_posted = false;
};

// Lives on RunFindDialog's stack and reaches FindProc through DWLP_USER; only the UI thread
// touches it.
struct FindState {
  std::string required;  // a file or type another feature asks for ("" for the Find command)
  std::vector<Result> results;
  // The worker's lambda holds its own reference, so its Search stays alive even after this pointer
  // is replaced.
  std::shared_ptr<Search> search;
  std::thread worker;
  // Filled by TranslatePath from the hard-drives row; OnSearch appends them to the roots of the
  // same pass.
  std::vector<std::string> remaining;  // hard drives still to search
  // Set when the path row covers every hard drive; OnDone then does not offer a search of all
  // disks again.
  bool all_drives = false;
  // Set by any edit or pick in the path combo; lets Select with no result row move the main window
  // to that folder.
  bool path_picked = false;
  // Raised while the code itself writes the type or name box, so their change handlers do not
  // clear each other.
  bool setting_type = false;
  bool taken = false;
};

// Runs on the worker thread; the lock is held across both the push and the post, so the handler
// cannot clear found_posted between them.
void Found(Search& s, std::string path, bool folder) {
  ++s.found;
  std::lock_guard<std::mutex> hold(s.lock);
  s.pending.push_back({std::move(path), folder});
  if (!s.found_posted) s.found_posted = PostMessageA(s.dlg, WM_FIND_FOUND, 0, 0) != 0;
}

// Only the latest folder is kept: earlier ones not yet shown are replaced.
void Searching(Search& s, std::string folder) {
  std::lock_guard<std::mutex> hold(s.lock);
  s.status = std::move(folder);
  if (!s.status_posted) s.status_posted = PostMessageA(s.dlg, WM_FIND_STATUS, 0, 0) != 0;
}

// Whether the zip holds an entry whose name matches `text`.  The directory is read here, on the
// search's thread, without the listing's shared state.
bool ZipHolds(const std::string& path, const std::string& text) {
  // One wide character per byte is enough for an ANSI path, plus the terminator.
  std::wstring wide(path.size() + 1, L'\0');
  // The count includes the terminator, so it is cut off; max(1, ...) makes a failed conversion (0)
  // give an empty string instead of wrapping below zero. E.g. "C:\a.zip" returns 9 and leaves 8
  // characters.
  wide.resize(size_t(std::max(1, MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), int(wide.size())))) - 1);
  const zip::DirectoryIndex index = zip::ReadDirectoryIndex(Utf8(wide));
  for (const zip::IndexEntry& e : index.entries)
    if (NameMatch(index.Name(e), text)) return true;
  return false;
}

// Every entry below `folder`; links and junctions are not walked into.
void Walk(Search& s, const std::string& folder, int depth) {
  WIN32_FIND_DATAA fd;
  // "*.*" lists every entry; if the folder cannot be opened nothing is reported from it.
  FindHandle h(FindFirstFileA(JoinPath(folder, "*.*").c_str(), &fd));
  if (!h) return;
  // Strips the angle brackets OnSearch put round a folder pattern: "<temp>" gives "temp".
  const std::string folder_pattern =
      s.folders && s.pattern.size() >= 2 ? s.pattern.substr(1, s.pattern.size() - 2) : std::string();
  do {
    // Checked at each entry and at each level, so after Stop every recursion level returns at its
    // next entry.
    if (s.cancel) return;
    const std::string name = fd.cFileName;
    // Skipping these keeps the walk from recursing into the same or parent folder forever.
    if (name == "." || name == "..") continue;
    const std::string path = JoinPath(folder, name);
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Reparse points are not entered, so a junction pointing back up cannot loop the walk.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      // A matching folder is reported before its contents are walked, so it comes before any match
      // inside it.
      if (s.folders && NameMatch(name, folder_pattern)) Found(s, path, true);
      // Only folders directly under a root update the status, which keeps status messages few.
      if (depth == 0) Searching(s, path);
      Walk(s, path, depth + 1);
      continue;
    }
    // In folder mode no file is reported; otherwise the file name must match the pattern.
    if (s.folders || !NameMatch(name, s.pattern)) continue;
    // `inside` is set only in zip mode; the zip's directory is read only after its name has
    // matched "*.zip".
    if (!s.inside.empty() && !ZipHolds(path, s.inside)) continue;
    Found(s, path, false);
  } while (FindNextFileA(h.get(), &fd));
}

std::vector<std::string> HardDrives() {
  std::vector<std::string> drives;
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    std::string root = std::string(1, char('A' + i)) + ":\\";
    if (GetDriveTypeA(root.c_str()) == DRIVE_FIXED) drives.push_back(root);
  }
  return drives;
}

// A row of the path combo as a folder; the hard-drives row gives its first drive and the rest.
std::string TranslatePath(const std::string& row, std::vector<std::string>* rest, bool* all) {
  if (row.size() > 8 && row.front() == '<' && EndsWithNoCase(row, " drive>")) return row.substr(1, row.size() - 8);
  if (StartsWithNoCase(row, "<hard drives: ")) {
    std::vector<std::string> drives = SplitList(row.substr(14, row.size() - 15), " ");
    std::vector<std::string> roots;
    for (const std::string& d : drives)
      if (!d.empty()) roots.push_back(d);
    // With no fixed drives the row gives an empty path, and *rest and *all are left as they were.
    if (roots.empty()) return {};
    if (rest) rest->assign(roots.begin() + 1, roots.end());
    if (all) *all = true;
    return roots.front();
  }
  const SpecialFolders& sf = Specials();
  if (EqualsNoCase(row, "<desktop>")) return sf.desktop;
  if (EqualsNoCase(row, "<my documents>")) return sf.documents;
  if (EqualsNoCase(row, "<windows>")) return WindowsFolder();
  if (EqualsNoCase(row, "<favorites>")) return sf.favorites;
  // The mail store and the address book of the user's registry keys, when they are set up.
  if (EqualsNoCase(row, "<outlook folders>"))
    return !sf.mail_store.empty() ? sf.mail_store : JoinPath(sf.app_data, "Identities");
  if (EqualsNoCase(row, "<windows address book>"))
    return !sf.address_book_folder.empty() ? sf.address_book_folder
                                           : JoinPath(sf.app_data, "Microsoft\\Address Book");
  // Any other bracketed row loses its brackets; typed text passes through unchanged.
  if (row.size() > 2 && row.front() == '<' && row.back() == '>') return row.substr(1, row.size() - 2);
  return row;
}

std::string HardDrivesRow() {
  std::string row = "<hard drives: ";
  for (const std::string& d : HardDrives()) row += d + " ";
  return row + ">";
}

void SetStatus(HWND dlg, const std::string& text) {
  SetDlgItemTextA(dlg, IDC_FIND_STATUS, text.c_str());
}

void ApplyRadio(HWND dlg, int radio) {
  const char* label1 = "Look for files of type:";
  const char* label2 = "-OR- name containing:";
  const char* type = "* [all files]";
  // In zip mode the type shown does not matter: OnSearch always searches "*.zip" and uses the name
  // as the entry to look for.
  if (radio == IDC_FIND_INZIPS) {
    label1 = "Look inside ZIP files:";
    label2 = "For name containing:";
    type = "*.ZIP [zip files]";
  } else if (radio == IDC_FIND_FOLDERS) {
    label1 = "Look for folders.";
    label2 = "With name containing:";
    // Cut at the first space this gives "<*>", which already starts with '<', so OnSearch does not
    // wrap it again.
    type = "<*> [folders]";
  }
  SetDlgItemTextA(dlg, IDC_FIND_LABEL1, label1);
  SetDlgItemTextA(dlg, IDC_FIND_LABEL2, label2);
  SetDlgItemTextA(dlg, IDC_FIND_TYPE, type);
  Kept().radio = radio;
}

// The first checked button of the three wins; with none checked, file mode is assumed.
int CheckedRadio(HWND dlg) {
  for (int id : {IDC_FIND_INZIPS, IDC_FIND_FILES, IDC_FIND_FOLDERS})
    if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) return id;
  return IDC_FIND_FILES;
}

// The Grepster folder comes from the [Grepster] section of win.ini; if it is empty the user is
// offered its web page, otherwise grepster32.exe starts in the main window's working folder with
// that folder as its quoted argument.
void Grepster(HWND dlg) {
  char folder[MAX_PATH] = "";
  GetProfileStringA("Grepster", "mydir", "", folder, sizeof folder);
  if (!*folder) {
    if (ShowMessage("The Grepster application is not installed on your computer.\nDo you want to download it now? "
                    "(only 120 kbytes)\n\nGrepster allows boolean AND searches on text within files.\nOn plain text "
                    "and HTML files it also provides mass search & replace.",
                    "Optional Feature:", kMsgOkCancel | kMsgIconInformation) == kAnswerOk)
      OpenWebPage(dlg, kGrepsterPage);
    return;
  }
  const std::string& work = Main().files.folder;
  const std::string quoted = "\"" + work + "\"";
  ShellExecuteA(dlg, "open", JoinPath(folder, "grepster32.exe").c_str(), quoted.c_str(), work.c_str(), SW_SHOWNORMAL);
}

// Join blocks the UI thread until Walk reaches its next entry. It must run before a std::thread
// still joinable is assigned over or destroyed, since either calls std::terminate.
void StopWorker(FindState& st) {
  if (st.search) st.search->cancel = true;
  if (st.worker.joinable()) st.worker.join();
}

void StartPass(HWND dlg, FindState& st, std::vector<std::string> roots, const std::string& pattern,
               const std::string& inside, bool folders) {
  // Stops the previous pass before st.worker is assigned again.
  StopWorker(st);
  auto search = std::make_shared<Search>();
  search->roots = std::move(roots);
  search->pattern = pattern;
  search->inside = inside;
  search->folders = folders;
  search->dlg = dlg;
  st.search = search;
  SetCursor(LoadCursor(nullptr, IDC_APPSTARTING));
  // The lambda captures the shared_ptr by value, so the Search outlives FindState's pointer to it.
  st.worker = std::thread([search] {
    for (const std::string& root : search->roots) {
      if (search->cancel) break;
      Searching(*search, root);
      Walk(*search, root, 0);
    }
    // Posted even after a cancel; OnDone then reports the search as aborted.
    PostMessageA(search->dlg, WM_FIND_DONE, 0, 0);
  });
}

// With keep_drives false the drive list and all_drives are rebuilt from the path row.
void OnSearch(HWND dlg, FindState& st, bool keep_drives = false) {
  if (!keep_drives) {
    st.remaining.clear();
    st.all_drives = false;
  }
  // Clearing both keeps each row's item data a valid index into results, which restarts at 0.
  SendDlgItemMessageA(dlg, IDC_FIND_RESULTS, LB_RESETCONTENT, 0, 0);
  st.results.clear();
  std::string path = TranslatePath(WindowText(GetDlgItem(dlg, IDC_FIND_PATH)), keep_drives ? nullptr : &st.remaining,
                                   keep_drives ? nullptr : &st.all_drives);
  const std::string name = WindowText(GetDlgItem(dlg, IDC_FIND_NAME));
  std::string type = WindowText(GetDlgItem(dlg, IDC_FIND_TYPE));
  // "*.TXT [text]" gives "*.TXT"; with no space, find returns npos and the whole text is kept.
  type = type.substr(0, type.find(' '));
  const int radio = CheckedRadio(dlg);
  std::string pattern, inside;
  if (radio == IDC_FIND_INZIPS) {
    pattern = "*.zip";
    inside = name;
  } else if (!name.empty()) {
    pattern = name;
    st.setting_type = true;
    SetDlgItemTextA(dlg, IDC_FIND_TYPE, kUsingName);
    st.setting_type = false;
  } else if (type.empty() || type == "-") {
    ShowMessage("Please select a file type or enter a part of a file name.", "Find What?", kMsgIconQuestion);
    return;
  } else {
    pattern = type;
  }
  if (size_t cut = pattern.find(" <"); cut != std::string::npos) pattern.erase(cut);
  const bool folders = radio == IDC_FIND_FOLDERS;
  // Wrapped so Walk can strip the brackets back off: "temp" becomes "<temp>".
  if (folders && (pattern.empty() || pattern.front() != '<')) pattern = "<" + pattern + ">";
  Kept().type = WindowText(GetDlgItem(dlg, IDC_FIND_TYPE));
  std::vector<std::string> roots{path};
  // Only the first three characters of each extra drive are used, e.g. "C:\".
  for (const std::string& d : st.remaining) roots.push_back(d.substr(0, 3));
  st.remaining.clear();
  SetStatus(dlg, "Searching... " + path);
  StartPass(dlg, st, std::move(roots), pattern, inside, folders);
}

// The worker has already posted its last message, so the join returns quickly.
void OnDone(HWND dlg, FindState& st) {
  if (st.worker.joinable()) st.worker.join();
  const bool cancelled = st.search && st.search->cancel;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (cancelled) {
    SetStatus(dlg, "Search aborted.");
    return;
  }
  // Nothing found outside an all-drives search: on Yes the hard-drives row goes into the path box
  // and OnSearch sets all_drives, so a second empty pass does not ask again.
  if (st.results.empty() && !st.all_drives) {
    const std::string drives = HardDrivesRow();
    if (ShowMessage("Do you want to search all hard disk(s): " + drives.substr(14, drives.size() - 15) + " ?",
                    "No Files Found.", kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
      SetDlgItemTextA(dlg, IDC_FIND_PATH, drives.c_str());
      OnSearch(dlg, st);
      return;
    }
  }
  SetStatus(dlg, st.results.empty() ? "No files found." : "Done!  Click && exit to select, double click to open.");
  // A caller's required file or type: a single result is selected and Select posted, so it is
  // taken without asking; several leave the choice to the user.
  if (!st.required.empty() && !st.results.empty()) {
    if (st.results.size() == 1) {
      SendDlgItemMessageA(dlg, IDC_FIND_RESULTS, LB_SETCURSEL, 0, 0);
      // Posted, not called, so OnDone returns before the dialog ends.
      PostMessageA(dlg, WM_COMMAND, IDC_FIND_SELECT, 0);
    } else {
      ShowMessage("More than one possible file of the required type '" + st.required +
                      "' was found.\n\nSelect one of them, then click the Exit button.\nIf unsure, compare the file path "
                      "to your application setup parameters.\nIf your app makes backup copies, be sure to choose the "
                      "active file.\n\nIf you need to select multiple files in a folder, you can do this when you Zip.  "
                      "   \nYou can search again to files in a second folder.",
                  "Search Results:", kMsgIconInformation);
    }
  }
}

const Result* SelectedResult(HWND dlg, const FindState& st) {
  HWND list = GetDlgItem(dlg, IDC_FIND_RESULTS);
  LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return nullptr;
  // Item data holds the index into results, so the mapping does not depend on the order the list
  // shows; an index out of range gives null.
  size_t at = size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(sel), 0));
  return at < st.results.size() ? &st.results[at] : nullptr;
}

void OpenResult(HWND dlg, const FindState& st) {
  const Result* r = SelectedResult(dlg, st);
  if (!r) return;
  if (r->folder) {
    const std::string quoted = "\"" + r->path + "\"";
    ShellExecuteA(dlg, "open", "explorer.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL);
  } else {
    ShellExecuteA(dlg, "open", r->path.c_str(), nullptr, FolderOf(r->path).c_str(), SW_SHOWNORMAL);
  }
}

// Select/Exit: the main window moves to the result.
void OnSelect(HWND dlg, FindState& st) {
  // The worker is stopped first, so results stay fixed and the thread is joined before EndDialog.
  StopWorker(st);
  const Result* r = SelectedResult(dlg, st);
  std::string path, name;
  bool folder = false;
  if (r) {
    path = r->path;
    folder = r->folder;
  } else if (st.path_picked) {
    path = TranslatePath(WindowText(GetDlgItem(dlg, IDC_FIND_PATH)), nullptr, nullptr);
    folder = true;
  } else {
    EndDialog(dlg, 0);
    return;
  }
  HWND main = Main().hwnd;
  // A zip result: the main window shows its folder, selects only that zip and opens its contents;
  // content rows holding the name text are selected. The dialog ends with 0 here.
  if (!folder && EndsWithNoCase(path, ".zip")) {
    const std::string highlight = WindowText(GetDlgItem(dlg, IDC_FIND_NAME));
    SetZipFolder(FolderOf(path));
    SelectOnlyZipRow(main, NameOf(path));
    OpenZipInContentList(main, NameOf(path));
    // The entries the search looked for are shown selected.
    if (!highlight.empty()) {
      HWND content = GetDlgItem(main, IDC_CONTENTLIST);
      const std::vector<panes::PaneRow>& rows = Main().content.rows;
      for (size_t i = 0; i < rows.size(); ++i)
        if (ContainsNoCase(rows[i].text, highlight)) SendMessageA(content, LB_SETSEL, TRUE, LPARAM(i));
    }
    st.taken = true;
    EndDialog(dlg, 0);
    return;
  }
  // A file is split into its folder and name; a folder result keeps its path.
  if (!folder) {
    name = NameOf(path);
    path = FolderOf(path);
  }
  MainWindow& w = Main();
  // The filter is reset to "*.*" so the found file appears in the working folder's list.
  w.file_filter = "*.*";
  SetWorkingFolder(path);
  if (!name.empty()) {
    const std::vector<panes::PaneRow>& rows = SidePane(IDC_FILELIST).rows;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].kind == panes::RowKind::File && rows[i].name == name)
        SendDlgItemMessageA(main, IDC_FILELIST, LB_SETSEL, TRUE, LPARAM(i));
  }
  // 1 only when a result row was taken; a move to a picked path ends with 0.
  st.taken = r != nullptr;
  EndDialog(dlg, r ? 1 : 0);
}

void InitFind(HWND dlg, FindState& st) {
  HWND types = GetDlgItem(dlg, IDC_FIND_TYPE);
  for (const char* t : kTypes) SendMessageA(types, CB_ADDSTRING, 0, LPARAM(t));
  HWND paths = GetDlgItem(dlg, IDC_FIND_PATH);
  const MainWindow& w = Main();
  // Path rows: zip folder, working folder, each drive letter present, all hard drives, then the
  // named special folders.
  SendMessageA(paths, CB_ADDSTRING, 0, LPARAM(w.zips.folder.c_str()));
  SendMessageA(paths, CB_ADDSTRING, 0, LPARAM(w.files.folder.c_str()));
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) {
      const std::string row = "<" + std::string(1, char('A' + i)) + ":\\ drive>";
      SendMessageA(paths, CB_ADDSTRING, 0, LPARAM(row.c_str()));
    }
  SendMessageA(paths, CB_ADDSTRING, 0, LPARAM(HardDrivesRow().c_str()));
  for (const char* special : {"<desktop>", "<my documents>", "<windows>", "<favorites>", "<outlook folders>",
                              "<windows address book>"})
    SendMessageA(paths, CB_ADDSTRING, 0, LPARAM(special));
  // The starting path is the folder of whichever list was clicked last.
  SetWindowTextA(paths, (LastClickedList() == IDC_FILELIST ? w.files.folder : w.zips.folder).c_str());
  CheckDlgButton(dlg, Kept().radio, BST_CHECKED);
  ApplyRadio(dlg, Kept().radio);
  st.setting_type = true;
  if (!Kept().type.empty() && Kept().type.front() == '*') SetDlgItemTextA(dlg, IDC_FIND_TYPE, Kept().type.c_str());
  st.setting_type = false;
  if (!st.required.empty()) {
    st.setting_type = true;
    // A required value starting with '*' is a type, anything else a file name; the search covers
    // every hard drive and starts once IDOK is handled.
    SetDlgItemTextA(dlg, st.required.front() == '*' ? IDC_FIND_TYPE : IDC_FIND_NAME, st.required.c_str());
    st.setting_type = false;
    SetWindowTextA(paths, HardDrivesRow().c_str());
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  }
}

INT_PTR CALLBACK FindProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG stores lp; every handler that uses st checks for this.
  auto* st = reinterpret_cast<FindState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      InitFind(dlg, *reinterpret_cast<FindState*>(lp));
      return TRUE;
    case WM_FIND_FOUND: {
      if (!st || !st->search) return TRUE;
      std::vector<Result> batch;
      {
        std::lock_guard<std::mutex> hold(st->search->lock);
        // Swapped under the lock, then the list is filled outside it, so the worker is not held
        // while the list draws.
        batch.swap(st->search->pending);
        st->search->found_posted = false;
      }
      // After Stop nothing more is shown.
      if (st->search->cancel) return TRUE;
      HWND list = GetDlgItem(dlg, IDC_FIND_RESULTS);
      SendMessageA(list, WM_SETREDRAW, FALSE, 0);
      for (Result& found : batch) {
        // A folder is shown in brackets; the result keeps its plain path.
        const std::string shown = found.folder ? "<" + found.path + ">" : found.path;
        st->results.push_back(std::move(found));
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
        // The row's item data is its index into results, read back by SelectedResult.
        SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(st->results.size() - 1));
      }
      SendMessageA(list, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(list, nullptr, TRUE);
      return TRUE;
    }
    case WM_FIND_STATUS: {
      if (!st || !st->search) return TRUE;
      std::string folder;
      {
        std::lock_guard<std::mutex> hold(st->search->lock);
        folder.swap(st->search->status);
        st->search->status_posted = false;
      }
      if (!st->search->cancel) SetStatus(dlg, "Searching... " + folder);
      return TRUE;
    }
    case WM_FIND_DONE:
      if (st) OnDone(dlg, *st);
      return TRUE;
    case WM_SIZE: {
      HWND list = GetDlgItem(dlg, IDC_FIND_RESULTS);
      RECT r;
      GetWindowRect(list, &r);
      MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
      // 25 by 20 dialog units of margin, converted to pixels. The list keeps its top-left corner;
      // e.g. client width 500, left 10, margin 38 gives width 452, never below 40.
      RECT units{25, 20, 0, 0};
      MapDialogRect(dlg, &units);
      SetWindowPos(list, nullptr, 0, 0, std::max<int>(40, LOWORD(lp) - units.left - r.left),
                   std::max<int>(40, HIWORD(lp) - units.top - r.top - 30), SWP_NOMOVE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return INT_PTR(OnDialogColour(HDC(wp), msg));
    case WM_CLOSE:
      // The worker is joined before the dialog ends.
      if (st) StopWorker(*st);
      EndDialog(dlg, 0);
      return TRUE;
    case WM_COMMAND: {
      if (!st) return FALSE;
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      switch (id) {
        case IDOK:
          OnSearch(dlg, *st);
          return TRUE;
        case IDCANCEL:
          // Stop/Clear: the dialog stays.
          if (st->search) st->search->cancel = true;
          SetStatus(dlg, "Search aborted.");
          SendDlgItemMessageA(dlg, IDC_FIND_RESULTS, LB_SETCURSEL, WPARAM(-1), 0);
          SetCursor(LoadCursor(nullptr, IDC_ARROW));
          return TRUE;
        case IDC_FIND_SELECT:
          OnSelect(dlg, *st);
          return TRUE;
        case IDC_FIND_INZIPS:
        case IDC_FIND_FILES:
        case IDC_FIND_FOLDERS:
          if (code == BN_CLICKED) ApplyRadio(dlg, id);
          return TRUE;
        case IDC_FIND_TEXT:
          if (code == BN_CLICKED) {
            Grepster(dlg);
            // The remembered mode's button is checked again.
            CheckRadioButton(dlg, IDC_FIND_INZIPS, IDC_FIND_FOLDERS, Kept().radio);
          }
          return TRUE;
        case IDC_FIND_TYPE:
          // Type and name exclude each other.
          if ((code == CBN_SELENDOK || code == CBN_EDITCHANGE) && !st->setting_type) SetDlgItemTextA(dlg, IDC_FIND_NAME, "");
          return TRUE;
        case IDC_FIND_NAME:
          // Only a non-empty name sets the type box, so clearing the name leaves the type alone.
          if (code == EN_CHANGE && !st->setting_type && GetWindowTextLengthA(GetDlgItem(dlg, IDC_FIND_NAME)) > 0) {
            st->setting_type = true;
            SetDlgItemTextA(dlg, IDC_FIND_TYPE, kUsingName);
            st->setting_type = false;
          }
          return TRUE;
        case IDC_FIND_PATH:
          if (code == CBN_SELENDOK || code == CBN_EDITCHANGE) st->path_picked = true;
          return TRUE;
        case IDC_FIND_RESULTS:
          if (code == LBN_DBLCLK) OpenResult(dlg, *st);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

int RunFindDialog(HWND hwnd, const std::string& required) {
  FindState st;
  st.required = required;
  INT_PTR result = DialogBoxParamA(App().instance, "FINDLG", hwnd, FindProc, LPARAM(&st));
  // DialogBoxParamA has returned, so the worker is joined before `st` and its std::thread are
  // destroyed.
  StopWorker(st);
  if (result == -1) {
    ShowMessage("Find Dialog failed to initialize", "System Error", kMsgIconStop);
    return 0;
  }
  // The value given to EndDialog: 1 only when OnSelect took a result row.
  return int(result);
}

void OnFindCommand(HWND hwnd, int, int) {
  // The Find command passes no required file, so nothing is taken without the user.
  RunFindDialog(hwnd, {});
}

}  // namespace vp
