// The content list: the entries of the open zip, read by the zip directory reader.
#include "app/listing/zip_content.h"

#include <vector>

#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/hover_help.h"
#include "core/text.h"
#include "panes/content_list_win.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {


// Builds fresh hooks on each call, so the reader sees the current folder inside the zip and the
// content pane. Busy and cancel go through the shared Busy state.
panes::ZipReadHooks Hooks() {
  panes::ZipReadHooks hooks;
  hooks.dir_in_zip = Main().content.folder;
  hooks.pane = &Main().content;
  hooks.cancel_requested = [] { return Busy().cancel; };
  hooks.set_busy = [](bool on) { on ? EnterBusy() : LeaveBusy(); };
  // A comment in line 140 keeps the help texts out of it.
  hooks.comment_shown = [](bool has_text) { Hover().info_enabled = !has_text; };
  // The row and line the reader shows become the info line's current row.
  hooks.row_shown = [](const std::string& name, const std::string& line) { Main().info_row = {name, line}; };
  return hooks;
}

// The zip-list row under the caret when it is selected, else null.
const panes::PaneRow* CaretZipRow(HWND list) {
  LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  // A caret on an unselected row, or past the pane's rows, gives null.
  if (caret < 0 || SendMessageA(list, LB_GETSEL, caret, 0) <= 0) return nullptr;
  const panes::Pane& pane = SidePane(IDC_ZIPLIST);
  size_t at = size_t(caret);
  return at < pane.rows.size() ? &pane.rows[at] : nullptr;
}

}  // namespace

ContentHooks& ContentFollowUps() {
  static ContentHooks hooks;
  return hooks;
}

void OpenZipInContentList(HWND hwnd, const std::string& zip) {
  // An open requested while a listing runs is dropped; ListingScope marks this listing for the
  // rest of the call.
  if (ListingInProgress()) return;
  ListingScope listing;
  MainWindow& w = Main();
  // Clearing the pending name and its timer keeps a delayed open from repeating this one.
  Main().pending_zip.clear();
  KillTimer(hwnd, IDT_OPENPENDINGZIP);
  SetShownZip(zip);
  w.content.folder.clear();
  ShowContentList();
  w.zip_installer.clear();
  if (w.mode == Mode::Mime) {
    // In mime mode the mail hook lists the file and the zip directory reader is not used.
    if (ContentFollowUps().list_mail) ContentFollowUps().list_mail(hwnd, zip);
    SelectOnlyZipRow(hwnd, zip);
    return;
  }
  std::string installer;
  panes::ReadZipDirectory(hwnd, zip, w.zips.folder, IDC_CONTENTLIST, 0, &installer, "", Hooks());
  // Whatever was clicked meanwhile, the zip list shows the zip the content list shows.
  if (w.mode == Mode::Zip || w.mode == Mode::Mime) SelectOnlyZipRow(hwnd, zip);
  w.zip_installer = installer;
  // The installer name the reader found is stored first and then handed to the follow-up hook.
  if (ContentFollowUps().zip_listed) ContentFollowUps().zip_listed(hwnd, w.zip_installer);
}

