// Listing figures of the real program under Wine, driven like a user: a one-entry zip and two
// 100,001-entry zips chosen in the zip list, a folder of 100,001 entries opened in the content list
// (first screen, all rows), and a folder of 20,000 files chosen in the path combo; each beside its
// aim.
//   vp_listing_bench <folder holding one.zip and spread.zip> <folder of 20,000 files>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

// The aims: the first screen of rows within 100 ms of the action, every row reachable within
// 500 ms.
constexpr double kFirstAimMs = 100;
constexpr double kAllAimMs = 500;

void Report(const char* what, int rows, double first_ms, double all_ms) {
  std::printf("  %-22s rows %7d: first screen %6.0f ms (aim %3.0f), all rows %6.0f ms (aim %3.0f)%s\n", what, rows,
              first_ms, kFirstAimMs, all_ms, kAllAimMs,
              first_ms <= kFirstAimMs && all_ms <= kAllAimMs ? "" : "   <-- over the aim");
}

// Runs `act` (which sends the action to the window and returns when the window has handled it)
// and reports when `list` first painted rows after it was emptied, as the program records it (the
// window cannot answer another process while it fills), and when the action was over.
template <typename Act>
void Measure(vpt::Velopak& app, const char* what, HWND list, Act act) {
  LARGE_INTEGER frequency, start;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  act();
  LARGE_INTEGER end;
  QueryPerformanceCounter(&end);
  RedrawWindow(list, nullptr, nullptr, RDW_UPDATENOW);
  int64_t painted = app.Query(VPM_QUERY_FIRSTPAINT, WPARAM(GetDlgCtrlID(list)), 0);
  auto ms = [&](int64_t at) { return double(at - start.QuadPart) * 1000.0 / double(frequency.QuadPart); };
  double all_ms = ms(end.QuadPart);
  double first_ms = painted > start.QuadPart ? ms(painted) : all_ms;
  Report(what, Count(list), first_ms, all_ms);
}

int IndexOf(const std::vector<std::string>& rows, const std::string& row) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == row) return int(i);
  return -1;
}

// Chooses `zip` in the zip list and opens it at once (the click's timer, sent rather than waited
// for).
void ZipFigures(vpt::Velopak& app, const char* zip) {
  HWND zips = app.Control(IDC_ZIPLIST), content = app.Control(IDC_CONTENTLIST);
  int at = IndexOf(app.ListItems(IDC_ZIPLIST), zip);
  if (at < 0) {
    std::printf("  %s: not in the zip list\n", zip);
    return;
  }
  SendMessageA(zips, LB_SETSEL, FALSE, -1);
  SendMessageA(zips, LB_SETSEL, TRUE, at);
  SendMessageA(zips, LB_SETCARETINDEX, at, FALSE);
  SendMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(zips));
  SendMessageA(content, LB_RESETCONTENT, 0, 0);
  std::string what = std::string("zip ") + zip;
  Measure(app, what.c_str(), content, [&] { SendMessageA(app.Main(), WM_TIMER, IDT_OPENPENDINGZIP, 0); });
}

// Opens folder row `row` of the content list, as a click does.
void ContentFolderFigures(vpt::Velopak& app, const char* row) {
  HWND content = app.Control(IDC_CONTENTLIST);
  int at = IndexOf(app.ListItems(IDC_CONTENTLIST), row);
  if (at < 0) {
    std::printf("  %s: not in the content list\n", row);
    return;
  }
  SendMessageA(content, LB_SETSEL, FALSE, -1);
  SendMessageA(content, LB_SETSEL, TRUE, at);
  SendMessageA(content, LB_SETCARETINDEX, at, FALSE);
  std::string what = std::string("into ") + row;
  // The old rows go first; the first new row arrives after that (the top row alone is no screen).
  Measure(app, what.c_str(), content, [&] {
    SendMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_CONTENTLIST, LBN_SELCHANGE), LPARAM(content));
  });
}

// How long enumerating the folder alone takes here (FindFirstFile/FindNextFile, as the listing
// does): the floor under the folder's first screen.
double EnumerationMs(const std::string& folder) {
  Clock::time_point start = Clock::now();
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    while (FindNextFileA(h, &fd)) {
    }
    FindClose(h);
  }
  return Ms(Clock::now() - start);
}

void FolderFigures(vpt::Velopak& app, const std::string& folder) {
  std::printf("  (enumerating the folder of 20,000 files alone: %.0f ms)\n", EnumerationMs(folder));
  HWND combo = app.Control(IDC_WORKPATH), files = app.Control(IDC_FILELIST);
  LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(folder.c_str()));
  SendMessageA(combo, CB_SETCURSEL, WPARAM(at), 0);
  Measure(app, "folder of 20,000 files", files, [&] {
    SendMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_WORKPATH, CBN_SELCHANGE), LPARAM(combo));
  });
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
    ZipFigures(app, "small.zip");
    ZipFigures(app, "one.zip");
    ContentFolderFigures(app, "<files>");
    ZipFigures(app, "spread.zip");
    ContentFolderFigures(app, "<d042>");
    FolderFigures(app, argv[2]);
    app.CloseAndWait();
  }
  return 0;
}
