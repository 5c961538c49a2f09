#pragma once
// Self-extracting programs, compress mode's buttons, split and merge: the commands that cut,
// pack and join whole files in the main window.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace vp {

// "&Make .exe" (119): a zip-based program in zip, split and mime modes, a bundle-based one in
// compress and copy modes.
void OnMakeExe(HWND hwnd, int id, int code);

// Makes the zip-based program for `zip` (a name in the zip folder).  With `for_split`, the program
// is handed back instead of reporting "Done."; nullopt when it was not made (after the message).
std::optional<std::string> MakeZipExe(HWND hwnd, const std::string& zip, bool for_split);

// Split (169) and Merge (170), also the centre buttons in split/merge mode.
void OnSplitMergeCommand(HWND hwnd, int id, int code);
// A zip made for a split has been written: the split goes on with it.  False when no split waits.
bool ResumeSplitAfterZip(HWND hwnd);
// The zip job for a split failed or was cancelled: the split no longer waits.
void ForgetPendingSplit();

// Compress mode's centre buttons: Compress (206) and Expand (207).
void OnCompressModeButton(HWND hwnd, int id);

// ---- shared by the commands above (parts_common.cpp) ----

// The progress dialog with `action` ("Splitting:", "Merging:", ...) in its first line.
void OpenPartsProgress(HWND hwnd, const std::string& action, const std::string& item);
void SetPartsProgressText(int control, const std::string& text);
// The bar at `done_kb` of `total_kb`.
void SetPartsProgressBar(uint64_t done_kb, uint64_t total_kb);
void ClosePartsProgress();

// Copies all of `from` to the end of `to` in 1,000,000-byte chunks, pumping messages between
// chunks; false on cancel (the busy state's flag) or a failed read or write (`error` says which).
bool AppendWithPump(HANDLE from, HANDLE to, std::string& error, const std::function<void(uint64_t)>& progress = {});

// A companion program of the program folder (or the folder set as "mydir"); "" when missing.
std::string CompanionProgram(const std::string& name);

// compress.exe: beside the program, else where the platform's program search finds it.
std::string FindCompressTool();
// compress.exe could not be started (`result` from the platform): says where it belongs and offers
// the download page; `tmp1` (a temporary file of the caller) is deleted.
void CompressToolMessage(HWND hwnd, intptr_t result, const std::string& tmp1 = {});

// The platform's short form of `path` (the path itself when there is none).
std::string ShortPath(const std::string& path);

// "\"a\" \"b\"": two paths as one parameter text.
std::string QuotedPair(const std::string& a, const std::string& b);

// Starts `program` with `parameters` in `folder` and waits for it with messages pumped.  Returns
// the start result of the platform (32 or less: not started) and the exit code in `exit_code`.
intptr_t RunAndWait(HWND hwnd, const std::string& program, const std::string& parameters, const std::string& folder,
                    DWORD& exit_code);

}  // namespace vp
