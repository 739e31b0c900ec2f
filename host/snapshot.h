// Reading back what a window shows, for snapshots and pixel probes.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

struct WindowPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, top row first
  COLORREF at(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// The client area of `window` as it is on screen now.
bool readClientPixels(HWND window, WindowPixels* pixels);

// The whole screen as it is now, read through the desktop's DC: what a
// full-screen module shows, which no window of its own holds.
bool readScreenPixels(WindowPixels* pixels);

// The whole screen once it has settled: `settle` runs before every read and
// should let finished frames reach the screen. The picture is taken when two
// reads in a row agree; false when `reads` reads never did, with *pixels
// holding the last read (width 0 when the screen could not be read at all).
bool readSettledScreen(const std::function<void()>& settle, int reads, WindowPixels* pixels);

bool writePng(const WindowPixels& pixels, const std::string& file, std::string* error);

// Writes the client area of `window` to a PNG file.
bool snapshotWindow(HWND window, const std::string& file, std::string* error);

// Tunavo's window together with the visible frameless windows it owns that
// are glued to its edges (touching it from outside, as side windows or
// strips are), each within its window shape, on a black ground.
bool readAttachedPixels(HWND host, WindowPixels* pixels);
bool snapshotWithAttached(HWND host, const std::string& file, std::string* error);
