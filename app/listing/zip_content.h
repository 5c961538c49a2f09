#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace vp {

// What the content list hands to other features; the window wires them.
struct ContentHooks {
  std::function<void(HWND hwnd, const std::string& mail)> list_mail;  // mime mode: a mail's attachments
  std::function<void(HWND hwnd, int row)> mail_row_chosen;            // mime mode: an attachment clicked
  std::function<void(HWND hwnd, const std::string& installer)> zip_listed;  // a zip was read at its top
};
ContentHooks& ContentFollowUps();

// Opens `zip` of the zip folder in the content list: the zip becomes the open zip, the content
// list is shown and the zip's top folder is listed.
void OpenZipInContentList(HWND hwnd, const std::string& zip);
// The zip the content list shows ("" when none); a zip clicked a moment ago is opened first, so
// that what the jobs act on is what the user sees.
std::string ShownZip(HWND hwnd);
// Selects the row of `zip` in the zip list and no other.
void SelectOnlyZipRow(HWND hwnd, const std::string& zip);
// A click in the zip list: a zip row is opened shortly after (timer 101), so a double click or a
// range selection does not read the zip twice.
void OnZipListSelection(HWND hwnd);
void OpenPendingZip(HWND hwnd);
// A click in the content list: a folder row moves inside the zip, a file row shows its details.
void OnContentListSelection(HWND hwnd);
// The open zip's current folder (empty at its top level).
std::string& DirInZip();
// Reads the open zip again into the content list with listing style `style`.
void ReadOpenZip(HWND hwnd, char style);

}  // namespace vp
