/*
 * Prepares what a job passes to zip.exe or unzip.exe. BuildArgumentText joins options, zip path
 * and items into '|' text, expanding working folders into their contents and checking names and
 * files on the way. Around it sit helpers that check or propose a zip name, shorten the
 * confirmation list, and trim and split the typed options.
 */
#include "jobs/job_arguments.h"

#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_fs.h"
#include "fileops/file_group.h"

namespace vp::jobs {

const char kInUseOrMissing[] =
    "Above file is in use or missing.\n\nBe sure that you have closed all programs that were using the file.  If one "
    "of them crashed, you may have to reboot to free the file.\n\nIt's also possible the file has been deleted.  Hit "
    "'Refresh' and see if the file name disappears.\n\nIf the file name looks unusual (odd characters, a very long "
    "name), please report it to Velopak support so that it can be handled in a later version.";

std::optional<std::string> CheckedZipName(std::string_view name) {
  // The first dot counts, so "a.b.zip" has extension "b.zip" and is refused.
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    if (name.empty() || name.size() > 255) return std::nullopt;
    // "backup" becomes "backup.ZIP". A name with no dot must have 1 to 255 characters.
    return std::string(name) + ".ZIP";
  }
  if (dot > 255) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  // Text after a comma is not part of the extension: "x.zip,3" is accepted and returned whole.
  ext = ext.substr(0, ext.find(','));
  if (!EqualsNoCase(ext, "zip") && !EqualsNoCase(ext, "nasa")) return std::nullopt;
  return std::string(name);
}

