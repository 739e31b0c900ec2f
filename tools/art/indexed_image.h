// Build-time picture kit: 8-bit indexed pictures for the plug-ins' resources.
// Platform-free so that the pictures can be generated and tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace art {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

// Linear mix of two colours; t = 0 gives a, t = 1 gives b (t is clamped).
Rgb mix(Rgb a, Rgb b, double t);

// A rectangle in pixels; right and bottom are exclusive.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  constexpr int right() const { return x + w; }
  constexpr int bottom() const { return y + h; }
  constexpr bool contains(int px, int py) const { return px >= x && px < right() && py >= y && py < bottom(); }
};

using Palette = std::array<Rgb, 256>;

// A contiguous run of palette entries [first, first + count) that a search
// for the nearest colour may pick from, so that anti-aliasing cannot land on
// an entry that carries meaning (a cell colour, a lamp colour) by accident.
struct PaletteRange {
  int first = 0;
  int count = 256;
};

// Fills entries [first, first + count) with an even ramp from `from` to `to`.
void setRamp(Palette& palette, int first, int count, Rgb from, Rgb to);

// The entry in `range` closest to `c` (squared RGB distance, lowest index on
// ties).
std::uint8_t nearestIndex(const Palette& palette, Rgb c, PaletteRange range = {});

// Width x height pixels, one palette index per pixel, rows top to bottom.
// Every drawing call clips to the picture, so callers may draw partly outside.
class IndexedImage {
 public:
  IndexedImage(int width, int height, std::uint8_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  Palette& palette() { return palette_; }
  const Palette& palette() const { return palette_; }

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Reading outside the picture is a programming error and aborts.
  std::uint8_t at(int x, int y) const;
  Rgb colourAt(int x, int y) const { return palette_[at(x, y)]; }
  void set(int x, int y, std::uint8_t index);  // ignored outside the picture
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  void fillRect(Rect r, std::uint8_t index);
  // Both end points are drawn.
  void line(int x0, int y0, int x1, int y1, std::uint8_t index);
  // `thickness` rings inside r: top and left edges `light`, bottom and right
  // edges `dark`; the top-right and bottom-left corner pixels go to the dark
  // side, as on a raised button.
  void bevelFrame(Rect r, int thickness, std::uint8_t light, std::uint8_t dark);

 private:
  int width_, height_;
  Palette palette_{};
  std::vector<std::uint8_t> pixels_;
};

}  // namespace art
