// Split (169) cuts a file of the zip folder into numbered parts in the working folder, asking for
// new media when the target is not a fixed disk with room; Merge (170) joins parts of the working
// folder into one file of the zip folder.  Both show the progress dialog and can be cancelled.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/jobs/jobs_internal.h"
#include "app/listing/listing.h"
#include "app/parts/parts.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "app/widgets/new_dir_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/split_merge.h"
#include "platform/win32/files.h"
#include "platform/win32/text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"
#include "zip/file_io.h"

namespace vp {
namespace {

// A split waiting for the zip it asked zip.exe to make.
struct PendingSplit {
  // Cuts a file of the zip folder into numbered parts in the working folder, and joins parts of
  // the working folder back into one file of the zip folder; both use the shared progress dialog
  // and the busy cancel flag. A zip split may first build a self-extracting program with
  // MakeZipExe and cut that instead, deleting it afterwards. A non-zip file may first be zipped by
  // a job: PendingSplit holds the zip name and part size until ResumeSplitAfterZip carries on when
  // the job ends, or ForgetPendingSplit drops it. Merge checks the whole part list first on disks
  // whose media stay put, and on removable media asks for each next disk instead.
  bool waiting = false;
  std::string zip;  // name in the zip folder
  // Bytes per part, as AskPartSize returned it.
  uint64_t part_size = 0;
};
PendingSplit& Pending() {
  // One process-wide record, so the wait lasts from Split until the zip job ends.
  static PendingSplit p;
  return p;
}

void RefreshPanels() {
  ListZipSide();
  ListWorkingSide();
}

bool HasRealRows(const panes::Pane& pane) {
  for (const panes::PaneRow& row : pane.rows)
    if (row.kind == panes::RowKind::File || row.kind == panes::RowKind::Folder) return true;
  return false;
}

std::optional<uint64_t> SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &a)) return std::nullopt;
  // A folder gives nullopt rather than a size, so it never reads as an empty file.
  if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return uint64_t(a.nFileSizeHigh) << 32 | a.nFileSizeLow;
}

// Parts need no media prompt on a fixed disk that has room for one more.
bool FixedDiskWithRoom(const std::string& folder, uint64_t bytes) {
  // Needs the "X:\" drive form, e.g. "C:\parts" gives root "C:\"; a UNC path returns false, so the
  // media prompt is shown.
  if (folder.size() < 3 || folder[1] != ':') return false;
  std::string root = folder.substr(0, 3);
  if (GetDriveTypeA(root.c_str()) != DRIVE_FIXED) return false;
  ULARGE_INTEGER avail{}, total{}, free{};
  if (!GetDiskFreeSpaceExA(root.c_str(), &avail, &total, &free)) return false;
  // Strictly more free space than one part.
  return avail.QuadPart > bytes;
}

bool OnDiskette(const std::string& folder) {
  // Drive letter A or B, in either case, followed by a colon.
  return folder.size() >= 2 && folder[1] == ':' && (tolower(folder[0]) == 'a' || tolower(folder[0]) == 'b');
}

