/*
 * Runs a job on a worker thread while the calling thread pumps messages for a small progress
 * window. The window is created hidden. A 500 ms timer shows it and starts a 100 ms timer that
 * copies done, total and item from ProgressState, under its mutex, into the bar and label. Cancel,
 * Esc or closing only raise the shared cancel flag. The window is destroyed when the worker posts
 * kMsgDone, which ends the message loop. The window handle is handed out through ask_owner and
 * cleared after the worker has joined.
 */
#include "tools/progress_window_win.h"

#include <commctrl.h>

#include <thread>

#include "platform/win32/message_pump.h"
#include "platform/win32/text.h"

namespace vp::tools {
namespace {

// The worker posts this when the job returns.
constexpr UINT kMsgDone = WM_APP + 1;
constexpr UINT_PTR kTimerShow = 1, kTimerUpdate = 2;
constexpr int kIdLabel = 100, kIdBar = 101;
const wchar_t kClass[] = L"VelopakCompanionProgress";

struct WindowData {
  ProgressState* state;
  std::atomic<bool>* cancel;
  HWND label = nullptr, bar = nullptr, button = nullptr;
};

// The button is disabled so Cancel can be pressed once; the window stays until the job ends.
void OnCancel(HWND hwnd, WindowData* d) {
  d->cancel->store(true);
  EnableWindow(d->button, FALSE);
  SetWindowTextW(d->label, L"Cancelling...");
}

void OnUpdate(WindowData* d) {
  uint64_t done, total;
  std::string item;
  {
    std::lock_guard lk(d->state->mu);
    done = d->state->done;
    total = d->state->total;
    item = d->state->item;
  }
  // Once cancelled, the label keeps "Cancelling..." instead of being overwritten with the item.
  if (d->cancel->load()) return;
  // The bar runs 0..1000, so 3 done of 8 gives 375, and a total of 0 shows an empty bar.
  int pos = total ? int(done * 1000 / total) : 0;
  SendMessageW(d->bar, PBM_SETPOS, WPARAM(pos), 0);
  if (!item.empty()) SetWindowTextW(d->label, Wide(item).c_str());
}

void OnCreate(HWND hwnd, WindowData* d) {
  HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
  HINSTANCE inst = GetModuleHandleW(nullptr);
  d->label = CreateWindowExW(0, L"STATIC", L"Working...", WS_CHILD | WS_VISIBLE | SS_PATHELLIPSIS, 12, 10, 336, 18,
                             hwnd, HMENU(INT_PTR(kIdLabel)), inst, nullptr);
  d->bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 12, 34, 336, 16, hwnd,
                           HMENU(INT_PTR(kIdBar)), inst, nullptr);
  d->button = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 60,
                              80, 24, hwnd, HMENU(INT_PTR(IDCANCEL)), inst, nullptr);
  SendMessageW(d->bar, PBM_SETRANGE32, 0, 1000);
  for (HWND c : {d->label, d->button}) SendMessageW(c, WM_SETFONT, WPARAM(font), TRUE);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // This is null until WM_CREATE stores the pointer taken from lpCreateParams.
  auto* d = reinterpret_cast<WindowData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_CREATE:
      d = static_cast<WindowData*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(d));
      OnCreate(hwnd, d);
      return 0;
    case WM_TIMER:
      if (wp == kTimerShow) {
        KillTimer(hwnd, kTimerShow);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        SetTimer(hwnd, kTimerUpdate, 100, nullptr);
      }
      // The update also runs on the show timer, so the window appears with current values.
      OnUpdate(d);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) OnCancel(hwnd, d);
      return 0;
    // WM_CLOSE is not passed to DefWindowProcW, which would destroy the window while the job still
    // runs.
    case WM_CLOSE:
      OnCancel(hwnd, d);
      return 0;
    case kMsgDone:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int RunWithProgressWindow(const std::wstring& title, ProgressState& state, std::atomic<bool>& cancel,
                          std::atomic<HWND>& ask_owner, const std::function<int()>& job) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ProgressProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  WindowData data{&state, &cancel};
  RECT r{0, 0, 360, 96};
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
  // The 360×96 client size is turned into an outer size, and the window is centred on the screen.
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  int w = r.right - r.left, h = r.bottom - r.top;
  HWND hwnd =
      CreateWindowExW(WS_EX_DLGMODALFRAME, kClass, title.c_str(), style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, inst, &data);
  ask_owner = hwnd;
  int code = 0;
  std::thread worker([&] {
    code = job();
    // When window creation failed there is no loop, and join simply waits for the job.
    if (hwnd) PostMessageW(hwnd, kMsgDone, 0, 0);
  });
  if (hwnd) {
    SetTimer(hwnd, kTimerShow, 500, nullptr);
    // The Esc key anywhere is turned into the Cancel command.
    RunMessageLoop(hwnd, [hwnd](MSG& msg) {
      if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
      PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      return true;
    });
  }
  // Joining before returning is needed because the worker captures code and hwnd by reference.
  worker.join();
  ask_owner = nullptr;
  return code;
}

}  // namespace vp::tools
