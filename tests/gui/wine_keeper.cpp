// Holds the Wine desktop open for the whole test session: a message-only window that waits until
// the session ends (wineserver -k) or the event "velopak-keeper-stop" is set.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HWND w = CreateWindowExA(0, "STATIC", "keeper", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, "velopak-keeper-stop");
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) break;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  DestroyWindow(w);
  return 0;
}
