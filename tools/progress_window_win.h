#pragma once
// The small progress window with Cancel that a long job started through "+" shows.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace vp::tools {

// Filled by the job thread, read by the window's timer.
struct ProgressState {
  std::mutex mu;
  uint64_t done = 0, total = 0;
  std::string item;
};

// Runs job on a worker thread while this thread pumps messages; the window appears only when the
// job takes longer than a moment.  Cancel (button, Esc or closing the window) raises `cancel`.
// `ask_owner` receives the window handle (or null) for questions the job asks.
int RunWithProgressWindow(const std::wstring& title, ProgressState& state, std::atomic<bool>& cancel,
                          std::atomic<HWND>& ask_owner, const std::function<int()>& job);

}  // namespace vp::tools