namespace {

std::string WithoutExtension(std::string name) {
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

std::string ProposedZipName(const std::vector<JobItem>& selected, std::string_view working_folder) {
  std::string base;
  if (!selected.empty()) {
    std::string first = selected[0].name;
    if (selected[0].kind != JobItemKind::WorkingFolder) first = WithoutExtension(first);
    // The first name without its extension is used when it is alone or when the second name starts
    // with it, ignoring case: "report.doc" and "report.pdf" give "report.zip".
    if (selected.size() == 1 || StartsWithNoCase(selected[1].name, first)) base = first;
  }
  if (base.empty()) {
    std::string folder(working_folder);
    while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    base = NameOf(folder);
    // A bare drive such as "C:" is not a usable name, so "archive" is used.
    if (base.size() == 2 && base[1] == ':') base.clear();
    if (base.empty()) base = "archive";
  }
  return base + ".zip";
}

std::string ConfirmationText(std::string_view file_list, size_t item_count) {
  // kConfirmListLimit bounds the list shown for confirmation. Longer lists are replaced by a
  // count.
  if (file_list.size() <= kConfirmListLimit) return std::string(file_list);
  return "< " + std::to_string(item_count) + " selected files - this may take a while >";
}

std::string StoredOptions(std::string_view value) {
  return std::string(value.substr(0, kOptionChars));
}

std::string UnzipOptions(std::string_view uopts, bool from_changed_items, bool auto_overwrite) {
  std::string options = StoredOptions(uopts);
  // "-o" is added only for changed items with automatic overwrite, after a blank when other
  // options exist.
  if (from_changed_items && auto_overwrite) options += options.empty() ? "-o" : " -o";
  return options;
}

std::string OptionItems(std::string_view options) {
  std::string out(options);
  // Each blank or comma becomes its own separator, so "-r  -9" gives "-r||-9".
  for (char& c : out)
    if (c == ' ' || c == ',') c = '|';
  return out;
}

namespace {

// Why an item cannot go to the companion program as it is; "" when it can.
std::string_view ItemProblem(const JobItem& item) {
  if (std::string_view c = UnsafeCharacterIn(item.name); !c.empty()) return c;
  const char first = item.name.empty() ? '\0' : item.name[0];
  const bool wildcard = item.name.find_first_of("*?") != std::string::npos;
  switch (item.kind) {
    case JobItemKind::Entry:
      // Only working files get the ".\\" prefix in BuildArgumentText, so an entry starting with
      // '-' is refused here.
      if (first == '-') return "a leading '-'";
      if (wildcard) return "a '*' or '?'";
      return {};
    case JobItemKind::FolderInZip:
    case JobItemKind::WorkingFile:
    case JobItemKind::WorkingFolder:
      if (wildcard) return "a '*' or '?'";
      return {};
  }
  return {};
}

}  // namespace

ArgumentResult BuildArgumentText(const Job& job, FileSystem& fs, const std::function<bool()>& poll) {
  ArgumentResult r;
  // Options come first, then the zip path, then the items. An empty zip path leaves an empty field
  // there.
  r.text = OptionItems(job.options);
  if (!r.text.empty()) r.text += '|';
  r.text += job.zip_path;
  const bool zip_program = ProgramOf(job.kind) == "zip.exe";
  // Files are opened before starting only for zip.exe jobs without options.
  const bool check_files = zip_program && job.options.empty();
  // Folders append what they hold; the list is walked by index, so names far beyond the first few
  // thousand are taken as surely as the first one.
  std::vector<JobItem> items = job.items;
  size_t expanded_chars = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // The limit is tested before each item, so the text can pass it by one item before the loop
    // stops with `truncated` set.
    if (r.text.size() >= kArgumentTextLimit) {
      r.truncated = true;
      break;
    }
    if (poll && poll()) {
      r.status = ArgumentStatus::kCancelled;
      return r;
    }
    // A copy, because pushing folder contents below can move the vector and would leave a
    // reference dangling.
    const JobItem item = items[i];
    // Kept up to date so that the caller can name the item on which a check stopped.
    r.item = item.name;
    if (item.name.empty()) continue;
    if (std::string_view problem = ItemProblem(item); !problem.empty()) {
      r.status = ArgumentStatus::kUnsafeName;
      r.reason = std::string(problem);
      return r;
    }
    switch (item.kind) {
      case JobItemKind::WorkingFolder: {
        std::vector<FolderEntry> entries;
        fs.ListFolder(JoinPath(job.working_folder, item.name), entries);
        for (const FolderEntry& e : entries) {
          // Every name of the folder goes, ".env" and ".git" too: only "." and ".." are no names.
          if (e.name.empty() || e.name == "." || e.name == "..") continue;
          // expanded_chars counts each added name plus one separator, over all expanded folders
          // together.
          if (expanded_chars >= kGroupTextLimit) {
            ShowMessage("Too many files in selected subdirectories", "Zip Error");
            r.status = ArgumentStatus::kTooManyFiles;
            return r;
          }
          std::string name = JoinPath(item.name, e.name);
          expanded_chars += name.size() + 1;
          // Subfolders are pushed as WorkingFolder items and are themselves expanded when the
          // index reaches them.
          items.push_back({e.folder ? JobItemKind::WorkingFolder : JobItemKind::WorkingFile, std::move(name)});
        }
        continue;
      }
      case JobItemKind::FolderInZip:
        r.text += "|*";
        r.text += item.name;
        continue;
      case JobItemKind::WorkingFile: {
        if (check_files) {
          std::string path = JoinPath(job.working_folder, item.name);
          if (!fs.OpenRead(path)) {
            r.status = ArgumentStatus::kMissingFile;
            // Reports the full path instead of the relative name.
            r.item = path;
            return r;
          }
        }
        r.text += '|';
        // The companion programs read an item that starts with '-' as an option.
        if (item.name[0] == '-') r.text += ".\\";
        r.text += item.name;
        // `names` counts only file and entry items, not folders or the folder in the zip.
        ++r.names;
        continue;
      }
      case JobItemKind::Entry:
        r.text += '|';
        r.text += item.name;
        ++r.names;
        continue;
    }
  }
  return r;
}

}  // namespace vp::jobs
