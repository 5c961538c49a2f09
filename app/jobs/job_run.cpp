// Starting a companion-program job and noticing its end: the argument file, the keys of
// vpwin.ini, the start and its check, the activation timers and the completion step.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/jobs/jobs_internal.h"
#include "app/listing/listing.h"
#include "app/main_window.h"
#include "app/zip_content.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_fs_win.h"
#include "fileops/file_group.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/record_files.h"
#include "store/settings.h"
#include "zip/arg_file.h"
#include "zip/job_arguments.h"
#include "zip/zip_listing_win.h"

namespace vp {

JobState& Job() {
  static JobState state;
  return state;
}

namespace jobs {
namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

void CompleteJob(HWND hwnd) {
  JobState& job = Job();
  job.running = false;
  if (job.view_pending) {
    job.view_pending = false;
    OnViewedFileReady(hwnd);
    return;
  }
  if (!job.install_program.empty()) {
    OnInstallUnzipDone(hwnd);
    return;
  }
  RefreshAfterJob(hwnd);
}

}  // namespace

std::string CompanionFolder() {
  const std::string& program = App().program_folder;
  if (FileExists(JoinPath(program, "zip.exe"))) return program;
  std::string mydir = SettingText("mydir");
  return mydir.empty() ? program : mydir;
}

std::string ZipPath() {
  return JoinPath(Main().zipdir, Main().zipfile);
}

bool StartJob(HWND hwnd, const JobLaunch& launch) {
  MainWindow& w = Main();
  JobState& job = Job();
  // Messages are pumped while the arguments are built: a second job command then waits its turn.
  static bool building = false;
  if (building) return false;
  struct Building {
    Building() { building = true; }
    ~Building() { building = false; }
  } guard;
  // The names are relative to the folder of this moment, whatever the user opens meanwhile.
  const std::string workdir = w.workdir;
  EnterBusy();
  job.cancel_requested = false;
  zip::JobRequest request;
  request.zip_program = launch.program == "zip.exe";
  request.options = launch.options;
  request.zip_path = ZipPath();
  request.file_list = launch.file_list;
  request.working_folder = workdir;
  request.entry_items = launch.program == "unzip.exe" || launch.options == "-d";
  WriteSetting("Error", "");
  zip::ArgumentResult args = zip::BuildArgumentText(std::move(request), WinDisk(), [] {
    PumpMessages();
    return Job().cancel_requested;  // Cancel has already said so and left the busy state
  });
  if (args.status == zip::ArgumentStatus::kCancelled) return false;
  if (args.status == zip::ArgumentStatus::kMissingFile) {
    ShowMessage(zip::kInUseOrMissing, args.item, kMsgIconStop);
    LeaveBusy();
    return false;
  }
  if (args.status == zip::ArgumentStatus::kTooManyFiles) {
    LeaveBusy();
    return false;
  }
  if (args.status == zip::ArgumentStatus::kUnsafeName) {
    ShowMessage("This name would be read as an option or a wildcard by the companion program.\nThe job was not started.",
                args.item, kMsgIconStop);
    LeaveBusy();
    return false;
  }
  if (args.truncated) {
    ShowMessage("Too many names for one job.  Select fewer items, or their folder.\nThe job was not started.",
                launch.program, kMsgIconStop);
    LeaveBusy();
    return false;
  }
  if (!WriteArgFile(ArgFilePath(App().temp_folder), args.text)) {
    ShowMessage("Unable to create temporary file", args.item, kMsgIconStop);
    LeaveBusy();
    PostMessageA(hwnd, WM_COMMAND, IDC_REFRESH, 0);
    return false;
  }
  WriteSetting("hWnd", std::to_string(reinterpret_cast<uintptr_t>(hwnd)));
  WriteSetting("dir_in_zip", DirInZip());
  job.program = launch.program;
  job.command = launch.command;
  std::string exe = JoinPath(CompanionFolder(), launch.program);
  HINSTANCE started = ShellExecuteA(hwnd, nullptr, exe.c_str(), "+", workdir.c_str(), SW_SHOWNORMAL);
  // A removal after a drag shows no listing style afterwards.
  if (launch.command == 179) job.program.clear();
  if (auto failure = CheckStartResult(reinterpret_cast<intptr_t>(started), exe)) {
    ShowMessage(failure->text, failure->caption, kMsgIconStop);
    job.view_pending = false;
    job.temp_file.clear();
    LeaveBusy();
    return false;
  }
  if (launch.command != 250) job.running = true;
  return true;
}

void SelectRows(HWND hwnd, int list_id, const std::vector<std::string>& rows) {
  HWND list = GetDlgItem(hwnd, list_id);
  for (const std::string& row : rows) {
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(row.c_str()));
    if (index != LB_ERR) SendMessageA(list, LB_SETSEL, TRUE, index);
  }
}

