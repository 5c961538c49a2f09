#pragma once
// Starting files with the programs their types name, the "Run with" and "New" submenus of the
// lists' popups, double-click opening, and web pages opened through a redirect page.
#include <windows.h>

#include <functional>
#include <string>

namespace vp {

// The addresses the program opens for the user (it never fetches them itself).
inline constexpr const char* kUpdatePage = "https://velopak.org/update";
inline constexpr const char* kMenuToolPage = "https://velopak.org/menuwarden";
inline constexpr const char* kGrepsterPage = "https://velopak.org/grepster";
inline constexpr const char* kProductVersion = "5.00";

// Starts `path` with `command` (a command template of the file-type registry), or with the
// template its type names when `command` is empty; messages and the Open With fall-back on failure.
void LaunchFile(HWND hwnd, const std::string& path, const std::string& command = {});
// Fills a "Run with" submenu for a row named `name` with the verbs of its type (at most 20), ids
// from `base` on.
void BuildRunWithMenu(HMENU menu, const std::string& name, bool folder, int base);
// 1 when a browser was started for `address` (http, https or ftp only).
int OpenWebPage(HWND hwnd, const std::string& address);
// Double click on a file of the file list (or the zip list): its program, a folder, a shortcut.
void OpenListFile(HWND hwnd, int list_id);

// "Run with" on an entry of the content list: extracts the entry (its whole path in the zip) to a
// temporary copy and starts it with the command template.  The window wires the job that does it.
std::function<void(HWND hwnd, const std::string& entry, const std::string& command)>& EntryViewer();

// Commands 128, 254, 255, 280, 299, 300-329, 350-399 and 198.
void OnLaunchCommand(HWND hwnd, int id, int code);

}  // namespace vp
