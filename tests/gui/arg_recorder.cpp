// Stands in for a program a file type names: writes its command line after the program name to
// args.txt in the profile folder of the test (VELOPAK_PROFILE_DIR) and ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char profile[MAX_PATH] = "";
  if (!GetEnvironmentVariableA("VELOPAK_PROFILE_DIR", profile, MAX_PATH)) return 1;
  const char* line = GetCommandLineA();
  // The program name, quoted or not, and the blanks after it.
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != ' ') ++line;
  }
  while (*line == ' ') ++line;
  lstrcatA(profile, "\\args.txt");
  HANDLE h = CreateFileA(profile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written;
  WriteFile(h, line, DWORD(lstrlenA(line)), &written, nullptr);
  CloseHandle(h);
  return 0;
}