void RefreshAfterJob(HWND hwnd) {
  MainWindow& w = Main();
  JobState& job = Job();
  EnterBusy();
  std::vector<std::string> remembered = SelectedRowTexts(GetDlgItem(hwnd, IDC_FILELIST));
  bool zip_job = !job.program.empty() && (job.program[0] == 'z' || job.program[0] == 'Z');
  bool same_folder = EqualsNoCase(WithoutTrailingSlash(w.workdir), WithoutTrailingSlash(w.zipdir));
  if (!zip_job || same_folder) {
    ListWorkingSide();
    SelectRows(hwnd, IDC_FILELIST, remembered);
  }
  ListZipSide();
  char style = job.program.empty() ? 0 : char(job.program[0] | 0x20);
  job.program.clear();
  if (!w.zipfile.empty() && FileExists(ZipPath())) {
    SelectRows(hwnd, IDC_ZIPLIST, {w.zipfile});
    ReadOpenZip(hwnd, style);
  } else {
    SendDlgItemMessageA(hwnd, IDC_CONTENTLIST, LB_RESETCONTENT, 0, 0);
  }
  LeaveBusy();
}

std::string SelectedZip(HWND hwnd) {
  for (const std::string& row : SelectedRowTexts(GetDlgItem(hwnd, IDC_ZIPLIST)))
    if (!row.empty() && row[0] != '<') return row;
  const MainWindow& w = Main();
  if (!w.zipfile.empty() && !w.content_hidden && FileExists(ZipPath())) return w.zipfile;
  return {};
}

std::vector<std::string> SelectedEntryPaths(HWND hwnd) {
  const MainWindow& w = Main();
  HWND list = GetDlgItem(hwnd, IDC_CONTENTLIST);
  const std::string dir = DirInZip();
  const std::string prefix = dir.empty() ? std::string() : dir + "/";
  std::vector<std::string> entries;
  int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (SendMessageA(list, LB_GETSEL, i, 0) <= 0) continue;
    std::string row = ListRowText(list, i);
    if (row.empty()) continue;
    if (row[0] != '<') {
      entries.push_back(prefix + row);
      continue;
    }
    // The top row leads back up; it stands for no entries of its own.
    if (i == 0 && !dir.empty() && row == "<" + dir + ">") continue;
    zip::ZipReadHooks hooks;
    hooks.dir_in_zip = prefix + SubfolderName(row) + "/";
    std::string names;
    zip::ReadZipDirectory(hwnd, w.zipfile, w.zipdir, 0, 'x', &names, "", hooks);
    for (std::string& name : SplitList(names, "|")) entries.push_back(std::move(name));
  }
  return entries;
}

void RecordFolderPair() {
  const MainWindow& w = Main();
  StringDatabase& pairs = FolderPairs();
  if (pairs.Open(StringDatabase::kReadWrite)) {
    pairs.PutString("zip_from_work", w.workdir, w.zipdir);
    pairs.PutString("work_from_zip", w.zipfile, w.workdir);
    pairs.Close();
  }
  std::string clone_file = JoinPath(w.zipdir, "clone_folders.ini");
  if (FileExists(clone_file)) {
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof computer;
    GetComputerNameA(computer, &size);
    WritePrivateProfileStringA(computer, w.zipfile.c_str(), w.workdir.c_str(), clone_file.c_str());
  }
}

}  // namespace jobs

void ForgetJob() {
  JobState& job = Job();
  job.cancel_requested = true;
  job.running = false;
  job.view_pending = false;
  job.view_opened = false;
  job.install_program.clear();
  if (HWND hwnd = Main().hwnd)
    for (UINT_PTR t : {UINT_PTR(IDT_LAUNCHED), UINT_PTR(IDT_EXTERNAL1), UINT_PTR(IDT_EXTERNAL2)}) KillTimer(hwnd, t);
}

void OnJobActivation(HWND hwnd) {
  const JobState& job = Job();
  if (!job.running) return;
  if (job.view_opened)
    SetTimer(hwnd, IDT_LAUNCHED, 500, nullptr);
  else
    SetTimer(hwnd, IDT_EXTERNAL2, 200, nullptr);
}

bool OnJobTimer(HWND hwnd, UINT_PTR id) {
  switch (id) {
    case IDT_EXTERNAL2:
      KillTimer(hwnd, id);
      if (Job().running) jobs::CompleteJob(hwnd);
      return true;
    case IDT_EXTERNAL1:
      // A program started from a temp file: its end shows as the window being active again.
      if (GetActiveWindow() == hwnd || GetForegroundWindow() == hwnd) {
        KillTimer(hwnd, id);
        OnJobActivation(hwnd);
      }
      return true;
    case IDT_LAUNCHED:
      KillTimer(hwnd, id);
      jobs::WriteBackCheck(hwnd);
      return true;
    case IDT_INSTALLHELPER:
      KillTimer(hwnd, id);
      jobs::OfferInstallHelper(hwnd);
      return true;
    default:
      return false;
  }
}

}  // namespace vp
