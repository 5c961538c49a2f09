// Starting a companion-program job and noticing its end: the argument file, the keys of
// vpwin.ini, the start and its check, the activation timers and the completion step.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/jobs/jobs_internal.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_fs_win.h"
#include "fileops/file_group.h"
#include "jobs/job_arguments.h"
#include "panes/content_list_win.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/record_files.h"
#include "store/settings.h"
#include "zip/arg_file.h"

namespace vp {

JobState& Job() {
  static JobState state;
  return state;
}

JobHooks& FollowUps() {
  static JobHooks hooks;
  return hooks;
}

namespace jobs {
namespace {

// How often a watched companion program is looked at.
constexpr UINT kWatchMs = 100;
// Exit code of a companion job that finished with some items failed (it names them in Error).
constexpr DWORD kExitWarning = 1;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

void CompleteJob(HWND hwnd) {
  JobState& job = vp::Job();
  job.running = false;
  const jobs::FollowUp next = job.follow_up;
  job.follow_up = jobs::FollowUp::Refresh;
  switch (next) {
    case jobs::FollowUp::OpenCopy:
      LeaveBusy();
      OnViewedFileReady(hwnd);
      return;
    case jobs::FollowUp::RunInstaller:
      OnInstallUnzipDone(hwnd);
      return;
    case jobs::FollowUp::Leave:
      LeaveBusy();
      job.kind.reset();
      break;
    case jobs::FollowUp::Refresh:
    case jobs::FollowUp::RefreshPlain:
    case jobs::FollowUp::SplitZip:
      RefreshAfterJob(hwnd);
      break;
  }
  JobHooks& hooks = FollowUps();
  if (next == jobs::FollowUp::SplitZip && hooks.split_zip) {
    hooks.split_zip(hwnd);
    return;
  }
  if (hooks.job_done) hooks.job_done(hwnd);
}

// A job that failed: the reason is shown and the lists stay as they are, so the user can try
// again; a job that finished with some items failed is shown and completed.
void ReportFailedJob(HWND hwnd, const std::string& reason, bool finished) {
  JobState& job = vp::Job();
  const jobs::JobKind kind = job.kind.value_or(jobs::JobKind::Zip);
  std::string caption(JobTitle(kind));
  if (!job.zip_name.empty()) caption += " - " + job.zip_name;
  if (finished && kind != jobs::JobKind::View) {
    CompleteJob(hwnd);
    ShowMessage(reason, caption, kMsgIconExclamation);
    return;
  }
  job.running = false;
  job.follow_up = jobs::FollowUp::Refresh;
  job.temp_file.clear();
  job.kind.reset();
  if (FollowUps().job_dropped) FollowUps().job_dropped();
  if (!job.install_program.empty()) {
    job.install_program.clear();
    if (!job.saved_workdir.empty()) SetWorkingFolder(job.saved_workdir);
  }
  LeaveBusy();
  ShowMessage(reason, caption, kMsgIconStop);
}

// The watched program has ended: its Error line decides between completion and a report.
void OnCompanionEnded(HWND hwnd) {
  JobState& job = vp::Job();
  KillTimer(hwnd, IDT_JOBWATCH);
  DWORD code = 0;
  if (!GetExitCodeProcess(job.process.get(), &code)) code = 0;
  job.process.reset();
  if (!job.running) return;
  std::string error = JobError(job.kind.value_or(jobs::JobKind::Zip), code);
  if (error.empty()) {
    CompleteJob(hwnd);
    return;
  }
  ReportFailedJob(hwnd, error, code == kExitWarning);
}

// Starts the job's program with "+" (it reads vpwin.arg) and keeps its process to watch.  False
// after the start failure's message.
bool Launch(HWND hwnd, const jobs::Job& spec, const std::string& folder) {
  JobState& job = vp::Job();
  const std::string exe = JoinPath(CompanionFolder(), std::string(ProgramOf(spec.kind)));
  ProcessHandle process;
  intptr_t result = jobs::StartProgram(hwnd, exe, "+", folder, process);
  if (auto failure = CheckStartResult(result, exe)) {
    ShowMessage(failure->text, failure->caption, kMsgIconStop);
    return false;
  }
  job.kind = spec.kind;
  job.follow_up = spec.follow_up;
  job.listing_style = spec.follow_up == jobs::FollowUp::RefreshPlain ? 0 : ListingStyleAfter(spec.kind);
  job.process = std::move(process);
  job.running = true;
  // Without a process to watch, the end is noticed when the window is activated again.
  if (job.process) SetTimer(hwnd, IDT_JOBWATCH, kWatchMs, nullptr);
  return true;
}

}  // namespace

intptr_t StartProgram(HWND hwnd, const std::string& exe, const std::string& params, const std::string& folder,
                      ProcessHandle& process) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = hwnd;
  info.lpFile = exe.c_str();
  info.lpParameters = params.empty() ? nullptr : params.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  BOOL ok = ShellExecuteExA(&info);
  process = ProcessHandle(info.hProcess);
  intptr_t result = reinterpret_cast<intptr_t>(info.hInstApp);
  if (!ok && result > 32) result = SE_ERR_FNF;
  return result;
}

std::string CompanionFolder() {
  const std::string& program = App().program_folder;
  if (FileExists(JoinPath(program, "zip.exe"))) return program;
  std::string mydir = SettingText("mydir");
  return mydir.empty() ? program : mydir;
}

std::string ZipPath() {
  return JoinPath(Main().zips.folder, Main().content.zip);
}

std::string JobError(jobs::JobKind kind, DWORD exit_code) {
  std::string error = SettingText("Error");
  if (error == "NONE") error.clear();
  if (error.empty() && exit_code != 0)
    error = std::string(ProgramOf(kind)) + " ended with exit code " + std::to_string(exit_code) + ".";
  return error;
}

bool WriteJobArguments(jobs::Job& spec, const std::function<bool()>& poll) {
  WriteSetting("Error", "");
  ArgumentResult args = BuildArgumentText(spec, WinDisk(), poll);
  switch (args.status) {
    case ArgumentStatus::kCancelled:
      return false;
    case ArgumentStatus::kMissingFile:
      ShowMessage(kInUseOrMissing, args.item, kMsgIconStop);
      return false;
    case ArgumentStatus::kTooManyFiles:
      return false;
    case ArgumentStatus::kUnsafeName:
      ShowMessage("The name holds " + args.reason +
                      ", which the companion program would read as an option, a wildcard or a list "
                      "separator.\nThe job was not started.",
                  args.item, kMsgIconStop);
      return false;
    case ArgumentStatus::kOk:
      break;
  }
  if (args.truncated) {
    ShowMessage("Too many names for one job.  Select fewer items, or their folder.\nThe job was not started.",
                std::string(ProgramOf(spec.kind)), kMsgIconStop);
    return false;
  }
  if (!WriteArgFile(ArgFilePath(App().temp_folder), args.text)) {
    ShowMessage("Unable to create temporary file", args.item, kMsgIconStop);
    if (HWND main = Main().hwnd) PostMessageA(main, WM_COMMAND, IDC_REFRESH, 0);
    return false;
  }
  return true;
}

bool StartJob(HWND hwnd, jobs::Job job_spec) {
  MainWindow& w = Main();
  JobState& job = vp::Job();
  // Messages are pumped while the arguments are built: a second job command then waits its turn.
  if (job.building) return false;
  struct Building {
    explicit Building(bool& flag) : flag_(flag) { flag_ = true; }
    ~Building() { flag_ = false; }
    bool& flag_;
  } guard(job.building);
  if (job.running && job.process) {
    ShowMessage("A zip or unzip job is still running.  Wait for it to finish, or cancel it.", "Velopak",
                kMsgIconInformation);
    return false;
  }
  // A job on the zip shown goes into its current folder, which goes to vpwin.ini as one line.
  const bool zip_shown = job_spec.zip_path.empty();
  if (std::string_view problem = UnsafeCharacterIn(DirInZip()); zip_shown && !problem.empty()) {
    ShowMessage("The folder inside the zip holds " + std::string(problem) +
                    ", which cannot be handed to the companion program.\nThe job was not started.",
                DirInZip(), kMsgIconStop);
    return false;
  }
  // The names are relative to the folder of this moment, whatever the user opens meanwhile.
  if (job_spec.working_folder.empty()) job_spec.working_folder = w.files.folder;
  if (zip_shown) job_spec.zip_path = ZipPath();
  const std::string zip_name = zip_shown ? w.content.zip : NameOf(job_spec.zip_path);
  EnterBusy();
  job.cancel_requested = false;
  const bool written = WriteJobArguments(job_spec, [] {
    PumpMessages();
    return vp::Job().cancel_requested;  // Cancel has already said so and left the busy state
  });
  if (!written) {
    // A cancel has left the busy state already.
    if (!job.cancel_requested) LeaveBusy();
    return false;
  }
  WriteSetting("hWnd", std::to_string(reinterpret_cast<uintptr_t>(hwnd)));
  if (zip_shown) WriteSetting("dir_in_zip", DirInZip());
  if (!Launch(hwnd, job_spec, job_spec.working_folder)) {
    job.temp_file.clear();
    LeaveBusy();
    return false;
  }
  job.zip_name = zip_name;
  return true;
}

void SelectRows(HWND hwnd, int list_id, const std::vector<std::string>& rows) {
  HWND list = GetDlgItem(hwnd, list_id);
  for (const std::string& row : rows) {
    LRESULT index = FindNamedRow(list, row);
    if (index != LB_ERR) SendMessageA(list, LB_SETSEL, TRUE, index);
  }
}

void RefreshAfterJob(HWND hwnd) {
  MainWindow& w = Main();
  JobState& job = vp::Job();
  EnterBusy();
  std::vector<std::pair<panes::RowKind, std::string>> remembered;
  for (const panes::PaneRow* row : SelectedSideRows(hwnd, IDC_FILELIST)) remembered.emplace_back(row->kind, row->name);
  bool zip_job = job.kind && ProgramOf(*job.kind) == "zip.exe";
  bool same_folder = EqualsNoCase(WithoutTrailingSlash(w.files.folder), WithoutTrailingSlash(w.zips.folder));
  if (!zip_job || same_folder) {
    ListWorkingSide();
    HWND files = GetDlgItem(hwnd, IDC_FILELIST);
    for (const auto& [kind, name] : remembered) {
      LRESULT index = FindSideRow(files, kind, name, true);
      if (index != LB_ERR) SendMessageA(files, LB_SETSEL, TRUE, index);
    }
  }
  ListZipSide();
  char style = job.kind ? job.listing_style : 0;
  job.kind.reset();
  if (!w.content.zip.empty() && FileExists(ZipPath())) {
    SelectRows(hwnd, IDC_ZIPLIST, {w.content.zip});
    ReadOpenZip(hwnd, style);
  } else {
    SendDlgItemMessageA(hwnd, IDC_CONTENTLIST, LB_RESETCONTENT, 0, 0);
  }
  LeaveBusy();
}

std::string SelectedZip(HWND hwnd) {
  // The jobs act on the zip the user sees in the content list.
  std::string shown = ShownZip(hwnd);
  if (!shown.empty() && FileExists(JoinPath(Main().zips.folder, shown))) return shown;
  for (const panes::PaneRow* row : SelectedSideRows(hwnd, IDC_ZIPLIST))
    if (row->kind == panes::RowKind::File) return row->name;
  return {};
}

std::vector<std::string> SelectedEntryPaths(HWND hwnd) {
  const MainWindow& w = Main();
  const panes::Pane& pane = w.content;
  std::vector<std::string> entries;
  for (const panes::PaneRow* row : panes::SelectedRows(GetDlgItem(hwnd, IDC_CONTENTLIST), pane)) {
    if (row->kind == panes::RowKind::Entry) {
      entries.push_back(row->name);
    } else if (row->kind == panes::RowKind::EntryFolder) {
      // A folder row stands for every entry below it.
      for (std::string& name : panes::EntriesBelow(w.content.zip, w.zips.folder, row->name))
        entries.push_back(std::move(name));
    }
  }
  return entries;
}

void RecordFolderPair() {
  const MainWindow& w = Main();
  StringDatabase& pairs = FolderPairs();
  if (pairs.Open(StringDatabase::kReadWrite)) {
    pairs.PutString("zip_from_work", w.files.folder, w.zips.folder);
    pairs.PutString("work_from_zip", w.content.zip, w.files.folder);
    pairs.Close();
  }
  std::string clone_file = JoinPath(w.zips.folder, "clone_folders.ini");
  if (FileExists(clone_file)) {
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof computer;
    GetComputerNameA(computer, &size);
    WritePrivateProfileStringA(computer, w.content.zip.c_str(), w.files.folder.c_str(), clone_file.c_str());
  }
}

}  // namespace jobs

