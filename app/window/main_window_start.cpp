// The first build of the main window: which folders the two sides show, which zip is opened and
// which files are selected, from the command line and the hand-overs of other programs.
#include <windows.h>

#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/window/window.h"
#include "core/command_line.h"
#include "core/text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

bool DriveReady(const std::string& folder) {
  std::string root = folder.substr(0, 2) + "\\";
  DWORD a, b, c, d;
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
  bool ok = GetDiskFreeSpaceA(root.c_str(), &a, &b, &c, &d) != 0;
  SetErrorMode(old);
  return ok;
}

bool CanMakeCurrent(const std::string& folder) {
  return SetCurrentDirectoryA(folder.c_str()) != 0;
}

void SelectStartFiles(const std::string& selection) {
  HWND list = GetDlgItem(Main().hwnd, IDC_FILELIST);
  std::string rest = selection;
  while (!rest.empty()) {
    Token t = NextToken(rest, "|");
    if (t.item.empty()) continue;
    LRESULT index = FindNamedRow(list, t.item);
    if (index != LB_ERR) {
      SendMessageA(list, LB_SETSEL, TRUE, index);
      SendMessageA(list, LB_SETCARETINDEX, index, FALSE);
    }
    if (t.item.find(".001") != std::string::npos) PostMessageA(Main().hwnd, WM_COMMAND, IDM_MERGE, 0);
  }
}

void SelectPendingZip(const std::string& zip) {
  HWND list = GetDlgItem(Main().hwnd, IDC_ZIPLIST);
  LRESULT index = FindNamedRow(list, zip);
  if (index == LB_ERR) return;
  SendMessageA(list, LB_SETSEL, TRUE, index);
  SendMessageA(list, LB_SETCARETINDEX, index, FALSE);
}

}  // namespace

void InterpretStartCommandLine() {
  AppState& app = App();
  MainWindow& w = Main();

  // 1. Saved folders and hand-overs.
  StartInputs in;
  in.drive_root = ProgramDriveRoot();
  in.workdir = SettingText("workdir");
  in.zipdir = SettingText("zipdir");
  in.parms = SettingText("parms");
  WriteSetting("parms", "");
  HWND fm = reinterpret_cast<HWND>(intptr_t(SettingInt("FMhandle")));
  in.fm_handle = fm && IsWindow(fm);
  WriteSetting("FMhandle", "0");
  in.fm_workdir = in.workdir;
  in.command_line = app.command_line;
  WriteSetting("cmdline", app.command_line);
  in.alt_cmdline = SettingText("alt_cmdline");

  // 2-5. Folders, start selection and the zip to open.
  StartPlan plan = PlanStart(in);
  if (plan.workdir_defaulted) WriteSetting("workdir", plan.workdir);
  if (plan.zipdir_defaulted) WriteSetting("zipdir", plan.zipdir);
  app.selection = plan.selection;
  app.zip_to_open = plan.zip_to_open;

  // 6. Removable drives that are not ready fall back to C:.
  std::string workdir = plan.workdir, zipdir = plan.zipdir;
  if (!plan.split_set) {
    bool work_ready = true;
    if (NeedsDriveCheck(workdir, false)) {
      work_ready = DriveReady(workdir);
      if (!work_ready) workdir = "C:\\";
    }
    if (NeedsDriveCheck(zipdir, true)) {
      bool same_drive =
          zipdir.size() > 1 && workdir.size() > 1 && (zipdir[0] | 0x20) == (plan.workdir[0] | 0x20) && zipdir[1] == ':';
      bool ready = same_drive ? work_ready : (zipdir[0] == '\\' ? CanMakeCurrent(zipdir) : DriveReady(zipdir));
      if (!ready) zipdir = "C:\\";
    }
  }

  // 7. Walk up to folders that exist, then list both sides.
  zipdir = NearestUsableFolder(zipdir, CanMakeCurrent);
  workdir = NearestUsableFolder(workdir, CanMakeCurrent);
  w.zips.folder = zipdir;
  w.files.folder = workdir;
  WriteSetting("zipdir", zipdir);
  SetCurrentDirectoryA(workdir.c_str());
  // A mail or news file named on the command line opens in mime mode (which lists the zip side).
  if (plan.mime_mode)
    ApplyMode(w.hwnd, Mode::Mime, false);
  else
    ListZipSide();
  ListWorkingSide();
  WriteSetting("workdir", workdir);
  WriteSetting("startflag", "no");

  // 8. Start selection.
  SelectStartFiles(app.selection);

  // 9. The zip to open, or the mailslot polling for a start without one.
  if (!app.zip_to_open.empty()) {
    SelectPendingZip(app.zip_to_open);
    OpenZipInContentList(w.hwnd, app.zip_to_open);
  } else {
    HideContentList();
  }
  // The instance that owns the mailslot polls it for its whole life, whatever it was started with.
  if (app.first_build) SetTimer(w.hwnd, IDT_STARTMAILSLOT, 200, nullptr);
}

}  // namespace vp
