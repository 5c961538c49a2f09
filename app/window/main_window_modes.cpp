// The five modes: centre-button bitmaps, zip-name filter, content list, menu checks; the mime
// switch and the context buttons 181-183.
#include <windows.h>

#include "app/listing/listing.h"
#include "app/model/shell_model.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/flat_buttons.h"
#include "app/window/window.h"
#include "core/messages.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

void ClearZipSelection(HWND hwnd) {
  // An index of -1 removes the selection from every row of the zip list.
  SendDlgItemMessageA(hwnd, IDC_ZIPLIST, LB_SETSEL, FALSE, -1);
}

// Selects the open zip's row again after the zip side has been relisted; does nothing when no zip
// is open or the content list is hidden.
void ReselectOpenZip(HWND hwnd) {
  const std::string& zip = Main().content.zip;
  if (zip.empty() || Main().content_hidden) return;
  HWND list = GetDlgItem(hwnd, IDC_ZIPLIST);
  LRESULT i = FindNamedRow(list, zip);
  if (i != LB_ERR) SendMessageA(list, LB_SETSEL, TRUE, i);
}

}  // namespace

void CheckModeMenu(HWND hwnd, Mode mode) {
  // Checks only the menu item of the given mode and clears all the others.
  for (int i = 0; i < kModeCount; ++i) CheckMenuId(hwnd, ModeAt(i).menu_id, i == static_cast<int>(mode));
}

void ApplyMode(HWND hwnd, Mode mode, bool from_selector) {
  MainWindow& w = Main();
  AppState& app = App();
  // A choice from the selector is stored, but Zip mode always overwrites the stored value with
  // "0".
  if (from_selector) WriteSettingInt("lastmode", static_cast<int>(mode));
  if (mode == Mode::Zip) WriteSetting("lastmode", "0");
  const ModeInfo& m = ModeAt(mode);
  w.mode = mode;
  w.split = mode == Mode::Split;
  SendDlgItemMessageA(hwnd, IDC_MODE, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
  if (app.full_view) {
    ChangeBtn(app.instance, hwnd, IDC_ZIP, m.bitmap_206);
    ChangeBtn(app.instance, hwnd, IDC_UNZIP, m.bitmap_207);
  }
  app.zip_filter = ZipFilterFor(mode, app.full_view);
  // The content list is shown or hidden before the zip side is relisted, so ReselectOpenZip sees
  // the new hidden state.
  switch (m.content) {
    case ContentAction::Show:
      ClearZipSelection(hwnd);
      ShowContentList();
      break;
    case ContentAction::Hide:
      HideContentList();
      break;
    case ContentAction::Unchanged:
      break;
  }
  CheckModeMenu(hwnd, mode);
  // Mime mode goes on to MimeSwitch, which clears split again and shows the content list.
  if (mode == Mode::Mime) MimeSwitch(hwnd);
  // Before initialisation the lists are not built yet, so only the state and controls change.
  if (w.initialised) {
    ListZipSide();
    ReselectOpenZip(hwnd);
  }
}

void MimeSwitch(HWND hwnd) {
  MainWindow& w = Main();
  w.mode = Mode::Mime;
  SendDlgItemMessageA(hwnd, IDC_MODE, CB_SETCURSEL, static_cast<WPARAM>(Mode::Mime), 0);
  ClearZipSelection(hwnd);
  w.split = false;
  ShowContentList();
}

// Stores the current mode as the default and confirms this with a message.
void OnModeDefault(HWND hwnd) {
  WriteSettingInt("mode", static_cast<int>(Main().mode));
  ShowMessage(DefaultModeMessage(Main().mode), "Velopak", kMsgIconInformation);
}

// Works only in full view. The name passed on is that of the first selected row, and only if it is
// a file; selected folder or other rows leave it empty.
void UpdateContextButtons(HWND hwnd) {
  MainWindow& w = Main();
  if (!App().full_view) return;
  HWND files = GetDlgItem(hwnd, IDC_FILELIST);
  HWND zips = GetDlgItem(hwnd, IDC_ZIPLIST);
  std::string first;
  int file_count = int(SendMessageA(files, LB_GETSELCOUNT, 0, 0));
  if (file_count > 0) {
    int index = -1;
    // Asking for one item returns just the first selected index.
    SendMessageA(files, LB_GETSELITEMS, 1, LPARAM(&index));
    const panes::PaneRow* row = index >= 0 ? SideRowAt(files, index) : nullptr;
    if (row && row->kind == panes::RowKind::File) first = row->name;
  }
  bool zip_selected = SendMessageA(zips, LB_GETSELCOUNT, 0, 0) > 0;
  ContextButtons c = DecideContextButtons(first, zip_selected, file_count > 0, w.mail_available);
  // The three buttons are changed only when the command of button 181 changes, so the bitmaps of
  // 182 and 183 are updated only along with it.
  if (c.command_181 == w.context_command) return;
  w.context_command = c.command_181;
  HINSTANCE instance = App().instance;
  ChangeBtn(instance, hwnd, IDC_MULTI, c.bitmap_181);
  AltBtnID(IDC_MULTI, c.command_181);
  ChangeBtn(instance, hwnd, IDC_SEND, c.bitmap_182);
  ChangeBtn(instance, hwnd, IDC_KEY, c.bitmap_183);
  AltBtnID(IDC_KEY, c.command_183);
}

}  // namespace vp
