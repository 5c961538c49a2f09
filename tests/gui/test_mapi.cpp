// A stand-in for the system's Simple MAPI library, put beside a copy of velopak.exe by the mail
// tests.  MAPISendDocuments writes what it was given to call.txt in the folder named by the
// environment variable VP_TEST_MAPI_DIR and returns the number in result.txt there (0 when there
// is none), so one running program can meet several answers.  Built without the export
// (VP_TEST_MAPI_NO_EXPORT) it stands for a library that lacks the call.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef VP_TEST_MAPI_NO_EXPORT
namespace {

std::string Folder() {
  char dir[MAX_PATH * 2] = "";
  DWORD n = GetEnvironmentVariableA("VP_TEST_MAPI_DIR", dir, sizeof dir);
  return n && n < sizeof dir ? std::string(dir) : std::string();
}

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI
    MAPISendDocuments(ULONG_PTR ui_param, LPSTR delimiters, LPSTR paths, LPSTR names, ULONG reserved) {
  std::string dir = Folder();
  if (dir.empty()) return 2;  // MAPI_E_FAILURE
  ULONG result = 0;
  if (FILE* in = std::fopen((dir + "\\result.txt").c_str(), "rb")) {
    char text[32] = "";
    if (std::fgets(text, sizeof text, in)) result = std::strtoul(text, nullptr, 10);
    std::fclose(in);
  }
  // Written under another name first, so a reader never sees half a record.
  std::string part = dir + "\\call.part", done = dir + "\\call.txt";
  if (FILE* out = std::fopen(part.c_str(), "wb")) {
    std::fprintf(out, "window=%llu\ndelimiters=%s\npaths=%s\nnames=%s\nreserved=%lu\n",
                 static_cast<unsigned long long>(ui_param), delimiters ? delimiters : "<null>",
                 paths ? paths : "<null>", names ? names : "<null>", reserved);
    std::fclose(out);
    MoveFileExA(part.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  return result;
}
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
