// Folders and groups: CopyFolder, the folder walk and CopyGroup.
#include <algorithm>

#include "core/messages.h"
#include "core/name_match.h"
#include "core/text.h"
#include "fileops/copy_engine.h"
#include "fileops/file_group.h"

namespace vp {
namespace {

bool SameDrive(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && EqualsNoCase(a.substr(0, 1), b.substr(0, 1));
}

std::string TotalItemsText(const std::vector<FileItem>& items) {
  if (std::any_of(items.begin(), items.end(), [](const FileItem& i) { return i.folder; })) return "<unk>";
  return std::to_string(items.size());
}

}  // namespace

int CopyFolder(CopySession& s, std::string_view name, std::string_view source_folder, std::string_view dest_folder,
               bool move) {
  std::string source = JoinPath(source_folder, name);
  std::string target = JoinPath(dest_folder, name);
  if (EqualsNoCase(dest_folder, source_folder)) target += "_copy";

  if (move && SameDrive(source_folder, dest_folder)) {
    if (!s.fs.Rename(source, target) &&
        ShowMessage("Move failed.  Continue or cancel?", target, kMsgOkCancel | kMsgIconQuestion) == kAnswerCancel)
      return 0;
    return s.cancelled ? 0 : 1;
  }
  if (s.fs.Probe(target) == EntryKind::Folder) {
    if (ShowMessage("Overwrite folder?", target, kMsgOkCancel | kMsgIconExclamation) != kAnswerOk) return 0;
  } else if (!s.fs.MakeFolder(target)) {
    ShowMessage(target, "Unable to create folder...");
    return 0;
  }
  WalkFolder(s, source, "*.*", target, move ? WalkMode::Move : WalkMode::Copy);
  return s.cancelled ? 0 : 1;
}

void WalkFolder(CopySession& s, std::string_view folder_view, std::string_view pattern, std::string_view destination,
                WalkMode mode) {
  FileSystem& fs = s.fs;
  const std::string folder(folder_view);
  if (s.hooks.status && folder.rfind('\\') == 2) s.hooks.status("Searching... " + folder);

  std::string_view match = pattern;
  const bool folders_only = !match.empty() && match[0] == '<';
  if (folders_only) {
    match.remove_prefix(1);
    if (!match.empty() && match.back() == '>') match.remove_suffix(1);
  }
  const bool copying = mode != WalkMode::Find && !destination.empty();
  // A link is never walked into for a move or a delete: what it points to is left alone, the link
  // itself goes (a move copies what it shows first).
  if (mode == WalkMode::Move && fs.IsLink(folder)) {
    if (copying) WalkFolder(s, folder, pattern, destination, WalkMode::Copy);
    if (!s.cancelled && !fs.RemoveFolder(folder)) ShowMessage(fs.LastErrorText(), "Error removing folder: " + folder);
    return;
  }

  std::vector<FolderEntry> entries;
  fs.ListFolder(folder, entries);
  for (const FolderEntry& e : entries) {
    if (Stopped(s)) break;
    const std::string path = JoinPath(folder, e.name);
    if (e.folder) {
      std::string sub(destination);
      if (copying) {
        sub = JoinPath(destination, e.name);
        // A folder that is there already (copying over an existing tree) is used as it is.
        if (!fs.MakeFolder(sub) && fs.Probe(sub) != EntryKind::Folder) {
          s.cancelled = true;
          ShowMessage(sub, "Unable to access directory...");
          continue;
        }
      }
      if (mode == WalkMode::Find && folders_only && NameMatch(e.name, match) && s.hooks.found)
        s.hooks.found(path, true);
      WalkFolder(s, path, pattern, sub, mode);
    } else if (!folders_only && NameMatch(e.name, match)) {
      if (mode == WalkMode::Find) {
        if (destination.empty() || (s.hooks.zip_has_entry && s.hooks.zip_has_entry(path, std::string(destination)))) {
          if (s.hooks.found) s.hooks.found(path, false);
        }
        continue;
      }
      if (copying && CopyOneFile(s, e.name, folder, destination) == 0) {
        // Skipped, failed or cancelled: the source stays, and so does the rest of the walk.
        s.cancelled = true;
        ShowMessage("Move/Copy operation terminated", "");
        continue;
      }
      // A file that cannot go (held open by another program) is named; its folder then stays too.
      if (mode == WalkMode::Move && !fs.RemoveFile(path))
        ShowMessage(fs.LastErrorText(), "Error deleting file: " + path);
    }
  }

  // A stopped walk leaves its sources in place, so their folders are not removed either.
  if (mode == WalkMode::Move && !s.cancelled && !ContainsNoCase(folder, ":\\recycled")) {
    if (!fs.RemoveFolder(folder) && folder.find("~tmpunzp") == std::string::npos)
      ShowMessage(fs.LastErrorText(), "Error removing folder: " + folder);
  }
}

void CopyGroup(CopySession& s, CopyRequest r) {
  const bool move = r.move;
  const std::string& dest = r.destination;
  const std::string& source = r.source;
  if (dest == source &&
      ShowMessage("Files copied within same folder will be re-named.", "Source & destination are the same.",
                  kMsgOkCancel | kMsgIconExclamation) == kAnswerCancel)
    return;
  std::vector<FileItem> items = std::move(r.items);
  if (items.empty() && r.collect) items = r.collect();
  if (items.empty()) {
    ShowMessage("No files to copy", "");
    return;
  }
  const std::string title = (move ? "Move to " : "Copy to ") + dest;
  if (move && source.size() > 3 && StartsWithNoCase(std::string_view(source).substr(3), "recycled") && !s.own_drag &&
      ShowMessage("Drag within Velopak windows or Explorer windows to get recycled file names correct.  Continue "
                  "anyway?",
                  source, kMsgYesNo) == kAnswerNo)
    return;
  if (s.copy_prompt && !s.paste_or_drop &&
      ShowMessage(ShownGroup(items), title, kMsgOkCancel | kMsgIconQuestion) == kAnswerCancel)
    return;

  s.cancelled = false;
  s.overwrite_all = false;
  if (s.hooks.started) s.hooks.started("Copying:", TotalItemsText(items));
  for (const FileItem& item : items) {
    if (Stopped(s)) break;
    if (item.name.empty()) continue;
    if (s.hooks.item) s.hooks.item(item.folder ? "<" + item.name + ">" : item.name);
    const std::string path = JoinPath(source, item.name);
    if (s.fs.Probe(path) == EntryKind::Folder) {
      if (!CopyFolder(s, item.name, source, dest, move)) break;
      continue;
    }
    if (item.folder) {
      if (!CopyFolder(s, item.name, source, dest, move)) s.cancelled = true;
    } else {
      if (move && s.fs.Rename(path, JoinPath(dest, item.name))) continue;
      // Only a file that was copied is deleted for a move; a skipped or failed one stays.
      if (CopyOneFile(s, item.name, source, dest) == 1 && move && !s.fs.RemoveFile(path) &&
          ShowMessage("Unable to delete for move.  In-use or access denied.", path, kMsgOkCancel) == kAnswerCancel)
        s.cancelled = true;
    }
    if (s.cancelled) break;
  }
  if (s.hooks.finished) s.hooks.finished();
}

}  // namespace vp
