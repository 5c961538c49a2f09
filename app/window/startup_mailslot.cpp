// Single-instance hand-off: later instances write their command line into the start-up mailslot;
// the first instance reads it from the main window's timer and selects the named files.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/win32/message_box.h"
#include "resources/resource_ids.h"

namespace vp {

bool HandOffToRunningInstance(const std::string& command_line) {
  AppState& app = App();
  FileHandle slot(CreateMailslotA(kMailslotName, 0, MAILSLOT_WAIT_FOREVER, nullptr));
  if (slot) {
    app.mailslot = std::move(slot);  // first instance: serve the others
    return false;
  }
  // Several files opened together start several clients at once: they share the write side, and
  // one that still meets another's open handle waits a moment instead of losing its file.
  FileHandle file;
  for (int attempt = 0; attempt < 40; ++attempt) {
    file.reset(CreateFileA(kMailslotName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(50);
  }
  if (!file) {
    ShowSystemError("no IPC handle, reselect file ", command_line);
    return false;
  }
  DWORD written = 0;
  BOOL ok = WriteFile(file.get(), command_line.c_str(), DWORD(command_line.size() + 1), &written, nullptr);
  DWORD error = GetLastError();
  file.reset();
  if (!ok) ShowSystemError("unable to write IPC message, reselect file ", command_line, error);
  return true;
}

void CloseStartupMailslot() {
  App().mailslot.reset();
}

// One poll: reads every waiting message (the platform's message count is not trusted; the loop
// runs until no next message is reported).  Returns after re-arming the timer, or closes the
// mailslot for good after an error.
void PollStartupMailslot(HWND hwnd) {
  AppState& app = App();
  if (!app.mailslot) return;
  HWND list = GetDlgItem(hwnd, IDC_FILELIST);
  for (;;) {
    DWORD next = 0, count = 0;
    if (!GetMailslotInfo(app.mailslot.get(), nullptr, &next, &count, nullptr)) {
      ShowSystemError("could not get IPC mailslot info", "");
      CloseStartupMailslot();
      return;
    }
    if (next == MAILSLOT_NO_MESSAGE) break;
    // The message is read whole, whatever its length in bytes.
    std::vector<char> buf(size_t(next) + 1, '\0');
    DWORD got = 0;
    if (!ReadFile(app.mailslot.get(), buf.data(), next, &got, nullptr)) {
      ShowSystemError("error getting multiple file names", "");
      CloseStartupMailslot();
      return;
    }
    std::string message(buf.data(), strnlen(buf.data(), got));
    std::string name = NameOf(message);
    if (!name.empty() && name.back() == '"') name.pop_back();
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    LRESULT index = FindNamedRow(list, name);
    if (index == LB_ERR) {
      ShowMessage(name, "Problem finding file:", kMsgOk);
      CloseStartupMailslot();
      return;
    }
    if (GetWindowLongA(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
      SendMessageA(list, LB_SETSEL, TRUE, index);
    else
      SendMessageA(list, LB_SETCURSEL, index, 0);
    SendMessageA(list, LB_SETCARETINDEX, index, FALSE);
  }
  SetTimer(hwnd, IDT_POLLMAILSLOT, 500, nullptr);
}

}  // namespace vp