void SelectOnlyZipRow(HWND hwnd, const std::string& zip) {
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  const panes::Pane& pane = SidePane(IDC_ZIPLIST);
  int count = int(SendMessageA(zips, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    size_t at = size_t(i);
    // A row counts only when it is a file row with exactly this name, case included. Selection
    // changes only on rows where it differs.
    bool shown = at < pane.rows.size() && pane.rows[at].kind == panes::RowKind::File && pane.rows[at].name == zip;
    bool selected = SendMessageA(zips, LB_GETSEL, i, 0) > 0;
    if (selected != shown) SendMessageA(zips, LB_SETSEL, shown, i);
  }
}

std::string ShownZip(HWND hwnd) {
  // A zip still waiting on the timer is opened first, so the answer follows the latest click.
  if (!Main().pending_zip.empty()) OpenPendingZip(hwnd);
  const MainWindow& w = Main();
  if (w.content.zip.empty() || w.content_hidden) return {};
  return w.content.zip;
}

std::string& DirInZip() {
  return Main().content.folder;
}

void ReadOpenZip(HWND hwnd, char style) {
  MainWindow& w = Main();
  // Reads the zip already shown again, passing `style` to the reader.
  if (w.content.zip.empty() || ListingInProgress()) return;
  ListingScope listing;
  ShowContentList();
  w.zip_installer.clear();
  if (w.mode == Mode::Mime) {
    if (ContentFollowUps().list_mail) ContentFollowUps().list_mail(hwnd, w.content.zip);
    return;
  }
  panes::ReadZipDirectory(hwnd, w.content.zip, w.zips.folder, IDC_CONTENTLIST, style, &w.zip_installer, "", Hooks());
}

void ShowZipRowInfo(HWND hwnd, const std::string& row) {
  std::string line = InfoLineFor(JoinPath(Main().zips.folder, row));
  if (!line.empty()) ShowRowInfo(hwnd, row, line);
  ShowFileDescription(hwnd, row);
}

void OnZipListSelection(HWND hwnd) {
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  // While a listing or a job runs only the info lines follow the click.
  if (Busy().busy || ListingInProgress()) {
    std::vector<const panes::PaneRow*> rows = SelectedSideRows(hwnd, IDC_ZIPLIST);
    if (!rows.empty() && rows.front()->kind == panes::RowKind::File) ShowZipRowInfo(hwnd, rows.front()->name);
    return;
  }
  // A new click cancels any open still waiting on the timer.
  Main().pending_zip.clear();
  KillTimer(hwnd, IDT_OPENPENDINGZIP);
  const panes::PaneRow* caret_row = CaretZipRow(zips);
  if (!caret_row || caret_row->kind != panes::RowKind::File) return;
  const std::string row = caret_row->name;
  const MainWindow& w = Main();
  if (w.mode == Mode::Zip || w.mode == Mode::Mime) {
    // One zip at a time: the click deselects the others.
    SendDlgItemMessageA(hwnd, IDC_CONTENTLIST, LB_SETSEL, FALSE, -1);
    LRESULT caret = SendMessageA(zips, LB_GETCARETINDEX, 0, 0);
    int count = int(SendMessageA(zips, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (i != caret && SendMessageA(zips, LB_GETSEL, i, 0) > 0) SendMessageA(zips, LB_SETSEL, FALSE, i);
  }
  ShowZipRowInfo(hwnd, row);
  // Zips open in zip mode (and the container view); in mime mode a mail or news file opens.
  if (w.mode == Mode::Mime) {
    if (!App().full_view) return;
  } else {
    // Outside mime mode only zip names open, and outside zip mode only while the container view is
    // off.
    if (!IsZipName(row)) return;
    if (w.mode != Mode::Zip && App().full_view) return;
  }
  // The open waits 500 ms. Each new click replaces the pending name and restarts the timer, so a
  // quick run of clicks opens only the last zip.
  Main().pending_zip = row;
  SetTimer(hwnd, IDT_OPENPENDINGZIP, 500, nullptr);
}

void OpenPendingZip(HWND hwnd) {
  KillTimer(hwnd, IDT_OPENPENDINGZIP);
  if (Main().pending_zip.empty()) return;
  // A listing that is still running finishes first.
  if (ListingInProgress()) {
    // Tries again every 200 ms until the running listing ends.
    SetTimer(hwnd, IDT_OPENPENDINGZIP, 200, nullptr);
    return;
  }
  // The name is moved out and the member cleared, so the member is empty before the open starts.
  std::string zip = std::move(Main().pending_zip);
  Main().pending_zip.clear();
  OpenZipInContentList(hwnd, zip);
}

// Ignored without an open zip or during a listing. Otherwise the caret row goes to the mail hook
// in mime mode, or to SelectContentRow with the folder inside the zip.
void OnContentListSelection(HWND hwnd) {
  MainWindow& w = Main();
  if (w.content.zip.empty() || ListingInProgress()) return;
  ListingScope listing;
  HWND list = GetDlgItem(hwnd, IDC_CONTENTLIST);
  LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  if (caret < 0) return;
  if (w.mode == Mode::Mime) {
    if (ContentFollowUps().mail_row_chosen) ContentFollowUps().mail_row_chosen(hwnd, int(caret));
    return;
  }
  panes::SelectContentRow(hwnd, int(caret), Main().content.folder, w.content.zip, w.zips.folder, 0, Hooks());
}

}  // namespace vp
