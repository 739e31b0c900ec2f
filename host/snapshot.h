// Reading back what a window shows, for snapshots and pixel probes.
#pragma once

#include <windows.h>

#include <stdint.h>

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

// Writes the client area of `window` to a PNG file.
bool snapshotWindow(HWND window, const std::string& file, std::string* error);

// Tunavo's window together with the visible frameless windows it owns that
// are glued to its edges (touching it from outside, as side windows or
// strips are), each within its window shape, on a black ground.
bool readAttachedPixels(HWND host, WindowPixels* pixels);
bool snapshotWithAttached(HWND host, const std::string& file, std::string* error);
