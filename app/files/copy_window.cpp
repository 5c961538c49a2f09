// The copy engine in the main window: the progress dialog PROGBAR (`BarProc`), the overwrite
// dialog OVERDLG, the busy state and the message pump between blocks and files.
#include <windows.h>

#include <memory>
#include <string>

#include "app/files/files.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "core/text.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_fs_win.h"
#include "platform/win32/handles.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

// State of one progress dialog, owned by the dialog (created on WM_INITDIALOG, freed on
// WM_NCDESTROY).
struct BarData {
  // The frame control's rectangle in the dialog's client coordinates, so DrawBar paints over that
  // control.
  RECT frame{};
  GdiObject brush;
  // The last values from IDC_BAR_SETPOS; while max is 0 the bar stays empty.
  int pos = 0, max = 0;
  bool drawn = false;
};

void DrawBar(HWND dlg, HDC dc, BarData& d) {
  RECT r = d.frame;
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&r, -1, -1);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (d.max > 0 && d.pos > 0) {
    RECT fill = r;
    // pos is capped at max, and MulDiv rounds the result; e.g. an interior 198 pixels wide with
    // pos 3 and max 4 fills 149 pixels.
    fill.right = r.left + MulDiv(r.right - r.left, d.pos > d.max ? d.max : d.pos, d.max);
    FillRect(dc, &fill, HBRUSH(d.brush.get()));
  }
  d.drawn = true;
  (void)dlg;
}

// Does nothing once the dialog is gone: after Cancel, WM_DESTROY has cleared Busy().progress.
void SetText(int id, const std::string& text) {
  if (Busy().progress) SetDlgItemTextA(Busy().progress, id, text.c_str());
}

void CloseProgress() {
  HWND& bar = Busy().progress;
  if (bar) DestroyWindow(bar);
  bar = nullptr;
}

OverwriteAnswer AskOverwrite(HWND hwnd, const std::string& text) {
  GenDlgParams& p = GenParams();
  // GenParams is shared by the general dialogs, so it is cleared before this one's title is set.
  p = {};
  p.title = text;
  switch (RunGenDialog(App().instance, "OVERDLG", hwnd)) {
    case IDOK:
      return OverwriteAnswer::Yes;
    case IDC_OVER_YESTOALL:
      return OverwriteAnswer::YesToAll;
    case IDC_OVER_NO:
      return OverwriteAnswer::No;
    // Closing the dialog any other way, such as with Escape, counts as Cancel.
    default:
      return OverwriteAnswer::Cancel;
  }
}

}  // namespace

