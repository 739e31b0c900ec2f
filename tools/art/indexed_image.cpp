/*
 * Implements colour mixing, palette ramps and nearest-colour search, and the pixel storage with
 * its drawing calls. Pixels sit in one row-by-row array, indexed as y * width + x. The bevel is
 * built from lines, and lines from set, which drops points outside the picture.
 */
#include "indexed_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace art {

Rgb mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [t](int p, int q) {
    // The channels are ints here, so q - p may be negative without wrapping. Halves round up: 0 to
    // 255 at 0.5 gives 128.
    return static_cast<std::uint8_t>(std::lround(p + (q - p) * t));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

void setRamp(Palette& palette, int first, int count, Rgb from, Rgb to) {
  if (first < 0 || count < 1 || first + count > 256) throw std::out_of_range("setRamp: bad range");
  for (int i = 0; i < count; ++i) {
    // A single entry takes the start colour, which also avoids dividing by zero; otherwise the
    // last entry is exactly `to`.
    palette[first + i] = count == 1 ? from : mix(from, to, double(i) / (count - 1));
  }
}

std::uint8_t nearestIndex(const Palette& palette, Rgb c, PaletteRange range) {
  if (range.first < 0 || range.count < 1 || range.first + range.count > 256) {
    throw std::out_of_range("nearestIndex: bad range");
  }
  int best = range.first;
  long bestDistance = -1;
  for (int i = range.first; i < range.first + range.count; ++i) {
    long dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
    long d = dr * dr + dg * dg + db * db;
    // Strictly less, so the earlier entry wins a tie; -1 marks that nothing has been compared yet.
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

IndexedImage::IndexedImage(int width, int height, std::uint8_t fill)
    : width_(width), height_(height) {
  if (width < 1 || height < 1) throw std::invalid_argument("IndexedImage: empty size");
  pixels_.assign(static_cast<size_t>(width) * height, fill);
}

std::uint8_t IndexedImage::at(int x, int y) const {
  if (!inside(x, y)) std::abort();
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void IndexedImage::set(int x, int y, std::uint8_t index) {
  if (inside(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = index;
}

void IndexedImage::fillRect(Rect r, std::uint8_t index) {
  int x0 = std::max(r.x, 0), x1 = std::min(r.right(), width_);
  int y0 = std::max(r.y, 0), y1 = std::min(r.bottom(), height_);
  for (int y = y0; y < y1; ++y) {
    std::fill(pixels_.begin() + static_cast<long>(y) * width_ + x0,
              pixels_.begin() + static_cast<long>(y) * width_ + x1, index);
  }
}

// Bresenham's line for all directions; dy is kept negative so one error term serves both axes.
// From (0, 0) to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
void IndexedImage::line(int x0, int y0, int x1, int y1, std::uint8_t index) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set(x0, y0, index);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use this value from before either update; when both pass, the step is diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

void IndexedImage::bevelFrame(Rect r, int thickness, std::uint8_t light, std::uint8_t dark) {
  // Stops once a ring would have no width or height, so a large thickness cannot turn the
  // rectangle inside out.
  for (int t = 0; t < thickness && r.w - 2 * t > 0 && r.h - 2 * t > 0; ++t) {
    int l = r.x + t, top = r.y + t, rt = r.right() - 1 - t, bot = r.bottom() - 1 - t;
    // Light first, then dark over the two shared corners.
    line(l, top, rt, top, light);
    line(l, top, l, bot, light);
    line(l, bot, rt, bot, dark);
    line(rt, top, rt, bot, dark);
  }
}

}  // namespace art
