/*
 * Deletes the entries that match the given name patterns by copying every other entry, as stored,
 * into a new file that then takes the zip's place. The source is only read and all writing goes to
 * the writer's temporary file, so a failure or cancellation before Commit leaves the zip as it
 * was.
 */
#include <filesystem>

#include "zip/archive_copy.h"
#include "zip/archive_writer.h"
#include "zip/directory.h"
#include "zip/entry_select.h"
#include "zip/file_io.h"
#include "zip/update_job.h"

namespace vp::zip {

JobResult DeleteEntries(const std::string& zip_path, const std::vector<std::string>& patterns, const JobEvents& ev) {
  auto src = FileSource::Open(zip_path);
  if (!src) return {kExitIo, "cannot open " + zip_path};
  if (IsReadOnlyFile(zip_path)) return {kExitIo, zip_path + ": the zip file is read-only"};
  ReadResult rr = ReadArchive(*src);
  if (rr.status != ReadStatus::kOk)
    return {kExitBadArchive, zip_path + ": zip file structure invalid (" + rr.message + "); try -FF to repair it"};
  const Archive& a = rr.archive;
  if (patterns.empty()) return {kExitNothingToDo, "nothing to delete: no entry names given"};
  std::vector<std::string> unmatched;
  std::vector<size_t> del = SelectEntries(a.entries, patterns, &unmatched);
  JobResult res;
  // Unmatched names only warn; the entries that did match are still deleted.
  for (const std::string& u : unmatched) {
    ev.Warn("name not matched: " + u);
    Worsen(res.code, kExitWarning);
  }
  if (del.empty()) return {kExitNoMatch, "nothing deleted from " + zip_path};
  std::vector<char> gone(a.entries.size(), 0);
  for (size_t i : del) gone[i] = 1;
  ArchiveWriter w;
  if (!w.Open(zip_path)) return {kExitIo, "cannot create a temporary file beside " + zip_path};
  // Data in front of the archive is copied first, so it stays ahead of the kept entries.
  if (a.prefix_bytes && !CopyPrefix(*src, a.prefix_bytes, w)) return {kExitIo, "cannot copy " + zip_path};
  std::string err;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    if (ev.Cancelled()) return {kExitCancelled, "cancelled; " + zip_path + " is unchanged"};
    if (gone[i]) {
      ev.Info("deleting: " + a.entries[i].name);
      continue;
    }
    if (!CopyEntry(*src, a.entries[i], w, err)) return {kExitBadArchive, err + "; " + zip_path + " is unchanged"};
    // Progress for the first entry and then every 1024th.
    if ((i & 1023) == 0) ev.Progress(i, a.entries.size(), a.entries[i].name);
  }
  if (!w.Finish(a.comment)) return {kExitIo, "cannot write " + w.temp_path() + "; " + zip_path + " is unchanged"};
  // Closes the source before Commit replaces the file it reads from.
  src.reset();
  if (!w.Commit()) return {kExitIo, "cannot replace " + zip_path + "; it is unchanged"};
  return res;
}

}  // namespace vp::zip
