// hex.exe <file>: shows a file as lines of offset, hex bytes and text.  The file is mapped
// read-only and only the part on screen is touched, so a file of gigabytes opens at once.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/win32/command_tail.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "tools/hex/hex_lines.h"

namespace {

using vp::hex::kBytesPerLine;

// The scroll bar counts at most this many positions; longer files scroll in steps of lines.
constexpr uint64_t kScrollPositions = 1u << 30;

// All state of the one window. The handles stay INVALID_HANDLE_VALUE or null when opening fails,
// and the mapping also stays null for an empty file. When error is not empty, Paint shows it
// instead of the bytes.
struct Viewer {
  std::wstring path;
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  uint64_t size = 0;
  // ScrollTo keeps this within 0..LastTop.
  uint64_t top = 0;  // first line shown
  int line_height = 16;
  HFONT font = nullptr;
  std::string error;
};
Viewer g;

uint64_t Lines() {
  return vp::hex::LineCount(g.size);
}

// Gives the whole rows that fit the client area, at least 1, so paging never moves by zero. A
// client height of 100 with line_height 16 gives 6.
int VisibleLines(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return std::max(1, int(r.bottom / g.line_height));
}

// Gives the highest top line that still fills the window. With 1000 lines and 30 visible it is
// 970; a file that fits the window gives 0.
uint64_t LastTop(HWND hwnd) {
  const uint64_t visible = uint64_t(VisibleLines(hwnd));
  return Lines() > visible ? Lines() - visible : 0;
}

// Gives the lines per scroll-bar position, so the bar's int range stays within kScrollPositions.
// It rounds up: 3·2^30 lines give 3, and 3·2^30+1 lines give 4. Files of at most 2^30 lines use 1.
uint64_t Scale() {
  return Lines() > kScrollPositions ? (Lines() + kScrollPositions - 1) / kScrollPositions : 1;
}

// Range, page and position are all in scaled units. The page is kept at least 1 even when fewer
// lines are visible than one position covers.
void UpdateScroll(HWND hwnd) {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS};
  si.nMin = 0;
  si.nMax = int((Lines() - 1) / Scale());
  si.nPage = UINT(std::max<uint64_t>(1, uint64_t(VisibleLines(hwnd)) / Scale()));
  si.nPos = int(g.top / Scale());
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// A negative line (line-up or wheel at the top) is handled before the unsigned cast, which would
// otherwise make it huge and clamp it to the bottom.
void ScrollTo(HWND hwnd, int64_t line) {
  const uint64_t last = LastTop(hwnd);
  g.top = line < 0 ? 0 : std::min<uint64_t>(uint64_t(line), last);
  UpdateScroll(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Maps the lines from `first` on (at most `count`) and hands each to `line`.
template <typename Fn>
void ForVisibleLines(uint64_t first, int count, Fn line) {
  // There is nothing to map when the file is empty or the mapping failed.
  if (!g.mapping || g.size == 0) return;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const uint64_t begin = first * kBytesPerLine;
  if (begin >= g.size) return;
  // End is clamped to the file size, so the view never runs past the file and the last line may
  // get fewer bytes.
  const uint64_t end = std::min<uint64_t>(g.size, begin + uint64_t(count) * kBytesPerLine);
  // MapViewOfFile needs an offset that is a multiple of the allocation granularity. The view
  // therefore starts at the boundary at or below begin, and each line pointer is shifted by the
  // difference. With granularity 65536 and begin 70000, view_at is 65536 and the first line is at
  // view + 4464.
  const uint64_t view_at = begin - begin % si.dwAllocationGranularity;
  const SIZE_T view_size = SIZE_T(end - view_at);
  auto* view = static_cast<const unsigned char*>(
      MapViewOfFile(g.mapping, FILE_MAP_READ, DWORD(view_at >> 32), DWORD(view_at & 0xFFFFFFFF), view_size));
  if (!view) return;
  // Each call gets the line's file offset, a pointer into the view and its length, which is
  // kBytesPerLine except possibly for the last line.
  for (uint64_t at = begin; at < end; at += kBytesPerLine)
    line(at, view + (at - view_at), size_t(std::min<uint64_t>(kBytesPerLine, end - at)));
  // The view lives only for this call, so between paints nothing of the file stays mapped.
  UnmapViewOfFile(view);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HGDIOBJ old = SelectObject(dc, g.font);
  if (!g.error.empty()) {
    TextOutA(dc, 4, 4, g.error.c_str(), int(g.error.size()));
  } else {
    int y = 0;
    // One line more than fits is asked for, so a partly visible row at the bottom is drawn too.
    ForVisibleLines(g.top, VisibleLines(hwnd) + 1, [&](uint64_t offset, const unsigned char* data, size_t n) {
      const std::string text = vp::hex::HexLine(offset, data, n);
      TextOutA(dc, 4, y, text.c_str(), int(text.size()));
      y += g.line_height;
    });
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK HexProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SIZE:
      // Re-clamping the current top after a resize pulls the view up when the window grows past
      // the end, and it refreshes the bar's page size.
      ScrollTo(hwnd, int64_t(g.top));
      return 0;
    case WM_VSCROLL: {
      const int64_t page = VisibleLines(hwnd);
      int64_t line = int64_t(g.top);
      switch (LOWORD(wp)) {
        case SB_LINEUP: --line; break;
        case SB_LINEDOWN: ++line; break;
        case SB_PAGEUP: line -= page; break;
        case SB_PAGEDOWN: line += page; break;
        case SB_TOP: line = 0; break;
        case SB_BOTTOM: line = int64_t(LastTop(hwnd)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si{sizeof si, SIF_TRACKPOS};
          GetScrollInfo(hwnd, SB_VERT, &si);
          // The thumb position is in scaled units, so multiplying by Scale turns it back into a
          // line. nTrackPos is read instead of the 16-bit position in wp, so positions above 65535
          // work.
          line = int64_t(uint64_t(si.nTrackPos) * Scale());
          break;
        }
        default: break;
      }
      ScrollTo(hwnd, line);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Each WHEEL_DELTA of rotation moves three lines, and a positive delta scrolls up. A delta
      // of 120 at top 50 gives 47.
      ScrollTo(hwnd, int64_t(g.top) - 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA);
      return 0;
    case WM_KEYDOWN: {
      // Navigation keys are turned into the matching WM_VSCROLL codes, so keyboard and scroll bar
      // share one path, including clamping.
      const WORD codes[][2] = {{VK_UP, SB_LINEUP},     {VK_DOWN, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP},
                               {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
      for (const auto& c : codes)
        if (wp == c[0]) SendMessageW(hwnd, WM_VSCROLL, c[1], 0);
      // Destroying the window posts WM_QUIT through WM_DESTROY, which ends the loop in WinMain.
      if (wp == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

bool OpenFile(const std::wstring& path) {
  // Sharing read, write and delete lets a file that other programs hold open, or are writing,
  // still be viewed.
  g.file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g.file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(g.file, &size)) return false;
  g.size = uint64_t(size.QuadPart);
  // An empty file cannot be mapped; it shows one empty line.
  if (g.size > 0) g.mapping = CreateFileMappingW(g.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  // Succeeds for an empty file or once a mapping exists. The file handle stays open with the
  // mapping, and WinMain closes both after the loop.
  return g.size == 0 || g.mapping != nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // The path comes from the raw command tail. Leading blanks are dropped and surrounding quotes
  // removed, while an unquoted path keeps its inner blanks.
  std::wstring path = vp::Wide(vp::CommandTail());
  while (!path.empty() && path.front() == L' ') path.erase(0, 1);
  // Without a closing quote, find gives npos, and npos - 1 as the count takes the rest of the
  // string.
  if (path.size() >= 2 && path.front() == L'"') path = path.substr(1, path.find(L'"', 1) - 1);
  if (path.empty()) {
    MessageBoxW(nullptr, L"Usage: hex <file>", L"hex", MB_OK | MB_ICONINFORMATION);
    return 2;
  }
  g.path = path;
  // A file that cannot be opened still gets a window, and Paint shows g.error there.
  if (!OpenFile(path)) g.error = "Cannot open the file for reading: " + vp::Utf8(path);

  WNDCLASSW wc{};
  wc.lpfnWndProc = HexProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VelopakHexView";
  RegisterClassW(&wc);
  // A fixed-pitch font keeps the hex columns aligned, and its metrics set the row height and the
  // window width.
  g.font = HFONT(GetStockObject(ANSI_FIXED_FONT));
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, g.font);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  g.line_height = std::max<int>(1, tm.tmHeight);
  // The width gives room for 82 average characters plus the scroll bar and 16 pixels.
  const int width = tm.tmAveCharWidth * 82 + GetSystemMetrics(SM_CXVSCROLL) + 16;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const std::wstring title = path + L" - hex";
  HWND hwnd = CreateWindowW(wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL, CW_USEDEFAULT,
                            CW_USEDEFAULT, width, g.line_height * 32, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, show);
  // This runs after the window exists, because VisibleLines needs its client rectangle.
  UpdateScroll(hwnd);
  MSG msg;
  // GetMessageW returns -1 on failure, so "> 0" stops the loop on that as well as on WM_QUIT.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (g.mapping) CloseHandle(g.mapping);
  if (g.file != INVALID_HANDLE_VALUE) CloseHandle(g.file);
  return 0;
}
