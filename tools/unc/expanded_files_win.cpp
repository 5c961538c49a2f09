/*
 * Keeps a record of each folder it creates and each file it writes under one destination, so
 * Remove can delete exactly those and leave everything else alone. CreateRoot must run first: it
 * sets root_ and records the missing folders down to and including the root. Write then creates
 * the folders on an entry's path through MakeFolder, refusing any existing folder that is a link,
 * and writes the entry's bytes and its three times. Remove deletes the recorded files newest
 * first, then the recorded folders newest first, so children go before their parents, and empties
 * both lists.
 */
#include "tools/unc/expanded_files_win.h"

#include <algorithm>

#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace vp::unc {
namespace {

// Splits a 64-bit tick count into the two halves FILETIME holds: 0x0000000100000002 gives low 2
// and high 1.
FILETIME FileTimeOf(uint64_t ticks) {
  return FILETIME{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
}

}  // namespace

// Only a folder created here is recorded, so Remove never deletes one that was already there. An
// existing folder is accepted unless it is a reparse point, which keeps writes from passing
// through a link.
bool ExpandedFiles::MakeFolder(const std::wstring& path, std::string& error) {
  DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    if (!CreateDirectoryW(path.c_str(), nullptr)) {
      error = "Cannot create the folder " + Utf8(path) + ".";
      return false;
    }
    folders_.push_back(path);
    return true;
  }
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    error = Utf8(path) + " is a file, not a folder.";
    return false;
  }
  if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
    error = Utf8(path) + " is a link; files are not written through links.";
    return false;
  }
  return true;
}

bool ExpandedFiles::CreateRoot(const std::wstring& root, std::string& error) {
  // Trailing separators are dropped only while more than three characters remain, so "C:\" stays
  // whole.
  root_ = root;
  while (root_.size() > 3 && (root_.back() == L'\\' || root_.back() == L'/')) root_.pop_back();
  // The folders above that are missing, outermost first.
  std::vector<std::wstring> missing;
  // Walks up until a folder exists: for D:\a\b with D:\a missing, this collects D:\a and then
  // D:\a\b, outermost first. The walk also stops at a drive root, where the last separator sits
  // before index 3.
  std::wstring p = root_;
  while (GetFileAttributesW(p.c_str()) == INVALID_FILE_ATTRIBUTES) {
    missing.insert(missing.begin(), p);
    size_t slash = p.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash < 3) break;
    p.resize(slash);
  }
  for (const std::wstring& f : missing)
    if (!CreateDirectoryW(f.c_str(), nullptr)) {
      error = "Cannot create the folder " + Utf8(f) + ".";
      return false;
    } else {
      folders_.push_back(f);
    }
  // Also catches a root that already exists as a file.
  DWORD attrs = GetFileAttributesW(root_.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    error = Utf8(root_) + " is not a folder.";
    return false;
  }
  return true;
}

bool ExpandedFiles::Write(const std::string& safe_name, const wse::BundleEntry& entry, std::string& error) {
  const std::wstring name = Wide(safe_name);
  // Each backslash marks one folder to make: "bin\sub\x.exe" makes root\bin and then root\bin\sub.
  for (size_t slash = name.find(L'\\'); slash != std::wstring::npos; slash = name.find(L'\\', slash + 1))
    if (!MakeFolder(root_ + L'\\' + name.substr(0, slash), error)) return false;
  const std::wstring path = root_ + L'\\' + name;
  DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    error = Utf8(path) + " is a folder or a link; it is not replaced.";
    return false;
  }
  // A read-only file would make CREATE_ALWAYS fail, so that flag is cleared first.
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
  FileHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) {
    error = "Cannot create " + Utf8(path) + ".";
    return false;
  }
  // Recorded before any byte is written, so a partly written file is removed as well.
  files_.push_back(path);
  size_t at = 0;
  while (at < entry.data.size()) {
    // Pieces are at most 1 MiB, so each count fits a DWORD.
    DWORD chunk = DWORD(std::min<size_t>(entry.data.size() - at, 1 << 20)), n = 0;
    if (!WriteFile(h.get(), entry.data.data() + at, chunk, &n, nullptr) || n != chunk) {
      error = "Cannot write " + Utf8(path) + ".  Is the disk full?";
      return false;
    }
    at += n;
  }
  // The times are set after the last write, because writing would otherwise move the last-write
  // time.
  FILETIME c = FileTimeOf(entry.times.creation), a = FileTimeOf(entry.times.last_access),
           w = FileTimeOf(entry.times.last_write);
  if (!SetFileTime(h.get(), &c, &a, &w)) {
    error = "Cannot set the dates of " + Utf8(path) + ".";
    return false;
  }
  return true;
}

std::vector<std::wstring> ExpandedFiles::Remove() {
  std::vector<std::wstring> left;
  // A file that is already gone counts as deleted and is not reported.
  for (auto it = files_.rbegin(); it != files_.rend(); ++it)
    if (!DeleteFileW(it->c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) left.push_back(*it);
  // A folder that still holds a file left behind stays too; it is named with that file.
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryW(it->c_str());
  files_.clear();
  folders_.clear();
  return left;
}

}  // namespace vp::unc
