// Find figures of the real program under Wine, driven like a user: a name part across a tree of
// 100,000 files, and an entry name inside 1,000 zips of 50 entries each, from Search to "Done!".
//   vp_find_bench <tree of files> <folder of zips>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void SetText(HWND dlg, int id, const std::string& text) {
  const std::wstring w = vpt::Wide(text);
  DWORD_PTR r;
  SendMessageTimeoutW(GetDlgItem(dlg, id), WM_SETTEXT, 0, LPARAM(w.c_str()), SMTO_NORMAL, 5000, &r);
}

// Milliseconds from Search to the done status, and the results found; -1 when it did not finish.
double Time(HWND dlg, LRESULT& found) {
  SetText(dlg, IDC_FIND_STATUS, "");
  const Clock::time_point start = Clock::now();
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  if (!vpt::WaitFor([&] { return vpt::DialogItemText(dlg, IDC_FIND_STATUS).rfind("Done!", 0) == 0; }, 300s))
    return -1;
  found = SendDlgItemMessageW(dlg, IDC_FIND_RESULTS, LB_GETCOUNT, 0, 0);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vp_find_bench <tree of files> <folder of zips>\n");
    return 2;
  }
  vpt::Sandbox box("find-bench");
  box.RememberFolders(argv[2], argv[1]);
  vpt::Velopak app(box);
  if (!app.Start() || !app.WaitMainWindow()) {
    std::fprintf(stderr, "velopak.exe did not open its window\n");
    return 1;
  }
  for (int round = 0; round < 2; ++round) {
    app.Command(IDM_FIND);
    auto dlg = app.WaitDialog("Find...");
    if (!dlg) {
      std::fprintf(stderr, "the Find dialog did not open\n");
      return 1;
    }
    HWND h = dlg->hwnd;
    SendMessageW(GetDlgItem(h, IDC_FIND_FILES), BM_CLICK, 0, 0);
    SetText(h, IDC_FIND_PATH, argv[1]);
    SetText(h, IDC_FIND_NAME, "f0042");
    LRESULT files = 0, zips = 0;
    const double tree_ms = Time(h, files);
    SendMessageW(GetDlgItem(h, IDC_FIND_INZIPS), BM_CLICK, 0, 0);
    SetText(h, IDC_FIND_PATH, argv[2]);
    SetText(h, IDC_FIND_NAME, "e0042.txt");
    const double zip_ms = Time(h, zips);
    std::printf("  round %d: name part in 100,000 files %6.0f ms (%ld found); entry inside 1,000 zips %6.0f ms (%ld found)\n",
                round + 1, tree_ms, long(files), zip_ms, long(zips));
    PostMessageA(h, WM_CLOSE, 0, 0);
    vpt::WaitFor([&] { return !IsWindow(h); });
  }
  app.CloseAndWait();
  return 0;
}
