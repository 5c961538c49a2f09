// SZDD files from our codec and from compress.exe, expanded by the platform's LZ functions.
#include <windows.h>
// after windows.h
#include <lzexpand.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fileops/szdd.h"

namespace {

// Appends the tag and the process id to the temp path, so parallel test processes get separate
// folders; the result has no closing backslash, so callers add one, and an existing folder is used
// as it is.
std::string TempFolder(const char* tag) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + tag + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

void WriteAll(const std::string& path, const std::string& data) {
  // CREATE_ALWAYS truncates a file left by the previous sample, so each sample starts from an
  // empty file.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // An ASSERT in a void helper returns only from the helper, so the calling test goes on and fails
  // at its own comparison.
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  WriteFile(h, data.data(), DWORD(data.size()), &n, nullptr);
  CloseHandle(h);
  ASSERT_EQ(n, data.size());
}

// A missing file gives a marker text rather than an empty string, so an empty sample cannot pass
// by accident.
std::string ReadAll(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out(GetFileSize(h, nullptr), '\0');
  DWORD n = 0;
  ReadFile(h, out.data(), DWORD(out.size()), &n, nullptr);
  CloseHandle(h);
  // Shrinks to the bytes actually read, so a short read shows up as a mismatch.
  out.resize(n);
  return out;
}

// LZOpenFile + LZCopy, as compress mode's Expand does it.
std::string ExpandWithLz(const std::string& packed, const std::string& out) {
  OFSTRUCT of_in{}, of_out{};
  // The LZ functions take non-const names, hence the casts; a negative handle is an LZ error code.
  INT in = LZOpenFileA(const_cast<char*>(packed.c_str()), &of_in, OF_READ);
  if (in < 0) return "<LZOpenFile failed>";
  INT dst = LZOpenFileA(const_cast<char*>(out.c_str()), &of_out, OF_CREATE);
  LONG copied = LZCopy(in, dst);
  LZClose(in);
  LZClose(dst);
  // LZCopy reports failure as a negative code, which is put into the text so the failing sample
  // shows it.
  if (copied < 0) return "<LZCopy failed " + std::to_string(copied) + ">";
  return ReadAll(out);
}

std::vector<std::pair<std::string, std::string>> Samples() {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(50000, 0);
  for (char& c : noise) c = char(rng());
  std::string text;
  // Lines cycle through 41 numbers, so the text repeats heavily and compresses well, unlike the
  // noise.
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 41) + " of a setup script\r\n";
  return {{"empty", ""},    {"blanks", std::string(5000, ' ')},     {"run", std::string(40000, 'z')}, {"text", text},
          {"noise", noise}, {"text and noise", text + noise + text}};
}

TEST(LzExpandWin, PlatformExpandsOurCompressedFiles) {
  const std::string dir = TempFolder("vplz-");
  for (const auto& [label, data] : Samples()) {
    const std::string packed = dir + "\\sample.tx_";
    // The 't' goes into the header as the character that '_' replaces, which lets GetExpandedName
    // turn "sample.tx_" back into "sample.txt".
    WriteAll(packed, vp::szdd::Compress(data, 't'));
    EXPECT_EQ(ExpandWithLz(packed, dir + "\\sample.txt"), data) << label;
    char expanded[MAX_PATH];
    // GetExpandedNameA returns 1 on success.
    ASSERT_EQ(GetExpandedNameA(const_cast<char*>(packed.c_str()), expanded), 1);
    EXPECT_STREQ(strrchr(expanded, '\\') + 1, "sample.txt");
    DeleteFileA(packed.c_str());
    DeleteFileA((dir + "\\sample.txt").c_str());
  }
  RemoveDirectoryA(dir.c_str());
}

TEST(LzExpandWin, PlatformExpandsWhatCompressExeWrote) {
  // The string literals join with the macro's path, and the forward slashes are then turned into
  // backslashes.
  std::string exe = "Z:" VP_PROGRAM_FOLDER "/compress.exe";
  for (char& c : exe)
    if (c == '/') c = '\\';
  if (GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no " << exe;
  const std::string dir = TempFolder("vplzexe-");
  for (const auto& [label, data] : Samples()) {
    const std::string src = dir + "\\data.bin";
    WriteAll(src, data);
    // Every part is quoted because the temp path may hold spaces; compress.exe writes "data.bi_"
    // into dir, which is read below.
    std::string line = "\"" + exe + "\" \"" + src + "\" \"" + dir + "\"";
    STARTUPINFOA si{sizeof si};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // If the process is still running after 60 s, GetExitCodeProcess reports STILL_ACTIVE, which
    // is not 0, so the assert fails; 99 covers a failed call.
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u) << label;
    // The source is removed first, so the file read back is only what the expansion wrote.
    DeleteFileA(src.c_str());
    EXPECT_EQ(ExpandWithLz(dir + "\\data.bi_", src), data) << label;
    DeleteFileA(src.c_str());
    DeleteFileA((dir + "\\data.bi_").c_str());
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace
