// Compress mode: the Zip button compresses working files one by one into the zip folder with
// compress.exe; the Unzip button expands compressed files of the zip folder into the working folder
// with the platform's LZ functions.
#include <windows.h>
// After windows.h, which it needs.
#include <lzexpand.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/listing/listing.h"
#include "app/parts/parts.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/szdd.h"
#include "jobs/job_arguments.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// Returns true, after telling the user, when both sides show the same folder, and callers then
// stop. Trailing backslashes are dropped but at least three characters are kept, so "C:\" stays a
// root and "C:\Temp\" equals "c:\temp".
bool SameFolders() {
  auto trimmed = [](std::string s) {
    while (s.size() > 3 && s.back() == '\\') s.pop_back();
    return s;
  };
  if (!EqualsNoCase(trimmed(Main().files.folder), trimmed(Main().zips.folder))) return false;
  ShowMessage("Cannot compress a file to itself.", "Source & destination are the same.", kMsgIconStop);
  return true;
}

void Compress(HWND hwnd) {
  MainWindow& w = Main();
  if (SameFolders()) return;
  std::vector<std::string> names;
  // Only file rows count, so selected folders are skipped.
  for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_FILELIST))
    if (r->kind == panes::RowKind::File) names.push_back(r->name);
  std::string shown;
  if (names.empty()) {
    // With no selection every file of the working pane is taken, and the confirmation shows "*.*"
    // instead of the full list.
    shown = "*.*";
    for (const panes::PaneRow& r : SidePane(IDC_FILELIST).rows)
      if (r.kind == panes::RowKind::File) names.push_back(r.name);
  } else {
    shown = JoinList(names);
  }
  if (names.empty()) {
    ShowMessage("No files selected on right side display.", "Error", kMsgIconExclamation);
    return;
  }
  // A joined list over 300 characters is replaced by ConfirmationText built from the list and the
  // number of names.
  std::string text = shown.size() > 300 ? jobs::ConfirmationText(shown, names.size()) : shown;
  if (ShowMessage(text, "Compress to " + w.zips.folder, kMsgOkCancel | kMsgIconQuestion) != kAnswerOk) return;
  std::string tool = FindCompressTool();
  if (tool.empty()) {
    // A missing tool is reported with the file-not-found code before any file is touched.
    CompressToolMessage(hwnd, SE_ERR_FNF);
    return;
  }
  // Short paths are used for the destination and each source in the tool's arguments.
  const std::string destination = ShortPath(w.zips.folder);
  EnterBusy();
  for (const std::string& name : names) {
    SetDlgItemTextA(hwnd, IDC_INFO1, ("Compressing: " + name).c_str());
    DWORD code = 0;
    intptr_t result =
        RunAndWait(hwnd, tool, QuotedPair(ShortPath(JoinPath(w.files.folder, name)), destination), w.files.folder, code);
    // A result of 32 or less goes to CompressToolMessage as a failure code, the same kind as
    // SE_ERR_FNF above, and stops the run; files already done stay compressed.
    if (result <= 32) {
      LeaveBusy();
      CompressToolMessage(hwnd, result);
      break;
    }
    // A non-zero exit code of the tool also stops the remaining files.
    if (code != 0) {
      LeaveBusy();
      ShowMessage("compress.exe could not compress the file (exit code " + std::to_string(code) + ").", name,
                  kMsgIconStop);
      break;
    }
    // The cancel flag is checked only after a file finishes, so a running compression is never cut
    // short.
    if (Busy().cancel) break;
  }
  LeaveBusy();
  // Both sides are relisted however the loop ended.
  ListZipSide();
  ListWorkingSide();
}


