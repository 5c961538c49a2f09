// Content rows leaving the program: their entries are extracted into a folder of their own under
// the temporary view folder first (the DRAGOUT dialog, `DragOutProc`, waits for unzip.exe), so
// other programs receive files.
#include <windows.h>

#include <string>
#include <vector>

#include "app/dragdrop/dragdrop_internal.h"
#include "app/jobs/jobs_internal.h"
#include "app/mail/mail_mode.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_fs_win.h"
#include "jobs/job.h"
#include "jobs/job_arguments.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "store/settings.h"
#include "zip/arg_file.h"
#include "zip/job.h"

namespace vp {
namespace {

constexpr UINT_PTR kWatchTimer = 1;

struct DragOutData {
  std::string exe;
  std::string folder;
  ProcessHandle process;
  bool started = false;
  bool start_failed = false;  // its message has been shown
  GdiObject brush;
};

// Dialog results: the companion ended, or the dialog was closed while it still ran.
constexpr INT_PTR kJobEnded = 1;
constexpr INT_PTR kClosedEarly = 2;

bool Ended(const DragOutData& d) {
  return !d.process || WaitForSingleObject(d.process.get(), 0) == WAIT_OBJECT_0;
}

INT_PTR CALLBACK DragOutProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<DragOutData*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      d = reinterpret_cast<DragOutData*>(lp);
      d->brush.reset(CreateSolidBrush(0xC0C0C0));
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDRETRY, 0), 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDRETRY && d && !d->started) {
        // The companion reads the window and the folder in the zip from the profile.
        d->started = true;
        WriteSetting("hWnd", std::to_string(reinterpret_cast<uintptr_t>(dlg)));
        WriteSetting("dir_in_zip", "");
        intptr_t result = jobs::StartProgram(dlg, d->exe, "+", d->folder, d->process);
        if (auto failure = CheckStartResult(result, d->exe)) {
          ShowMessage(failure->text, failure->caption, kMsgIconStop);
          d->start_failed = true;
          EndDialog(dlg, kClosedEarly);
          return TRUE;
        }
        SetTimer(dlg, kWatchTimer, 100, nullptr);
        return TRUE;
      }
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        KillTimer(dlg, kWatchTimer);
        EndDialog(dlg, d && d->started && Ended(*d) ? kJobEnded : kClosedEarly);
        return TRUE;
      }
      return FALSE;
    case WM_TIMER:
      if (wp == kWatchTimer && d && Ended(*d)) {
        KillTimer(dlg, kWatchTimer);
        EndDialog(dlg, kJobEnded);
      }
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      if (!d || !d->brush) return FALSE;
      SetBkColor(HDC(wp), 0xC0C0C0);
      return INT_PTR(d->brush.get());
    default:
      return FALSE;
  }
}

// A new folder of its own for one extraction, under the temporary view folder.
std::string FreshExtractFolder() {
  static unsigned counter = 0;
  std::string base = App().temp_unzip_folder;
  if (base.empty()) base = JoinPath(App().temp_folder, "~tmpunzp");
  CreateDirectoryA(base.c_str(), nullptr);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string folder = JoinPath(base, "~drag" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter));
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  ShowMessage("Unable to create folder...", base, kMsgIconStop);
  return {};
}

// Attachments of the mail shown, decoded into `folder`: only while that mail and those rows are
// still the ones on offer, so a later paste never hands over other attachments than were copied.
bool DecodeForDragOut(const Offer& offer, const std::string& folder, std::vector<std::string>& paths) {
  const MainWindow& w = Main();
  if (!EqualsNoCase(JoinPath(w.zips.folder, w.content.zip), offer.folder) || SelectedContentEntries(w.hwnd) != offer.items) {
    ShowMessage("The attachments on offer are no longer the ones selected; select them and copy or drag them again.",
                offer.folder, kMsgIconExclamation);
    return false;
  }
  if (!DecodeAttachments(w.hwnd, folder)) return false;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(JoinPath(folder, "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) paths.push_back(JoinPath(folder, fd.cFileName));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  if (paths.empty()) ShowMessage("Nothing was decoded for the drag.", offer.folder, kMsgIconExclamation);
  return !paths.empty();
}

}  // namespace

void ResetRender(RenderState& render) {
  // A running job may still read what was handed over; the folder then goes at exit.
  if (!render.folder.empty() && !vp::Job().running) DeleteTree(render.folder);
  render = {};
}

bool ExtractForDragOut(const Offer& offer, RenderState& render, std::vector<std::string>& paths) {
  paths.clear();
  if (vp::Job().running && vp::Job().process) {
    ShowMessage("A zip or unzip job is still running.  Wait for it to finish, or cancel it.", "Velopak",
                kMsgIconInformation);
    return false;
  }
  if (!render.folder.empty()) DeleteTree(render.folder);
  render.folder = FreshExtractFolder();
  if (render.folder.empty()) return false;
  const std::string folder = render.folder;
  if (offer.from_mail) return DecodeForDragOut(offer, folder, paths);
  jobs::Job job;
  job.kind = jobs::JobKind::Unzip;
  job.options = "-o";
  job.zip_path = offer.folder;
  job.working_folder = folder;
  for (const std::string& entry : offer.items) job.items.push_back({jobs::JobItemKind::Entry, entry});
  // The same item check and argument file as every job; the shell waits for the files, so this
  // one is waited for here rather than watched.
  if (!jobs::WriteJobArguments(job)) return false;
  DragOutData data;
  data.exe = JoinPath(jobs::CompanionFolder(), "unzip.exe");
  data.folder = folder;
  INT_PTR ended = DialogBoxParamA(App().instance, "DRAGOUT", Main().hwnd, DragOutProc, LPARAM(&data));
  if (data.start_failed) return false;
  if (ended != kJobEnded) {
    ShowMessage("The unzipping for the drag was stopped before it completed; nothing is handed over.", offer.folder,
                kMsgIconStop);
    return false;
  }
  DWORD code = 0;
  if (data.process && !GetExitCodeProcess(data.process.get(), &code)) code = DWORD(zip::kExitIo);
  if (code != DWORD(zip::kExitOk) && code != DWORD(zip::kExitWarning)) {
    ShowMessage(jobs::JobError(jobs::JobKind::Unzip, code) + "\nNothing is handed over.", offer.folder, kMsgIconStop);
    return false;
  }
  for (const std::string& item : DragOutItems(offer.items)) {
    std::string path = JoinPath(folder, item);
    for (char& c : path)
      if (c == '/') c = '\\';
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) paths.push_back(path);
  }
  if (paths.empty()) ShowMessage("Nothing was unzipped for the drag.", offer.folder, kMsgIconExclamation);
  return !paths.empty();
}

}  // namespace vp
