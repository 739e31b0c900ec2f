// Helpers shared by the rasteriser's tests: vertices, a cleared rasteriser,
// pixel reads and the expected RGB565 of an 8-bit colour.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rasterizer.h"

namespace raster_test {

inline GrVertex vtx(float x, float y, float r = 255, float g = 255, float b = 255, float a = 255) {
  GrVertex v = {};
  v.x = x;
  v.y = y;
  v.r = r;
  v.g = g;
  v.b = b;
  v.a = a;
  v.oow = 1.0f;
  return v;
}

// The documented conversion: each channel truncated to its top bits.
inline uint16_t rgb565(int r, int g, int b) {
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Back buffer, aux buffer and front buffer all 0.
inline std::unique_ptr<SwRasterizer> cleared() {
  std::unique_ptr<SwRasterizer> r(new SwRasterizer);
  return r;
}

inline uint16_t at(const SwRasterizer& r, int x, int y, int buffer = GR_BUFFER_BACKBUFFER) {
  return r.buffer(buffer)[y * SwRasterizer::kWidth + x];
}

inline void clearBack(SwRasterizer& r) {
  r.setColorMask(true, false);
  r.clear(0, 0, 0);
}

// Pixels of the back buffer that differ from 0, as a 640x480 mask.
inline std::vector<uint8_t> coverage(const SwRasterizer& r) {
  const uint16_t* p = r.buffer(GR_BUFFER_BACKBUFFER);
  std::vector<uint8_t> mask(size_t(SwRasterizer::kWidth) * SwRasterizer::kHeight);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = p[i] != 0;
  return mask;
}

struct Tri {
  float x[3], y[3];
};

// How many of `tris` cover each pixel, each drawn white on its own.
inline std::vector<int> countCoverage(SwRasterizer& r, const std::vector<Tri>& tris) {
  std::vector<int> count(size_t(SwRasterizer::kWidth) * SwRasterizer::kHeight);
  for (const Tri& t : tris) {
    clearBack(r);
    r.drawTriangle(vtx(t.x[0], t.y[0]), vtx(t.x[1], t.y[1]), vtx(t.x[2], t.y[2]));
    const std::vector<uint8_t> c = coverage(r);
    for (size_t i = 0; i < c.size(); ++i) count[i] += c[i];
  }
  return count;
}

inline int countOf(const std::vector<uint8_t>& mask) {
  int n = 0;
  for (uint8_t m : mask) n += m;
  return n;
}

}  // namespace raster_test
