/*
 * Turns the command line and the stored folder hand-overs into a start plan without touching the
 * file system. ClassifyCommandLine decides the kind of start and ExtractUrl cuts out a web
 * address. PlanStart strips outer quotes and handles a first ".001" split part on a hard drive
 * before everything else. It then handles a mail file, or a non-zip file to select (taking the zip
 * from alt_cmdline), and finally fills empty folders with the drive root. NeedsDriveCheck and
 * ParentFolder serve the later readiness check and the walk up to a usable folder.
 */
#include "core/command_line.h"

#include <algorithm>

#include "core/text.h"

namespace vp {

StartKind ClassifyCommandLine(std::string_view cmd) {
  // The address test comes first, so a line with an address anywhere is a URL start even if it
  // also names a zip.
  if (cmd.find("http://") != std::string_view::npos || cmd.find("ftp://") != std::string_view::npos)
    return StartKind::Url;
  if (cmd == "-uninstall") return StartKind::Uninstall;
  if (cmd.empty()) return StartKind::Empty;
  return IsZipName(cmd) ? StartKind::Zip : StartKind::PlainFile;
}

std::string ExtractUrl(std::string_view cmd) {
  // An absent prefix gives npos, the largest size_t, so min picks whichever prefix occurs first;
  // the result is npos only if neither occurs.
  size_t start = std::min(cmd.find("http://"), cmd.find("ftp://"));
  if (start == std::string_view::npos) return {};
  size_t end = cmd.find_first_of(" \t\"<>|", start);
  return std::string(cmd.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string ParentFolder(std::string_view folder) {
  std::string f(folder);
  // A trailing backslash is dropped before the last part is split off, except on a three-character
  // root such as "C:\".
  if (f.size() > 3 && f.back() == '\\') f.pop_back();
  return SplitPath(f).folder;
}

static std::string FolderForOpen(std::string_view path) {
  std::string folder = SplitPath(path).folder;
  // A bare drive "C:" becomes "C:\", so the result names the root folder.
  if (!folder.empty() && folder.back() == ':') folder += '\\';
  return folder;
}

StartPlan PlanStart(const StartInputs& in) {
  StartPlan p;
  p.workdir = in.workdir;
  p.zipdir = in.zipdir;
  p.selection = in.parms;
  // Lowercased once, so every later find (".001", ".mim", ".uue") ignores case.
  std::string cmd = ToLowerAscii(in.command_line);
  bool skip_to_defaults = false;

  if (!in.fm_handle) {
    // Drops the first and last characters, taking the last to be the closing quote; a lone quote
    // leaves "".
    if (!cmd.empty() && cmd.front() == '"') cmd = cmd.size() >= 2 ? cmd.substr(1, cmd.size() - 2) : std::string();
    if (cmd.find('\\') != std::string::npos) p.workdir = FolderForOpen(cmd);
    // The first part of a split set on a hard drive: show its folder on both sides, select it.
    if (cmd.find(".001") != std::string::npos && cmd.size() > 1 && cmd[1] == ':' && cmd[0] > 'b') {
      p.zipdir = p.workdir;
      p.selection = NameOf(cmd);
      p.split_set = true;
      skip_to_defaults = true;
    }
  } else {
    p.workdir = in.fm_workdir;
  }

  if (!skip_to_defaults) {
    if (!in.fm_handle && !cmd.empty()) {
      if (cmd.find(".mim") != std::string::npos || cmd.find(".uue") != std::string::npos) {
        p.mime_mode = true;
      } else if (!IsZipName(cmd)) {
        p.selection = NameOf(cmd);
        if (cmd.find('\\') != std::string::npos) p.zipdir = p.workdir = FolderForOpen(cmd);
        // A plain file is only selected. The zip to open then comes from alt_cmdline, which is
        // used without lowercasing.
        cmd = in.alt_cmdline;
      }
    }
    if (!cmd.empty()) {
      p.zip_to_open = NameOf(cmd);
      if (cmd.find('\\') != std::string::npos) p.zipdir = p.workdir = FolderForOpen(cmd);
    }
  }
  // Folders left empty fall back to the program drive's root, and a flag records this for the
  // caller.
  if (p.workdir.empty()) {
    p.workdir = in.drive_root;
    p.workdir_defaulted = true;
  }
  if (p.zipdir.empty()) {
    p.zipdir = in.drive_root;
    p.zipdir_defaulted = true;
  }
  return p;
}

bool NeedsDriveCheck(std::string_view folder, bool network_counts) {
  if (folder.size() >= 2 && folder[1] == ':') {
    // OR-ing with 0x20 lowercases an ASCII letter, so "A:" and "a:" both match.
    char d = folder[0] | 0x20;
    return d == 'a' || d == 'b';
  }
  return network_counts && !folder.empty() && folder[0] == '\\';
}

}  // namespace vp
