// Helpers for the Wine tests of the full-screen DirectDraw modules: the
// display mode, a player window that outlives every test, and reading the
// shown screen back. Header-only; include from test files only.
#pragma once

#include <windows.h>

#include <ostream>

#include "player.h"
#include "snapshot.h"
#include "wine_test_support.h"

namespace wt {

struct DisplayMode {
  DWORD width = 0, height = 0, bits = 0;
  bool operator==(const DisplayMode& o) const {
    return width == o.width && height == o.height && bits == o.bits;
  }
};

inline std::ostream& operator<<(std::ostream& out, const DisplayMode& m) {
  return out << m.width << "x" << m.height << "x" << m.bits;
}

inline DisplayMode currentMode() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode);
  return DisplayMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel};
}

// One player window for the whole test program, as Tunavo's window outlives
// every run. Under 32-bit Wine (through qemu-user) a new owner window after
// an exclusive-mode run makes the next mode change fail with an X error
// (BadWindow in X_UnmapWindow) that ends the process; 64-bit Wine is fine.
inline Player& sharedPlayer() {
  static Player* player = [] {
    Player* p = new Player;
    p->create(GetModuleHandleA(NULL));
    return p;
  }();
  return *player;
}

// What `window` shows. Frames reach the screen while this thread waits for
// messages, so it pumps between reads, and a read counts once two in a row
// agree. Empty (width 0) when the window cannot be read.
inline WindowPixels shownPixels(HWND window) {
  WindowPixels last, now;
  for (int attempt = 0; attempt < 20; ++attempt) {
    pumpFor(30);
    if (!readClientPixels(window, &now)) return WindowPixels();
    if (attempt > 0 && now.rgb == last.rgb) return now;
    last = now;
  }
  return now;
}

}  // namespace wt
