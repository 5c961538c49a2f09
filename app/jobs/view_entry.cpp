// Viewing a zip entry from a temporary copy (with the offer to write a changed copy back) and the
// install helper, which unzips a whole zip into a temporary folder and runs its installer there.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/jobs/jobs_internal.h"
#include "app/launch/launcher.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/mail/mail_mode.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/file_group.h"
#include "panes/content_list_win.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "resources/resource_ids.h"
#include "store/settings.h"
#include "zip/path_safety.h"

namespace vp::jobs {
namespace {

// WriteBackCheck looks for the "~tmpunzp" name before it clears a program's folder, so a
// configured folder without it keeps its other files.
std::string TempUnzipFolder() {
  std::string folder = App().temp_unzip_folder;
  if (folder.empty()) folder = JoinPath(App().temp_folder, "~tmpunzp");
  return folder;
}

std::string InstallFolder() {
  return JoinPath(App().temp_folder, "~installhelper");
}

// The temp file's detail row: a change of time or size shows as a different text.
std::string Fingerprint(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // An unreadable file gives an empty fingerprint.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  FILETIME local;
  WORD dos_date = 0, dos_time = 0;
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &dos_date, &dos_time);
  uint64_t size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // Two-second DOS times miss a quick edit of the same size; the exact write time goes along.
  return FormatDetailRow(NameOf(path), dos_date, dos_time, size) + " @" +
         std::to_string((uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
}

// Deletes only the plain files directly in `folder` and leaves its subfolders. Attributes are
// reset first so that read-only files can be deleted too.
void DeleteFilesIn(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  FindHandle h(FindFirstFileA(JoinPath(folder, "*").c_str(), &fd));
  if (!h) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string path = JoinPath(folder, fd.cFileName);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  } while (FindNextFileA(h.get(), &fd));
}

// Starts `file` through the shell. When CheckStartResult reports a failure, it is shown as a stop
// message and the result is false.
bool StartAndCheck(HWND hwnd, const char* verb, const std::string& file, const std::string& args,
                   const std::string& folder) {
  HINSTANCE r =
      ShellExecuteA(hwnd, verb, file.c_str(), args.empty() ? nullptr : args.c_str(), folder.c_str(), SW_SHOWNORMAL);
  if (auto failure = CheckStartResult(reinterpret_cast<intptr_t>(r), file)) {
    ShowMessage(failure->text, failure->caption, kMsgIconStop);
    return false;
  }
  return true;
}

// An entry row of the content list shown as `name` (case ignored).
bool HasContentRow(const std::string& name) {
  // Only entry rows count, compared by their shown text, so a typed "SETUP.EXE" matches a row
  // "setup.exe".
  for (const panes::PaneRow& row : Main().content.rows)
    if (row.kind == panes::RowKind::Entry && EqualsNoCase(row.text, name)) return true;
  return false;
}

// Unzips the whole selected zip into the install helper folder and keeps `program` for the
// completion, which runs it there. saved_workdir keeps the previous working folder for
// OnInstallUnzipDone to restore.
void StartInstall(HWND hwnd, const std::string& program) {
  JobState& job = vp::Job();
  MainWindow& w = Main();
  std::string zip = SelectedZip(hwnd);
  job.saved_workdir = w.files.folder;
  std::string folder = InstallFolder();
  // An existing folder is reused rather than treated as an error.
  if (!CreateDirectoryA(folder.c_str(), nullptr) && !FolderExists(folder)) {
    ShowMessage("Error creating folder", folder, kMsgIconExclamation);
    SetWorkingFolder(job.saved_workdir);
    PostMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
    return;
  }
  job.install_program = program;
  SetWorkingFolder(folder);
  if (!zip.empty()) SetShownZip(zip);
  // With the content selection cleared, the unzip gets an empty item list. Because install_program
  // is set, StartUnzipCommand skips its new-folder question and starts an Install job.
  SendDlgItemMessageA(hwnd, IDC_CONTENTLIST, LB_SETSEL, FALSE, -1);
  StartUnzipCommand(hwnd, false);
  // When the job did not start, install_program must be cleared, or the next ordinary unzip would
  // be taken for an install.
  if (!vp::Job().running) job.install_program.clear();
}

}  // namespace

// Extracts one entry into the temporary unzip folder through a View job whose follow-up opens the
// copy. For example, "docs/readme.txt" becomes <folder>\docs\readme.txt. A program "bin/tool.exe"
// is extracted with -j to <folder>\tool.exe, or with the whole zip when the user asks for its
// context.
void ViewEntry(HWND hwnd, const std::string& entry) {
  JobState& job = vp::Job();
  MainWindow& w = Main();
  if (w.content.zip.empty() || entry.empty()) return;
  std::string folder = TempUnzipFolder();
  CreateDirectoryA(folder.c_str(), nullptr);
  // For an entry without a folder, rfind gives npos and npos + 1 is 0, so the name is the whole
  // entry.
  std::string name = entry.substr(entry.rfind('/') + 1);
  // The copy must land in the temporary folder under this very name: a name with a folder part,
  // a drive, an option dash or a wildcard is not viewed.
  // The whole path goes to unzip.exe as one item: its folders must not read as options, wildcards
  // or further items either.
  if (name.empty() || name == "." || name == ".." || name.front() == '-' || entry.front() == '-' ||
      name.find_first_of("\\/:*?|\"<>") != std::string::npos || entry.find_first_of("*?") != std::string::npos ||
      !UnsafeCharacterIn(entry).empty()) {
    ShowMessage("This entry cannot be viewed from a temporary copy.", name, kMsgIconExclamation);
    return;
  }
  zip::SafePath safe = zip::CheckEntryPath(entry);
  if (!safe.ok) {
    ShowMessage("This entry cannot be viewed from a temporary copy.", name, kMsgIconExclamation);
    return;
  }
  // A document lands under its path in the zip, so that only this very entry is written back.
  const bool program = EndsWithNoCase(name, ".exe");
  job.view_path = program ? name : safe.relative;
  // Backslashes turn the zip path into a Windows path below the temporary folder.
  for (char& c : job.view_path)
    if (c == '/') c = '\\';
  job.temp_file = JoinPath(folder, job.view_path);
  // A copy left from an earlier view would keep unzip from writing the entry; it goes first.
  if (FileExists(job.temp_file)) {
    SetFileAttributesA(job.temp_file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(job.temp_file.c_str());
  }
  SendDlgItemMessageA(hwnd, IDC_CONTENTLIST, LB_SETSEL, FALSE, -1);
  // A viewing still tracked from before is no longer offered for write-back.
  job.view_opened = false;
  job.view_zip = ZipPath();
  jobs::Job view{JobKind::View, "", job.view_zip, folder, {{JobItemKind::Entry, entry}}, FollowUp::OpenCopy};
  job.viewed_as = ViewedAs::Document;
  if (program) {
    view.options = "-j";
    if (ShowMessage("Temporarily unzip entire context for above program?", job.temp_file, kMsgYesNo) == kAnswerYes) {
      // The whole zip, for a program that needs the files beside it.
      view.options.clear();
      view.items.clear();
      job.viewed_as = ViewedAs::ProgramWithItsZip;
    } else {
      job.viewed_as = ViewedAs::ProgramAlone;
    }
  }
  // Other messages are handled while StartJob builds the arguments, so a second view may replace
  // temp_file. Only this view's own name is cleared when its job is dropped, which keeps
  // OnViewedFileReady from opening it.
  const std::string temp_file = job.temp_file;
  if (!StartJob(hwnd, std::move(view)) && job.temp_file == temp_file) job.temp_file.clear();
}

// Completion of the View job: records the copy's fingerprint, then opens the copy with the "Run
// with" command or the shell's open verb. running is set again, so the viewing counts as the job
// in progress until WriteBackCheck ends it.
void OnViewedFileReady(HWND hwnd) {
  JobState& job = vp::Job();
  job.running = false;
  job.kind.reset();
  // A missing copy, or a name cleared because its job was dropped, is not opened.
  if (job.temp_file.empty() || !FileExists(job.temp_file)) return;
  job.fingerprint = Fingerprint(job.temp_file);
  if (!job.launch_template.empty()) {
    // "Run with": the copy is started with the chosen program.
    const std::string command = std::move(job.launch_template);
    job.launch_template.clear();
    LaunchFile(hwnd, job.temp_file, command);
  } else if (!StartAndCheck(hwnd, "open", job.temp_file, "", FolderOf(job.temp_file))) {
    return;
  }
  job.running = true;
  job.view_opened = true;
  job.view_left = false;
  // Only a program gets the one-second timer; a document's viewing ends when the window is
  // activated again after it was left.
  if (job.viewed_as != ViewedAs::Document) SetTimer(hwnd, IDT_EXTERNAL1, 1000, nullptr);
}

// Ends a viewing. If the copy changed, it asks whether to write the copy back into view_zip; with
// no change or on No, the copy is deleted. view_opened is cleared first, so a second call does
// nothing.
void WriteBackCheck(HWND hwnd) {
  JobState& job = vp::Job();
  if (!job.view_opened) return;
  job.view_opened = false;
  job.running = false;
  const bool program = job.viewed_as != ViewedAs::Document;
  // A whole zip unpacked for a program always counts as changed, because any of its files may have
  // been written. Every other case compares the fingerprint taken when the copy was opened.
  bool changed = Fingerprint(job.temp_file) != job.fingerprint || job.viewed_as == ViewedAs::ProgramWithItsZip;
  if (changed) {
    const char* question =
        program ? "After running above program, do you want to update the zip file with any changes it "
                  "might have made?"
                : "The above file has changed after you viewed it.  Do you want to update it in the .zip "
                  "file?";
    if (ShowMessage(question, job.temp_file, kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
      if (program) {
        // zip's -u updates and -j stores the names without their folder parts, taken from the
        // copy's folder.
        StartJob(hwnd, jobs::Job{JobKind::Update, "-uj", job.view_zip, FolderOf(job.temp_file), {}});
      } else {
        // The viewed entry alone, by its path: no other entry of this or another zip is touched.
        StartJob(hwnd, jobs::Job{JobKind::Update, "-f", job.view_zip, TempUnzipFolder(),
                                 {{JobItemKind::WorkingFile, job.view_path}}});
      }
      // On Yes the copy is kept, because the update job reads it.
      return;
    }
  }
  std::string folder = FolderOf(job.temp_file);
  SetFileAttributesA(job.temp_file.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(job.temp_file.c_str());
  // For a program, the other files of its folder are deleted too, but only when that folder's path
  // contains ~tmpunzp.
  if (program && ContainsNoCase(folder, "~tmpunzp")) DeleteFilesIn(folder);
}

// Offers to unzip and run the installer of the zip just listed. When the same zip is listed twice
// in a row, the second listing clears last_zip_asked and asks nothing, so a third listing asks
// again.
void OfferInstallHelper(HWND hwnd) {
  JobState& job = vp::Job();
  const std::string zip = Main().content.zip;
  const std::string installer = Main().zip_installer;
  if (installer.empty() || zip.empty()) return;
  if (job.last_zip_asked == zip) {
    job.last_zip_asked.clear();
    return;
  }
  job.last_zip_asked = zip;
  GenDlgParams& p = GenParams();
  p = {};
  p.title = "Zip file appears to contain installable software.  Do you want me to unzip all files and run " +
            installer + " ?";
  p.suppress_file = "vpwin.ini";
  p.suppress_section = "Paths";
  p.suppress_key = "ihelp";
  INT_PTR answer = RunGenDialog(App().instance, "AutoInstall", hwnd);
  // Any answer but Yes leaves the zip alone. When the dialog's suppression left [Paths] ihelp at
  // 0, the setting and the On/Off menu checks are changed to match.
  if (answer != IDYES) {
    if (ProfileInt("vpwin.ini", "Paths", "ihelp", 1) == 0) {
      WriteSetting("ihelp", "0");
      CheckMenuId(hwnd, IDM_IHELP_ON, false);
      CheckMenuId(hwnd, IDM_IHELP_OFF, true);
    }
    return;
  }
  StartInstall(hwnd, installer);
}

// Unzip & Run: proposes the first of install.exe, setup.exe and install.bat that the zip holds,
// lets the user change the name, and starts the install helper with it.
void OnUnzipAndRun(HWND hwnd) {
  if (SelectedZip(hwnd).empty()) {
    ShowMessage("Please select a zip file.", "Unzip & Run Helper", kMsgIconInformation);
    return;
  }
  std::string name;
  for (const char* candidate : {"install.exe", "setup.exe", "install.bat"}) {
    if (HasContentRow(candidate)) {
      name = candidate;
      break;
    }
  }
  if (InputBox(App().instance, hwnd, "Run Zipped Folder:", "Enter name of program to run after unzipping:", name) != 1)
    return;
  if (!HasContentRow(name)) {
    // A name without a dot is tried once more with .exe, so "setup" becomes "setup.exe".
    if (name.find('.') == std::string::npos) name += ".exe";
    if (!HasContentRow(name)) {
      ShowMessage("Cannot find this file.  Review zipfile content, and be sure you have typed it correctly.", name,
                  kMsgIconExclamation);
      return;
    }
  }
  StartInstall(hwnd, name);
}

// Completion of the install unzip. install_program is taken and cleared so that later unzips are
// ordinary ones, the lists are refreshed to show the install folder, and the program is started
// there. The OK message waits for the user before the deletion is offered.
void OnInstallUnzipDone(HWND hwnd) {
  JobState& job = vp::Job();
  job.running = false;
  std::string program = job.install_program;
  job.install_program.clear();
  RefreshAfterJob(hwnd);
  const std::string folder = Main().files.folder;
  if (StartAndCheck(hwnd, "open", JoinPath(folder, program), "", folder))
    ShowMessage("Click OK when process is finished to delete temporary files.    ", "Unzip & Run Helper:");
  std::string files;
  HWND list = GetDlgItem(hwnd, IDC_FILELIST);
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const panes::PaneRow* row = SideRowAt(list, i);
    if (row && (row->kind == panes::RowKind::File || row->kind == panes::RowKind::Folder)) files += row->text + "\r\n";
  }
  GenDlgParams& p = GenParams();
  p = {};
  p.entry = "Delete temporary files used by install ? (recommended)";
  p.title = files;
  // The tree is deleted only when the folder's path contains ~installhelper.
  if (RunGenDialog(App().instance, "deledlg", hwnd) == IDOK && ContainsNoCase(folder, "~installhelper")) {
    // The current directory is moved out first, because a folder in use as the current directory
    // cannot be removed.
    SetCurrentDirectoryA(job.saved_workdir.c_str());
    DeleteTree(folder);
  }
  // When no folder was saved, the working folder stays on the install folder.
  SetWorkingFolder(job.saved_workdir.empty() ? folder : job.saved_workdir);
}

}  // namespace vp::jobs

namespace vp {

// In mime mode, the row under the caret is a mail attachment and is viewed as one. In zip mode,
// only entry rows are viewed, and a row already marked refused gets the same message ViewEntry
// gives.
void OnContentDoubleClick(HWND hwnd) {
  HWND list = GetDlgItem(hwnd, IDC_CONTENTLIST);
  const panes::Pane& pane = Main().content;
  const int caret = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  if (Main().mode == Mode::Mime) {
    ViewAttachment(hwnd, caret);
    return;
  }
  const panes::PaneRow* row = panes::RowAt(list, pane, caret);
  if (!row || row->kind != panes::RowKind::Entry) return;
  if (row->refused) {
    ShowMessage("This entry cannot be viewed from a temporary copy.", row->name, kMsgIconExclamation);
    return;
  }
  jobs::ViewEntry(hwnd, row->name);
}

void ViewEntryPath(HWND hwnd, const std::string& entry) {
  jobs::ViewEntry(hwnd, entry);
}

void ViewNamedEntry(HWND hwnd, const std::string& entry) {
  // Joins the name to the folder open in the zip, so "docs" and "a.txt" give "docs/a.txt".
  const std::string& dir = DirInZip();
  jobs::ViewEntry(hwnd, dir.empty() ? entry : dir + "/" + entry);
}

void OnZipListed(HWND hwnd, const std::string& installer) {
  // A missing ihelp key counts as 1 (on); the offer comes half a second later, through the
  // install-helper timer.
  if (!installer.empty() && ProfileInt("vpwin.ini", "Paths", "ihelp", 1) == 1)
    SetTimer(hwnd, IDT_INSTALLHELPER, 500, nullptr);
}

}  // namespace vp
