// The extraction itself: the zip engine on a worker thread behind the companion programs' progress
// window, then one message that says how it went, with every problem the engine reported.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tools/progress_window_win.h"
#include "tools/sfx/sfx_win.h"
#include "zip/extract_job.h"

namespace vp::sfx {
namespace {

constexpr size_t kProblemsShown = 25;

std::string Counted(uint64_t n) {
  return std::to_string(n) + (n == 1 ? " file" : " files");
}

// The file an info line of the engine names, when the line says a file was written.
std::optional<std::string> WrittenFile(const std::string& line) {
  for (std::string_view lead : {" extracting: ", "  inflating: "})
    if (line.starts_with(lead)) return line.substr(lead.size());
  return std::nullopt;
}

std::string ProblemList(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) text += "\n" + problems[i];
  if (problems.size() > kProblemsShown)
    text += "\n... and " + std::to_string(problems.size() - kProblemsShown) + " more.";
  return text;
}

}  // namespace

int ExtractWithProgress(const Session& s, const std::string& zip, const std::string& folder, bool overwrite,
                        uint64_t files) {
  zip::ExtractOptions x;
  x.zip_path = zip;
  x.dest_dir = folder;
  // Without an answer to ask for, existing files are kept and each one is reported.
  x.overwrite = overwrite ? zip::OverwriteMode::kAlways : zip::OverwriteMode::kAsk;

  tools::ProgressState state;
  std::atomic<bool> cancel{false};
  std::atomic<HWND> owner{nullptr};
  uint64_t written = 0;
  std::vector<std::string> problems;
  zip::JobEvents ev;
  // The engine calls these one at a time.
  ev.info = [&](const std::string& line) {
    std::optional<std::string> file = WrittenFile(line);
    if (!file) return;
    ++written;
    std::lock_guard lk(state.mu);
    state.done = written;
    state.total = files;
    state.item = *file;
  };
  ev.warning = [&](const std::string& w) { problems.push_back(w); };
  ev.cancel = &cancel;
  zip::JobResult r;
  const int code = tools::RunWithProgressWindow(L"Extracting", state, cancel, owner, [&] {
    r = zip::ExtractArchive(x, ev);
    return r.code;
  });

  const std::string done = Counted(written) + " extracted to " + folder + ".";
  if (code == zip::kExitOk && problems.empty()) {
    if (!s.options.at_once) Tell(s, done, MB_ICONINFORMATION);
  } else if (code == zip::kExitOk) {
    // Existing files kept: nothing failed, but the user hears which ones.
    Tell(s, done + "\n" + ProblemList(problems), MB_ICONEXCLAMATION);
  } else if (code == zip::kExitCancelled) {
    Tell(s, "Extraction cancelled.  " + done, MB_ICONINFORMATION);
  } else {
    std::string summary = r.message.empty() ? "Some entries were not extracted." : r.message;
    Tell(s, summary + "\n" + done + "\n" + ProblemList(problems),
         code == zip::kExitWarning ? MB_ICONEXCLAMATION : MB_ICONSTOP);
  }
  return code;
}

}  // namespace vp::sfx
