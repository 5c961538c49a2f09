// Listing figures of the real program under Wine, driven like a user: a 100,001-entry zip chosen
// in the zip list (first rows, all rows) and a folder of 20,000 files chosen in the path combo.
//   vp_listing_bench <folder holding one.zip and spread.zip> <folder of 20,000 files>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int Count(HWND list) {
  return int(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// Chooses `zip` in the zip list and opens it at once (the click's timer, sent rather than waited
// for); a second thread notes when the first rows show.
void ZipFigures(vpt::Velopak& app, const char* zip) {
  HWND zips = app.Control(IDC_ZIPLIST), content = app.Control(IDC_CONTENTLIST);
  LRESULT at = SendMessageA(zips, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(zip));
  if (at == LB_ERR) {
    std::printf("  %s: not in the zip list\n", zip);
    return;
  }
  SendMessageA(zips, LB_SETSEL, FALSE, -1);
  SendMessageA(zips, LB_SETSEL, TRUE, at);
  SendMessageA(zips, LB_SETCARETINDEX, at, FALSE);
  SendMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(zips));
  SendMessageA(content, LB_RESETCONTENT, 0, 0);
  std::atomic<bool> done{false};
  std::atomic<double> first_ms{-1};
  Clock::time_point start = Clock::now();
  std::thread watcher([&] {
    while (!done) {
      if (Count(content) > 0) {
        first_ms = Ms(Clock::now() - start);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  SendMessageA(app.Main(), WM_TIMER, IDT_OPENPENDINGZIP, 0);
  double all_ms = Ms(Clock::now() - start);
  done = true;
  watcher.join();
  std::printf("  zip %-10s rows %7d: first rows %7.0f ms, all rows %7.0f ms\n", zip, Count(content),
              first_ms.load(), all_ms);
}

// Opens folder row `row` of the content list, as a click does.
void ContentFolderFigures(vpt::Velopak& app, const char* row) {
  HWND content = app.Control(IDC_CONTENTLIST);
  LRESULT at = SendMessageA(content, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(row));
  if (at == LB_ERR) {
    std::printf("  %s: not in the content list\n", row);
    return;
  }
  SendMessageA(content, LB_SETSEL, FALSE, -1);
  SendMessageA(content, LB_SETSEL, TRUE, at);
  SendMessageA(content, LB_SETCARETINDEX, at, FALSE);
  std::atomic<bool> done{false};
  std::atomic<double> first_ms{-1};
  Clock::time_point start = Clock::now();
  std::thread watcher([&] {
    // The old rows go first; the first new row arrives after that.
    bool emptied = false;
    while (!done) {
      int n = Count(content);
      if (n == 0) emptied = true;
      if (emptied && n > 1) {
        first_ms = Ms(Clock::now() - start);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  SendMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_CONTENTLIST, LBN_SELCHANGE), LPARAM(content));
  double all_ms = Ms(Clock::now() - start);
  done = true;
  watcher.join();
  std::printf("  into %-10s rows %7d: first rows %7.0f ms, all rows %7.0f ms\n", row, Count(content),
              first_ms.load(), all_ms);
}

void FolderFigures(vpt::Velopak& app, const std::string& folder) {
  HWND combo = app.Control(IDC_WORKPATH), files = app.Control(IDC_FILELIST);
  LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(folder.c_str()));
  SendMessageA(combo, CB_SETCURSEL, WPARAM(at), 0);
  Clock::time_point start = Clock::now();
  SendMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_WORKPATH, CBN_SELCHANGE), LPARAM(combo));
  double ms = Ms(Clock::now() - start);
  std::printf("  folder of files    rows %7d: listed in %7.0f ms\n", Count(files), ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vp_listing_bench <zip folder> <folder of files>\n");
    return 2;
  }
  vpt::Sandbox box("listing-bench");
  box.RememberFolders(argv[1], box.Work());
  for (int round = 0; round < 2; ++round) {
    vpt::Velopak app(box);
    if (!app.Start() || !app.WaitMainWindow()) {
      std::fprintf(stderr, "velopak.exe did not open its window\n");
      return 1;
    }
    std::printf("round %d (%s)\n", round + 1, round == 0 ? "files not cached yet" : "cached");
    ZipFigures(app, "one.zip");
    ContentFolderFigures(app, "<files>");
    ZipFigures(app, "spread.zip");
    ContentFolderFigures(app, "<d042>");
    FolderFigures(app, argv[2]);
    app.CloseAndWait();
  }
  return 0;
}
