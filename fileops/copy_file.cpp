// Single files: the overwrite decision, "_copy" names, the description line, CopyOneFile and the
// plain copies.
#include <algorithm>
#include <ctime>

#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_engine.h"

namespace vp {
namespace {

// Ticks of 100 ns and the seconds between the 1601 and 1970 epochs turn the file system's write
// time into a std::time_t for localtime.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

char* Buffer(std::vector<char>& b) {
  // The block buffer is sized on first use and then reused by every file of the session; it never
  // shrinks.
  if (b.size() < kCopyBlockSize) b.resize(kCopyBlockSize);
  return b.data();
}

bool OnFloppy(std::string_view folder) {
  if (folder.empty()) return false;
  // Only the first character is looked at: a folder on drive A or B counts as a floppy.
  char c = folder[0];
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return c == 'A' || c == 'B';
}

// Every missing folder between `dest_folder` and the file `item` (a relative path) is made.
void MakeItemFolders(FileSystem& fs, std::string_view dest_folder, std::string_view item) {
  size_t at = 0;
  // Each backslash ends one folder level, and levels are made parent first: "x\y\f.txt" makes
  // dest\x, then dest\x\y.
  while ((at = item.find('\\', at)) != std::string_view::npos) {
    std::string folder = JoinPath(dest_folder, item.substr(0, at));
    if (fs.Probe(folder) == EntryKind::Missing) fs.MakeFolder(folder);
    ++at;
  }
}

void DropPartial(FileSystem& fs, std::unique_ptr<FileWriter>& out, const std::string& target) {
  out.reset();
  fs.RemoveFile(target);
}

// A name beside `target` that nothing has: the copy that replaces a file is written there first.
std::string NameBeside(FileSystem& fs, const std::string& target) {
  for (int n = 1;; ++n) {
    std::string name = target + ".vp~" + std::to_string(n);
    // Tries target.vp~1, then .vp~2 and so on; the thousandth name is returned even if it exists.
    if (fs.Probe(name) == EntryKind::Missing || n == 1000) return name;
  }
}

}  // namespace

OverwriteDecision DecideOverwrite(bool target_exists, bool over_prompt, bool overwrite_all,
                                  const std::function<OverwriteAnswer()>& ask) {
  OverwriteDecision d;
  d.overwrite_all = overwrite_all;
  // No question is asked when the target is missing, prompts are off, or Yes to All was given
  // earlier; the flag passes through unchanged.
  if (!target_exists || !over_prompt || overwrite_all) return d;
  d.asked = true;
  switch (ask ? ask() : OverwriteAnswer::Yes) {
    case OverwriteAnswer::Yes:
      break;
    case OverwriteAnswer::YesToAll:
      d.overwrite_all = true;
      break;
    case OverwriteAnswer::No:
      d.action = OverwriteAction::Skip;
      break;
    case OverwriteAnswer::Cancel:
      d.action = OverwriteAction::Cancel;
      break;
  }
  return d;
}

std::string CopyName(std::string_view path) {
  size_t name_at = path.find_last_of("\\/");
  name_at = name_at == std::string_view::npos ? 0 : name_at + 1;
  size_t dot = path.rfind('.');
  // Only a dot after the last separator marks an extension, and a leading dot does not: "d.x\file"
  // gives "d.x\file_copy", and ".profile" gives ".profile_copy".
  if (dot == std::string_view::npos || dot <= name_at) return std::string(path) + "_copy";
  return std::string(path.substr(0, dot)) + "_copy" + std::string(path.substr(dot));
}

std::string DescribeFile(FileSystem& fs, std::string_view folder, std::string_view name) {
  auto in = fs.OpenRead(JoinPath(folder, name));
  if (!in) return {};
  FileTimes t = in->Times();
  // A zero write time is treated as unknown and yields an empty description.
  if (!t.written) return {};
  std::time_t unix_time = static_cast<std::time_t>(t.written / kTicksPerSecond - kSecondsFrom1601To1970);
  std::tm* tm = std::localtime(&unix_time);
  if (!tm) return {};
  // The local time is packed into DOS form so FormatDetailRow can print it; an odd second drops to
  // the even one below.
  DosDateTime dt{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec};
  uint16_t dos_date = 0, dos_time = 0;
  PackDos(dt, dos_date, dos_time);
  return FormatDetailRow(name, dos_date, dos_time, in->Size());
}

std::string OverwriteText(FileSystem& fs, const std::string& target, const std::string& source) {
  SplitResult t = SplitPath(target), s = SplitPath(source);
  // Either description is empty when its file cannot be opened or has no write time.
  return "Overwrite:\n" + DescribeFile(fs, t.folder, t.name) + "\n\nWith:\n" + DescribeFile(fs, s.folder, s.name);
}

BarPosition ScaleBar(uint64_t done_k, uint64_t total_k) {
  uint64_t m = std::max(done_k, total_k);
  // The bar's maximum is the larger of the two values, so the bar never overfills: 45,000 of
  // 90,000 shows as 45 of 90.
  if (m < 30'000) return {uint16_t(done_k), uint16_t(m)};
  return {uint16_t(done_k / 1000), uint16_t(m / 1000)};
}

bool Stopped(CopySession& s) {
  if (!s.cancelled && s.hooks.cancel_requested && s.hooks.cancel_requested()) s.cancelled = true;
  return s.cancelled;
}

int CopyOneFile(CopySession& s, std::string_view item, std::string_view source_folder, std::string_view dest_folder) {
  FileSystem& fs = s.fs;
  std::string source = JoinPath(source_folder, item);
  std::string target = JoinPath(dest_folder, item);
  // Copying a file onto itself (same path, any case) writes a "_copy" file beside it instead.
  if (EqualsNoCase(source, target)) target = CopyName(target);

  // Only an existing regular file raises the question, and the dialog text is built only when the
  // question is asked.
  OverwriteDecision d = DecideOverwrite(fs.Probe(target) == EntryKind::File, s.over_prompt, s.overwrite_all, [&] {
    return s.hooks.ask_overwrite ? s.hooks.ask_overwrite(OverwriteText(fs, target, source)) : OverwriteAnswer::Yes;
  });
  // Kept in the session so that a Yes to All covers the remaining files.
  s.overwrite_all = d.overwrite_all;
  if (d.action == OverwriteAction::Skip) return 0;
  if (d.action == OverwriteAction::Cancel) {
    s.cancelled = true;
    ShowMessage("Copy operation terminated", "");
    return 0;
  }

  // Counted before the source is opened, so a file that fails to open is still counted as begun.
  ++s.files;
  if (s.hooks.status) s.hooks.status("Copying " + source);
  auto in = fs.OpenRead(source);
  if (!in) {
    ShowMessage(source, "Error copying file", kMsgIconStop);
    return 0;
  }
  CopyProgress p;
  p.source = source;
  p.files = s.files;
  p.total_k = in->Size() / 1024;
  // A file of more than 100 units of 1,024 bytes, or a drive A or B on either side, shows the bar
  // from the start.
  p.bar_from_start = p.total_k > 100 || OnFloppy(source_folder) || OnFloppy(dest_folder);
  if (s.hooks.progress) s.hooks.progress(p);

  if (item.find('\\') != std::string_view::npos) MakeItemFolders(fs, dest_folder, item);
  // A file being replaced stays as it is until its replacement is whole: the copy is written
  // beside it and renamed onto it in one step, so Cancel or an error leaves the old file.
  const bool replacing = fs.Probe(target) == EntryKind::File;
  const std::string written = replacing ? NameBeside(fs, target) : target;
  auto out = fs.Create(written);
  if (!out) {
    ShowMessage(target, "Error creating file(1)", kMsgIconStop);
    return 0;
  }
  char* buf = Buffer(s.buffer);
  uint64_t done = 0;
  for (;;) {
    // Cancel is polled before every block, the first included, and removes what was written so
    // far.
    if (Stopped(s)) {
      DropPartial(fs, out, written);
      return 0;
    }
    BlockResult r = fs.CopyBlock(*in, *out, buf, kCopyBlockSize);
    if (r.read_error) {
      DropPartial(fs, out, written);
      ShowMessage(source, "Error copying file", kMsgIconStop);
      return 0;
    }
    if (r.write_error) {
      DropPartial(fs, out, written);
      ShowMessage("Error writing above file.  Could be insufficient space or deffective media.", target, kMsgIconStop);
      return 0;
    }
    if (r.bytes == 0) break;
    done += static_cast<uint64_t>(r.bytes);
    // Intermediate reports stop short of the full size; the final report comes only after the copy
    // is in place.
    if (s.hooks.progress && done < in->Size()) {
      p.done_k = done / 1024;
      s.hooks.progress(p);
    }
  }
  if (!out->Close()) {
    out.reset();
    fs.RemoveFile(written);
    ShowMessage("Error writing above file.  Could be insufficient space or deffective media.", target, kMsgIconStop);
    return 0;
  }
  out.reset();
  FileTimes t = in->Times();
  // Times go onto the written copy before the rename, so the replaced target ends up with the
  // source's creation time and with its write time in the other two fields.
  fs.SetTimes(written, {t.created, t.written, t.written});
  if (replacing && !fs.ReplaceWith(written, target)) {
    std::string why = fs.LastErrorText();
    fs.RemoveFile(written);
    ShowMessage("The file could not be replaced; it is left as it was.\n" + why, target, kMsgIconStop);
    return 0;
  }
  if (s.hooks.progress) {
    p.done_k = done / 1024;
    s.hooks.progress(p);
  }
  return 1;
}

int CopyFileSimple(FileSystem& fs, const std::string& target, const std::string& source, unsigned flags) {
  // Without either flag an existing target is replaced silently; with both flags set, keeping it
  // wins and nothing is asked.
  if ((flags & (kAskReplace | kKeepExisting)) && fs.Probe(target) == EntryKind::File) {
    if (flags & kKeepExisting) return 0;
    // Only a No answer refuses; unattended, ShowMessage answers Yes.
    if (ShowMessage("OK to replace: " + target + "\nwith: " + source, "File Copy:", kMsgYesNo | kMsgIconQuestion) ==
        kAnswerNo)
      return 0;
  }
  auto in = fs.OpenRead(source);
  if (!in) {
    ShowMessage("Could not find above file.", source);
    return 0;
  }
  // As in CopyOneFile: an existing file is replaced only by a whole copy.
  const bool replacing = fs.Probe(target) == EntryKind::File;
  const std::string written = replacing ? NameBeside(fs, target) : target;
  auto out = fs.Create(written);
  if (!out) {
    ShowMessage("Unable to write file.", target);
    return 0;
  }
  std::vector<char> buffer;
  char* buf = Buffer(buffer);
  for (;;) {
    BlockResult r = fs.CopyBlock(*in, *out, buf, kCopyBlockSize);
    if (r.read_error || r.write_error) {
      DropPartial(fs, out, written);
      ShowMessage("Could not finish writing file.", target);
      return 0;
    }
    if (r.bytes == 0) break;
  }
  if (!out->Close()) {
    out.reset();
    fs.RemoveFile(written);
    ShowMessage("Could not finish writing file.", target);
    return 0;
  }
  out.reset();
  if (flags & kCopyTimes) {
    FileTimes t = in->Times();
    // Copies the creation and write times, and gives the middle time field 0.
    fs.SetTimes(written, {t.created, 0, t.written});
  }
  if (replacing && !fs.ReplaceWith(written, target)) {
    std::string why = fs.LastErrorText();
    fs.RemoveFile(written);
    ShowMessage("The file could not be replaced; it is left as it was.\n" + why, target, kMsgIconStop);
    return 0;
  }
  return 1;
}

int CopyFileTimes(FileSystem& fs, const std::string& target, const std::string& source) {
  FileTimes t;
  // Returns 1 only when the source times can be read and then set on the target, 0 otherwise.
  if (!fs.GetTimes(source, t)) return 0;
  return fs.SetTimes(target, {t.created, t.written, t.written}) ? 1 : 0;
}

}  // namespace vp
