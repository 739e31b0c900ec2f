// A Windows device-independent bitmap read from a byte buffer that may come
// from anywhere: every size, offset and count in it is checked against the
// buffer before anything is read, and nothing is allocated. What is accepted:
//  - an optional 14-byte file header ("BM"); without it the info header
//    starts at byte 0, and the pixels follow the palette;
//  - a 40-byte info header, or the 12-byte old one (3-byte palette entries);
//  - uncompressed 1, 4, 8, 16 (5-5-5), 24 and 32 bits per pixel, rows
//    bottom-up (positive height) or top-down (negative height);
//  - sides of 1 to kBmpMaxSide pixels, and every row, padding included,
//    inside the buffer.
// Everything else is refused with a reason.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace glcoil {

// The biggest "tile.bmp" that is read at all; a 4096 x 2048 true-colour
// picture fits. Larger files are refused before they are read.
const size_t kBmpMaxFileBytes = 32u << 20;
// Sides beyond this are refused, which also keeps every product of sizes
// far from overflowing 64 bits.
const int32_t kBmpMaxSide = 1 << 16;

enum class BmpStatus {
  Ok,
  Truncated,         // the headers or the palette run past the end of the buffer
  BadHeaderSize,     // info header neither 40 nor 12 bytes
  BadSize,           // width or height zero, or beyond kBmpMaxSide
  Unsupported,       // bit depth or compression not listed above
  BadPalette,        // more colours in use than the depth can index
  PixelsOutside,     // pixel offset or some row (with its padding) past the end
};

const char* bmpStatusText(BmpStatus status);

// A checked view into the caller's buffer, valid while that buffer is.
struct BmpPicture {
  int32_t width = 0;        // 1..kBmpMaxSide
  int32_t height = 0;       // 1..kBmpMaxSide, whatever the file's row order
  bool topDown = false;     // the file stored its top row first
  int bitCount = 0;         // 1, 4, 8, 16, 24 or 32
  const uint8_t* pixels = nullptr;  // first stored row
  size_t stride = 0;        // bytes per stored row, padding included
  const uint8_t* palette = nullptr; // paletteCount entries of paletteEntry bytes, B G R order
  int paletteCount = 0;
  int paletteEntry = 4;     // 4, or 3 in the old header form
};

BmpStatus readBmp(const uint8_t* data, size_t size, BmpPicture* picture);

// The colour of pixel x (0 = left) in row y (0 = bottom row of the picture),
// both inside the picture. Palette indices past the palette give black.
struct BmpColour {
  uint8_t red, green, blue;
};
BmpColour bmpPixel(const BmpPicture& picture, int32_t x, int32_t y);

}  // namespace glcoil