void ForgetJob() {
  JobState& job = vp::Job();
  if (FollowUps().job_dropped) FollowUps().job_dropped();
  job.cancel_requested = true;
  job.running = false;
  job.follow_up = jobs::FollowUp::Refresh;
  job.view_opened = false;
  // The install helper's unzip gives the working folder back.
  if (!job.install_program.empty() && !job.saved_workdir.empty()) SetWorkingFolder(job.saved_workdir);
  job.install_program.clear();
  job.kind.reset();
  job.process.reset();
  if (HWND hwnd = Main().hwnd)
    for (UINT_PTR t :
         {UINT_PTR(IDT_LAUNCHED), UINT_PTR(IDT_EXTERNAL1), UINT_PTR(IDT_EXTERNAL2), UINT_PTR(IDT_JOBWATCH)})
      KillTimer(hwnd, t);
}

void OnJobActivation(HWND hwnd) {
  const JobState& job = vp::Job();
  if (!job.running) return;
  if (job.view_opened) {
    // A document's viewer ends when the user comes back from it; a program run from the zip is
    // watched by its own timer.
    if (job.view_left || job.viewed_as != ViewedAs::Document) SetTimer(hwnd, IDT_LAUNCHED, 500, nullptr);
  } else if (!job.process) {
    SetTimer(hwnd, IDT_EXTERNAL2, 200, nullptr);
  }
  // A watched program completes when it ends, not when the window is activated.
}

bool OnJobTimer(HWND hwnd, UINT_PTR id) {
  switch (id) {
    case IDT_JOBWATCH:
      // The end is handled once a running listing is over: the completion lists again.
      if (ListingInProgress()) return true;
      if (!vp::Job().process) {
        KillTimer(hwnd, id);
      } else if (WaitForSingleObject(vp::Job().process.get(), 0) != WAIT_TIMEOUT) {
        jobs::OnCompanionEnded(hwnd);
      }
      return true;
    case IDT_EXTERNAL2:
      KillTimer(hwnd, id);
      if (vp::Job().running && !vp::Job().process) jobs::CompleteJob(hwnd);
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
