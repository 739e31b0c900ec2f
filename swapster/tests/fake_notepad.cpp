// A stand-in for the system's text editor in swapster's tests: it writes
// down how it was started, in "notepad-ran.txt" in its current folder, and
// ends at once, so no real editor opens during a test run.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  FILE* record = std::fopen("notepad-ran.txt", "wb");
  if (!record) return 1;
  std::fprintf(record, "command=%s\nfolder=%s\nshow=%s %d\n", GetCommandLineA(), folder,
               (startup.dwFlags & STARTF_USESHOWWINDOW) ? "given" : "default", startup.wShowWindow);
  std::fclose(record);
  return 0;
}
