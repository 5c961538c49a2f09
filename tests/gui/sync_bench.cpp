// The sync figure of the real program under Wine, driven like a user: a 20,000-entry zip against
// its 20,000-file working folder (200 files newer on each side, 50 on one side only each), from
// the sync command to the filled sync dialog, beside the time of listing the same zip.
//   vp_sync_bench <zip folder holding sync20k.zip> <working folder>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

constexpr double kAimMs = 2000;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vp_sync_bench <zip folder> <working folder>\n");
    return 2;
  }
  vpt::Sandbox box("sync-bench");
  box.RememberFolders(argv[1], argv[2]);
  box.WriteSetting("Paths", "SyncPrompt", "0");
  // The zip's partner folder, as an earlier sync would have recorded it.
  std::ofstream(box.Profile() + "\\vpwdirs.ini", std::ios::binary)
      << "[work_from_zip]\r\nsync20k.zip=" << argv[2] << "\r\n";
  for (int round = 0; round < 2; ++round) {
    vpt::Velopak app(box);
    if (!app.Start() || !app.WaitMainWindow()) {
      std::fprintf(stderr, "velopak.exe did not open its window\n");
      return 1;
    }
    HWND zips = app.Control(IDC_ZIPLIST), content = app.Control(IDC_CONTENTLIST);
    if (!app.Select(IDC_ZIPLIST, {"sync20k.zip"})) {
      std::fprintf(stderr, "sync20k.zip is not listed\n");
      return 1;
    }
    Clock::time_point start = Clock::now();
    SendMessageW(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(zips));
    vpt::WaitFor([&] { return SendMessageW(content, LB_GETCOUNT, 0, 0) >= 20000 && app.State(VPQ_BUSY) == 0; }, 60s);
    const double listing = Ms(Clock::now() - start);
    start = Clock::now();
    app.Command(IDC_SYNCUPD);
    HWND dlg = nullptr;
    vpt::WaitFor(
        [&] {
          auto d = app.WaitDialog("sync20k.zip - possible added files...", 0ms);
          if (d && vpt::DialogItemText(d->hwnd, IDOK) == "OK") dlg = d->hwnd;
          return dlg != nullptr;
        },
        120s);
    const double sync = Ms(Clock::now() - start);
    if (!dlg) {
      std::fprintf(stderr, "the sync dialog did not finish its scan\n");
      return 1;
    }
    const LRESULT left = SendDlgItemMessageW(dlg, IDC_SYNC_NEWLEFT, LB_GETCOUNT, 0, 0);
    const LRESULT right = SendDlgItemMessageW(dlg, IDC_SYNC_NEWRIGHT, LB_GETCOUNT, 0, 0);
    const LRESULT newer_left = SendMessageW(content, LB_GETSELCOUNT, 0, 0);
    const LRESULT newer_right = SendMessageW(app.Control(IDC_FILELIST), LB_GETSELCOUNT, 0, 0);
    std::printf("  round %d: sync of 20,000 entries against 20,000 files: %6.0f ms to the filled dialog (aim %.0f)%s;"
                " listing the zip %5.0f ms; newer %ld/%ld, one side only %ld/%ld\n",
                round + 1, sync, kAimMs, sync <= kAimMs ? "" : "   <-- over the aim", listing, long(newer_left),
                long(newer_right), long(left), long(right));
    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    vpt::WaitFor([&] { return !IsWindow(dlg); }, 10s);
    app.CloseAndWait();
  }
  return 0;
}
