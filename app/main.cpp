/*
 * Hands the instance and command line to RunVelopak, then returns 0.
 */
#include <windows.h>

#include "app/shell/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  vp::RunVelopak(instance, command_line);
  return 0;
}
