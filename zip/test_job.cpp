/*
 * Tests an archive by decoding each selected entry and discarding the output, so the checks that
 * ReadEntry makes decide the result. The threads share one atomic index into the selection. Each
 * thread has its own file handle and scratch buffers, and reporting and exit-code updates are
 * serialised by one mutex. The calling thread works too.
 */
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "zip/directory.h"
#include "zip/entry_reader.h"
#include "zip/entry_select.h"
#include "zip/update_job.h"

namespace vp::zip {

JobResult TestArchive(const std::string& zip_path, const JobEvents& ev, const std::string* password,
                      const std::vector<std::string>& patterns, unsigned threads) {
  ReadResult rr = ReadArchive(zip_path);
  if (rr.status == ReadStatus::kOpenFailed) return {kExitIo, "cannot open " + zip_path};
  if (rr.status != ReadStatus::kOk) return {kExitBadArchive, zip_path + ": " + rr.message};
  const Archive& a = rr.archive;
  std::vector<std::string> unmatched;
  // Patterns that match nothing only make the exit code worse; the entries that were matched are
  // still tested.
  std::vector<size_t> sel = SelectEntries(a.entries, patterns, &unmatched);
  JobResult res;
  for (const std::string& u : unmatched) {
    ev.Warn("filename not matched: " + u);
    Worsen(res.code, kExitNoMatch);
  }
  std::atomic<size_t> next{0};
  std::atomic<size_t> errors{0};
  std::mutex mu;
  auto work = [&] {
    auto src = FileSource::Open(zip_path);
    // A thread that cannot open the file stops; the others take over its share of the entries.
    if (!src) return;
    ReadScratch scratch;
    ReadOptions ro;
    ro.scratch = &scratch;
    ro.password = password;
    ro.cancel = ev.cancel;
    for (;;) {
      size_t k = next.fetch_add(1);
      if (k >= sel.size() || ev.Cancelled()) return;
      const Entry& e = a.entries[sel[k]];
      // The sink accepts and drops every byte, so only decoding errors are reported.
      EntryResult r = ReadEntry(*src, e, ro, [](const uint8_t*, size_t) { return true; });
      std::lock_guard lk(mu);
      if (r.ok()) {
        ev.Info("    testing: " + e.name + "   OK");
      } else {
        ++errors;
        ev.Warn(r.message);
        int c = r.status == EntryStatus::kUnsupportedMethod                                         ? kExitUnsupported
                : (r.status == EntryStatus::kBadPassword || r.status == EntryStatus::kNeedPassword) ? kExitBadPassword
                : r.status == EntryStatus::kCancelled                                               ? kExitCancelled
                                                                                                    : kExitBadArchive;
        Worsen(res.code, c);
      }
      // Reports on claim indices 0, 256, 512 and so on, to keep event traffic low.
      if ((k & 255) == 0) ev.Progress(k, sel.size(), e.name);
    }
  };
  unsigned n = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  if (ev.Cancelled()) return {kExitCancelled, "cancelled"};
  if (errors)
    res.message = std::to_string(errors.load()) + " error(s) found in " + zip_path;
  else if (res.code == kExitOk)
    res.message = "No errors detected in compressed data of " + zip_path + ".";
  return res;
}

}  // namespace vp::zip
