// The Memory/Recent menu: remembering zip jobs, replaying one, its details and the explanation.
#include <windows.h>

#include <ctime>
#include <string>

#include "app/jobs/jobs_internal.h"
#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "jobs/job.h"
#include "jobs/memorized.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp::jobs {
namespace {

// Every memorized key is read from and written to the same section of this ini file.
constexpr const char* kIni = "vpwin.ini";
// Read buffer for the "sel" keys, which hold a whole stored selection list; every other key is
// read with 4096 bytes.
constexpr size_t kSelBuffer = 1'000'001;

// The reader and writer through which the slot functions of jobs::Memorized reach the memorized
// section of vpwin.ini.
jobs::MemorizedKeys ProfileKeys() {
  return {[](const std::string& key) {
            size_t buffer = key.starts_with("sel") ? kSelBuffer : 4096;
            return ProfileText(kIni, jobs::kMemorizedSection, key, "", buffer);
          },
          [](const std::string& key, const std::string& value) {
            WriteProfile(kIni, jobs::kMemorizedSection, key, value);
          }};
}

HMENU MemoryMenu(HWND hwnd) {
  // The memorized items live in the window's third top-level menu (index 2).
  return GetSubMenu(GetMenu(hwnd), 2);
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &t);
  return jobs::MemorizedDate(local);
}

// False when the user chose Cancel.
bool NotFound(const std::string& name) {
  return ShowMessage("File '" + name + "'  was not found.", "Memorized Transaction",
                     kMsgOkCancel | kMsgIconInformation) == kAnswerOk;
}

// Restores a slot in order: both folders, then the working files it named, then the zip (selected
// alone and opened), then its folder inside the zip. An empty zfile marks a deleted or unused
// slot, and nothing happens.
void Replay(HWND hwnd, int slot) {
  jobs::MemorizedSlot tx = jobs::ReadSlot(ProfileKeys(), slot);
  if (tx.zfile.empty()) return;
  SetZipFolder(tx.zipdir);
  SetWorkingFolder(tx.workdir);
  SendDlgItemMessageA(hwnd, IDC_CONTENTLIST, LB_RESETCONTENT, 0, 0);
  HWND files = GetDlgItem(hwnd, IDC_FILELIST);
  for (const JobItem& item : ItemsOfStoredSelection(tx.sel)) {
    // The zip-folder item names where the files went, not a file.
    if (item.kind == JobItemKind::FolderInZip || item.name.empty()) continue;
    const bool folder = item.kind == JobItemKind::WorkingFolder;
    LRESULT index = FindSideRow(files, folder ? panes::RowKind::Folder : panes::RowKind::File, item.name, true);
    if (index == LB_ERR) {
      // OK skips the missing item and goes on; Cancel ends the replay before the zip is opened.
      if (!NotFound(folder ? "<" + item.name + ">" : item.name)) return;
      continue;
    }
    SendMessageA(files, LB_SETSEL, TRUE, index);
  }
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  LRESULT index = FindSideRow(zips, panes::RowKind::File, tx.zfile, true);
  if (index == LB_ERR) {
    // The answer is not used, because without the zip nothing is left to restore.
    NotFound(tx.zfile);
    return;
  }
  SendMessageA(zips, LB_SETSEL, FALSE, -1);
  SendMessageA(zips, LB_SETSEL, TRUE, index);
  SendMessageA(zips, LB_SETCARETINDEX, index, FALSE);
  OpenZipInContentList(hwnd, tx.zfile);
  // A job into a folder of the zip goes there again.
  for (const JobItem& item : ItemsOfStoredSelection(tx.sel)) {
    // A folder name with an unsafe character is passed over; only the first acceptable one is
    // opened.
    if (item.kind != JobItemKind::FolderInZip || item.name.empty() || !UnsafeCharacterIn(item.name).empty()) continue;
    DirInZip() = item.name;
    ReadOpenZip(hwnd, 0);
    break;
  }
}

// Shows the slot's details. Yes deletes the slot: its menu item is removed and its zfile key
// emptied, so a later Replay of that slot does nothing.
void ShowDetails(HWND hwnd, int slot) {
  jobs::MemorizedSlot tx = jobs::ReadSlot(ProfileKeys(), slot);
  if (ShowMessage(jobs::DetailsText(tx), "Memorized Transaction Details", kMsgYesNo | kMsgIconQuestion) != kAnswerYes)
    return;
  DeleteMenu(MemoryMenu(hwnd), UINT(jobs::kMemorizedMenuBase + slot), MF_BYCOMMAND);
  DrawMenuBar(hwnd);
  WriteProfile(kIni, jobs::kMemorizedSection, "zfile" + std::to_string(slot), "");
}

}  // namespace

void MemorizeZipJob(HWND hwnd, const std::string& zip_name, const std::string& file_list) {
  const MainWindow& w = Main();
  jobs::MemorizedSlot tx;
  tx.zfile = zip_name;
  tx.zipdir = w.zips.folder;
  tx.workdir = w.files.folder;
  tx.sel = file_list;
  jobs::SlotChoice choice = jobs::MemorizeTransaction(ProfileKeys(), tx, Now());
  // A reused slot already has its menu item, so the menu stays as it is.
  if (choice.reused) return;
  HMENU menu = MemoryMenu(hwnd);
  UINT id = UINT(jobs::kMemorizedMenuBase + choice.slot);
  // The replaced slot's old item has the same command id, so it is removed first and each id keeps
  // one item.
  if (choice.replaced) DeleteMenu(menu, id, MF_BYCOMMAND);
  AppendMenuA(menu, MF_STRING, id, zip_name.c_str());
  DrawMenuBar(hwnd);
}

void OnMemorizedCommand(HWND hwnd, int id) {
  // The first id is the explanation item, not a slot.
  if (id == jobs::kMemorizedMenuBase) {
    ShowMessage(jobs::kMemorizedHelpText, "Memorized Zip Transactions", kMsgIconInformation);
    return;
  }
  int slot = id - jobs::kMemorizedMenuBase;
  if (slot < 1 || slot > jobs::kMemorizedSlots) return;
  // GetKeyState is negative while Shift is held, so Shift with the item shows the details instead
  // of replaying.
  if (GetKeyState(VK_SHIFT) < 0)
    ShowDetails(hwnd, slot);
  else
    Replay(hwnd, slot);
}

}  // namespace vp::jobs

namespace vp {

void InitJobsForWindow(HWND hwnd) {
  // Only the first call purges; later calls only add the menu items.
  static bool purged = false;
  jobs::MemorizedKeys keys = jobs::ProfileKeys();
  if (!purged) {
    purged = true;
    // First40 is read and then set to 0, so the conversion flag reaches the purge at most once.
    bool convert = SettingInt("First40") == 1;
    WriteSetting("First40", "0");
    // The purge gets two tests: whether a path's first three characters (such as "C:\") name a
    // fixed drive, and whether the file exists.
    jobs::PurgeStaleTransactions(
        keys, convert, [](const std::string& path) { return GetDriveTypeA(path.substr(0, 3).c_str()) == DRIVE_FIXED; },
        [](const std::string& path) { return FileExists(path); });
  }
  HMENU menu = jobs::MemoryMenu(hwnd);
  // Each item's id is kMemorizedMenuBase plus the slot number, which is the id OnMemorizedCommand
  // decodes.
  for (const jobs::MemorizedSlot& s : jobs::MenuSlots(keys))
    AppendMenuA(menu, MF_STRING, UINT(jobs::kMemorizedMenuBase + s.slot), s.zfile.c_str());
}

}  // namespace vp
