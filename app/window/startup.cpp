// The program's entry: command-line table, process-wide resources and the view loop.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>

#include "app/dragdrop/dragdrop.h"
#include "app/shell/app.h"
#include "core/command_line.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/shortcut_resolver.h"
#include "platform/win32/message_box.h"
#include "store/profile_folder.h"
#include "store/settings.h"

namespace vp {

AppState& App() {
  static AppState state;
  return state;
}

namespace {

void WriteOsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExA(&info);
#pragma GCC diagnostic pop
  char text[256];
  std::snprintf(text, sizeof text, "%lu.%lu %s", info.dwMajorVersion, info.dwMinorVersion, info.szCSDVersion);
  WriteSetting("OSver", text);
}

bool RegisterMainClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefDlgProcA;
  wc.cbWndExtra = DLGWINDOWEXTRA > 30 ? DLGWINDOWEXTRA : 30;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "anicon");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  return RegisterClassA(&wc) != 0;
}

void PrepareFolders() {
  AppState& app = App();
  app.program_folder = ProgramFolder();
  app.temp_folder = TempFolder();
  app.temp_unzip_folder = app.temp_folder + "~tmpunzp";
}

// Owner of the main dialog when a zip extracted to ~tmpunzp was launched from an earlier window.
HWND OwnerFromHandOver(const std::string& command_line) {
  if (!ContainsNoCase(command_line, "~tmpunzp")) return nullptr;
  std::string text = SettingText("hWnd");
  HWND owner = reinterpret_cast<HWND>(static_cast<intptr_t>(_strtoi64(text.c_str(), nullptr, 10)));
  return owner && IsWindow(owner) ? owner : nullptr;
}

void ApplyView(AppState& app) {
  if (app.full_view) {
    app.zip_filter = kFullZipFilter;
    app.template_name = "vpdlg";
  } else {
    app.zip_filter = "*.*";
    app.template_name = "zfdlg";
  }
  if (app.select_style == 1) app.template_name += "ws";
}

void RunViewLoop(AppState& app) {
  for (;;) {
    ApplyView(app);
    INT_PTR result = DialogBoxParamA(app.instance, app.template_name.c_str(), app.owner, MainWndProc, 0);
    if (result == -1) {
      ShowMessage("Unable to create main window", "System Resource Error?", kMsgIconStop);
      ShowMessage(
          "Please note name in title bar above and send it us for debug purposes.  The main window's dialog "
          "template could not be created.",
          app.template_name, kMsgIconStop);
      return;
    }
    if (result != 1) return;
    app.command_line.clear();
    app.full_view = !app.full_view;
  }
}

}  // namespace

int RunVelopak(HINSTANCE instance, const char* raw_command_line) {
  AppState& app = App();
  app.instance = instance;
  InstallMessageBoxSink();
  std::string command_line = raw_command_line ? raw_command_line : "";
  while (!command_line.empty() && command_line.back() == ' ') command_line.pop_back();
  app.had_command_line = !command_line.empty();

  // 1. The command-line table.
  switch (ClassifyCommandLine(command_line)) {
    case StartKind::Url:
      ShellExecuteA(nullptr, "open", ExtractUrl(command_line).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return 0;
    case StartKind::Uninstall: {
      // The uninstaller beside the program, by its full path: never one found on the search path.
      const std::string uninstaller = JoinPath(ProgramFolder(), "UNINSTAL.EXE");
      if (WinExec(("\"" + uninstaller + "\"").c_str(), SW_SHOWNORMAL) <= 31)
        ShowMessage("Unable to start the uninstaller.", uninstaller, kMsgIconStop);
      return 0;
    }
    case StartKind::PlainFile:
      if (HandOffToRunningInstance(command_line)) return 0;
      break;
    case StartKind::Zip:
    case StartKind::Empty:
      break;
  }

  // 2. System version (also decides the default font size).
  WriteOsVersion();
  // 3. The folder-size cache starts empty each run.
  DeleteFileA(ProfileFilePath("vpwsizes.ini").c_str());
  // 4. Window class.
  if (!RegisterMainClass(instance)) {
    ShowMessage("Error initializing, suggest re-boot.", "Velopak", kMsgIconStop);
    return 0;
  }
  // 5. Folders.
  PrepareFolders();
  // 6. Command-line length.
  if (CommandLineTooLong(command_line)) {
    ShowMessage(command_line, "The following command line is too long:", kMsgIconStop);
    CloseStartupMailslot();
    return 0;
  }
  app.command_line = command_line;
  // 7. OLE (drag and drop, clipboard).
  if (HRESULT hr = OleInitialize(nullptr); FAILED(hr)) ReportOleError(hr, "initializing OLE");
  RegisterDropFormats();
  // The popup menus of the lists, shared by every build of the window.
  app.popups.reset(LoadMenuA(instance, "pops"));
  // 8. "New" document types.
  BuildNewDocumentMenus();
  // 9. Companion programs.
  FindCompanionPrograms();
  // 10. Record files.
  LoadRecordFiles();
  // 11. Crash guard: "yes" left over means the last start never listed both sides.
  std::string flag = SettingText("startflag");
  if (!flag.empty() && (flag[0] == 'y' || flag[0] == 'Y') && command_line.empty()) {
    WriteSetting("workdir", "C:\\");
    WriteSetting("zipdir", "C:\\");
    app.crash_guard_reset = true;
    // Shortcuts may point at network folders that hung the last start: leave them alone this run.
    SetShortcutResolverEnabled(false);
  }
  WriteSetting("startflag", "yes");
  // 12. A temp unzip folder is left alone while a file from it is being viewed.
  if (!ContainsNoCase(command_line, "~tmpunzp")) EmptyTempUnzipFolder();
  // 13. Select style and first view.
  app.select_style = SettingInt("SelectStyle") == 1 ? 1 : 0;
  int view = SettingInt("View");
  app.full_view = view == 0 || (view != 1 && !IsZipName(command_line));
  app.owner = OwnerFromHandOver(command_line);
  // 14. View loop.
  RunViewLoop(app);
  // 15. Exit.
  CloseStartupMailslot();
  LeaveClipboard();
  OleUninitialize();
  app.popups.reset();
  WriteSetting("myWnd", "");
  return 0;
}

}  // namespace vp
