// The zip on show: one record, in the content pane.
#include <windows.h>

#include "app/shell/main_window.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {

void SetShownZip(const std::string& zip) {
  MainWindow& w = Main();
  WriteSetting("zipfile", zip);
  if (w.content.zip == zip) return;
  // The rows of another zip never stand for this one.
  w.content = {};
  w.content.zip = zip;
  if (w.hwnd) SendDlgItemMessageA(w.hwnd, IDC_CONTENTLIST, LB_RESETCONTENT, 0, 0);
}

}  // namespace vp