// The name the expanded file gets, from the file's header when it has one.
std::string ExpandedName(const std::string& path, const std::string& name) {
  // A file shorter than the header gives ReadHeader fewer bytes; when it finds no header, the name
  // stays unchanged.
  char head[szdd::kHeaderSize] = {};
  DWORD got = 0;
  FileHandle f(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (f.get() == INVALID_HANDLE_VALUE || !ReadFile(f.get(), head, sizeof head, &got, nullptr)) return name;
  auto header = szdd::ReadHeader(std::string_view(head, got));
  if (!header) return name;
  return szdd::ExpandedName(name, header->missing);
}

// Expands one file; false when the command is to stop.
bool ExpandOne(HWND hwnd, const std::string& name) {
  MainWindow& w = Main();
  const std::string source = JoinPath(w.zips.folder, name);
  const std::string target_name = ExpandedName(source, name);
  const std::string target = JoinPath(w.files.folder, target_name);
  // A trailing underscore only changes the progress wording; every file goes through the LZ copy
  // below.
  const bool compressed = !name.empty() && name.back() == '_';
  SetPartsProgressText(IDC_BAR_ITEM, (compressed ? "Expanding: " : "Copying: ") + target);
  if (FileExists(target)) {
    int answer = ShowMessage("Above file exists.  Replace it?", target, kMsgYesNoCancel | kMsgIconQuestion);
    // Cancel stops the whole run, while No skips just this file and goes on to the next.
    if (answer == kAnswerCancel) return false;
    if (answer == kAnswerNo) return true;
  }
  if (LZStart() < 0) {
    ShowMessage("Unable to allocate memory for file copy, suggest restarting Windows", source, kMsgIconStop);
    return false;
  }
  // From here on every return calls LZDone, matching the LZStart that succeeded.
  struct Done {
    ~Done() { LZDone(); }
  } done;
  // The files are opened by handle, so long and Unicode paths work; LZInit takes over the source.
  HANDLE in = CreateFileW(Wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    ShowMessage(source, "Unable to find file:", kMsgOk);
    return false;
  }
  FILETIME created{}, accessed{}, written{};
  // File times and size are read before LZInit takes over the handle, and the write time is later
  // given to the target.
  GetFileTime(in, &created, &accessed, &written);
  LARGE_INTEGER source_size{};
  GetFileSizeEx(in, &source_size);
  INT lz = LZInit(INT(intptr_t(in)));
  if (lz < 0) {
    // The handle is closed here by hand when LZInit fails.
    CloseHandle(in);
    ShowMessage("Unable to read above file (damaged or not compressed).", source, kMsgIconStop);
    return false;
  }
  HANDLE out = CreateFileW(Wide(target).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    LZClose(lz);
    ShowMessage(target, "Unable to create file", kMsgIconExclamation);
    return false;
  }
  LONG copied = CopyLZFile(lz, INT(intptr_t(out)));
  LZClose(lz);
  LARGE_INTEGER target_size{};
  GetFileSizeEx(out, &target_size);
  // Only the last-write time is copied, and only on success.
  if (copied >= 0) SetFileTime(out, nullptr, nullptr, &written);
  CloseHandle(out);
  if (copied < 0) {
    // A failed copy deletes the partial target.
    DeleteFileW(Wide(target).c_str());
    ShowMessage("Unable to expand above file: it is damaged (error " + std::to_string(copied) + ").", source,
                kMsgIconStop);
    return false;
  }
  // Raises a note when the output is no longer than the source.
  if (source_size.QuadPart >= target_size.QuadPart) ShowMessage("Note: file length didn't increase.", source, kMsgOk);
  (void)hwnd;
  return true;
}

void Expand(HWND hwnd) {
  if (SameFolders()) return;
  std::vector<std::string> names;
  // Files are taken from the zip folder's selection, or all of its file rows when nothing is
  // selected. An empty list simply runs no loop.
  for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_ZIPLIST))
    if (r->kind == panes::RowKind::File) names.push_back(r->name);
  if (names.empty())
    for (const panes::PaneRow& r : SidePane(IDC_ZIPLIST).rows)
      if (r.kind == panes::RowKind::File) names.push_back(r.name);
  EnterBusy();
  // The progress window is opened only for more than one file.
  if (names.size() > 1) OpenPartsProgress(hwnd, "Expanding:", "");
  int count = 0;
  for (const std::string& name : names) {
    SetPartsProgressText(IDC_BAR_COUNT, std::to_string(++count));
    if (!ExpandOne(hwnd, name)) break;
    // Pumping between files lets a Cancel command be dispatched and set the flag checked next.
    PumpMessages();
    if (Busy().cancel) break;
  }
  ClosePartsProgress();
  LeaveBusy();
  ListZipSide();
  ListWorkingSide();
}

}  // namespace

void OnCompressModeButton(HWND hwnd, int id) {
  // Clicks while an operation is busy are ignored. IDC_ZIP compresses, and any other id expands.
  if (Busy().busy) return;
  if (id == IDC_ZIP)
    Compress(hwnd);
  else
    Expand(hwnd);
}

}  // namespace vp