// Media can change under a folder that is not on a fixed or network disk.
bool RemovableFolder(const std::string& folder) {
  if (OnDiskette(folder)) return true;
  if (folder.size() < 3 || folder[1] != ':') return false;
  UINT type = GetDriveTypeA(folder.substr(0, 3).c_str());
  return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

// The part size in bytes, asked for until it is large enough; nullopt on Cancel.
std::optional<uint64_t> AskPartSize(HWND hwnd) {
  // Asks again until the size is large enough; Cancel at the prompt ends with nullopt.
  for (;;) {
    std::string text = SettingText("splitsize");
    if (InputBox(App().instance, hwnd, "Split File", "Max size of parts in KB:", text) != 1) return std::nullopt;
    // Saved before it is checked, so a rejected value is offered again next time.
    WriteSetting("splitsize", text);
    uint64_t units = 0;
    for (char c : text) {
      // Leading digits only, e.g. "1440k" reads as 1440, which is 1,440,000 bytes; text with no
      // leading digit reads as 0 and is too small.
      if (c < '0' || c > '9') break;
      units = units * 10 + uint64_t(c - '0');
      // Growth stops past 100,000,000,000, which keeps the multiply by 1000 within 64 bits.
      if (units > 100'000'000'000ull) break;
    }
    uint64_t bytes = units * 1000;
    if (bytes > split::kChunk) return bytes;
    char message[64];
    snprintf(message, sizeof message, "Minimum split size is %d KB", int(split::kMinPartUnits));
    ShowMessage(message, "", kMsgOk);
  }
}

// Cuts `source` (a path in the zip folder) into parts in the working folder.
void RunSplit(HWND hwnd, const std::string& source, uint64_t part_size, bool self_assembler, bool delete_source) {
  MainWindow& w = Main();
  const std::string source_name = NameOf(source);
  zip::File in = zip::File::Open(source, "rb");
  if (!in) {
    ShowMessage("Unable to open above file.", source_name, kMsgOk);
    // delete_source is set only for the temporary program, which goes even when it cannot be
    // opened.
    if (delete_source) DeleteFileW(Wide(source).c_str());
    return;
  }
  uint64_t size = SizeOf(source).value_or(0);
  // At least 1, so the bar's total is never 0.
  uint64_t total_kb = std::max<uint64_t>(size / 1024, 1);
  EnterBusy();
  if (!w.files.folder.empty()) w.files.folder[0] = char(toupper(static_cast<unsigned char>(w.files.folder[0])));
  OpenPartsProgress(hwnd, "Splitting:", source_name);
  // The part count is rounded up, e.g. 2,500,000 bytes in parts of 1,000,000 gives 2 + 1 = 3.
  SetPartsProgressText(IDC_BAR_TOTAL, std::to_string(size / part_size + (size % part_size ? 1 : 0)));

  std::string part_name;
  split::SplitHooks hooks;
  // Called with each part number; nullopt when the user cancels the media prompt, an empty File
  // when the part cannot be created.
  hooks.open_part = [&](int number) -> std::optional<zip::File> {
    part_name = split::PartName(source_name, number, self_assembler);
    const std::string path = JoinPath(w.files.folder, part_name);
    SetPartsProgressText(IDC_BAR_COUNT, std::to_string(number));
    // The media prompt is skipped only on a fixed disk with room for one more part.
    if (!FixedDiskWithRoom(w.files.folder, part_size) &&
        ShowMessage("Insert media for this file (or click OK to use current disk).", path, kMsgOkCancel) != kAnswerOk)
      return std::nullopt;
    zip::File part = zip::File::Open(path, "wb");
    if (!part) {
      ShowMessage("Unable to create file.", part_name, kMsgOk);
      PostMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
      return zip::File{};
    }
    ListWorkingSide();
    SetDlgItemTextA(hwnd, IDC_INFO1, part_name.c_str());
    return part;
  };
  hooks.after_write = [&](uint64_t done) {
    SetPartsProgressText(IDC_BAR_KBYTES, WithThousands(done / 1024));
    SetPartsProgressBar(done / 1024, total_kb);
    PumpMessages();
    // The cancel flag is handed back to SplitFile after each write.
    return Busy().cancel;
  };
  std::vector<char> buffer;
  split::SplitResult r = split::SplitFile(in, part_size, buffer, hooks);
  if (r.outcome == split::Outcome::kWriteFailed) {
    ShowMessage("Unable to write to above file.  Is disk full?  Split aborted!", part_name, kMsgIconStop);
    PostMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
  } else if (r.outcome == split::Outcome::kReadFailed) {
    ShowMessage("Unable to read above file.  Split aborted!", source_name, kMsgIconStop);
  }
  in = zip::File{};
  LeaveBusy();
  ClosePartsProgress();
  if (delete_source) DeleteFileW(Wide(source).c_str());
  RefreshPanels();
}

// From step "a zip": the self-assembler question, then the split.
void SplitZip(HWND hwnd, const std::string& zip, uint64_t part_size) {
  MainWindow& w = Main();
  if (ShowMessage("Do you want to include the self-assembler, making the first of your split files an .exe?",
                  "Split Wizard", kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
    std::optional<std::string> program = MakeZipExe(hwnd, zip, true);
    if (!program) return;
    // The first part is a program only when it holds the whole extractor.
    const std::optional<uint64_t> made = SizeOf(*program), plain = SizeOf(JoinPath(w.zips.folder, zip));
    if (made && plain) {
      const uint64_t extractor = *made - *plain;
      if (extractor >= part_size) {
        DeleteFileW(Wide(*program).c_str());
        const uint64_t needed = extractor / 1000 + 1;
        ShowMessage("The self-assembler takes " + std::to_string(needed) + " KB, more than a part of " +
                        std::to_string(part_size / 1000) + " KB holds.  Split into parts of at least " +
                        std::to_string(needed) + " KB, or without the self-assembler.",
                    "Split Wizard", kMsgIconExclamation);
        RefreshPanels();
        return;
      }
    }
    // The program is cut with self-assembler part names and deleted after the split.
    RunSplit(hwnd, *program, part_size, true, true);
    return;
  }
  RunSplit(hwnd, JoinPath(w.zips.folder, zip), part_size, false, false);
}

void Split(HWND hwnd) {
  MainWindow& w = Main();
  std::string source;
  for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_ZIPLIST))
    if (r->kind == panes::RowKind::File) {
      source = r->name;
      break;
    }
  // The content list's zip is used only while the content list is showing.
  if (source.empty() && !w.content_hidden) source = jobs::SelectedZip(hwnd);
  if (source.empty()) {
    ShowMessage(
        "Please select .zip or other file to split - use Options|CopyMode if needed to see non-zip files on left "
        "side.",
        "Error", kMsgIconInformation);
    return;
  }
  // The new-folder question comes only when the working side already holds a file or folder; the
  // dialog must report a folder made for the split to go on.
  if (HasRealRows(SidePane(IDC_FILELIST))) {
    int answer = ShowMessage("Make a new folder to hold split files?", "Unzip", kMsgYesNoCancel | kMsgIconQuestion);
    if (answer == kAnswerCancel) return;
    if (answer == kAnswerYes) {
      std::string proposal = source;
      size_t dot = proposal.rfind('.');
      if (dot != std::string::npos) proposal.erase(dot);
      if (RunNewDirDialog(hwnd, false, proposal) != kNewDirFolder) return;
    }
  }
  std::optional<uint64_t> part_size = AskPartSize(hwnd);
  if (!part_size) return;
  if (IsZipName(ToLowerAscii(source))) {
    SplitZip(hwnd, source, *part_size);
    return;
  }
  if (ShowMessage("Do you want to zip your file before splitting it (recommended)?", "Split Wizard",
                  kMsgYesNo | kMsgIconQuestion) != kAnswerYes) {
    RunSplit(hwnd, JoinPath(w.zips.folder, source), *part_size, false, false);
    return;
  }
  // zip.exe makes the zip; the split goes on when the job has ended (ResumeSplitAfterZip).  The
  // paths are whole, so a name can never read as an option.
  const std::string path = JoinPath(w.zips.folder, source);
  if (std::string_view bad = jobs::UnsafeCharacterIn(path); !bad.empty()) {
    ShowMessage("The name holds " + std::string(bad) + ", which cannot be handed to zip.exe.", source, kMsgIconStop);
    return;
  }
  // Set before the job starts, so the job's end finds it; cleared again when the job cannot start.
  Pending() = {true, source + ".zip", *part_size};
  jobs::Job zip{jobs::JobKind::Zip, "-j", path + ".zip", w.zips.folder, {{jobs::JobItemKind::WorkingFile, path}},
                jobs::FollowUp::SplitZip};
  if (!jobs::StartJob(hwnd, std::move(zip))) Pending() = {};
}

void Merge(HWND hwnd) {
  MainWindow& w = Main();
  std::vector<std::string> selected;
  for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_FILELIST))
    if (r->kind == panes::RowKind::File) selected.push_back(r->name);

  std::string merged;
  if (!selected.empty()) {
    std::string head(2, '\0');
    // Up to two leading bytes of the first part go to ProposeMergedName; a shorter file gives a
    // shorter head. A proposed program switches to copy mode.
    if (zip::File f = zip::File::Open(JoinPath(w.files.folder, selected[0]), "rb"); f) head.resize(f.Read(head.data(), 2));
    split::MergedProposal p = split::ProposeMergedName(selected[0], head);
    merged = p.name;
    if (p.program) SendMessageA(hwnd, WM_COMMAND, IDM_MODE_COPY, 0);
  }
  if (InputBox(App().instance, hwnd, "Merge", "Enter name for merged files:", merged) != 1) return;
  // A name with no dot gets ".zip".
  if (merged.find('.') == std::string::npos) merged += ".zip";
  SetWindowTextA(hwnd, merged.c_str());
  // With no part selected, the list starts from the first part name derived from the merged name.
  std::vector<std::string> components =
      selected.empty() ? std::vector<std::string>{split::FirstComponentFor(merged)} : selected;

  // On a disk whose media stay put, every part is checked before a byte is written: all there, in
  // order, each but the last of the first one's size.
  const bool removable = RemovableFolder(w.files.folder);
  if (!removable) {
    split::ComponentCheck check = split::CheckComponents(
        components[0], [&](const std::string& name) { return SizeOf(JoinPath(w.files.folder, name)); });
    // In order means nothing is missing and each selected name equals the checked name at the same
    // place, ignoring case. check.names may run longer, and it then replaces the list, e.g.
    // selecting a.001 and a.002 when a.003 also exists merges all three.
    bool in_order = check.missing.empty() && components.size() <= check.names.size();
    for (size_t i = 0; in_order && i < components.size(); ++i) in_order = EqualsNoCase(components[i], check.names[i]);
    if (!in_order) {
      // Reported name: the one the check found missing, else the first selected name past the
      // checked list, else the first mismatch.
      std::string missing = !check.missing.empty()                   ? check.missing
                            : check.names.size() < components.size() ? components[check.names.size()]
                                                                     : std::string();
      for (size_t i = 0; missing.empty() && i < components.size(); ++i)
        if (!EqualsNoCase(components[i], check.names[i])) missing = check.names[i];
      ShowMessage("A part of the merged file is missing or out of order: " + missing + "\n\nNothing was merged.",
                  "Merge", kMsgIconStop);
      return;
    }
    components = check.names;
  }

  const std::string merged_path = JoinPath(w.zips.folder, merged);
  std::optional<uint64_t> old_size = SizeOf(merged_path);
  zip::File out;
  // An existing file is appended to only after OK; its old size is kept so the merge can be
  // undone.
  if (old_size) {
    if (ShowMessage("Append to above file?", merged, kMsgOkCancel | kMsgIconQuestion) != kAnswerOk) return;
    out = zip::File::Open(merged_path, "ab");
  } else {
    out = zip::File::Open(merged_path, "wb");
  }
  if (!out) {
    ShowMessage("Unable to create/open above file.", merged, kMsgOk);
    return;
  }
  EnterBusy();
  OpenPartsProgress(hwnd, "Merging:", merged);
  uint64_t part_size = 0, total_kb = 0, done_kb = 0;
  std::vector<char> buffer;
  std::string failure;
  bool cancelled = false;
  std::string name = components[0];
  // Part 0 is the first name; later parts come from the list, and past its end a fixed disk stops
  // while removable media guess the next name with CountOn, stopping when it gives back the same
  // name.
  for (size_t index = 0;; ++index) {
    if (index > 0) {
      if (index < components.size()) {
        name = components[index];
      } else if (!removable) {
        break;
      } else {
        std::string next = split::CountOn(name);
        if (next == name) break;
        name = next;
      }
      if (removable &&
          ShowMessage("Insert media with above file, or press cancel if done.", name, kMsgOkCancel) != kAnswerOk)
        break;
    }
    zip::File in = zip::File::Open(JoinPath(w.files.folder, name), "rb");
    // Only on drives A and B is the user asked to retype the name or change the disk; a name with
    // no dot gets ".001".
    while (!in && OnDiskette(w.files.folder)) {
      if (InputBox(App().instance, hwnd, "Unable to open component file.",
                   "Enter correct name or insert correct disk:", name) != 1)
        break;
      if (name.find('.') == std::string::npos) name += ".001";
      in = zip::File::Open(JoinPath(w.files.folder, name), "rb");
    }
    if (!in) {
      // On removable media, a later part that will not open just ends the merge, with no failure
      // and no undo.
      if (!removable || index == 0) failure = "Unable to open above file.|" + name;
      break;
    }
    uint64_t size = SizeOf(JoinPath(w.files.folder, name)).value_or(0);
    if (index == 0) {
      part_size = size;
      // The bar's total guesses the first part's size times the number of parts selected (at least
      // 1); it grows by one part each time the copy passes it.
      total_kb = std::max<uint64_t>(part_size * std::max<size_t>(selected.size(), 1) / 1024, 1);
    }
    // The count shows the last three characters, e.g. "a.zip.003" shows "003".
    SetPartsProgressText(IDC_BAR_COUNT, name.size() >= 3 ? name.substr(name.size() - 3) : name);
    SetPartsProgressText(IDC_BAR_ITEM, name);
    uint64_t copied = 0;
    const uint64_t before = done_kb;
    split::CopyStatus status = split::AppendFile(
        in, out, buffer,
        [&](uint64_t done) {
          done_kb = before + done / 1024;
          if (done_kb > total_kb) total_kb += std::max<uint64_t>(part_size / 1024, 1);
          SetPartsProgressText(IDC_BAR_KBYTES, WithThousands(done_kb));
          SetPartsProgressBar(done_kb, total_kb);
          PumpMessages();
          return Busy().cancel;
        },
        copied);
    if (status == split::CopyStatus::kWriteFailed) {
      failure = "Unable to write to above file.  Is disk full?|" + merged;
      break;
    }
    if (status == split::CopyStatus::kReadFailed) {
      failure = "Unable to read above file.|" + name;
      break;
    }
    if (status == split::CopyStatus::kCancelled) {
      // On removable media the next prompt lets the user finish; elsewhere the merge stops.
      if (!removable) {
        cancelled = true;
        break;
      }
      // On removable media the flag is cleared and the next media prompt follows, where its Cancel
      // ends the merge.
      Busy().cancel = false;
    }
    // A later part whose size differs from the first part's is taken as the last, e.g. parts of
    // 1,440,000 then 300,000 end after the second.
    if (index > 0 && size != part_size) break;
  }
  // A failed close counts as a write failure and undoes the merge.
  bool closed = out.Close();
  if (!closed && failure.empty()) failure = "Unable to write to above file.  Is disk full?|" + merged;
  if (!failure.empty() || cancelled) {
    // What this merge wrote goes: a new file is removed, an appended one cut back to its old end.
    if (old_size) {
      // An appended file is cut back to its old size; a new one is deleted.
      if (zip::File back = zip::File::Open(merged_path, "r+b"); back) back.Truncate(*old_size);
    } else {
      DeleteFileW(Wide(merged_path).c_str());
    }
  }
  LeaveBusy();
  ClosePartsProgress();
  if (!failure.empty()) {
    size_t bar = failure.find('|');
    ShowMessage(failure.substr(0, bar) + "\n\nThe merge was undone.", failure.substr(bar + 1), kMsgIconStop);
  }
  RefreshPanels();
}

}  // namespace

