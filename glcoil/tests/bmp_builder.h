// Writes small bitmap files of every form the reader takes, from a picture
// given as colours (true colour) or palette indices, so that tests know what
// each pixel must read back as. Header-only; for tests and fuzz seeds.
#pragma once

#include <stdint.h>

#include <vector>

namespace glcoil_test {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Colours that every depth stores exactly (16-bit widens 5 bits by
// repeating the top ones: 0x84, 0x10 and 0x42 come back unchanged).
inline const std::vector<Rgb>& exactColours() {
  static const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},
                                           {255, 255, 255}, {0, 0, 0}, {0x84, 0x10, 0x42},
                                           {0x10, 0x42, 0x84}, {0x42, 0x84, 0x10}};
  return colours;
}

struct BmpLayout {
  int width = 5, height = 3;
  int bits = 24;            // 1, 4, 8, 16, 24, 32
  bool topDown = false;     // negative height (info header only)
  bool coreHeader = false;  // the 12-byte form
  bool fileHeader = true;   // the 14-byte "BM" header
  int gap = 0;              // bytes between palette and pixels (needs fileHeader)
};

// The picture's pixel (x, y from the bottom) as a palette index (paletted
// depths) or an index into exactColours() (others).
inline int pictureIndex(const BmpLayout& layout, int x, int y) {
  const int colours = layout.bits <= 8 ? (1 << layout.bits) : int(exactColours().size());
  return (x * 3 + y * 5 + x * y) % colours;
}

// Palette entry i of a paletted picture.
inline Rgb paletteColour(int i) { return {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 7 + 3)}; }

inline Rgb expectedPixel(const BmpLayout& layout, int x, int y) {
  const int i = pictureIndex(layout, x, y);
  return layout.bits <= 8 ? paletteColour(i) : exactColours()[i];
}

inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xffff);
  put16(b, at + 2, v >> 16);
}

inline std::vector<uint8_t> makeBmp(const BmpLayout& layout) {
  const size_t fileHeader = layout.fileHeader ? 14 : 0;
  const size_t infoHeader = layout.coreHeader ? 12 : 40;
  const size_t entry = layout.coreHeader ? 3 : 4;
  const size_t colours = layout.bits <= 8 ? size_t(1) << layout.bits : 0;
  const size_t stride = (size_t(layout.width) * layout.bits + 31) / 32 * 4;
  const size_t pixelsAt = fileHeader + infoHeader + colours * entry + layout.gap;
  std::vector<uint8_t> b(pixelsAt + stride * layout.height, 0);
  if (layout.fileHeader) {
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(pixelsAt));
  }
  const size_t h = fileHeader;
  put32(b, h, uint32_t(infoHeader));
  if (layout.coreHeader) {
    put16(b, h + 4, layout.width);
    put16(b, h + 6, layout.height);
    put16(b, h + 8, 1);
    put16(b, h + 10, layout.bits);
  } else {
    put32(b, h + 4, uint32_t(layout.width));
    put32(b, h + 8, uint32_t(layout.topDown ? -layout.height : layout.height));
    put16(b, h + 12, 1);
    put16(b, h + 14, layout.bits);
  }
  for (size_t i = 0; i < colours; ++i) {
    const Rgb c = paletteColour(int(i));
    const size_t at = h + infoHeader + i * entry;
    b[at] = c.b;
    b[at + 1] = c.g;
    b[at + 2] = c.r;
  }
  for (int y = 0; y < layout.height; ++y) {
    const int stored = layout.topDown ? layout.height - 1 - y : y;
    uint8_t* row = &b[pixelsAt + size_t(stored) * stride];
    for (int x = 0; x < layout.width; ++x) {
      const int i = pictureIndex(layout, x, y);
      const Rgb c = exactColours()[layout.bits <= 8 ? 0 : i];
      switch (layout.bits) {
        case 1: row[x / 8] |= uint8_t(i << (7 - x % 8)); break;
        case 4: row[x / 2] |= uint8_t(x % 2 ? i : i << 4); break;
        case 8: row[x] = uint8_t(i); break;
        case 16: {
          const uint32_t v = uint32_t(c.r >> 3) << 10 | uint32_t(c.g >> 3) << 5 | (c.b >> 3);
          row[x * 2] = uint8_t(v);
          row[x * 2 + 1] = uint8_t(v >> 8);
          break;
        }
        case 24: row[x * 3] = c.b; row[x * 3 + 1] = c.g; row[x * 3 + 2] = c.r; break;
        case 32: row[x * 4] = c.b; row[x * 4 + 1] = c.g; row[x * 4 + 2] = c.r; break;
      }
    }
  }
  return b;
}

}  // namespace glcoil_test
