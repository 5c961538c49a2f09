// UNC32.EXE, the self-expanding stub: its own file carries, after the program image, a
// run-parameter line and a bundle of files (compressed or not).  It expands the files into a
// folder, runs the program the line names, waits for it and removes the files again.
//   -d <folder>  expand into that folder without asking
//   -n           do not run the program
//   -k           keep the files: no delete question
#include <windows.h>
// after windows.h
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileops/szdd.h"
#include "fileops/wse_bundle.h"
#include "platform/win32/handles.h"
#include "platform/win32/command_tail.h"
#include "platform/win32/text.h"
#include "tools/unc/expanded_files_win.h"
#include "tools/unc/unc_ids.h"

namespace {

using namespace vp;

// Set from the command line. A parse problem is kept in error, and WinMain shows it.
struct Options {
  std::wstring folder;  // -d
  bool no_run = false;  // -n
  bool keep = false;    // -k
  std::string error;
};

// When there is no separator, npos + 1 wraps to 0 and the whole path is kept. "C:\x\setup.exe"
// gives "setup" when the extension is dropped. A leading dot (dot == 0) is never treated as an
// extension.
std::wstring BaseName(const std::wstring& path, bool drop_extension) {
  std::wstring base = path.substr(path.find_last_of(L"\\/") + 1);
  size_t dot = base.rfind(L'.');
  if (drop_extension && dot != std::wstring::npos && dot > 0) base.resize(dot);
  return base;
}

// The caption is this program's file name. The box has no owner, so MB_TASKMODAL and
// MB_SETFOREGROUND keep it in front.
int Message(const std::string& text, UINT flags = MB_OK | MB_ICONSTOP) {
  std::wstring caption = BaseName(ProgramPath(), false);
  return MessageBoxW(nullptr, Wide(text).c_str(), caption.c_str(), flags | MB_SETFOREGROUND | MB_TASKMODAL);
}

// Shows what went wrong; the exit code for it.
int Fail(const std::string& text) {
  Message(text);
  return 1;
}

// Options are accepted with either - or /. A later -d replaces an earlier one. Parsing goes on
// after an error, and only the last error message is kept.
Options ParseOptions() {
  Options o;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"-d" || a == L"/d") {
      if (i + 1 >= argc)
        o.error = "-d needs a folder.";
      else
        o.folder = argv[++i];
    } else if (a == L"-n" || a == L"/n") {
      o.no_run = true;
    } else if (a == L"-k" || a == L"/k") {
      o.keep = true;
    } else {
      o.error = "Unknown option " + Utf8(a) + ".  Options: -d <folder>, -n (do not run), -k (keep the files).";
    }
  }
  // CommandLineToArgvW allocates argv in one block, which LocalFree releases.
  LocalFree(argv);
  return o;
}

