// "Make .exe": a zip-based self-extracting program (the extractor followed by the zip, unchanged)
// or a bundle-based one (the self-expand stub, its run parameters and a bundle of working files,
// compressed by compress.exe when asked).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/jobs/jobs_internal.h"
#include "app/launch/launcher.h"
#include "app/listing/listing.h"
#include "app/model/shell_model.h"
#include "app/parts/parts.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/wse_bundle.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"
#include "zip/directory.h"

namespace vp {
namespace {

// Builds a self-extracting program in one of two ways, picked by OnMakeExe from the window's mode.
// The zip way writes the chosen extractor program followed by the zip, byte for byte, into
// "<zip>.exe" beside the zip. The bundle way gathers the selected working-side files, walking into
// folders, and writes each one as a record header plus its bytes into a temporary file. It can
// then run the compress tool over that file, and writes the stub, the run text ending in a NUL,
// and that payload into the target. Both ways copy through AppendWithPump between EnterBusy and
// LeaveBusy, so Cancel is honoured, and on any failure the half-made program is deleted before
// both panels are listed again.
constexpr const char* kDefaultExtractor = "UZSFX32.EXE";
constexpr const char* kExpandStub = "UNC32.EXE";

FileHandle OpenRead(const std::string& path) {
  // Sequential-scan read handle; other openers may read but not write while it is held. A failed
  // open comes back as INVALID_HANDLE_VALUE inside the FileHandle, so callers test it with Valid.
  return FileHandle(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

FileHandle Create(const std::string& path) {
  // CREATE_ALWAYS truncates an existing file of that name; share mode 0 keeps every other opener
  // out, deleters included, until the handle closes.
  return FileHandle(
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool Valid(const FileHandle& h) {
  // Null and INVALID_HANDLE_VALUE both count as failure, because CreateFileW reports failure as
  // the latter.
  return h.get() && h.get() != INVALID_HANDLE_VALUE;
}

// An entry or the zip itself has a comment: the older extractors cannot take such a zip.
bool ZipHasComments(const std::string& path) {
  zip::DirectoryIndex index = zip::ReadDirectoryIndex(path);
  // A zip-level comment is enough; otherwise the first entry with a nonzero comment length answers
  // true.
  if (!index.comment.empty()) return true;
  for (const zip::IndexEntry& e : index.entries)
    if (e.comment_len > 0) return true;
  return false;
}

bool HasZipExtension(const std::string& name) {
  // The last dot decides, so "a.b.zip" gives "zip", while a name with no dot is refused. The
  // extension is lowercased first, so ".ZIP" passes.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = ToLowerAscii(name.substr(dot + 1));
  return ext == "zip" || ext == "nasa";
}

void RefreshPanels() {
  // Lists both sides again, so a program that was made or deleted shows up.
  ListZipSide();
  ListWorkingSide();
}

}  // namespace

std::optional<std::string> MakeZipExe(HWND hwnd, const std::string& zip, bool for_split) {
  MainWindow& w = Main();
  if (!HasZipExtension(zip)) {
    ShowMessage(
        "Please ZIP your file before making a ZIP-based EXE of it.\nIf you want to make an LZ-based EXE, select "
        "'cmprs' or 'copy' mode.",
        "Self-Extract Format Problem", kMsgOk);
    return std::nullopt;
  }
  // The window title shows the zip being worked on.
  SetWindowTextA(hwnd, zip.c_str());
  const std::string zip_path = JoinPath(w.zips.folder, zip);
  if (!FileExists(zip_path)) {
    ShowMessage("Unable to find .zip file", zip_path, kMsgIconExclamation);
    return std::nullopt;
  }
  // The program's name is the whole zip path plus ".exe", e.g. "D:\z\a.zip" becomes
  // "D:\z\a.zip.exe".
  const std::string program = zip_path + ".exe";
  if (FileExists(program) && ShowMessage("Overwrite above file", program, kMsgOkCancel | kMsgIconQuestion) != kAnswerOk)
    return std::nullopt;
  std::string extractor = kDefaultExtractor;
  // The default name is offered and the user may type another; anything but OK ends the command
  // with nothing written.
  if (InputBox(App().instance, hwnd, "Zip Self-Extract", "Extractor version:", extractor) != 1) return std::nullopt;
  std::string extractor_path = CompanionProgram(extractor);
  // The typed name must be bare (no backslash, slash or colon) and must be found by
  // CompanionProgram in the program folder or the "mydir" folder.
  if (extractor.empty() || extractor.find_first_of("\\/:") != std::string::npos || extractor_path.empty()) {
    ShowMessage("Not Found!", extractor, kMsgIconExclamation);
    return std::nullopt;
  }
  // Uppercased only for the comparison below, so "uzsfx16.exe" matches too; the path was already
  // looked up.
  for (char& c : extractor) c = char(toupper(static_cast<unsigned char>(c)));
  // The zip is read for comments only when one of these two extractors is chosen.
  if ((extractor == "UZSFX16.EXE" || extractor == "UNZIPSFX.EXE") && ZipHasComments(zip_path)) {
    ShowMessage(
        "This extractor cannot process a zip file containing comments.  Remove all file comments (via 'describe' "
        "button) and re-zip your file.",
        "", kMsgOk);
    return std::nullopt;
  }

  // The handles live in the inner block, so they close before LeaveBusy and before the delete
  // below. A file opened with share mode 0 could not be deleted while its handle was held.
  EnterBusy();
  std::string error;
  {
    FileHandle stub = OpenRead(extractor_path);
    FileHandle source = OpenRead(zip_path);
    FileHandle out = Create(program);
    // The stub or the zip failing to open is reported ahead of a create failure; Create has
    // already run by then, so a truncated output may exist, and the error path deletes it.
    if (!Valid(stub) || !Valid(source)) {
      error = "Unable to open above file.";
    } else if (!Valid(out)) {
      error = "Unable to create file.";
    } else {
      // One pump before copying, so a Cancel clicked just before takes effect with nothing
      // written.
      PumpMessages();
      if (Busy().cancel || !AppendWithPump(stub.get(), out.get(), error) ||
          !AppendWithPump(source.get(), out.get(), error)) {
        // A cancel seen before the copy leaves error empty, so it becomes "cancel". A failed
        // append keeps its own "read", "write" or "cancel".
        if (error.empty() || error == "cancel") error = "cancel";
      }
    }
  }
  LeaveBusy();
  if (!error.empty()) {
    // A program cut short would not run: it goes.
    DeleteAnyFile(program);
    // Cancel gives a notice, read and write failures the disk-full text; the open and create texts
    // name the program or the zip as their caption.
    if (error == "cancel")
      ShowMessage("The program was not made.", program, kMsgIconInformation);
    else if (error == "read" || error == "write")
      ShowMessage("Unable to write to above file.  Is disk full?", program, kMsgIconStop);
    else
      ShowMessage(error, error == "Unable to create file." ? program : zip_path, kMsgIconStop);
    RefreshPanels();
    return std::nullopt;
  }
  // For a split the caller carries on with the returned path, so there is no "Done." here and no
  // relisting.
  if (!for_split) {
    ShowMessage("Done.", "", kMsgIconInformation);
    RefreshPanels();
  }
  return program;
}

namespace {

// One file to pack: where it is read from, and the name written into its record.
struct BundleFile {
  std::string path;  // on disk
  std::string name;  // in the bundle: relative to the working folder
};

// The files of a folder row, every level down; links are never walked into.
void CollectFolder(const std::string& folder, const std::string& prefix, std::vector<BundleFile>& out) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(Wide(JoinPath(folder, "*")).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = Utf8(fd.cFileName);
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    std::string path = JoinPath(folder, name);
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CollectFolder(path, prefix + name + "\\", out);
    else
      out.push_back({path, prefix + name});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

uint64_t Ticks(const FILETIME& t) {
  // Joins the two FILETIME halves into one 64-bit count of 100-ns intervals.
  return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

bool WriteAll(HANDLE out, const std::string& bytes) {
  DWORD put = 0;
  // True only when every byte went out; a short write counts as failure.
  return WriteFile(out, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
}

// Writes the bundle of `files` to `path`; "" when done, else what went wrong (cancel: "cancel").
std::string WriteBundle(const std::string& path, const std::vector<BundleFile>& files) {
  // Errors carry "text|path" so the caller can split them into message and caption; a cancel comes
  // back as plain "cancel".
  FileHandle out = Create(path);
  if (!Valid(out)) return "Unable to create temporary file";
  uint64_t done_kb = 0, total_kb = 0;
  for (const BundleFile& f : files) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (GetFileAttributesExW(Wide(f.path).c_str(), GetFileExInfoStandard, &a))
      total_kb += ((uint64_t(a.nFileSizeHigh) << 32 | a.nFileSizeLow) + 1023) / 1024;
  }
  int count = 0;
  for (const BundleFile& f : files) {
    FileHandle in = OpenRead(f.path);
    BY_HANDLE_FILE_INFORMATION info;
    // The size and the times come from the open handle, so the header describes the file being
    // read.
    if (!Valid(in) || !GetFileInformationByHandle(in.get(), &info)) return "Unable to open above file.|" + f.path;
    uint64_t size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    // Checked before the header is written, because the header holds the size as 32 bits.
    if (size > wse::kBundleMaxFileSize) return "This file is too large for a self-expanding program.|" + f.path;
    wse::BundleTimes times{Ticks(info.ftCreationTime), Ticks(info.ftLastAccessTime), Ticks(info.ftLastWriteTime)};
    // Each record is its header announcing the size, then exactly that many bytes.
    if (!WriteAll(out.get(), wse::BundleRecordHeader(f.name, times, uint32_t(size))))
      return "Unable to write to above file.  Is disk full?|" + path;
    SetPartsProgressText(IDC_BAR_ITEM, f.name);
    SetPartsProgressText(IDC_BAR_COUNT, std::to_string(++count));
    std::string error;
    // The callback adds this file's bytes to the KB finished before it, so the bar runs across all
    // the files.
    uint64_t before = done_kb;
    if (!AppendWithPump(in.get(), out.get(), error, [&](uint64_t done) {
          SetPartsProgressText(IDC_BAR_KBYTES, WithThousands(done / 1024));
          SetPartsProgressBar(before + done / 1024, total_kb);
        }))
      return error == "cancel" ? error : "Unable to write to above file.  Is disk full?|" + path;
    // The bytes written must be the size the record announced.
    LARGE_INTEGER now{};
    // The handle's size after the copy is compared with the announced size; a file that grew or
    // shrank meanwhile would leave a wrong record.
    GetFileSizeEx(in.get(), &now);
    if (uint64_t(now.QuadPart) != size) return "The file changed while it was packed.|" + f.path;
    done_kb += (size + 1023) / 1024;
  }
  // An end marker follows the last record.
  if (!WriteAll(out.get(), std::string(wse::kBundleEnd)))
    return "Unable to write to above file.  Is disk full?|" + path;
  return {};
}

void SelectEveryWorkingRow(HWND hwnd) {
  // Only file and folder rows are selected; list rows past the pane's row table are skipped.
  HWND list = GetDlgItem(hwnd, IDC_FILELIST);
  const panes::Pane& pane = SidePane(IDC_FILELIST);
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    size_t at = size_t(i);
    if (at >= pane.rows.size()) continue;
    panes::RowKind k = pane.rows[at].kind;
    if (k == panes::RowKind::File || k == panes::RowKind::Folder) SendMessageA(list, LB_SETSEL, TRUE, i);
  }
}

void MakeBundleExe(HWND hwnd) {
  MainWindow& w = Main();
  HWND files = GetDlgItem(hwnd, IDC_FILELIST);
  // With nothing selected on the working side, every file and folder row there is selected and
  // packed.
  if (SelectedSideRows(hwnd, IDC_FILELIST).empty()) SelectEveryWorkingRow(hwnd);

  std::string name;
  std::vector<const panes::PaneRow*> left = SelectedSideRows(hwnd, IDC_ZIPLIST);
  // The first file selected on the zip side proposes the program's name; the user is asked for one
  // only when there is none.
  for (const panes::PaneRow* r : left)
    if (r->kind == panes::RowKind::File) {
      name = r->name;
      break;
    }
  if (name.empty() && InputBox(App().instance, hwnd, "Make self-extracting", "Enter .exe file name:", name) != 1)
    return;
  // Everything from the first dot is replaced, e.g. "setup.v2.zip" becomes "setup.exe"; with no
  // dot, find gives npos and the whole name is kept.
  name = name.substr(0, name.find('.')) + ".exe";
  if (InputBox(App().instance, hwnd, "Win Self Expand", "Pack selected files into?", name) != 1 || name.empty()) return;
  const std::string target = JoinPath(w.zips.folder, name);

  // Only the part before the first comma is proposed, e.g. a stored "setup.exe,auto" proposes
  // "setup.exe".
  std::string run = SettingText("wse_run");
  run = run.substr(0, run.find(','));
  if (InputBox(App().instance, hwnd, "Win Self Expand", "Parms or Program to run on expansion:", run) != 1) return;
  // Asked only when there is run text; Yes appends ",<second program>", or ",auto" when none is
  // given, e.g. "setup.exe,auto".
  if (!run.empty() && ShowMessage("Skip user prompt for path creation & temp file deletion?", "Velopak",
                                  kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
    std::string second;
    if (InputBox(App().instance, hwnd, "Win Self Expand",
                 "2nd setup program, if any, to wait on before delete:", second) != 1)
      second.clear();
    run += ',';
    run += second.empty() ? std::string("auto") : second;
  }
  // Saved whole, suffix included; the next run strips the suffix back off when proposing.
  WriteSetting("wse_run", run);

  std::vector<BundleFile> bundle;
  // Selected files are added with their working-folder path; folder rows are expanded by
  // CollectFolder with the row name as prefix.
  for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_FILELIST)) {
    if (r->kind == panes::RowKind::File)
      bundle.push_back({JoinPath(w.files.folder, r->name), r->name});
    else if (r->kind == panes::RowKind::Folder)
      CollectFolder(JoinPath(w.files.folder, r->name), r->name + "\\", bundle);
  }
  if (bundle.empty()) {
    ShowMessage("No files selected on right side display.", "Error", kMsgIconExclamation);
    return;
  }
  const std::string stub = CompanionProgram(kExpandStub);
  if (stub.empty()) {
    ShowMessage("Not Found!", kExpandStub, kMsgIconExclamation);
    return;
  }
  // An older program of that name goes first.
  if (FileExists(target)) {
    DeleteAnyFile(target);
    // When both sides show the same folder, the deleted program's row is also deselected in the
    // working list.
    if (EqualsNoCase(w.zips.folder, w.files.folder)) {
      LRESULT row = FindNamedRow(files, name);
      if (row != LB_ERR) SendMessageA(files, LB_SETSEL, FALSE, row);
    }
  }

  // The temporary files live in the temporary folder: the program folder may not be writable.
  const std::string tmp1 = JoinPath(App().temp_folder, "~tmp1");
  const std::string tmp2 = JoinPath(App().temp_folder, "~tmp2");
  // Deletes both temporary files on every return from here on, early ones included.
  struct Cleanup {
    std::string a, b;
    ~Cleanup() {
      DeleteAnyFile(a);
      DeleteAnyFile(b);
    }
  } cleanup{tmp1, tmp2};

  EnterBusy();
  OpenPartsProgress(hwnd, "Packing:", "");
  std::string error = WriteBundle(tmp1, bundle);
  ClosePartsProgress();
  LeaveBusy();
  if (!error.empty()) {
    if (error != "cancel") {
      // "message|path" becomes text and caption; without a '|' the caption is the default title.
      size_t bar = error.find('|');
      ShowMessage(error.substr(0, bar), bar == std::string::npos ? "Win Self Expand" : error.substr(bar + 1),
                  kMsgIconStop);
    }
    RefreshPanels();
    return;
  }

  // Yes runs the compress tool, No copies the bundle unchanged into tmp2, and Cancel stops.
  int answer = ShowMessage("Compress & bundle (YES), or just bundle (NO)", "Win Self Extract",
                           kMsgYesNoCancel | kMsgIconQuestion);
  if (answer == kAnswerCancel) {
    RefreshPanels();
    return;
  }
  if (answer == kAnswerNo) {
    // FALSE lets an existing tmp2 be overwritten.
    if (!CopyFileW(Wide(tmp1).c_str(), Wide(tmp2).c_str(), FALSE)) {
      ShowMessage("Unable to create temporary file", tmp2, kMsgIconStop);
      RefreshPanels();
      return;
    }
  } else {
    std::string tool = FindCompressTool();
    if (tool.empty()) {
      CompressToolMessage(hwnd, SE_ERR_FNF, tmp1);
      RefreshPanels();
      return;
    }
    // The short form still ends in the '1' of "~tmp1", so changing the last character names
    // "~tmp2" in the same folder, the file checked for below.
    std::string in = ShortPath(tmp1);
    std::string out = in;
    out.back() = '2';
    DWORD code = 0;
    EnterBusy();
    intptr_t result = RunAndWait(hwnd, tool, QuotedPair(in, out), w.files.folder, code);
    LeaveBusy();
    // A start result of 32 or less means the tool never ran.
    if (result <= 32) {
      CompressToolMessage(hwnd, result, tmp1);
      RefreshPanels();
      return;
    }
    if (code != 0) {
      ShowMessage("compress.exe could not compress the files (exit code " + std::to_string(code) +
                      ").\nThe program was not made.",
                  "Compressing", kMsgIconStop);
      RefreshPanels();
      return;
    }
  }
  // Checked after both choices, so a tool that exits with 0 but writes nothing is caught too.
  if (!FileExists(tmp2)) {
    CompressToolMessage(hwnd, 0, tmp1);
    RefreshPanels();
    return;
  }
  WriteSetting("unctype", kExpandStub);
  EnterBusy();
  {
    FileHandle in_stub = OpenRead(stub);
    FileHandle payload = OpenRead(tmp2);
    FileHandle out = Create(target);
    // The run text plus one NUL byte, which marks where the run text ends between the stub and the
    // payload.
    std::string params = run;
    params.push_back('\0');
    if (!Valid(out)) {
      error = "Unable to create file.";
    } else if (!Valid(in_stub) || !Valid(payload) || !AppendWithPump(in_stub.get(), out.get(), error) ||
               !WriteAll(out.get(), params) || !AppendWithPump(payload.get(), out.get(), error)) {
      // A failure to open the stub or payload, or a failed write, becomes "write" unless
      // AppendWithPump already set "read" or "cancel".
      if (error.empty()) error = "write";
    }
  }
  LeaveBusy();
  if (!error.empty()) {
    // The handles closed at the end of the block above, so the partial program can be deleted.
    DeleteAnyFile(target);
    if (error == "Unable to create file.")
      ShowMessage(error, target, kMsgIconStop);
    else if (error != "cancel")
      ShowMessage("Unable to write to above file.  Is disk full?", target, kMsgIconStop);
  }
  RefreshPanels();
}

}  // namespace

void OnMakeExe(HWND hwnd, int, int) {
  // Compress and copy modes build the bundle-based program; every other mode builds the zip-based
  // one.
  const Mode mode = Main().mode;
  if (mode == Mode::Compress || mode == Mode::Copy) {
    MakeBundleExe(hwnd);
    return;
  }
  // The zip selected in the zip list; else the one the content list shows.
  std::string zip;
  for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_ZIPLIST))
    if (r->kind == panes::RowKind::File) {
      zip = r->name;
      break;
    }
  // With no file selected in the zip list, the zip the content list shows is used.
  if (zip.empty()) zip = jobs::SelectedZip(hwnd);
  if (zip.empty()) {
    ShowMessage("Please select a .zip file(1)", "Error", kMsgIconExclamation);
    return;
  }
  MakeZipExe(hwnd, zip, false);
}

}  // namespace vp
