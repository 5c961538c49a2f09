// Content rows leaving the program: their entries are extracted into the temporary view folder
// first (the DRAGOUT dialog, `DragOutProc`, waits for unzip.exe), so other programs receive files.
#include <windows.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/dragdrop/dragdrop_internal.h"
#include "app/jobs/jobs_internal.h"
#include "app/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_fs_win.h"
#include "jobs/job.h"
#include "jobs/job_arguments.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "store/settings.h"
#include "zip/arg_file.h"

namespace vp {
namespace {

constexpr UINT_PTR kWatchTimer = 1;

struct DragOutData {
  std::string exe;
  std::string folder;
  ProcessHandle process;
  bool started = false;
  GdiObject brush;
};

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
          EndDialog(dlg, 0);
          return TRUE;
        }
        SetTimer(dlg, kWatchTimer, 100, nullptr);
        return TRUE;
      }
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        KillTimer(dlg, kWatchTimer);
        EndDialog(dlg, d && Ended(*d) ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    case WM_TIMER:
      if (wp == kWatchTimer && d && Ended(*d)) {
        KillTimer(dlg, kWatchTimer);
        EndDialog(dlg, 1);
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

}  // namespace

bool ExtractForDragOut(const Offer& offer, std::vector<std::string>& paths) {
  std::string folder = App().temp_unzip_folder;
  if (folder.empty()) folder = JoinPath(App().temp_folder, "~tmpunzp");
  CreateDirectoryA(folder.c_str(), nullptr);
  if (!FolderExists(folder)) {
    ShowMessage("Unable to create folder...", folder, kMsgIconStop);
    return false;
  }
  jobs::Job job;
  job.kind = jobs::JobKind::Unzip;
  job.options = "-o";
  job.zip_path = offer.folder;
  job.working_folder = folder;
  for (const std::string& entry : offer.items) job.items.push_back({jobs::JobItemKind::Entry, entry});
  jobs::ArgumentResult args = jobs::BuildArgumentText(job, WinDisk());
  if (args.status != jobs::ArgumentStatus::kOk || args.truncated) {
    ShowMessage("The entries cannot be handed to the companion program.", args.item, kMsgIconStop);
    return false;
  }
  if (!WriteArgFile(ArgFilePath(App().temp_folder), args.text)) {
    ShowMessage("Unable to create temporary file", args.item, kMsgIconStop);
    return false;
  }
  DragOutData data;
  data.exe = JoinPath(jobs::CompanionFolder(), "unzip.exe");
  data.folder = folder;
  DialogBoxParamA(App().instance, "DRAGOUT", Main().hwnd, DragOutProc, LPARAM(&data));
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
