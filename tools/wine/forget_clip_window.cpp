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
#include <windows.h>

int main() {
  RemovePropA(GetDesktopWindow(), "__wine_x11_clip_window");
  return 0;
}
