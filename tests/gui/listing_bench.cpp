// Listing figures of the real program under Wine, driven like a user: a one-entry zip and two
// 100,001-entry zips chosen in the zip list, a folder of 100,001 entries opened in the content list
// (first screen, all rows), and a folder of 20,000 files chosen in the path combo.  Each case is
// measured once in each of five runs of the program; the median is set beside the aim, with the
// fastest and slowest run.
//   vp_listing_bench <folder holding one.zip and spread.zip> <folder of 20,000 files>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/files.h"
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

// Every run's figures of one case.
struct Figures {
  int rows = 0;
  std::vector<double> first_ms, all_ms;
};
// The cases in the order first measured, with their figures.
std::vector<std::pair<std::string, Figures>>& Cases() {
  static std::vector<std::pair<std::string, Figures>> cases;
  return cases;
}

void Record(const std::string& what, int rows, double first_ms, double all_ms) {
  auto& cases = Cases();
  auto it = std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return c.first == what; });
  if (it == cases.end()) it = cases.insert(cases.end(), {what, Figures{}});
  it->second.rows = rows;
  it->second.first_ms.push_back(first_ms);
  it->second.all_ms.push_back(all_ms);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Spread(const std::vector<double>& v) {
  auto [low, high] = std::minmax_element(v.begin(), v.end());
  char text[48];
  std::snprintf(text, sizeof text, "%4.0f (%.0f-%.0f)", Median(v), *low, *high);
  return text;
}

void Report() {
  for (const auto& [what, f] : Cases()) {
    double first = Median(f.first_ms), all = Median(f.all_ms);
    std::printf("  %-22s rows %7d: first screen %-16s ms (aim %3.0f), all rows %-16s ms (aim %3.0f)%s\n",
                what.c_str(), f.rows, Spread(f.first_ms).c_str(), kFirstAimMs, Spread(f.all_ms).c_str(), kAllAimMs,
                first <= kFirstAimMs && all <= kAllAimMs ? "" : "   <-- over the aim");
  }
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
  Record(what, Count(list), first_ms, all_ms);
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

// How long enumerating the folder alone takes here, the way the listing does: the floor under the
// folder's first screen.
double EnumerationMs(const std::string& folder) {
  Clock::time_point start = Clock::now();
  vp::ForEachInFolder(folder, [](const vp::FolderItem&) { return true; });
  return Ms(Clock::now() - start);
}

std::vector<double>& EnumerationFigures() {
  static std::vector<double> figures;
  return figures;
}

void FolderFigures(vpt::Velopak& app, const std::string& folder) {
  EnumerationFigures().push_back(EnumerationMs(folder));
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
  constexpr int kRuns = 5;
  for (int run = 0; run < kRuns; ++run) {
    vpt::Velopak app(box);
    if (!app.Start() || !app.WaitMainWindow()) {
      std::fprintf(stderr, "velopak.exe did not open its window\n");
      return 1;
    }
    ZipFigures(app, "small.zip");
    ZipFigures(app, "one.zip");
    ContentFolderFigures(app, "<files>");
    ZipFigures(app, "spread.zip");
    ContentFolderFigures(app, "<d042>");
    FolderFigures(app, argv[2]);
    app.CloseAndWait();
  }
  std::printf("  median of %d runs of the program (fastest-slowest):\n", kRuns);
  Report();
  std::printf("  (enumerating the folder of 20,000 files alone: %s ms)\n", Spread(EnumerationFigures()).c_str());
  return 0;
}
