// Run by tools/winenv.sh once in each 32-bit Wine environment it starts.
//
// Under qemu-user the 32-bit desktop process (explorer.exe /desktop) dies a
// few seconds after the prefix boots. It leaves behind, as a property of the
// desktop window, the X id of its cursor-clipping window, and the X server
// hands that id range to the next program that connects, whose first window
// then has the very same id. Wine's X11 driver unmaps "the clipping window"
// whenever a cursor clip ends, as it does around DirectDraw's exclusive mode,
// so a process's second exclusive session unmaps its own destroyed first
// window and Xlib ends the process. Without the property the driver leaves
// the cursor alone, which a screen that no mouse reaches never needed.
//
// On a busy machine the desktop process can still be starting when this
// runs: Wine stops waiting for it after a while, and the property appears
// later. So the property is removed only once the desktop process is gone,
// and the wait ends when it has been removed or there is none to remove.
#include <windows.h>

#include <stdio.h>

namespace {

const char kProperty[] = "__wine_x11_clip_window";
const DWORD kPatienceMs = 90000;
const DWORD kPollMs = 250;

DWORD desktopProcess(HWND desktop) {
  DWORD pid = 0;
  GetWindowThreadProcessId(desktop, &pid);
  return pid;
}

}  // namespace

int main() {
  HWND desktop = GetDesktopWindow();
  DWORD start = GetTickCount();
  bool sawDesktopProcess = false;
  while (GetTickCount() - start < kPatienceMs) {
    DWORD pid = desktopProcess(desktop);
    if (pid) {
      sawDesktopProcess = true;
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
      if (process) {
        WaitForSingleObject(process, kPollMs);
        CloseHandle(process);
      } else {
        Sleep(kPollMs);
      }
      continue;
    }
    if (RemovePropA(desktop, kProperty)) {
      printf("removed the dead desktop process's clipping window after %lu ms\n",
             GetTickCount() - start);
      return 0;
    }
    // No owner and no property: either the desktop process is gone and left
    // nothing, or it has yet to take the desktop window.
    if (sawDesktopProcess) {
      printf("the desktop process ended and left no clipping window\n");
      return 0;
    }
    Sleep(kPollMs);
  }
  printf("gave up after %lu ms: the desktop process is %s\n", GetTickCount() - start,
         desktopProcess(desktop) ? "still running" : "gone, and left no clipping window");
  return 1;
}
