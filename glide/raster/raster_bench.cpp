/*
 * Measures the software rasteriser by redrawing fixed geometry until a time budget runs out, then
 * dividing the work done by the time really taken. Vertices and texels are built before the clock
 * starts, so the timed loops hold just clears, draws and swaps. The clock is read after a whole
 * batch or frame and the loops test at their end, so a run may overshoot `seconds` and makes at
 * least one pass even for zero.
 */
#include "raster_bench.h"

#include <stdint.h>

#include <chrono>
#include <memory>
#include <vector>

#include "rasterizer.h"

namespace {

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fields not set here are zero, texture coordinates included, so a textured caller fills those in
// afterwards. Depth follows oow = 1/w: w = 4 gives oow 0.25 and ooz 16383.75.
GrVertex vertex(float x, float y, float r, float g, float b, float oow) {
  GrVertex v = {};
  v.x = x;
  v.y = y;
  v.r = r;
  v.g = g;
  v.b = b;
  v.a = 255;
  v.oow = oow;
  v.ooz = 65535.0f * oow;
  return v;
}

std::unique_ptr<SwRasterizer> gouraudW(int depthFunction) {
  std::unique_ptr<SwRasterizer> r(new SwRasterizer);
  r->setDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  r->setDepthFunction(depthFunction);
  r->setDepthMask(true);
  r->setColorCombinePreset(GR_COLORCOMBINE_ITRGB);
  // W-buffer codes grow with distance, so 0xFFFF is the farthest and lets the first triangles
  // pass.
  r->clear(0, 0, 0xFFFF);
  return r;
}

}  // namespace

double glideRasterBenchFillRate(double seconds) {
  // LEQUAL matters because the loop never clears: each repeat yields the same depth codes, which
  // LESS would reject from the second pass on, while the returned figure counts every pixel as
  // drawn.
  std::unique_ptr<SwRasterizer> r = gouraudW(GR_CMP_LEQUAL);
  // A receding plane: w from 2 at the top to 40 at the bottom.
  const GrVertex v[4] = {vertex(0, 0, 255, 0, 0, 0.5f), vertex(640, 0, 0, 255, 0, 0.5f),
                         vertex(640, 480, 0, 0, 255, 0.025f), vertex(0, 480, 255, 255, 255, 0.025f)};
  long long frames = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 10; ++i) {
      r->drawTriangle(v[0], v[1], v[2]);
      r->drawTriangle(v[0], v[2], v[3]);
    }
    frames += 10;
    elapsed = secondsSince(start);
  } while (elapsed < seconds);
  return double(frames) * SwRasterizer::kWidth * SwRasterizer::kHeight / elapsed / 1e6;
}

double glideRasterBenchSmallTriangles(double seconds) {
  std::unique_ptr<SwRasterizer> r = gouraudW(GR_CMP_LESS);
  // Right triangles with 5.5-pixel legs (about 15 pixels), 10,000 per batch.
  const int kBatch = 10000;
  std::vector<GrVertex> v(size_t(kBatch) * 3);
  uint32_t seed = 12345;
  // Gives integers from 0 to range - 1. The multiplication wraps modulo 2^32, and the low eight
  // bits are dropped because they repeat with short periods. The fixed seed gives each call the
  // same triangles.
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % uint32_t(range));
  };
  for (int i = 0; i < kBatch; ++i) {
    // Positions fall on sixteenths of a pixel; the largest, 629.9375 and 469.9375, stay within 640
    // x 480 after adding 5.5, so no triangle crosses the screen's edge.
    const float x = float(next(630)) + next(16) / 16.0f, y = float(next(470)) + next(16) / 16.0f;
    const float oow = 1.0f / float(2 + next(200));
    const bool flip = (i & 1) != 0;
    v[size_t(i) * 3 + 0] = vertex(x, y, 255, 64, 0, oow);
    v[size_t(i) * 3 + 1] = vertex(x + 5.5f, flip ? y + 5.5f : y, 0, 255, 64, oow);
    v[size_t(i) * 3 + 2] = vertex(flip ? x : x + 5.5f, y + 5.5f, 64, 0, 255, oow);
  }
  long long triangles = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    // Needed with LESS: the same batch would fail everywhere against its own depths from the
    // previous pass.
    r->clear(0, 0, 0xFFFF);
    for (int i = 0; i < kBatch; ++i) r->drawTriangle(v[size_t(i) * 3], v[size_t(i) * 3 + 1], v[size_t(i) * 3 + 2]);
    triangles += kBatch;
    elapsed = secondsSince(start);
  } while (elapsed < seconds);
  return double(triangles) / elapsed;
}

