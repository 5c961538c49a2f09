#include "jobs/job.h"

#include "core/text.h"
#include "fileops/file_group.h"

namespace vp::jobs {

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
    if (part[0] == '*') {
      items.push_back({JobItemKind::FolderInZip, part.substr(1)});
      continue;
    }
    switch (ClassifyItem(part)) {
      case vp::ItemKind::File:
        items.push_back({JobItemKind::WorkingFile, std::move(part)});
        break;
      case vp::ItemKind::Subfolder:
        items.push_back({JobItemKind::WorkingFolder, SubfolderName(part)});
        break;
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
