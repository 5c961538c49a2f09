// Fonts of the main window from [Paths] FaceName, FontSize, FontStyle and useSysFont, the item
// heights of the lists and the font commands of the View menu.
#include <windows.h>

#include "app/model/shell_model.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/window/window.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

HFONT MakeFont(int height, int weight) {
  // Without a face name the swiss family's classic face keeps the texts inside their controls.
  std::string face = SettingText("FaceName");
  if (face.empty()) face = "MS Sans Serif";
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, face.c_str());
}

void SetFont(HWND hwnd, std::initializer_list<int> ids, const GdiObject& font) {
  for (int id : ids)
    if (HWND item = GetDlgItem(hwnd, id)) SendMessageA(item, WM_SETFONT, WPARAM(font.get()), FALSE);
}

}  // namespace

void BuildFonts(HWND hwnd) {
  MainWindow& w = Main();
  w.font_size = SettingInt("FontSize");
  w.font_weight = SettingInt("FontStyle");
  w.system_font = SettingInt("useSysFont") == 1;
  if (!w.system_font) {
    w.caption_font.reset(MakeFont(w.font_size, 700));
    w.main_font.reset(MakeFont(w.font_size, w.font_weight));
    w.small_font.reset(MakeFont(w.font_size - 3, w.font_weight));
    SetFont(hwnd, {IDC_ZIPCAPTION, IDC_FILESCAPTION}, w.caption_font);
    SetFont(hwnd,
            {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST, IDC_WORKPATH, IDC_ZIPPATH, IDC_INFO1, IDC_INFO2, IDC_NEW},
            w.main_font);
    SetFont(hwnd, {IDC_SYNCUPD, 143, IDC_INVERT, IDC_FILTER, IDC_SIZES, IDC_DATES, IDC_MODE}, w.small_font);
    if (!App().full_view) {
      w.info_font.reset(MakeFont(w.font_size - 1, w.font_weight));
      SetFont(hwnd, {IDC_INFO1, IDC_INFO2}, w.info_font);
    }
  } else {
    w.caption_font.reset();
    w.main_font.reset();
    w.small_font.reset();
    w.info_font.reset();
  }
  for (int id : {IDC_FILELIST, IDC_ZIPLIST, IDC_CONTENTLIST})
    SendDlgItemMessageA(hwnd, id, LB_SETITEMHEIGHT, 0, ItemHeight(w.font_size));
  SendDlgItemMessageA(hwnd, IDC_FILELIST, LB_SETCOLUMNWIDTH, FileColumnWidth(w.font_size), 0);
  CheckMenuId(hwnd, IDM_BOLD, w.font_weight == 600);
  CheckMenuId(hwnd, IDM_SYSFONT, w.system_font);
}

void OnFontCommand(HWND hwnd, int id) {
  MainWindow& w = Main();
  if (id == IDM_SYSFONT) {
    WriteSetting("useSysFont", SettingInt("useSysFont") == 1 ? "0" : "1");
    // Rebuilt in the full-controls view: the view loop flips the flag back.
    App().full_view = false;
    EndDialog(hwnd, 1);
    return;
  }
  FontChoice next = ApplyFontCommand(id, {w.font_size, w.font_weight}, DefaultFontSize());
  WriteSettingInt("FontSize", next.size);
  WriteSettingInt("FontStyle", next.weight);
  EraseSetting("useSysFont");
  BuildFonts(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    InvalidateRect(child, nullptr, TRUE);
}

}  // namespace vp
