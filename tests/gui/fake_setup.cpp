// Stands in for an installer inside a zip: notes the folder it was started in and ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char profile[MAX_PATH] = "", folder[MAX_PATH] = "";
  if (!GetEnvironmentVariableA("VELOPAK_PROFILE_DIR", profile, MAX_PATH)) return 1;
  GetCurrentDirectoryA(MAX_PATH, folder);
  lstrcatA(profile, "\\setup-ran.txt");
  HANDLE h = CreateFileA(profile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written;
  WriteFile(h, folder, DWORD(lstrlenA(folder)), &written, nullptr);
  CloseHandle(h);
  return 0;
}