INT_PTR CALLBACK BarProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // This is null for messages that arrive before WM_INITDIALOG and after WM_NCDESTROY, hence the
  // checks on d below.
  auto* d = reinterpret_cast<BarData*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      d = new BarData;
      SetWindowLongPtrA(dlg, DWLP_USER, LONG_PTR(d));
      if (HWND frame = GetDlgItem(dlg, IDC_BAR_FRAME)) {
        GetWindowRect(frame, &d->frame);
        // GetWindowRect gives screen coordinates; mapping both corners makes them relative to the
        // dialog.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&d->frame), 2);
      }
      d->brush.reset(CreateSolidBrush(0x00FF0000));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_BAR_SETPOS && d) {
        // Position and maximum travel packed in one LPARAM, so each is limited to 16 bits.
        d->pos = LOWORD(lp);
        d->max = HIWORD(lp);
        // Drawn straight away through a window DC rather than by invalidating, so the bar moves
        // while the copy runs between message pumps.
        WindowDC dc(dlg);
        DrawBar(dlg, dc.get(), *d);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        // The main window's cancel raises the flag the running operation polls.
        SendMessageA(GetParent(dlg) ? GetParent(dlg) : Main().hwnd, WM_COMMAND, MAKEWPARAM(IDM_CANCEL, 0), 0);
        DestroyWindow(dlg);
        return TRUE;
      }
      return FALSE;
    case WM_PAINT: {
      PaintDC dc(dlg);
      if (d) DrawBar(dlg, dc.get(), *d);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return INT_PTR(OnDialogColour(HDC(wp), msg));
    case WM_CLOSE:
      DestroyWindow(dlg);
      return TRUE;
    case WM_DESTROY:
      if (d) d->brush.reset();
      // Cleared only when this dialog is the one recorded, so a newer progress dialog is left
      // alone.
      if (Busy().progress == dlg) Busy().progress = nullptr;
      return FALSE;
    case WM_NCDESTROY:
      delete d;
      // WM_NCDESTROY is the last message the dialog gets, so BarData is freed here and the stale
      // pointer is removed.
      SetWindowLongPtrA(dlg, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

bool ProgressDialogShown() {
  return Busy().progress != nullptr;
}

HWND ProgressDialog() {
  return Busy().progress;
}

void RunCopyGroup(HWND hwnd, const std::string& destination, const std::string& source, int list_id, bool move,
                  std::vector<FileItem> items) {
  CopySession s(WinDisk());
  // Each prompt is on only when its setting is exactly 1.
  s.over_prompt = SettingInt("OverPrompt") == 1;
  s.copy_prompt = SettingInt("CopyPrompt") == 1;
  // With no items given, the engine gathers the group itself through r.collect from the selection
  // of list_id.
  s.paste_or_drop = !items.empty();
  bool started = false;
  CopyHooks& h = s.hooks;
  h.cancel_requested = [] {
    // Pumping here lets a click on Cancel be handled and set Busy().cancel before the flag is
    // read.
    PumpMessages();
    return Busy().cancel;
  };
  h.started = [&](std::string_view, std::string_view total_items) {
    // Records that the busy state was entered, so the cleanup below runs only then.
    started = true;
    EnterBusy();
    Busy().progress = CreateDialogParamA(App().instance, "PROGBAR", hwnd, BarProc, 0);
    SetText(IDC_BAR_TITLE, "Copying:");
    SetText(IDC_BAR_COUNT, "0");
    SetText(IDC_BAR_TOTAL, std::string(total_items));
    if (Busy().progress) ShowWindow(Busy().progress, SW_SHOW);
  };
  h.item = [](std::string_view item) {
    SetText(IDC_BAR_ITEM, std::string(item));
    PumpMessages();
  };
  h.progress = [](const CopyProgress& p) {
    SetText(IDC_BAR_COUNT, std::to_string(p.files));
    SetText(IDC_BAR_KBYTES, WithThousands(p.done_k));
    HWND bar = Busy().progress;
    // The bar moves only once some kilobytes are done, unless the progress asks for it from the
    // start.
    if (bar && (p.bar_from_start || p.done_k > 0)) {
      BarPosition b = ScaleBar(p.done_k, p.total_k);
      SendMessageA(bar, WM_COMMAND, MAKEWPARAM(IDC_BAR_SETPOS, 0), MAKELPARAM(b.pos, b.max));
    }
  };
  h.ask_overwrite = [hwnd](const std::string& text) { return AskOverwrite(hwnd, text); };
  h.status = [hwnd](std::string_view text) { SetDlgItemTextA(hwnd, IDC_INFO1, std::string(text).c_str()); };
  h.finished = CloseProgress;

  CopyRequest r;
  r.destination = destination;
  r.source = source;
  r.items = std::move(items);
  r.collect = [hwnd, list_id] { return CollectGroup(hwnd, list_id, true); };
  r.move = move;
  CopyGroup(s, std::move(r));

  // Without the started hook, busy was never entered and no progress dialog exists, so nothing is
  // undone and neither side is listed again.
  if (!started) return;
  // CloseProgress checks for a null handle, so calling it after the finished hook does no harm.
  CloseProgress();
  if (Busy().busy) LeaveBusy();
  SetDlgItemTextA(hwnd, IDC_INFO1, "");
  ListZipSide();
  ListWorkingSide();
}

}  // namespace vp
