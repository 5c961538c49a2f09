// Saves pictures of the main window for people: both views in every mode, as BMP files in the
// folder given as the first argument (scripts/screenshots.sh turns them into PNG files).
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace {

// Copies the screen area under the window's rectangle, including anything lying over it, into a
// 24-bit bottom-up DIB and writes it out as a BMP file; returns false only when the file cannot be
// opened.
bool SaveWindowBitmap(HWND window, const std::string& path) {
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // The bitmap is taken out of the memory DC before GetDIBits, which requires the bitmap not to be
  // selected into a DC.
  SelectObject(mem, old);
  // A positive height asks for rows bottom-up, the order BMP files store them; 24-bit BI_RGB has
  // no palette, so the pixels follow the two headers directly.
  BITMAPINFOHEADER info{sizeof info, w, h, 1, 24, BI_RGB};
  // Each row is padded to a multiple of 4 bytes: a 101-pixel-wide window gives 303 bytes, rounded
  // up to 304.
  int stride = (w * 3 + 3) & ~3;
  std::string pixels(size_t(stride) * h, '\0');
  GetDIBits(mem, bitmap, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // 0x4D42 is the BMP "BM" signature; the size field counts both headers plus the pixels, and the
  // last field is the offset where the pixels start.
  BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof info + pixels.size()), 0, 0,
                        DWORD(sizeof(BITMAPFILEHEADER) + sizeof info)};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  std::fwrite(pixels.data(), 1, pixels.size(), f);
  std::fclose(f);
  return true;
}

// Fills the zip folder with a subfolder, four zips and two other files, and the working folder
// with two subfolders and files of ten different extensions.
void Populate(const vpt::Sandbox& box) {
  box.MakeFolder("zips");
  box.MakeFolder("zips\\archive");
  for (const char* name : {"backup-2024.zip", "photos.zip", "project.zip", "letters.zip", "mailbox.mim", "notes.txt"})
    box.WriteFile(std::string("zips\\") + name);
  box.MakeFolder("work\\docs");
  box.MakeFolder("work\\images");
  for (const char* name : {"readme.txt", "report.doc", "budget.xls", "photo.bmp", "setup.exe", "movie.avi", "video.001",
                           "index.html", "song.wav", "tools.dll"})
    box.WriteFile(std::string("work\\") + name);
}

// The sync dialog of a zip against its working folder, where each side has files the other lacks.
bool SaveSyncDialog(const std::string& out) {
  vpt::Sandbox box("shots-sync");
  box.MakeFolder("zips");
  for (const char* name : {"readme.txt", "report.doc", "budget.xls", "plan.txt", "notes.txt"})
    box.WriteFile(std::string("work\\") + name, name);
  // The zip gets four files; then plan.txt leaves the folder and two files join it, so the zip
  // holds plan.txt the folder lacks, and the folder holds notes.txt, minutes.doc and schedule.xls
  // the zip lacks.
  if (!vpt::MakeZip(box.Work(), "-q " + box.Path("zips\\project.zip") + " readme.txt report.doc budget.xls plan.txt"))
    return false;
  DeleteFileA(box.Path("work\\plan.txt").c_str());
  for (const char* name : {"minutes.doc", "schedule.xls"}) box.WriteFile(std::string("work\\") + name, name);
  box.RememberFolders(box.Path("zips"), box.Work());
  // The zip's partner folder, as an earlier sync would have recorded it.
  std::ofstream(box.Path("profile\\vpwdirs.ini"), std::ios::binary)
      << "[work_from_zip]\r\nproject.zip=" << box.Work() << "\r\n";
  vpt::Velopak app(box);
  if (!app.Start() || !app.WaitMainWindow()) return false;
  app.Select(IDC_ZIPLIST, {"project.zip"});
  // The selection-change notification is posted so the main window loads the zip's contents; the
  // next wait lasts until the content list has rows.
  PostMessageA(app.Main(), WM_COMMAND, MAKEWPARAM(IDC_ZIPLIST, LBN_SELCHANGE), LPARAM(app.Control(IDC_ZIPLIST)));
  vpt::WaitFor([&] { return !app.ListItems(IDC_CONTENTLIST).empty(); });
  app.Command(IDC_SYNCUPD);
  HWND dlg = nullptr;
  // Each attempt looks once, with a zero timeout, and a dialog with this title counts only once
  // its OK button reads "OK".
  vpt::WaitFor([&] {
    auto d = app.WaitDialog("project.zip - possible added files...", std::chrono::milliseconds(0));
    if (d && vpt::DialogItemText(d->hwnd, IDOK) == "OK") dlg = d->hwnd;
    return dlg != nullptr;
  });
  bool saved = false;
  // When the dialog never appears, each dialog of the process is printed with its text, and the
  // function still closes the program and returns false.
  if (!dlg)
    for (HWND d : vpt::DialogsOf(app.Pid())) std::fprintf(stderr, "screenshots: a dialog \"%s\" instead: %s\n", vpt::WindowText(d).c_str(), vpt::ReadMessageBox(d).text.c_str());
  if (dlg) {
    // Selects row 0 of the right-hand list of new files so the picture shows a selection.
    SendDlgItemMessageA(dlg, IDC_SYNC_NEWRIGHT, LB_SETSEL, TRUE, 0);
    // A predicate that never holds turns WaitFor into a fixed pause of its timeout.
    vpt::WaitFor([] { return false; }, std::chrono::milliseconds(500));
    saved = SaveWindowBitmap(dlg, out + "\\sync-dialog.bmp");
    PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  }
  app.CloseAndWait();
  return saved;
}

