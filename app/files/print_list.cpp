// "Print file list": the working folder's rows on the default printer of the user profile, drawn
// page by page through the printer escapes.
#include <windows.h>

#include <string>
#include <vector>

#include "app/files/files.h"
#include "app/listing/listing.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_fs_win.h"
#include "fileops/print_plan.h"
#include "platform/win32/handles.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

// The profile keeps the entry in a buffer of 128 characters.
constexpr size_t kDeviceEntryMax = 127;

PrinterDC OpenDefaultPrinter() {
  std::string entry = SystemSettingText("windows", "device");
  if (entry.size() > kDeviceEntryMax) entry.resize(kDeviceEntryMax);
  PrinterEntry p = ParsePrinterEntry(entry);
  // An empty device name is no printer (the entry's default is ",,,").
  if (p.device.empty()) return PrinterDC();
  return PrinterDC(CreateDCA(p.driver.c_str(), p.device.c_str(), p.port.c_str(), nullptr));
}

// Draws the pages as one print job; false (the job abandoned) when the printer refuses a step.
bool DrawPages(HDC dc, const std::vector<PrintedPage>& pages) {
  static const char kDocName[] = "printing";
  if (Escape(dc, STARTDOC, int(sizeof kDocName - 1), kDocName, nullptr) <= 0) return false;
  for (const PrintedPage& page : pages) {
    for (const PlacedText& t : page)
      if (!t.text.empty()) TextOutA(dc, t.x, t.y, t.text.c_str(), int(t.text.size()));
    if (Escape(dc, NEWFRAME, 0, nullptr, nullptr) <= 0) {
      Escape(dc, ABORTDOC, 0, nullptr, nullptr);
      return false;
    }
  }
  return Escape(dc, ENDDOC, 0, nullptr, nullptr) > 0;
}

std::vector<PrintLine> FileListLines(const std::string& folder) {
  PrintSources sources;
  sources.detail_row = [&](const TypedRow& row) { return DescribeFile(WinDisk(), folder, row.name); };
  sources.recorded_kb = [](const TypedRow& row) { return ProfileText("vpwsizes.ini", "Sizes", row.name, "", 128); };
  return PrintLines(SidePane(IDC_FILELIST).rows, sources);
}

}  // namespace

void OnPrintFileList(HWND hwnd, int, int) {
  MainWindow& w = Main();
  // Every file is printed with its size: the size view shows all files and records folder sizes.
  if (FolderSizeMode() == SizeView::Off) {
    SetFolderSizeMode(hwnd, SizeView::Sizes);
    w.current_file_row = -1;
    FillList(hwnd, IDC_FILELIST, w.files.folder, "*.*");
  }
  SetDlgItemTextA(hwnd, IDC_INFO2, "Printing...");
  UpdateWindow(GetDlgItem(hwnd, IDC_INFO2));
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (PrinterDC dc = OpenDefaultPrinter()) {
    SIZE o{};
    GetTextExtentPoint32A(dc.get(), "O", 1, &o);
    if (!DrawPages(dc.get(), PlanPrintedPages(w.files.folder, FileListLines(w.files.folder), int(o.cx), int(o.cy))))
      ShowMessage("Printing the file list failed: the printer did not take the job.", "Velopak", kMsgIconExclamation);
  } else {
    ShowMessage("Unable to access printer", "Velopak");
  }
  SetCursor(previous ? previous : LoadCursor(nullptr, IDC_ARROW));
  SetDlgItemTextA(hwnd, IDC_INFO2, "");
}

}  // namespace vp
