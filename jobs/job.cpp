/*
 * Describes jobs for the companion programs. It maps a job kind to its program, caption and later
 * listing style. It converts typed items to and from the '|' text that memorized jobs keep, where
 * folders are bracketed and the folder in the zip is marked with '*'. UnsafeCharacterIn tells
 * whether a name can travel as one list item.
 */
#include "jobs/job.h"

#include "core/text.h"

namespace vp::jobs {
namespace {

// The kinds of the texts of a stored selection: memorized jobs wrote the rows of the file list as
// they were shown, folders as "<name>", the parent, drives and special folders in brackets too.
enum class StoredKind { File, Folder, Dot, Drive, Special };

StoredKind KindOfStored(std::string_view item) {
  if (item.empty() || item[0] != '<') return StoredKind::File;
  // "<..>" and "<.>" are the parent rows. A drive row has '-' at indexes 1 and 3 and '>' at 4, as
  // in "<-c->".
  if (item.size() >= 3 && item[1] == '.' && (item[2] == '>' || item[2] == '.')) return StoredKind::Dot;
  if (item.size() >= 5 && item[1] == '-' && item[3] == '-' && item[4] == '>') return StoredKind::Drive;
  if (item.size() >= 2 && item[1] == '-') {
    size_t dash = item.find('-', 3);
    size_t close = item.find('>');
    // A special folder is "<-" followed by a name and "->" at the first later dash, as in
    // "<-name->". Any other bracketed text is a folder.
    if (dash != std::string_view::npos && close != std::string_view::npos && dash + 1 == close)
      return StoredKind::Special;
  }
  return StoredKind::Folder;
}

std::string StoredFolderName(std::string_view item) {
  // Drops one leading '<' and everything from the last '>': "<docs>" gives "docs".
  if (!item.empty() && item[0] == '<') item.remove_prefix(1);
  size_t close = item.rfind('>');
  if (close != std::string_view::npos) item = item.substr(0, close);
  return std::string(item);
}

}  // namespace

std::string_view ProgramOf(JobKind kind) {
  switch (kind) {
    case JobKind::Zip:
    case JobKind::Fix:
    case JobKind::Remove:
    case JobKind::Update:
      return "zip.exe";
    case JobKind::Unzip:
    case JobKind::View:
    case JobKind::Install:
      return "unzip.exe";
  }
  // Reached only for values outside the enumeration.
  return "zip.exe";
}

std::string_view JobTitle(JobKind kind) {
  switch (kind) {
    case JobKind::Zip:
      return "Zip";
    case JobKind::Fix:
      return "Fix";
    case JobKind::Unzip:
      return "Unzip";
    case JobKind::Remove:
      return "Remove item";
    case JobKind::View:
      return "View";
    case JobKind::Install:
      return "Unzip & Run Helper";
    case JobKind::Update:
      return "Update zip";
  }
  return "Zip";
}

char ListingStyleAfter(JobKind kind) {
  return ProgramOf(kind) == "zip.exe" ? 'z' : 'u';
}

// Entry and WorkingFile names are both written bare, so reading the text back with
// ItemsOfStoredSelection turns an entry into a WorkingFile.
std::string StoredSelection(const std::vector<JobItem>& items) {
  std::string text;
  for (const JobItem& item : items) {
    if (!text.empty()) text += '|';
    switch (item.kind) {
      case JobItemKind::WorkingFolder:
        text += "<" + item.name + ">";
        break;
      case JobItemKind::FolderInZip:
        text += "*" + item.name;
        break;
      default:
        text += item.name;
        break;
    }
  }
  return text;
}

std::vector<JobItem> ItemsOfStoredSelection(std::string_view text) {
  std::vector<JobItem> items;
  for (std::string& part : SplitNames(text)) {
    if (part.empty()) continue;
    // Any part starting with '*' is the folder in the zip, even "*" alone, which gives an empty
    // name.
    if (part[0] == '*') {
      items.push_back({JobItemKind::FolderInZip, part.substr(1)});
      continue;
    }
    switch (KindOfStored(part)) {
      case StoredKind::File:
        items.push_back({JobItemKind::WorkingFile, std::move(part)});
        break;
      case StoredKind::Folder:
        items.push_back({JobItemKind::WorkingFolder, StoredFolderName(part)});
        break;
      // Parent, drive and special rows are dropped.
      default:
        break;
    }
  }
  return items;
}

std::string_view UnsafeCharacterIn(std::string_view name) {
  for (char c : name) {
    if (c == '|') return "a '|'";
    if (static_cast<unsigned char>(c) < 0x20) return "a control character";
  }
  return {};
}

}  // namespace vp::jobs
