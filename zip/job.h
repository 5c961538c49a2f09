#pragma once
// What a zip or unzip job reports and how it is stopped.  Engines never see a window: the host
// (console or progress window) supplies these callbacks.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vp::zip {

enum ExitCode : int {
  kExitOk = 0,
  kExitWarning = 1,       // the job finished, but some items failed (named in the messages)
  kExitBadArchive = 3,    // damaged or unreadable archive
  kExitIo = 4,            // a file could not be read or written
  kExitUsage = 10,        // bad options or arguments
  kExitNoMatch = 11,      // no entry or file matched
  kExitNothingToDo = 12,  // nothing to add, update or delete
  kExitCancelled = 80,
  kExitUnsupported = 81,  // unsupported compression method or encryption
  kExitBadPassword = 82,
};

struct JobEvents {
  std::function<void(const std::string&)> info;     // one line per item unless quiet
  std::function<void(const std::string&)> warning;  // problems with single items
  std::function<void(uint64_t done, uint64_t total, const std::string& item)> progress;
  std::atomic<bool>* cancel = nullptr;

  bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  void Info(const std::string& s) const {
    if (info) info(s);
  }
  void Warn(const std::string& s) const {
    if (warning) warning(s);
  }
  void Progress(uint64_t done, uint64_t total, const std::string& item) const {
    if (progress) progress(done, total, item);
  }
};

struct JobResult {
  int code = kExitOk;
  std::string message;  // summary sentence; empty on plain success
};

// Keeps the worse of two exit codes (any error beats a warning, the first error stays).
inline void Worsen(int& code, int c) {
  if (c == kExitOk) return;
  if (code == kExitOk || code == kExitWarning) code = c;
}

}  // namespace vp::zip