double glideRasterBenchBlockFrames(double seconds) {
  std::unique_ptr<SwRasterizer> r = gouraudW(GR_CMP_LESS);
  // 50 columns of 20 blocks, 10 x 20 pixels each, leaning a little and
  // receding towards the top; eight different frames of lit heights.
  const int kColumns = 50, kRows = 20, kFrames = 8;
  std::vector<GrVertex> quads(size_t(kFrames) * kColumns * kRows * 4);
  GrVertex* q = quads.data();
  for (int f = 0; f < kFrames; ++f) {
    for (int c = 0; c < kColumns; ++c) {
      // Rows count up from the bottom, and those below `lit` (0 to 20) are bright: column 3 in
      // frame 2 gives 31 % 21 = 10, so its lower ten blocks are lit.
      const int lit = (c * 7 + f * 5) % (kRows + 1);
      for (int row = 0; row < kRows; ++row) {
        const float left = 20.0f + c * 12.0f + row * 0.3f, top = 458.0f - row * 22.0f;
        const float oow = 1.0f / (10.0f + row + c * 0.5f);
        const float red = row < lit ? 255.0f : 40.0f, green = row < lit ? 40.0f + row * 10.0f : 20.0f;
        *q++ = vertex(left, top, red, green, 0, oow);
        *q++ = vertex(left + 10.0f, top + 0.4f, red, green, 0, oow);
        *q++ = vertex(left + 10.3f, top + 20.0f, red * 0.6f, green * 0.6f, 0, oow);
        *q++ = vertex(left + 0.3f, top + 19.6f, red * 0.6f, green * 0.6f, 0, oow);
      }
    }
  }
  long long frames = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    // Cycles through the prebuilt sets of 4,000 vertices: frame 9 uses set 1, starting at vertex
    // 4,000.
    const GrVertex* v = quads.data() + size_t(frames % kFrames) * kColumns * kRows * 4;
    r->clear(0xFF000000u, 0, 0xFFFF);
    for (int i = 0; i < kColumns * kRows; ++i, v += 4) {
      r->drawTriangleWithClip(v[0], v[1], v[2]);
      r->drawTriangleWithClip(v[0], v[2], v[3]);
    }
    r->swap();
    ++frames;
    elapsed = secondsSince(start);
  } while (elapsed < seconds);
  return double(frames) / elapsed;
}

double glideRasterBenchTexturedFrames(double seconds) {
  // A 256x256 map and its mipmaps, each level a different smooth pattern.
  std::vector<uint32_t> texels;
  SwTexture texture;
  size_t offsets[kSwMaxLevels];
  for (int l = 0, size = 256; size >= 1; ++l, size /= 2) {
    // Offsets are kept because push_back may move the texels as the vector grows; pointers are
    // taken once all nine levels are in.
    offsets[l] = texels.size();
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i)
        texels.push_back(0xFF000000u | uint32_t((i * 256 / size) & 255) << 16 |
                         uint32_t((j * 256 / size) & 255) << 8 | uint32_t(l * 28));
    texture.levelCount = l + 1;
  }
  for (int l = 0; l < texture.levelCount; ++l)
    texture.levels[l] = {256 >> l, 256 >> l, texels.data() + offsets[l]};
  texture.texelsPerUnit = 1.0f;
  texture.sClamp = texture.tClamp = false;
  texture.minBilinear = texture.magBilinear = true;
  texture.mipmapMode = GR_MIPMAP_NEAREST;

  std::unique_ptr<SwRasterizer> r(new SwRasterizer);
  r->setDepthBufferMode(GR_DEPTHBUFFER_ZBUFFER);
  r->setDepthFunction(GR_CMP_ALWAYS);
  r->setDepthMask(false);
  r->setTexture(&texture);
  r->setTextureCombine(GR_TEXTURECOMBINE_DECAL);
  r->setColorCombinePreset(GR_COLORCOMBINE_DECAL_TEXTURE);
  r->setCullMode(GR_CULL_DISABLE);

  // Seen from inside: the back wall at w = 4, the screen's edges at w = 1.
  struct Corner {
    float x, y, w, s, t;
  };
  const float l = 160, rt = 480, tp = 120, bt = 360;
  // Corners run round each quad, as a fan needs, and the quads tile the screen without overlap. s
  // and t are in texels, so 512 repeats the map twice.
  const Corner quads[5][4] = {
      {{0, 0, 1, 0, 0}, {l, tp, 4, 512, 0}, {l, bt, 4, 512, 256}, {0, 480, 1, 0, 256}},
      {{l, tp, 4, 0, 0}, {rt, tp, 4, 256, 0}, {rt, bt, 4, 256, 256}, {l, bt, 4, 0, 256}},
      {{rt, tp, 4, 0, 0}, {640, 0, 1, 512, 0}, {640, 480, 1, 512, 256}, {rt, bt, 4, 0, 256}},
      {{0, 0, 1, 0, 0}, {640, 0, 1, 256, 0}, {rt, tp, 4, 256, 512}, {l, tp, 4, 0, 512}},
      {{l, bt, 4, 0, 0}, {rt, bt, 4, 256, 0}, {640, 480, 1, 256, 512}, {0, 480, 1, 0, 512}},
  };
  GrVertex v[5][4];
  for (int q = 0; q < 5; ++q) {
    for (int k = 0; k < 4; ++k) {
      const Corner& c = quads[q][k];
      v[q][k] = vertex(c.x, c.y, 255, 255, 255, 1.0f / c.w);
      // The rasteriser interpolates s/w and 1/w, then divides: s = 512 at w = 4 is stored as 128,
      // and 128 / 0.25 gives 512 back.
      v[q][k].tmuvtx[0].sow = c.s / c.w;
      v[q][k].tmuvtx[0].tow = c.t / c.w;
    }
  }
  long long frames = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    // The depth value has no effect on the picture, as the compare is ALWAYS.
    r->clear(0, 0, 0);
    for (int q = 0; q < 5; ++q) r->drawFan(4, v[q]);
    r->swap();
    ++frames;
    elapsed = secondsSince(start);
  } while (elapsed < seconds);
  return double(frames) / elapsed;
}
