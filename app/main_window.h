#pragma once
#include <windows.h>

#include <string>

#include "platform/win32/handles.h"

namespace vp {

// State of the main window while it exists (rebuilt with the window).
struct MainWindow {
  HWND hwnd = nullptr;
  std::string workdir;
  std::string zipdir;
  std::string zipfile;  // zip open in the content list
  std::string file_filter = "*.*";
  bool content_hidden = false;
  int font_size = 17;
  GdiObject main_font;
};

MainWindow& Main();

void ListWorkingSide();
void ListZipSide();
void SetWorkingFolder(const std::string& folder);
void SetZipFolder(const std::string& folder);
void HideContentList();
void InterpretStartCommandLine();

}  // namespace vp
