// The two ways people get the program: the installer (installed silently into a test folder for
// the current user, started, uninstalled) and the portable zip (made with our zip.exe the way
// scripts/dist.sh makes it, extracted with our unzip.exe, started).
#include <gtest/gtest.h>
// after gtest
#include <shlobj.h>

#include <string>
#include <vector>

#include "tests/gui/driver.h"

namespace vpt {
namespace {

const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velopak";
const char* const kPrograms[] = {"velopak.exe", "zip.exe",  "unzip.exe",   "compress.exe",
                                 "desc.exe",    "hex.exe",  "UZSFX32.EXE", "UNC32.EXE"};

std::string SetupExe() {
  std::string p = VP_SETUP_EXE;
  for (char& c : p)
    if (c == '/') c = '\\';
  return "Z:" + p;
}

// Runs `line` (program first) in `cwd` and waits for it; its exit code, or -1.
long RunProgram(const std::string& program, const std::string& args, const std::string& cwd, DWORD timeout_ms = 120000) {
  std::string line = "\"" + program + "\" " + args;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi))
    return -1;
  long code = -1;
  if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0) {
    DWORD c = 0;
    GetExitCodeProcess(pi.hProcess, &c);
    code = long(c);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

// A value of the current user's installed-programs entry ("" when the entry or value is missing).
std::string UninstallValue(const char* name) {
  char buf[1024] = {};
  DWORD size = sizeof buf;
  if (RegGetValueA(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
    return {};
  return buf;
}

// The uninstaller's window: its caption starts with "Velopak Uninstall".
HWND UninstallerPage() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND h, LPARAM out) {
        char title[128] = {};
        GetWindowTextA(h, title, sizeof title);
        if (std::string(title).rfind("Velopak Uninstall", 0) != 0 || !IsWindowVisible(h)) return TRUE;
        *reinterpret_cast<HWND*>(out) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string StartMenuPrograms() {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// velopak.exe in `folder` starts, finds its companion programs (no message about them) and closes.
void StartsFromFolder(const Sandbox& box, const std::string& folder) {
  Velopak app(box);
  ASSERT_TRUE(app.Start("", "", folder + "\\velopak.exe"));
  ASSERT_TRUE(app.WaitMainWindow()) << folder;
  const auto box_shown = app.WaitMessageBox(1500ms);
  EXPECT_FALSE(box_shown) << (box_shown ? box_shown->caption + ": " + box_shown->text : "");
  EXPECT_EQ(app.CloseAndWait(), 0u);
}

TEST(Install, InstallerInstallsForTheUserStartsAndUninstallsLeavingNothing) {
  Sandbox box("install");
  const std::string folder = box.Path("programs\\Velopak");
  // A previous run that stopped half way must not leave its entry behind for this one.
  RegDeleteTreeA(HKEY_CURRENT_USER, kUninstallKey);
  ASSERT_EQ(RunProgram(SetupExe(), "/S /CurrentUser /D=" + folder, box.Root()), 0);

  for (const char* program : kPrograms) EXPECT_TRUE(PathExists(folder + "\\" + program)) << program;
  EXPECT_TRUE(PathExists(folder + "\\UNINSTAL.EXE"));
  EXPECT_TRUE(PathExists(folder + "\\help\\index.html"));
  EXPECT_TRUE(PathExists(folder + "\\vpwnew.zip"));
  EXPECT_EQ(UninstallValue("DisplayName"), "Velopak");
  EXPECT_EQ(UninstallValue("InstallLocation"), folder);
  EXPECT_EQ(UninstallValue("UninstallString"), "\"" + folder + "\\UNINSTAL.EXE\"");
  EXPECT_FALSE(UninstallValue("DisplayVersion").empty());
  const std::string menu = StartMenuPrograms() + "\\Velopak";
  EXPECT_TRUE(PathExists(menu + "\\Velopak.lnk"));

  StartsFromFolder(box, folder);

  // "velopak.exe -uninstall" hands over to the uninstaller beside it, which shows its first page.
  {
    Velopak app(box);
    ASSERT_TRUE(app.Start("-uninstall", "", folder + "\\velopak.exe"));
    EXPECT_EQ(app.WaitExit(), 0u);
    HWND page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (page = UninstallerPage()) != nullptr; }, 30s));
    PostMessageA(page, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(page); }, 15s));
    EXPECT_TRUE(PathExists(folder + "\\velopak.exe"));  // cancelled: nothing removed
  }

  // The silent uninstall (it goes on in a copy of itself) keeps the user's settings and removes the
  // rest: the program folder, the Start menu folder and the installed-programs entry.
  ASSERT_EQ(RunProgram(folder + "\\UNINSTAL.EXE", "/S", box.Root()), 0);
  EXPECT_TRUE(WaitFor([&] { return !PathExists(folder) && UninstallValue("DisplayName").empty(); }, 60s))
      << "folder left: " << PathExists(folder);
  EXPECT_FALSE(PathExists(menu));
}

TEST(Install, PortableZipExtractsToAFolderThatRuns) {
  Sandbox box("portable");
  // The layout of the portable zip: one folder "Velopak" holding the program folder.
  box.MakeFolder("stage");
  box.MakeFolder("stage\\Velopak");
  for (const char* program : kPrograms)
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\" + program).c_str(), box.Path(std::string("stage\\Velopak\\") + program).c_str(),
                          FALSE))
        << program;
  const std::string zip = box.Path("velopak-portable.zip");
  ASSERT_TRUE(MakeZip(box.Path("stage"), "-r -q \"" + zip + "\" Velopak"));
  for (const char* program : kPrograms) EXPECT_TRUE(EntryNames(zip).count(std::string("Velopak/") + program)) << program;

  box.MakeFolder("unpacked");
  ASSERT_EQ(RunProgram(ProgramFolder() + "\\unzip.exe", "-q \"" + zip + "\" -d \"" + box.Path("unpacked") + "\"",
                box.Root(), 60000),
            0);
  StartsFromFolder(box, box.Path("unpacked\\Velopak"));
}

}  // namespace
}  // namespace vpt