// The Find dialog with the files found by a part of their name.
bool SaveFindDialog(const std::string& out) {
  vpt::Sandbox box("shots-find");
  Populate(box);
  box.RememberFolders(box.Path("zips"), box.Work());
  vpt::Velopak app(box);
  if (!app.Start() || !app.WaitMainWindow()) return false;
  app.Command(IDM_FIND);
  auto dlg = app.WaitDialog("Find...");
  bool saved = false;
  if (dlg) {
    SetDlgItemTextA(dlg->hwnd, IDC_FIND_PATH, box.Work().c_str());
    // The name part "re" matches readme.txt and report.doc, which satisfies the wait below for at
    // least two results.
    SetDlgItemTextA(dlg->hwnd, IDC_FIND_NAME, "re");
    PostMessageA(dlg->hwnd, WM_COMMAND, IDOK, 0);
    vpt::WaitFor([&] { return SendDlgItemMessageA(dlg->hwnd, IDC_FIND_RESULTS, LB_GETCOUNT, 0, 0) >= 2; });
    vpt::WaitFor([] { return false; }, std::chrono::milliseconds(700));
    saved = SaveWindowBitmap(dlg->hwnd, out + "\\find-dialog.bmp");
    PostMessageA(dlg->hwnd, WM_CLOSE, 0, 0);
    // The dialog must be gone before CloseAndWait closes the program.
    vpt::WaitFor([&] { return !IsWindow(dlg->hwnd); });
  }
  app.CloseAndWait();
  return saved;
}

// The lock dialog on a file of the working folder.
bool SaveLockDialog(const std::string& out) {
  vpt::Sandbox box("shots-lock");
  Populate(box);
  box.RememberFolders(box.Path("zips"), box.Work());
  vpt::Velopak app(box);
  if (!app.Start() || !app.WaitMainWindow()) return false;
  app.Select(IDC_FILELIST, {"budget.xls"});
  app.Command(IDC_KEY);
  auto dlg = app.WaitDialog("V-Key: Convenient High-Entropy File Privacy");
  bool saved = false;
  if (dlg) {
    vpt::WaitFor([] { return false; }, std::chrono::milliseconds(700));
    saved = SaveWindowBitmap(dlg->hwnd, out + "\\lock-dialog.bmp");
    PostMessageA(dlg->hwnd, WM_COMMAND, IDCANCEL, 0);
    vpt::WaitFor([&] { return !IsWindow(dlg->hwnd); });
  }
  app.CloseAndWait();
  return saved;
}

}  // namespace

// Exits with 2 on a missing argument, 1 at once if the program does not start, 1 if any picture
// failed, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screenshots <output folder>\n");
    return 2;
  }
  std::string out = argv[1];
  const char* modes[] = {"zip", "compress", "copy", "split", "mime"};
  int failures = 0;
  // Each view gets a fresh sandbox, with the View setting written before start: 0 gives the
  // full-*.bmp files, 1 the container-*.bmp ones.
  for (int view = 0; view < 2; ++view) {
    vpt::Sandbox box("shots");
    Populate(box);
    box.RememberFolders(box.Path("zips"), box.Work());
    box.WriteSetting("Paths", "View", view == 0 ? "0" : "1");
    vpt::Velopak app(box);
    if (!app.Start() || !app.WaitMainWindow()) {
      std::fprintf(stderr, "screenshots: velopak did not start\n");
      return 1;
    }
    // Moves the window to 40,40 without resizing it, keeping it on top so the screen copy shows
    // the window itself.
    SetWindowPos(app.Main(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    for (int mode = 0; mode < 5; ++mode) {
      // Mode i sends IDM_MODE_ZIP + i and names its file modes[i]; for example, view 1 with mode 3
      // gives container-split.bmp.
      app.SendCommand(IDM_MODE_ZIP + mode);
      // Let the window repaint and the context buttons settle.
      vpt::WaitFor([] { return false; }, std::chrono::milliseconds(700));
      std::string path = out + "\\" + (view == 0 ? "full-" : "container-") + modes[mode] + ".bmp";
      if (!SaveWindowBitmap(app.Main(), path)) ++failures;
    }
    app.CloseAndWait();
  }
  struct Dialog {
    const char* name;
    bool (*save)(const std::string&);
  };
  // Each dialog runs in its own sandbox and program; a failure is named and counted, and the rest
  // still run.
  for (const Dialog& d :
       {Dialog{"sync", SaveSyncDialog}, Dialog{"find", SaveFindDialog}, Dialog{"lock", SaveLockDialog}})
    if (!d.save(out)) {
      std::fprintf(stderr, "screenshots: the %s dialog was not saved\n", d.name);
      ++failures;
    }
  return failures ? 1 : 0;
}
