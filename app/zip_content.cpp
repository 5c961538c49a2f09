// The content list: the entries of the open zip, read by the zip directory reader.
#include "app/zip_content.h"

#include "app/app.h"
#include "app/hover_help.h"
#include "app/listing/listing.h"
#include "app/main_window.h"
#include "core/text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"
#include "zip/zip_listing_win.h"

namespace vp {
namespace {

// Name of the zip row picked in the zip list, waiting for the IDT_OPENPENDINGZIP timer. It is
// cleared once it has been opened.
std::string g_pending_zip;
std::string g_dir_in_zip;  // the open zip's current folder

// Connects the zip reader to the busy state (cancel flag, enter and leave) and to the hover help,
// and passes the current folder inside the open zip.
zip::ZipReadHooks Hooks() {
  zip::ZipReadHooks hooks;
  hooks.dir_in_zip = g_dir_in_zip;
  hooks.cancel_requested = [] { return Busy().cancel; };
  hooks.set_busy = [](bool on) { on ? EnterBusy() : LeaveBusy(); };
  // A comment in line 140 keeps the help texts out of it.
  hooks.comment_shown = [](bool has_text) { Hover().info_enabled = !has_text; };
  return hooks;
}

std::string CaretRow(HWND list) {
  LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  // With no caret, or with the caret row not selected, nothing counts as picked.
  if (caret < 0 || SendMessageA(list, LB_GETSEL, caret, 0) <= 0) return {};
  LRESULT len = SendMessageA(list, LB_GETTEXTLEN, caret, 0);
  // Rows of kPathBuffer characters or more are ignored, and so are empty rows.
  if (len <= 0 || len >= LRESULT(kPathBuffer)) return {};
  std::string row(size_t(len), '\0');
  SendMessageA(list, LB_GETTEXT, caret, LPARAM(row.data()));
  return row;
}

}  // namespace

void OpenZipInContentList(HWND hwnd, const std::string& zip) {
  MainWindow& w = Main();
  w.zipfile = zip;
  WriteSetting("zipfile", zip);
  // A newly opened zip always starts at its top folder.
  g_dir_in_zip.clear();
  ShowContentList();
  // Cleared before the read so that only this zip's reading can fill it.
  w.zip_installer.clear();
  zip::ReadZipDirectory(hwnd, zip, w.zipdir, IDC_CONTENTLIST, 0, &w.zip_installer, "", Hooks());
}

void OnZipListSelection(HWND hwnd) {
  std::string row = CaretRow(GetDlgItem(hwnd, IDC_ZIPLIST));
  // Rows beginning with '<' are passed over; only the other rows go on to the info line and
  // description.
  if (row.empty() || row.front() == '<') return;
  std::string line = InfoLineFor(JoinPath(Main().zipdir, row));
  if (!line.empty()) SetDlgItemTextA(hwnd, IDC_INFO1, line.c_str());
  ShowFileDescription(hwnd, row);
  if (!IsZipName(row)) return;
  // A zip row is queued only in mode 0, or when the full view is off.
  if (Main().mode != 0 && App().full_view) return;  // zips open in zip mode (and the container view)
  g_pending_zip = row;
  // The open waits 500 ms. Each new zip selection overwrites g_pending_zip and resets the timer of
  // the same id, so quickly moving over several zips opens only the last one.
  SetTimer(hwnd, IDT_OPENPENDINGZIP, 500, nullptr);
}

void OpenPendingZip(HWND hwnd) {
  // Killed first so the timer fires only once for each selection.
  KillTimer(hwnd, IDT_OPENPENDINGZIP);
  if (g_pending_zip.empty()) return;
  // Taken out and cleared before opening, so a selection made during the open starts a new wait.
  std::string zip = std::move(g_pending_zip);
  g_pending_zip.clear();
  OpenZipInContentList(hwnd, zip);
}

void OnContentListSelection(HWND hwnd) {
  MainWindow& w = Main();
  // With no zip open, the content list has nothing to act on.
  if (w.zipfile.empty()) return;
  HWND list = GetDlgItem(hwnd, IDC_CONTENTLIST);
  LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  if (caret < 0) return;
  zip::SelectContentRow(hwnd, int(caret), g_dir_in_zip, w.zipfile, w.zipdir, 0, Hooks());
}

}  // namespace vp