// Files of 2 GiB or more are refused. A read that returns zero bytes before the expected size is
// reached means the file shrank, and that fails as well.
bool ReadWholeFile(const std::wstring& path, std::string& out) {
  FileHandle h(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size;
  if (!h || !GetFileSizeEx(h.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  out.resize(size_t(size.QuadPart));
  size_t at = 0;
  while (at < out.size()) {
    DWORD n = 0;
    if (!ReadFile(h.get(), out.data() + at, DWORD(std::min<size_t>(out.size() - at, 1 << 20)), &n, nullptr) || !n)
      return false;
    at += n;
  }
  return true;
}

// The bundle carried by this program, expanded when it is compressed.  False with a message.
bool LoadBundle(std::string& bundle, std::string& run, std::string& error) {
  std::string self;
  if (!ReadWholeFile(ProgramPath(), self)) {
    error = "Cannot read " + Utf8(ProgramPath()) + ".";
    return false;
  }
  // The appended data starts where the program image ends. Nothing after that point means there is
  // nothing to expand.
  auto end = wse::PeImageEnd(self);
  auto appended = end && *end < self.size() ? wse::SplitAppended(std::string_view(self).substr(*end)) : std::nullopt;
  if (!appended) {
    error = "This program carries no files to expand.";
    return false;
  }
  run = appended->run;
  // payload_offset counts from the image end, not from the start of the file.
  std::string_view payload = std::string_view(self).substr(*end + appended->payload_offset);
  // A bundle with an SZDD header is decompressed into bundle. Any other bundle is used as stored.
  if (szdd::ReadHeader(payload)) {
    std::string why;
    if (!szdd::Expand(payload, bundle, why)) {
      error = "The files in this program are damaged (" + why + ").";
      return false;
    }
  } else {
    // The bundle is the rest of the file: keep those bytes rather than copy them.
    self.erase(0, self.size() - payload.size());
    bundle = std::move(self);
  }
  return true;
}

struct FolderQuestion {
  std::wstring folder;
};

INT_PTR CALLBACK FolderDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // DWLP_USER is still empty for messages that arrive before WM_INITDIALOG. q is used only once
  // that message has stored the FolderQuestion passed in lp.
  auto* q = reinterpret_cast<FolderQuestion*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      q = reinterpret_cast<FolderQuestion*>(lp);
      SetDlgItemTextW(dlg, IDC_UNC_FOLDER, q->folder.c_str());
      SendDlgItemMessageW(dlg, IDC_UNC_FOLDER, EM_LIMITTEXT, 32000, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        HWND edit = GetDlgItem(dlg, IDC_UNC_FOLDER);
        // One extra character leaves room for the terminator. The string is then cut to the count
        // actually copied.
        std::wstring text(size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
        q->folder = text;
        EndDialog(dlg, IDOK);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  // GetTempPathW ends the path with a backslash, which is stripped. A failed call (n == 0) yields
  // an empty string.
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  std::wstring t(buf, n);
  while (!t.empty() && t.back() == L'\\') t.pop_back();
  return t;
}

// A folder under %TEMP% that did not exist before, for the form that asks nothing.
std::wstring FreshTempFolder(const std::wstring& base) {
  const std::wstring temp = TempFolder();
  // Tries up to 1000 suffixes, starting at the low 16 bits of the tick count: base "setup" at tick
  // 4711 tries %TEMP%\setup.4711, then .4712, and so on. If all of them exist, it falls back to
  // %TEMP%\setup.
  for (DWORD n = GetTickCount() & 0xFFFF, tries = 0; tries < 1000; ++n, ++tries) {
    std::wstring f = temp + L'\\' + base + L'.' + std::to_wstring(n);
    if (GetFileAttributesW(f.c_str()) == INVALID_FILE_ATTRIBUTES) return f;
  }
  return temp + L'\\' + base;
}

std::wstring FullPath(const std::wstring& p) {
  // 32768 characters covers the longest path Windows allows. On failure, or when the result does
  // not fit, the input is returned unchanged.
  std::wstring out(32768, L'\0');
  DWORD n = GetFullPathNameW(p.c_str(), DWORD(out.size()), out.data(), nullptr);
  if (!n || n >= out.size()) return p;
  out.resize(n);
  return out;
}

bool SameName(std::wstring a, std::wstring b) {
  // Ordinal comparison that ignores case, with no locale rules.
  return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

bool ProcessRunning(const std::wstring& name) {
  FileHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return false;
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  // A name without a dot also matches with ".exe" added, so "setup2" finds SETUP2.EXE. If no
  // snapshot can be taken, the program counts as not running.
  const bool bare = name.find(L'.') == std::wstring::npos;
  for (BOOL ok = Process32FirstW(snap.get(), &pe); ok; ok = Process32NextW(snap.get(), &pe)) {
    std::wstring exe = BaseName(pe.szExeFile, false);
    if (SameName(exe, name) || (bare && SameName(exe, name + L".exe"))) return true;
  }
  return false;
}

// A setup program often hands over to a second one and ends: wait until that one is gone too.
// It gets a few seconds to appear, and the whole wait ends after an hour.
void WaitForSecondProgram(const std::string& second) {
  const std::wstring name = BaseName(Wide(second), false);
  const ULONGLONG start = GetTickCount64();
  bool seen = false;
  // Polls every 300 ms. The wait ends once the program has been seen and then disappears, or after
  // 5 seconds if it never appeared, and in any case after one hour.
  while (GetTickCount64() - start < 3600 * 1000ull) {
    if (ProcessRunning(name))
      seen = true;
    else if (seen || GetTickCount64() - start > 5000)
      return;
    Sleep(300);
  }
}

// Starts the program named first in `command` from the destination and waits for it.
bool RunProgram(const std::wstring& root, const std::string& command, std::string& error) {
  wse::CommandParts parts = wse::SplitCommand(command);
  // An empty safe name means the program path would lead outside the expanded folder.
  std::string safe = wse::SafeBundleName(parts.program);
  if (safe.empty()) {
    error = "The program to run, \"" + parts.program + "\", is not inside the folder the files were expanded to.";
    return false;
  }
  const std::wstring exe = root + L'\\' + Wide(safe);
  std::wstring line = L"\"" + exe + L"\"";
  if (!parts.arguments.empty()) line += L" " + Wide(parts.arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may change the command line buffer, so it is given line.data() rather than a
  // constant string. The process starts in the expanded folder.
  if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &si, &pi)) {
    CloseHandle(pi.hThread);
    ProcessHandle process(pi.hProcess);
    WaitForSingleObject(process.get(), INFINITE);
    return true;
  }
  // A document rather than a program: its associated program opens it.
  DWORD code = GetLastError();
  std::wstring args = Wide(parts.arguments);
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  sei.lpFile = exe.c_str();
  sei.lpParameters = args.empty() ? nullptr : args.c_str();
  sei.lpDirectory = root.c_str();
  sei.nShow = SW_SHOWNORMAL;
  // Not-found errors are reported directly, without trying the shell. Any other CreateProcessW
  // error hands the file to ShellExecuteExW. The error code in the message is always the one from
  // CreateProcessW.
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND && ShellExecuteExW(&sei)) {
    // hProcess can be null when the shell started no new process; then there is nothing to wait
    // for.
    if (sei.hProcess) {
      ProcessHandle process(sei.hProcess);
      WaitForSingleObject(process.get(), INFINITE);
    }
    return true;
  }
  error = "Cannot start " + Utf8(exe) + " (error " + std::to_string(code) + ").";
  return false;
}

int Expand(const Options& opt) {
  std::string bundle, run, error;
  if (!LoadBundle(bundle, run, error)) return Fail(error);
  std::vector<wse::BundleEntry> entries;
  if (!wse::ReadBundle(bundle, entries, error)) return Fail("The files in this program are damaged: " + error + ".");
  std::vector<std::string> names;
  // Every name is checked before any file is written, so one bad name means nothing is expanded.
  for (const wse::BundleEntry& e : entries) {
    names.push_back(wse::SafeBundleName(e.name));
    if (names.back().empty())
      return Fail("This program holds a file named \"" + e.name +
                  "\", which would be written outside the folder.  Nothing was expanded.");
  }
  const wse::RunParameters params = wse::ParseRunParameters(run);
  const std::wstring base = BaseName(ProgramPath(), true);
  std::wstring folder;
  // Folder choice, first match wins: -d, then a fresh %TEMP% folder when the parameters skip the
  // prompt, then the dialog, which proposes %TEMP%\<program name>. Cancelling the dialog exits
  // with 0.
  if (!opt.folder.empty()) {
    folder = opt.folder;
  } else if (params.skip_prompt) {
    folder = FreshTempFolder(base);
  } else {
    FolderQuestion q{TempFolder() + L'\\' + base};
    if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_UNC_FOLDER), nullptr, FolderDlgProc,
                        LPARAM(&q)) != IDOK)
      return 0;
    folder = q.folder;
  }
  if (folder.empty()) return Fail("No folder to expand the files into.");
  unc::ExpandedFiles files;
  if (!files.CreateRoot(FullPath(folder), error)) {
    // Removes any folders CreateRoot made before it failed.
    files.Remove();
    return Fail(error);
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (!files.Write(names[i], entries[i], error)) {
      files.Remove();
      return Fail(error + "\nThe files expanded so far were removed.");
    }
  int code = 0;
  if (!params.program.empty() && !opt.no_run) {
    if (!RunProgram(files.Root(), params.program, error)) {
      Message(error);
      code = 1;
    } else if (!params.second.empty()) {
      WaitForSecondProgram(params.second);
    }
  }
  if (opt.keep) return code;
  // Without the prompt, the files are deleted without asking. Files that stay behind turn exit
  // code 0 into 1, and an existing failure code is kept.
  if (params.skip_prompt ||
      Message("Delete the expanded files from " + Utf8(files.Root()) + "?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    std::vector<std::wstring> left = files.Remove();
    if (!left.empty()) {
      std::string text = "These expanded files could not be deleted (still in use?):";
      for (const std::wstring& f : left) text += "\n" + Utf8(f);
      Message(text, MB_OK | MB_ICONEXCLAMATION);
      code = code ? code : 1;
    }
  }
  return code;
}

}  // namespace

// Exit codes: 2 for a bad command line, otherwise whatever Expand returns (0 when done or
// cancelled, 1 on failure).
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Options opt = ParseOptions();
  if (!opt.error.empty()) {
    Message(opt.error);
    return 2;
  }
  return Expand(opt);
}
