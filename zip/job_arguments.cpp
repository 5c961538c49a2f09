/*
 * Turns a zip or unzip request into the '|'-separated argument text for the companion programs,
 * and supplies the names and option strings around it. BuildArgumentText writes the options first,
 * then the archive path, then one item per file-list token. For the zip program it expands
 * bracketed subfolder rows into the list itself and, when no options are given, opens each working
 * file first. CheckedZipName and ProposedZipName vet or suggest the archive name, and
 * ConfirmationText shortens long lists for the prompt.
 */
#include "zip/job_arguments.h"

#include "core/text.h"
#include "fileops/copy_fs.h"
#include "fileops/file_group.h"

namespace vp::zip {

const char kInUseOrMissing[] =
    "Above file is in use or missing.\n\nBe sure that you have closed all programs that were using the file.  If one "
    "of them crashed, you may have to reboot to free the file.\n\nIt's also possible the file has been deleted.  Hit "
    "'Refresh' and see if the file name disappears.\n\nIf the file name looks unusual (odd characters, a very long "
    "name), please report it to Velopak support so that it can be handled in a later version.";

// The extension is whatever follows the first dot, up to a comma. So "a.zip,x" passes unchanged
// while "a.b.zip" is refused. A name with no dot gets ".ZIP": "backup" becomes "backup.ZIP".
std::optional<std::string> CheckedZipName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    if (name.empty() || name.size() > 255) return std::nullopt;
    return std::string(name) + ".ZIP";
  }
  if (dot > 255) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  ext = ext.substr(0, ext.find(','));
  if (!EqualsNoCase(ext, "zip") && !EqualsNoCase(ext, "nasa")) return std::nullopt;
  return std::string(name);
}

namespace {

std::string WithoutBrackets(std::string_view row) {
  if (ClassifyItem(row) == ItemKind::Subfolder) return SubfolderName(row);
  return std::string(row);
}

std::string WithoutExtension(std::string name) {
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

// The first row gives the name only when it is the sole row, or when the second row's name starts
// with it, ignoring case: "report.doc" and "report.xls" give "report.zip". Otherwise the working
// folder's last name is used, and a two-character name ending in ':' falls back to "archive".
std::string ProposedZipName(const std::vector<std::string>& selected_rows, std::string_view working_folder) {
  std::string base;
  if (!selected_rows.empty()) {
    std::string first = selected_rows[0];
    bool folder = ClassifyItem(first) == ItemKind::Subfolder;
    first = WithoutBrackets(first);
    if (!folder) first = WithoutExtension(first);
    if (selected_rows.size() == 1 || StartsWithNoCase(WithoutBrackets(selected_rows[1]), first)) base = first;
  }
  if (base.empty()) {
    std::string folder(working_folder);
    while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    base = NameOf(folder);
    if (base.size() == 2 && base[1] == ':') base.clear();
    if (base.empty()) base = "archive";
  }
  return base + ".zip";
}

std::string ConfirmationText(std::string_view file_list, size_t item_count) {
  if (file_list.size() <= kConfirmListLimit) return std::string(file_list);
  return "< " + std::to_string(item_count) + " selected files - this may take a while >";
}

std::string StoredOptions(std::string_view value) {
  return std::string(value.substr(0, kOptionChars));
}

std::string UnzipOptions(std::string_view uopts, bool from_changed_items, bool auto_overwrite) {
  std::string options = StoredOptions(uopts);
  if (from_changed_items && auto_overwrite) options += options.empty() ? "-o" : " -o";
  return options;
}

std::string OptionItems(std::string_view options) {
  std::string out(options);
  for (char& c : out)
    if (c == ' ' || c == ',') c = '|';
  return out;
}

// The request is taken by value because file_list is read and may be extended in place while items
// are walked.
ArgumentResult BuildArgumentText(JobRequest request, FileSystem& fs, const std::function<bool()>& poll) {
  ArgumentResult r;
  r.text = OptionItems(request.options);
  if (!r.text.empty()) r.text += '|';
  r.text += request.zip_path;
  const bool check_files = request.zip_program && request.options.empty();
  std::string& list = request.file_list;
  // The list is read in place, from an offset, so names far beyond the first few thousand
  // characters are taken as surely as the first one.
  size_t pos = 0;
  // The limit is checked before each item, so the text may run past kArgumentTextLimit by one
  // item. The loop re-reads list.size(), so any growth of the list from ExpandFolderItem is walked
  // too.
  while (pos < list.size()) {
    if (r.text.size() >= kArgumentTextLimit) {
      r.truncated = true;
      break;
    }
    if (poll && poll()) {
      r.status = ArgumentStatus::kCancelled;
      return r;
    }
    GroupReader reader(std::string_view(list).substr(pos));
    Token tok = reader.Next();
    // Resuming from the length the reader left keeps pos right however long the token was.
    pos = list.size() - reader.Rest().size();
    std::string item = std::move(tok.item);
    r.item = item;
    if (item.empty()) continue;
    char first = item[0];
    // Bracketed rows are never passed on: a subfolder row is expanded into the list, and other '<'
    // rows are dropped.
    if (request.zip_program && first == '<') {
      ItemKind kind = ClassifyItem(item);
      if (kind == ItemKind::Subfolder) {
        if (ExpandFolderItem(fs, list, request.working_folder, item) < 0) {
          r.status = ArgumentStatus::kTooManyFiles;
          return r;
        }
      }
      continue;
    }
    // The companion programs read an item that starts with '-' as an option and expand '*' and
    // '?': a working file "-d" goes as ".\-d"; an entry name of that kind stops the job.
    if (request.entry_items && (first == '-' || item.find_first_of("*?") != std::string::npos)) {
      r.status = ArgumentStatus::kUnsafeName;
      r.item = item;
      return r;
    }
    if (!request.entry_items && first == '-') item = ".\\" + item;
    // Items starting with '|' or '*' are not looked up on disk. A missing file is reported by its
    // joined path, not its bare name.
    if (check_files && first != '|' && first != '*') {
      std::string path = JoinPath(request.working_folder, item);
      if (!fs.OpenRead(path)) {
        r.status = ArgumentStatus::kMissingFile;
        r.item = path;
        return r;
      }
    }
    r.text += '|';
    r.text += item;
    ++r.names;
  }
  return r;
}

}  // namespace vp::zip