void ForgetPendingSplit() {
  Pending() = {};
}

bool ResumeSplitAfterZip(HWND hwnd) {
  // Copied before it is cleared, so the values outlive the reset.
  PendingSplit p = Pending();
  if (!p.waiting) return false;
  Pending() = {};
  // Still true when the zip is missing, so nothing follows and the split is over.
  if (!FileExists(JoinPath(Main().zips.folder, p.zip))) return true;
  SplitZip(hwnd, p.zip, p.part_size);
  return true;
}

namespace {

// The command the timer posts once the window is visible.
int g_deferred_command = 0;

void CALLBACK RunDeferredCommand(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // The timer keeps firing every 100 ms until the window shows; then it stops and the command is
  // posted again, back into OnSplitMergeCommand.
  if (!IsWindowVisible(hwnd)) return;
  KillTimer(hwnd, id);
  PostMessageA(hwnd, WM_COMMAND, WPARAM(g_deferred_command), 0);
}

}  // namespace

void OnSplitMergeCommand(HWND hwnd, int id, int) {
  // A merge asked for on the command line comes while the window is being built: it waits until
  // the window shows.
  if (!IsWindowVisible(hwnd)) {
    g_deferred_command = id;
    SetTimer(hwnd, IDT_DEFERREDCOMMAND, 100, RunDeferredCommand);
    return;
  }
  // Ignored while another whole-file command holds the busy state.
  if (Busy().busy) return;
  // IDC_UNZIP, the centre button in split mode, also splits; every other id merges.
  if (id == IDM_SPLIT || id == IDC_UNZIP)
    Split(hwnd);
  else
    Merge(hwnd);
}

}  // namespace vp
