/*
 * Reads pixels back from windows or the screen and writes them as PNG files. Each read goes
 * through one GDI copy into a 32-bit DIB, which yields the same packed RGB layout whatever the
 * colour depth of the source. The picture of a window with its attached windows is composed from
 * separate client-area reads, placed on one canvas by screen position. Nothing is kept between
 * calls: results travel through the caller's WindowPixels, failures through the bool and, where a
 * file is written, the error text.
 */
#include "snapshot.h"

#include <stb/stb_image_write.h>

namespace {

// Copies width x height pixels from the top left of `source` through a
// 32-bit DIB, whatever the source's own format (an 8-bit screen included).
bool readDcPixels(HDC source, int width, int height, WindowPixels* pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = NULL;
  HDC memory = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  bool copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
  // GDI may batch the blit, so it is flushed before the DIB's memory is read directly.
  GdiFlush();
  if (copied) {
    pixels->width = width;
    pixels->height = height;
    pixels->rgb.resize(size_t(width) * height * 3);
    const uint8_t* from = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      // The DIB stores blue, green, red and an unused byte, so the order is reversed: pixel 1
      // takes bytes 6, 5 and 4 into rgb 3, 4 and 5. Rows of 32-bit pixels need no padding, which
      // lets one index run across all of them.
      pixels->rgb[i * 3 + 0] = from[i * 4 + 2];
      pixels->rgb[i * 3 + 1] = from[i * 4 + 1];
      pixels->rgb[i * 3 + 2] = from[i * 4 + 0];
    }
  }
  // A bitmap cannot be deleted while selected into a DC. Deleting it also frees the memory behind
  // `bits`, so the pixels must have been copied by now.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return copied;
}

}  // namespace

bool readClientPixels(HWND window, WindowPixels* pixels) {
  RECT client;
  if (!IsWindow(window) || !GetClientRect(window, &client)) return false;
  // A client rectangle starts at 0,0, so right and bottom are its size; a minimised window has
  // none.
  if (client.right <= 0 || client.bottom <= 0) return false;
  HDC windowDc = GetDC(window);
  bool read = readDcPixels(windowDc, client.right, client.bottom, pixels);
  ReleaseDC(window, windowDc);
  return read;
}

bool readScreenPixels(WindowPixels* pixels) {
  HDC screen = GetDC(NULL);
  bool read = readDcPixels(screen, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                           pixels);
  ReleaseDC(NULL, screen);
  return read;
}

bool readSettledScreen(const std::function<void()>& settle, int reads, WindowPixels* pixels) {
  WindowPixels previous;
  for (int i = 0; i < reads; ++i) {
    settle();
    if (!readScreenPixels(pixels)) {
      *pixels = WindowPixels();
      return false;
    }
    // The first pass has nothing to compare with, so fewer than two reads can never succeed. Sizes
    // are compared as well because 2x6 and 3x4 pictures hold equally many bytes.
    if (i > 0 && pixels->width == previous.width && pixels->height == previous.height &&
        pixels->rgb == previous.rgb)
      return true;
    previous = *pixels;
  }
  return false;
}

bool writePng(const WindowPixels& pixels, const std::string& file, std::string* error) {
  if (!stbi_write_png(file.c_str(), pixels.width, pixels.height, 3, pixels.rgb.data(),
                      pixels.width * 3)) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}

bool snapshotWindow(HWND window, const std::string& file, std::string* error) {
  WindowPixels pixels;
  if (!readClientPixels(window, &pixels)) {
    *error = "cannot read the window's pixels";
    return false;
  }
  return writePng(pixels, file, error);
}

namespace {

struct Attached {
  HWND host;
  RECT hostRect;
  std::vector<HWND> windows;
};

// Shares a stretch of an edge with `host` without covering any of it.
bool gluedTo(const RECT& r, const RECT& host) {
  // RECT's right and bottom are exclusive, so equal edges touch without overlapping. The strict
  // comparisons rule out bare corners: with a host spanning 100..300 by 50..200, a window whose
  // top left is 300,200 is not glued.
  bool besides = (r.right == host.left || r.left == host.right) && r.top < host.bottom &&
                 r.bottom > host.top;
  bool aboveOrBelow = (r.bottom == host.top || r.top == host.bottom) && r.left < host.right &&
                      r.right > host.left;
  return besides || aboveOrBelow;
}

BOOL CALLBACK collectAttached(HWND window, LPARAM data) {
  Attached* a = reinterpret_cast<Attached*>(data);
  RECT r;
  if (GetWindow(window, GW_OWNER) == a->host && IsWindowVisible(window) &&
      GetWindowRect(window, &r) && !IsRectEmpty(&r) && gluedTo(r, a->hostRect)) {
    a->windows.push_back(window);
  }
  return TRUE;
}

// Copies `window`'s client pixels into `canvas` at its place in `bounds`,
// leaving out what lies outside its window shape.
void paste(HWND window, const RECT& bounds, WindowPixels* canvas) {
  WindowPixels own;
  RECT r;
  if (!readClientPixels(window, &own) || !GetWindowRect(window, &r)) return;
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn fills a region that already exists, and returns ERROR for a window without a
  // shape, which is then pasted whole.
  bool shaped = GetWindowRgn(window, shape) != ERROR;
  for (int y = 0; y < own.height; ++y) {
    for (int x = 0; x < own.width; ++x) {
      if (shaped && !PtInRegion(shape, x, y)) continue;
      int cx = r.left - bounds.left + x, cy = r.top - bounds.top + y;
      // The window may have moved since `bounds` was measured, so each pixel is checked against
      // the canvas.
      if (cx < 0 || cy < 0 || cx >= canvas->width || cy >= canvas->height) continue;
      const uint8_t* from = &own.rgb[(size_t(y) * own.width + x) * 3];
      uint8_t* to = &canvas->rgb[(size_t(cy) * canvas->width + cx) * 3];
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  DeleteObject(shape);
}

}  // namespace

bool readAttachedPixels(HWND host, WindowPixels* pixels) {
  Attached a = {host, {}, {}};
  if (!GetWindowRect(host, &a.hostRect)) return false;
  EnumWindows(collectAttached, reinterpret_cast<LPARAM>(&a));
  RECT bounds = a.hostRect;
  for (HWND w : a.windows) {
    RECT r;
    GetWindowRect(w, &r);
    UnionRect(&bounds, &bounds, &r);
  }
  pixels->width = bounds.right - bounds.left;
  pixels->height = bounds.bottom - bounds.top;
  if (pixels->width <= 0 || pixels->height <= 0) return false;
  // Zeroing gives the black ground and clears whatever the caller's picture held before.
  pixels->rgb.assign(size_t(pixels->width) * pixels->height * 3, 0);
  paste(host, bounds, pixels);
  for (HWND w : a.windows) paste(w, bounds, pixels);
  return true;
}

bool snapshotWithAttached(HWND host, const std::string& file, std::string* error) {
  WindowPixels pixels;
  if (!readAttachedPixels(host, &pixels)) {
    *error = "cannot read the windows' pixels";
    return false;
  }
  return writePng(pixels, file, error);
}
