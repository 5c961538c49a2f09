// Pieces the whole-file commands share: their progress dialog, chunked copying with the window kept
// responsive, and finding and running the companion programs they use.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/files/files.h"
#include "app/jobs/jobs_internal.h"
#include "app/launch/launcher.h"
#include "app/parts/parts.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_engine.h"
#include "fileops/split_merge.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {

// Keeps a single progress dialog in the busy state's progress handle and sends text and bar
// updates to it; while none is open the setters do nothing, so callers may call them freely.
// AppendWithPump copies one handle to another in split-chunk pieces and pumps messages after each
// piece, so a Cancel click can set the busy flag, and it reports "read", "write" or "cancel".
// CompanionProgram, FindCompressTool, ShortPath, QuotedPair and RunAndWait let callers find a
// helper program, build its two-path parameters and wait for it while the window keeps answering.
// Opening a dialog first closes any earlier one.
void OpenPartsProgress(HWND hwnd, const std::string& action, const std::string& item) {
  ClosePartsProgress();
  // If the dialog cannot be made, the progress handle stays null and every setter becomes a no-op.
  HWND bar = CreateDialogParamA(App().instance, "PROGBAR", hwnd, BarProc, 0);
  Busy().progress = bar;
  if (!bar) return;
  SetDlgItemTextA(bar, IDC_BAR_TITLE, action.c_str());
  SetDlgItemTextA(bar, IDC_BAR_ITEM, item.c_str());
  SetDlgItemTextA(bar, IDC_BAR_COUNT, "");
  SetDlgItemTextA(bar, IDC_BAR_KBYTES, "0");
  ShowWindow(bar, SW_SHOW);
}

void SetPartsProgressText(int control, const std::string& text) {
  if (HWND bar = Busy().progress) SetDlgItemTextA(bar, control, text.c_str());
}

void SetPartsProgressBar(uint64_t done_kb, uint64_t total_kb) {
  HWND bar = Busy().progress;
  if (!bar) return;
  // MAKELPARAM keeps only 16 bits of each half, so the position and maximum come from ScaleBar
  // rather than the raw kilobyte counts.
  BarPosition b = ScaleBar(done_kb, total_kb);
  SendMessageA(bar, WM_COMMAND, MAKEWPARAM(IDC_BAR_SETPOS, 0), MAKELPARAM(b.pos, b.max));
}

void ClosePartsProgress() {
  // A reference, so the null written below clears the busy state's handle itself.
  HWND& bar = Busy().progress;
  if (bar) DestroyWindow(bar);
  bar = nullptr;
}

bool AppendWithPump(HANDLE from, HANDLE to, std::string& error, const std::function<void(uint64_t)>& progress) {
  std::vector<char> buffer(split::kChunk);
  uint64_t done = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
      error = "read";
      return false;
    }
    // A read of zero bytes is end of file and counts as success; an empty source returns true
    // before the cancel flag is checked.
    if (got == 0) return true;
    DWORD put = 0;
    if (!WriteFile(to, buffer.data(), got, &put, nullptr) || put != got) {
      error = "write";
      return false;
    }
    done += got;
    // Progress gets the bytes copied by this call only, not a running total across calls.
    if (progress) progress(done);
    PumpMessages();
    if (Busy().cancel) {
      error = "cancel";
      return false;
    }
  }
}

std::string CompanionProgram(const std::string& name) {
  // The program folder is tried before the "mydir" folder; an empty setting is skipped.
  for (const std::string& folder : {App().program_folder, SettingText("mydir")}) {
    if (folder.empty()) continue;
    std::string path = JoinPath(folder, name);
    if (FileExists(path)) return path;
  }
  return {};
}

std::string ShortPath(const std::string& path) {
  wchar_t out[MAX_PATH * 4];
  DWORD len = GetShortPathNameW(Wide(path).c_str(), out, DWORD(std::size(out)));
  // Zero means failure and a length at or past the buffer size means it did not fit; both give
  // back the path unchanged.
  if (len == 0 || len >= std::size(out)) return path;
  return Utf8(std::wstring_view(out, len));
}

std::string QuotedPair(const std::string& a, const std::string& b) {
  std::string s;
  s.reserve(a.size() + b.size() + 5);
  s += '"';
  s += a;
  s += "\" \"";
  s += b;
  s += '"';
  return s;
}

intptr_t RunAndWait(HWND hwnd, const std::string& program, const std::string& parameters, const std::string& folder,
                    DWORD& exit_code) {
  ProcessHandle process;
  const intptr_t result = jobs::StartProgram(hwnd, program, parameters, folder, process);
  exit_code = 0;
  // When nothing was started, or there is no process handle, the call returns at once with exit
  // code 0.
  if (result <= 32 || !process) return result;
  // The window stays responsive while the program runs.
  HANDLE h = process.get();
  for (;;) {
    // Wakes for the process ending or for any input; input is pumped, then the wait starts again.
    DWORD wait = MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) break;
    PumpMessages();
  }
  GetExitCodeProcess(process.get(), &exit_code);
  return result;
}

std::string FindCompressTool() {
  std::string path = CompanionProgram("compress.exe");
  if (!path.empty()) return path;
  char found[MAX_PATH];
  // With a null search path, SearchPathA uses the system's own search order.
  if (SearchPathA(nullptr, "compress.exe", nullptr, MAX_PATH, found, nullptr)) return found;
  return {};
}

void CompressToolMessage(HWND hwnd, intptr_t result, const std::string& tmp1) {
  int answer = ShowMessage(
      "COMPRESS.EXE must be in the Windows root folder or in Velopak's program folder.  It comes with Velopak and "
      "with most software development kits.\n\nIt can be downloaded from:\n" +
          std::string(kUpdatePage) + "\n\nDo you want to connect to this URL now?",
      "Execute Error: " + std::to_string(result), kMsgYesNo | kMsgIconStop);
  // The temporary file is deleted whatever the user answers.
  if (!tmp1.empty()) DeleteAnyFile(tmp1);
  if (answer == kAnswerYes) OpenWebPage(hwnd, kUpdatePage);
}

}  // namespace vp
