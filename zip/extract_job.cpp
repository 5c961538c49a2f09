/*
 * Extracts the selected entries of a zip archive into a destination folder in two phases. A serial
 * pass checks each entry's path, the links on the way, duplicate targets and the overwrite,
 * freshen and update rules, and builds a list of Targets plus the folders they need; if that pass
 * is cancelled, nothing is created. Worker threads then claim Targets through an atomic index.
 * Each worker reads through its own FileSource, shares one password under pw_mu and reports
 * results under mu. Folder times are set only after every worker has joined.
 */
#include "zip/extract_job.h"
#include "zip/u8path.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "zip/aes_crypt.h"
#include "zip/directory.h"
#include "zip/dos_time.h"
#include "zip/entry_reader.h"
#include "zip/entry_select.h"
#include "zip/file_io.h"
#include "zip/path_safety.h"

namespace fs = std::filesystem;

namespace vp::zip {
namespace {

// One planned output. entry indexes a.entries and path is the final location under dest. Workers
// skip folder Targets, which only get their times set at the end.
struct Target {
  size_t entry;
  std::string path;  // on disk
  bool folder = false;
};

// Maps a failed entry status to an exit code; any status not named here counts as a damaged
// archive.
int StatusCode(EntryStatus s) {
  switch (s) {
    case EntryStatus::kUnsupportedMethod:
      return kExitUnsupported;
    case EntryStatus::kNeedPassword:
    case EntryStatus::kBadPassword:
      return kExitBadPassword;
    case EntryStatus::kWriteFailed:
      return kExitIo;
    case EntryStatus::kCancelled:
      return kExitCancelled;
    default:
      return kExitBadArchive;
  }
}

// True when some folder between dest and the file is a symbolic link: writing through it could
// leave the target folder.
bool CrossesLink(const fs::path& dest, const std::string& rel, std::set<std::string>& checked) {
  // Walks the folder prefixes of rel, joining each to dest: for "a/b/c.txt" it tests dest/a under
  // key "a", then dest/a/b under key "a/b". A key already in checked is not tested again, so a
  // folder shared by many entries is looked at once per run.
  fs::path p = dest;
  size_t i = 0;
  while (true) {
    size_t j = rel.find('/', i);
    // The last component is the entry itself rather than a folder on the way; for files, the
    // caller tests it separately.
    if (j == std::string::npos) return false;
    p /= U8Path(rel.substr(i, j - i));
    std::string key = rel.substr(0, j);
    if (checked.insert(key).second) {
      if (IsLinkPath(U8String(p))) return true;
    }
    i = j + 1;
  }
}

}  // namespace

JobResult ExtractArchive(const ExtractOptions& o, const JobEvents& ev) {
  // This source serves only the directory read; every worker opens its own.
  auto src0 = FileSource::Open(o.zip_path);
  if (!src0) return {kExitIo, "cannot find or open " + o.zip_path};
  ReadResult rr = ReadArchive(*src0);
  if (rr.status != ReadStatus::kOk) return {kExitBadArchive, o.zip_path + ": " + rr.message};
  const Archive& a = rr.archive;
  JobResult res;
  std::vector<std::string> unmatched;
  // Patterns that select nothing only warn and mark the result with kExitNoMatch; the selected
  // entries are still extracted.
  std::vector<size_t> sel = SelectEntries(a.entries, o.patterns, &unmatched);
  for (const std::string& u : unmatched) {
    ev.Warn("filename not matched: " + u);
    Worsen(res.code, kExitNoMatch);
  }
  // An empty dest_dir means the current folder; an error creating it is not reported here.
  fs::path dest = U8Path(o.dest_dir.empty() ? std::string(".") : o.dest_dir);
  std::error_code ec;
  fs::create_directories(dest, ec);

  // Plan serially: safety, overwrite decisions and folders; the data is then written in parallel.
  std::vector<Target> targets;
  std::set<std::string> folders, link_checked, written;
  // This is a copy, because the answers kAll and kNone change it for every later file of this run.
  OverwriteMode mode = o.overwrite;
  bool stop = false;
  for (size_t idx : sel) {
    if (stop) break;
    const Entry& e = a.entries[idx];
    // Some writers record the top folder itself ("./"): nothing to create.
    if (e.IsFolder() && e.name.find_first_not_of("./\\") == std::string::npos) continue;
    SafePath sp = CheckEntryPath(e.name);
    if (!sp.ok) {
      ev.Warn("skipped unsafe entry (" + sp.reason + "): " + e.name);
      Worsen(res.code, kExitWarning);
      continue;
    }
    std::string rel = sp.relative;
    // The replacement comes after CheckEntryPath, so the safety check saw the name as stored.
    if (o.spaces_to_underscores) std::replace(rel.begin(), rel.end(), ' ', '_');
    if (o.junk_paths) {
      if (e.IsFolder()) continue;
      // Keeps the last component. With no '/', rfind gives npos and npos + 1 wraps to 0, so the
      // whole name is kept. Junked names contain no '/', so CrossesLink has nothing to test.
      rel = rel.substr(rel.rfind('/') + 1);
    }
    if (CrossesLink(dest, rel, link_checked)) {
      ev.Warn("skipped entry that would be written through a symbolic link: " + e.name);
      Worsen(res.code, kExitWarning);
      continue;
    }
    fs::path out = dest / U8Path(rel);
    if (e.IsFolder()) {
      folders.insert(U8String(out));
      targets.push_back({idx, U8String(out), true});
      continue;
    }
    // Only the first file entry that maps to a path is extracted; "a b" and "a_b" collide when
    // spaces become underscores.
    if (!written.insert(U8String(out)).second) {
      ev.Warn("skipped second entry for the same file: " + e.name);
      Worsen(res.code, kExitWarning);
      continue;
    }
    // symlink_status does not follow a link, so a link at out counts as existing in its own right.
    fs::file_status st = fs::symlink_status(out, ec);
    bool exists = fs::exists(st);
    if (IsLinkPath(U8String(out))) {
      ev.Warn("skipped entry whose target is a symbolic link: " + e.name);
      Worsen(res.code, kExitWarning);
      continue;
    }
    if (o.freshen && !exists) continue;
    if (exists) {
      if (fs::is_directory(st)) {
        ev.Warn("cannot extract " + e.name + ": a folder of that name exists");
        Worsen(res.code, kExitWarning);
        continue;
      }
      if (o.freshen || o.update) {
        int64_t mt = 0;
        PathModTime(U8String(out), mt);
        uint16_t d, t;
        UnixToDos(mt, d, t);
        // Both times are packed as date << 16 | time, so a later day always compares larger,
        // whatever the hour. The disk time goes through UnixToDos so both sides have DOS
        // resolution. The entry is skipped when the file on disk is at least as new.
        if (((uint32_t(d) << 16) | t) >= ((uint32_t(e.dos_date) << 16) | e.dos_time)) continue;
      } else if (mode == OverwriteMode::kNever) {
        continue;
      } else if (mode == OverwriteMode::kAsk) {
        // Without an ask callback the answer is kNo, and the file is kept.
        OverwriteAnswer ans = o.ask ? o.ask(U8String(out)) : OverwriteAnswer::kNo;
        if (ans == OverwriteAnswer::kCancel) {
          // Cancel ends planning before any folder is created or any file written.
          stop = true;
          break;
        }
        // kYes and kAll write this file, and kAll also replaces every later existing file without
        // asking. kNone skips this file and every later existing one.
        if (ans == OverwriteAnswer::kAll) mode = OverwriteMode::kAlways;
        if (ans == OverwriteAnswer::kNone) mode = OverwriteMode::kNever;
        if (ans == OverwriteAnswer::kNo || ans == OverwriteAnswer::kNone) {
          if (!o.ask) ev.Warn("exists, not replaced (use -o to overwrite): " + U8String(out));
          continue;
        }
      }
    }
    // A file directly in dest needs no folder of its own, since dest was created above.
    if (rel.find('/') != std::string::npos) folders.insert(U8String(out.parent_path()));
    targets.push_back({idx, U8String(out), false});
  }
  if (stop) return {kExitCancelled, "cancelled"};
  // Folders are made serially before the workers start, so each file's parent exists when it is
  // opened. An error counts only if the folder is still missing afterwards.
  for (const std::string& f : folders) {
    fs::create_directories(U8Path(f), ec);
    if (ec && !fs::is_directory(U8Path(f))) {
      ev.Warn("cannot create folder " + f + ": " + ec.message());
      Worsen(res.code, kExitIo);
    }
  }

  // next hands out Target indexes; done counts finished files for progress.
  std::atomic<size_t> next{0}, done{0};
  // mu guards res and the event calls the workers make.
  std::mutex mu;
  // The password is shared by the workers; asking happens under pw_mu, one question at a time.
  std::mutex pw_mu;
  std::optional<std::string> password = o.password;
  // Set once the password question is declined, so no worker asks again.
  bool refused = false;
  // Copies the current password into `pw`; asks when there is none yet, or when `wrong` is the
  // current one.  False when there is none to try.
  auto get_password = [&](const std::string& entry, const std::string* wrong, std::string& pw) {
    // If wrong no longer equals the current password, another worker has already replaced it, so
    // the new one is tried without asking. The old password is wiped before it is replaced.
    std::lock_guard lk(pw_mu);
    if (!refused && o.ask_password && (!password || (wrong && *password == *wrong))) {
      std::optional<std::string> a = o.ask_password(entry, wrong != nullptr);
      if (password) WipeString(*password);
      password = std::move(a);
      if (!password) refused = true;
    }
    if (!password) return false;
    pw = *password;
    return true;
  };
  auto work = [&] {
    // A separate source per worker keeps the readers from sharing one file position.
    auto src = FileSource::Open(o.zip_path);
    if (!src) return;
    ReadScratch scratch;
    ReadOptions ro;
    ro.scratch = &scratch;
    ro.cancel = ev.cancel;
    std::string pw;
    // Wipes the password copy on every way out of the worker.
    struct Wiper {
      std::string& s;
      ~Wiper() { WipeString(s); }
    } wipe{pw};
    for (;;) {
      // fetch_add gives each Target to exactly one worker; an index past the end ends the worker.
      size_t k = next.fetch_add(1);
      if (k >= targets.size() || ev.Cancelled()) return;
      const Target& t = targets[k];
      if (t.folder) continue;
      const Entry& e = a.entries[t.entry];
      const bool encrypted = e.IsEncrypted() || e.method == kMethodAes;
      // Only encrypted entries fetch a password; without one, CheckSupported reports that it is
      // needed.
      bool have_pw = encrypted && get_password(e.name, nullptr, pw);
      ro.password = have_pw ? &pw : nullptr;
      EntryResult pre = CheckSupported(e, ro.password != nullptr);
      if (pre.status == EntryStatus::kNeedPassword && o.ask_password)
        pre.message = "skipped, no password given: " + e.name;
      if (!pre.ok()) {
        std::lock_guard lk(mu);
        ev.Warn(pre.message);
        Worsen(res.code, StatusCode(pre.status));
        continue;
      }
      // The file is created with the first byte that passed every check, so a wrong password or
      // altered data leaves an existing file as it was.
      File f;
      bool create_failed = false;
      // Opens the file on the first call and stops trying after a failed open. It returns false so
      // that ReadEntry stops.
      auto write = [&](const uint8_t* d, size_t n) {
        if (!f && !create_failed) {
          f = File::Open(t.path, "wb");
          create_failed = !f;
        }
        return f && f.Write(d, n);
      };
      EntryResult r = ReadEntry(*src, e, ro, write);
      // tries counts the first read, so with kPasswordTries = 3 an entry is read at most three
      // times. The loop ends early when no new password comes.
      for (int tries = 1; r.status == EntryStatus::kBadPassword && tries < kPasswordTries && o.ask_password; ++tries) {
        std::string wrong = pw;
        if (!get_password(e.name, &wrong, pw)) break;
        r = ReadEntry(*src, e, ro, write);
      }
      bool ok = r.ok();
      // An empty entry never calls write, so its file is created here.
      if (ok && !f && !create_failed) {
        f = File::Open(t.path, "wb");  // an empty entry
        create_failed = !f;
      }
      if (create_failed) {
        ok = false;
        r = {EntryStatus::kWriteFailed, "cannot create " + t.path};
      }
      if (ok) {
        // The entry's own mtime wins over its DOS date and time; the result of SetModTime is not
        // checked.
        f.SetModTime(e.mtime ? *e.mtime : DosToUnix(e.dos_date, e.dos_time));
        ok = f.Close();
        if (!ok) r = {EntryStatus::kWriteFailed, "write failed: " + t.path};
      }
      // The file is removed if it was opened or if Close failed. If no byte was written, an
      // existing file is left as it was.
      if (!ok && (f || (!create_failed && r.status == EntryStatus::kWriteFailed))) {
        // A damaged or incomplete file must not stay behind looking like a good one.
        f.Close();
        std::error_code rm;
        fs::remove(U8Path(t.path), rm);
      }
      std::lock_guard lk(mu);
      if (ok) {
        ev.Info(std::string(e.method == kMethodStored ? " extracting: " : "  inflating: ") + t.path);
      } else {
        ev.Warn(r.message);
        Worsen(res.code, StatusCode(r.status));
      }
      size_t d = ++done;
      // Progress is reported on every 64th finished file.
      if ((d & 63) == 0) ev.Progress(d, targets.size(), e.name);
    }
  };
  // The threads option wins; otherwise the hardware count is used, at least 1. The result is then
  // capped by the number of targets: 8 cores and 3 targets give 3. The calling thread works too,
  // so only n - 1 threads are started.
  unsigned n = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  n = unsigned(std::min<size_t>(n, std::max<size_t>(1, targets.size())));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  // Folder times last: writing files into them changed them.
  for (const Target& t : targets) {
    if (!t.folder) continue;
    const Entry& e = a.entries[t.entry];
    ev.Info("   creating: " + t.path);
    fs::file_time_type ft;
    int64_t secs = e.mtime ? *e.mtime : DosToUnix(e.dos_date, e.dos_time);
    // Unix seconds become a system-clock time point, then the filesystem clock's through from_sys;
    // errors are ignored.
    ft = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(secs)));
    fs::last_write_time(U8Path(t.path), ft, ec);
  }
  // Cancellation overrides whatever other result was collected.
  if (ev.Cancelled()) return {kExitCancelled, "cancelled"};
  if (res.code != kExitOk && res.message.empty()) res.message = "some entries of " + o.zip_path + " were not extracted";
  return res;
}

}  // namespace vp::zip
