#include "snapshot.h"

#include <stb/stb_image_write.h>

bool readClientPixels(HWND window, WindowPixels* pixels) {
  RECT client;
  if (!IsWindow(window) || !GetClientRect(window, &client)) return false;
  int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return false;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = NULL;
  HDC windowDc = GetDC(window);
  HDC memory = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  bool copied = BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != 0;
  GdiFlush();
  if (copied) {
    pixels->width = width;
    pixels->height = height;
    pixels->rgb.resize(size_t(width) * height * 3);
    const uint8_t* source = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      pixels->rgb[i * 3 + 0] = source[i * 4 + 2];
      pixels->rgb[i * 3 + 1] = source[i * 4 + 1];
      pixels->rgb[i * 3 + 2] = source[i * 4 + 0];
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, windowDc);
  return copied;
}

bool snapshotWindow(HWND window, const std::string& file, std::string* error) {
  WindowPixels pixels;
  if (!readClientPixels(window, &pixels)) {
    *error = "cannot read the window's pixels";
    return false;
  }
  if (!stbi_write_png(file.c_str(), pixels.width, pixels.height, 3, pixels.rgb.data(),
                      pixels.width * 3)) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}
