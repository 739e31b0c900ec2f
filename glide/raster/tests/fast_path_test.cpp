// The fast loops against plain per-pixel references, on seeded tables of
// triangles: the SSE2 bilinear blend against the scalar one (exact), the
// Gouraud + depth spans against the general per-pixel loop (exact), and the
// textured runs against a per-pixel, perspective-correct sampler written
// here from the documented rules (within a stated tolerance).
#include <math.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pipeline.h"
#include "raster_test_support.h"

using namespace raster_test;

namespace {

const int kPixels = SwRasterizer::kWidth * SwRasterizer::kHeight;

TEST(Bilinear, LanesGiveTheScalarBlendBitForBit) {
  std::mt19937 random(7);
  uint32_t rows[2][4];
  int checked = 0;
  for (int trial = 0; trial < 200000; ++trial) {
    for (auto& row : rows)
      for (uint32_t& texel : row) texel = random();
    // Every fourth trial the right texel is not the next one (a wrap or a
    // clamp at the edge of the map).
    const uint32_t i0 = random() % 3, i1 = trial % 4 == 0 ? (i0 + 2) % 4 : i0 + 1;
    const uint32_t fu = random() & 255, fv = random() & 255;
    const uint32_t want = glide_raster::bilerpScalar(rows[0][i0], rows[0][i1], rows[1][i0], rows[1][i1], fu, fv);
    const uint32_t got = glide_raster::bilerpRows(rows[0], rows[1], i0, i1, fu, fv);
    if (got != want) {
      ADD_FAILURE() << std::hex << "texels " << rows[0][i0] << " " << rows[0][i1] << " " << rows[1][i0] << " "
                    << rows[1][i1] << " weights " << fu << " " << fv << ": " << got << ", want " << want;
      if (++checked > 5) return;
    }
  }
  // The extremes of the weights and of the channels.
  const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}, black[4] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  for (uint32_t f : {0u, 1u, 128u, 255u})
    EXPECT_EQ(glide_raster::bilerpRows(white, black, 0, 1, f, f),
              glide_raster::bilerpScalar(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, f, f))
        << "weight " << f;
}

// ---- Gouraud + depth -----------------------------------------------------

struct Lcg {
  uint32_t state;
  float next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(state >> 8) / 16777216.0f;
  }
  float grid(float lo, float hi) { return floorf(next(lo, hi) * 16.0f) / 16.0f; }  // on the 1/16 grid
};

struct ShadedCase {
  const char* name;
  int depthMode, function;
  bool mask;
  float minSize, maxSize;  // of each triangle's bounding box, pixels
  float minW, maxW;        // depths of the vertices
  int count;
  bool repeat;             // draw the same triangles a second time (depth ties)
};

const ShadedCase kShaded[] = {
    {"W LESS, small", GR_DEPTHBUFFER_WBUFFER, GR_CMP_LESS, true, 1, 8, 1, 200, 400, false},
    {"W LESS, mid", GR_DEPTHBUFFER_WBUFFER, GR_CMP_LESS, true, 8, 60, 1, 200, 200, false},
    {"W LEQUAL, large, ties", GR_DEPTHBUFFER_WBUFFER, GR_CMP_LEQUAL, true, 100, 700, 1.5f, 3, 12, true},
    {"W LESS, ties rejected", GR_DEPTHBUFFER_WBUFFER, GR_CMP_LESS, true, 30, 300, 2, 40, 20, true},
    {"W GREATER", GR_DEPTHBUFFER_WBUFFER, GR_CMP_GREATER, true, 10, 200, 1, 65536, 40, false},
    {"W NOTEQUAL, no writes", GR_DEPTHBUFFER_WBUFFER, GR_CMP_NOTEQUAL, false, 10, 200, 0.5f, 100, 40, false},
    {"Z LESS", GR_DEPTHBUFFER_ZBUFFER, GR_CMP_LESS, true, 4, 300, 1, 60000, 80, false},
    {"Z EQUAL, ties", GR_DEPTHBUFFER_ZBUFFER, GR_CMP_EQUAL, true, 20, 200, 1, 60000, 20, true},
    {"Z GEQUAL", GR_DEPTHBUFFER_ZBUFFER, GR_CMP_GEQUAL, true, 4, 400, 1, 70000, 60, false},
    {"Z ALWAYS, no writes", GR_DEPTHBUFFER_ZBUFFER, GR_CMP_ALWAYS, false, 4, 400, 1, 60000, 60, false},
    {"no depth", GR_DEPTHBUFFER_DISABLE, GR_CMP_LESS, false, 1, 640, 1, 10, 60, false},
};

class ShadedTest : public ::testing::TestWithParam<ShadedCase> {};

// The general loop (taken here through a combine that equals the iterated
// colour: 0 x constant + local) tests and writes pixel by pixel.
TEST_P(ShadedTest, FastLoopsMatchThePerPixelLoopExactly) {
  const ShadedCase& k = GetParam();
  std::unique_ptr<SwRasterizer> r[2] = {cleared(), cleared()};
  for (int i = 0; i < 2; ++i) {
    r[i]->setDepthBufferMode(k.depthMode);
    r[i]->setDepthFunction(k.function);
    r[i]->setDepthMask(true);
    r[i]->clear(0, 0, k.function == GR_CMP_GREATER || k.function == GR_CMP_GEQUAL ? 0 : 0xFFFF);
    r[i]->setDepthMask(k.mask);
    if (i == 0)
      r[i]->setColorCombinePreset(GR_COLORCOMBINE_ITRGB);
    else
      r[i]->setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_ZERO,
                            GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_CONSTANT, false);
  }
  Lcg lcg{12345u + uint32_t(k.count)};
  std::vector<GrVertex> v;
  for (int t = 0; t < k.count; ++t) {
    const float size = lcg.next(k.minSize, k.maxSize);
    const float cx = lcg.next(-20, 660), cy = lcg.next(-20, 500);
    for (int c = 0; c < 3; ++c) {
      GrVertex x = vtx(cx + lcg.grid(-size, size) / 2, cy + lcg.grid(-size, size) / 2, lcg.next(-20, 280),
                       lcg.next(0, 255), lcg.next(0, 255));
      const float w = lcg.next(k.minW, k.maxW);
      x.oow = 1.0f / w;
      x.ooz = 65535.0f / w * (k.minW > 0 ? k.minW : 1);
      v.push_back(x);
    }
  }
  int drawn = 0;
  for (int pass = 0; pass < (k.repeat ? 2 : 1); ++pass) {
    // With ties, the first pass lays the depths down and the second meets them.
    for (auto& x : r) x->setDepthFunction(k.repeat && pass == 0 ? GR_CMP_ALWAYS : k.function);
    for (size_t t = 0; t < v.size(); t += 3) {
      for (auto& x : r) x->drawTriangle(v[t], v[t + 1], v[t + 2]);
    }
  }
  int colourDiffer = 0, depthDiffer = 0, firstAt = -1;
  for (int i = 0; i < kPixels; ++i) {
    const bool c = r[0]->buffer(GR_BUFFER_BACKBUFFER)[i] != r[1]->buffer(GR_BUFFER_BACKBUFFER)[i];
    const bool d = r[0]->buffer(GR_BUFFER_AUXBUFFER)[i] != r[1]->buffer(GR_BUFFER_AUXBUFFER)[i];
    colourDiffer += c;
    depthDiffer += d;
    if ((c || d) && firstAt < 0) firstAt = i;
    drawn += r[0]->buffer(GR_BUFFER_BACKBUFFER)[i] != 0;
  }
  EXPECT_GT(drawn, 100) << k.name;
  EXPECT_EQ(colourDiffer, 0) << k.name << ": first difference at (" << firstAt % 640 << "," << firstAt / 640 << ")";
  EXPECT_EQ(depthDiffer, 0) << k.name << ": first difference at (" << firstAt % 640 << "," << firstAt / 640 << ")";
}

INSTANTIATE_TEST_SUITE_P(Table, ShadedTest, ::testing::ValuesIn(kShaded));

// ---- textures ------------------------------------------------------------

// A 64x64 map and its mipmaps. Red follows i and green j as triangle waves
// with no jump where the map wraps (so a small shift of the sample point
// changes the colour a little); blue names the level.
struct SmoothMap {
  std::vector<uint32_t> data[7];
  SwTexture texture;
  explicit SmoothMap(int levels) {
    texture.levelCount = levels;
    for (int l = 0; l < levels; ++l) {
      const int size = 64 >> l;
      for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
          auto wave = [size](int q) { return (std::min(q, size - q) * 255) / (size / 2 > 0 ? size / 2 : 1); };
          const int red = size > 1 ? wave(i) : 128, green = size > 1 ? wave(j) : 128;
          data[l].push_back(0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(l * 36));
        }
      texture.levels[l] = {size, size, data[l].data()};
    }
    texture.texelsPerUnit = 64.0f / 256;
    texture.mipmapMode = levels > 1 ? GR_MIPMAP_NEAREST : GR_MIPMAP_DISABLE;
  }
};

struct TexVertex {
  double x, y, w, s, t;  // s, t in map units
};

// The exact per-pixel values: plane interpolation of oow, sow and tow at the
// pixel centre, their quotients in level-0 texels, and the LOD.
struct Reference {
  double a[3][3];  // [plane][gx, gy, base] for oow, sow, tow
  double texelsPerUnit, bias;
  Reference(const TexVertex v[3], double perUnit, double lodBias) : texelsPerUnit(perUnit), bias(lodBias) {
    const double x1 = v[1].x - v[0].x, y1 = v[1].y - v[0].y, x2 = v[2].x - v[0].x, y2 = v[2].y - v[0].y;
    const double inv = 1.0 / (x1 * y2 - x2 * y1);
    for (int p = 0; p < 3; ++p) {
      double f[3];
      for (int c = 0; c < 3; ++c) {
        const double oow = 1.0 / v[c].w;
        f[c] = p == 0 ? oow : (p == 1 ? v[c].s : v[c].t) * oow * perUnit;
      }
      const double d1 = f[1] - f[0], d2 = f[2] - f[0];
      a[p][0] = (d1 * y2 - d2 * y1) * inv;
      a[p][1] = (d2 * x1 - d1 * x2) * inv;
      a[p][2] = f[0] - a[p][0] * v[0].x - a[p][1] * v[0].y;
    }
  }
  double plane(int p, double x, double y) const { return a[p][2] + a[p][0] * x + a[p][1] * y; }
  void uv(int px, int py, double* u, double* v) const {
    const double x = px + 0.5, y = py + 0.5, w = plane(0, x, y);
    *u = plane(1, x, y) / w;
    *v = plane(2, x, y) / w;
  }
  double lod(int px, int py) const {
    const double x = px + 0.5, y = py + 0.5, w = plane(0, x, y);
    const double u = plane(1, x, y) / w, v = plane(2, x, y) / w;
    const double dudx = (a[1][0] - u * a[0][0]) / w, dvdx = (a[2][0] - v * a[0][0]) / w;
    const double dudy = (a[1][1] - u * a[0][1]) / w, dvdy = (a[2][1] - v * a[0][1]) / w;
    return 0.5 * log2(std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy)) + bias;
  }
};

int wrapOrClamp(int i, int size, bool clamp) {
  if (clamp) return std::min(std::max(i, 0), size - 1);
  return ((i % size) + size) % size;
}

// The documented sampling at level-0 texel (u, v) of one level, by hand.
uint32_t sampleByHand(const SwTexture& t, int level, bool bilinear, double u, double v) {
  const SwTextureLevel& lv = t.levels[level];
  u *= double(lv.width) / t.levels[0].width;
  v *= double(lv.height) / t.levels[0].height;
  auto texel = [&](int i, int j) {
    return lv.texels[wrapOrClamp(j, lv.height, t.tClamp) * lv.width + wrapOrClamp(i, lv.width, t.sClamp)];
  };
  if (!bilinear) return texel(int(floor(u)), int(floor(v)));
  const double x = u * 256 - 128, y = v * 256 - 128;
  const int xi = int(floor(x)), yi = int(floor(y));
  const int i = xi >> 8, j = yi >> 8, fu = xi & 255, fv = yi & 255;
  uint32_t out = 0;
  for (int c = 0; c < 32; c += 8) {
    auto ch = [c](uint32_t p) { return int((p >> c) & 255); };
    const int top = (ch(texel(i, j)) * (256 - fu) + ch(texel(i + 1, j)) * fu) >> 8;
    const int bottom = (ch(texel(i, j + 1)) * (256 - fu) + ch(texel(i + 1, j + 1)) * fu) >> 8;
    out |= uint32_t((top * (256 - fv) + bottom * fv) >> 8) << c;
  }
  return out;
}

struct TexturedCase {
  const char* name;
  int levels;
  bool clamp, bilinear;
  float bias;
  float minW, maxW;     // vertex depths: their ratio is the perspective
  float stRange;        // map units the texture coordinates span
  int count;
};

const TexturedCase kTextured[] = {
    {"point, wrap, one level", 1, false, false, 0, 1, 4, 600, 12},
    {"bilinear, wrap, one level", 1, false, true, 0, 1, 4, 600, 12},
    {"bilinear, clamp, one level", 1, true, true, 0, 1, 3, 500, 12},
    {"point, clamp, mipmapped", 7, true, false, 0, 1, 6, 3000, 12},
    {"bilinear, wrap, mipmapped", 7, false, true, 0, 1, 6, 3000, 16},
    {"bilinear, wrap, mipmapped, biased", 7, false, true, 0.7f, 1, 3, 2000, 12},
    {"bilinear, wrap, deep perspective", 7, false, true, 0, 1, 12, 1500, 12},
};

class TexturedTest : public ::testing::TestWithParam<TexturedCase> {};

// Tolerance: every pixel shows the map at a point within 0.2 of its own
// footprint (the texels one pixel spans on the level it uses, and never
// less than 1/16 texel) of its exact perspective-correct point. The runs
// aim at 1/8 of a footprint; the rest covers the float quotients and the
// 16.16 steps. The level is that of the pixel's own LOD or of the LOD of a
// pixel up to kTexRun - 1 to its left (the run's first pixel), LODs within
// 0.05 of a rounding edge going either way (the log2 is piecewise linear).
// RGB565 channels are compared with one step to spare for the 8-bit
// weights. The colour range is taken over that box on each level, so each
// level is judged by its own slope (about 8 per texel on level 0).
TEST_P(TexturedTest, RunsStayNearThePerPixelPerspectiveSample) {
  const TexturedCase& k = GetParam();
  const double kSlackTexels = 1.0 / 16, kSlackPixels = 0.2, kLodEdge = 0.05;
  SmoothMap map(k.levels);
  map.texture.sClamp = map.texture.tClamp = k.clamp;
  map.texture.minBilinear = map.texture.magBilinear = k.bilinear;
  map.texture.lodBias = k.bias;
  auto r = cleared();
  r->setTexture(&map.texture);
  r->setTextureCombine(GR_TEXTURECOMBINE_DECAL);
  r->setColorCombinePreset(GR_COLORCOMBINE_DECAL_TEXTURE);
  Lcg lcg{777u + uint32_t(k.count) * 31u + uint32_t(k.levels)};
  long checked = 0, bad = 0;
  std::string firstBad;
  for (int n = 0; n < k.count; ++n) {
    TexVertex tv[3];
    const float size = lcg.next(20, 400), cx = lcg.next(40, 600), cy = lcg.next(40, 440);
    for (TexVertex& x : tv) {
      x.x = lcg.grid(cx - size / 2, cx + size / 2);
      x.y = lcg.grid(cy - size / 2, cy + size / 2);
      x.w = lcg.next(k.minW, k.maxW);
      x.s = lcg.next(-k.stRange / 2, k.stRange / 2);
      x.t = lcg.next(-k.stRange / 2, k.stRange / 2);
    }
    GrVertex v[3];
    for (int c = 0; c < 3; ++c) {
      v[c] = vtx(float(tv[c].x), float(tv[c].y));
      v[c].oow = float(1.0 / tv[c].w);
      v[c].tmuvtx[0].sow = float(tv[c].s / tv[c].w);
      v[c].tmuvtx[0].tow = float(tv[c].t / tv[c].w);
      // The reference starts from the very floats the rasteriser gets.
      tv[c].w = 1.0 / double(v[c].oow);
      tv[c].s = double(v[c].tmuvtx[0].sow) * tv[c].w;
      tv[c].t = double(v[c].tmuvtx[0].tow) * tv[c].w;
    }
    // Which pixels the triangle covers: drawn once in flat white first.
    r->setColorCombinePreset(GR_COLORCOMBINE_CCRGB);
    r->setConstantColor(0xFFFFFFFFu);
    clearBack(*r);
    r->drawTriangle(v[0], v[1], v[2]);
    const std::vector<uint8_t> covered = coverage(*r);
    r->setColorCombinePreset(GR_COLORCOMBINE_DECAL_TEXTURE);
    r->drawTriangle(v[0], v[1], v[2]);
    const Reference ref(tv, map.texture.texelsPerUnit, k.bias);
    for (int py = 0; py < 480; ++py) {
      for (int px = 0; px < 640; ++px) {
        if (!covered[size_t(py) * 640 + px]) continue;
        // The candidate levels.
        bool levelOk[7] = {};
        for (int back = 0; back < glide_raster::kTexRun && px - back >= 0; ++back) {
          const double lod = ref.lod(px - back, py);
          for (double e : {-kLodEdge, 0.0, kLodEdge}) {
            const int level = k.levels > 1 ? std::min(std::max(int(floor(lod + e + 0.5)), 0), k.levels - 1) : 0;
            levelOk[level] = true;
          }
        }
        double u, v0;
        ref.uv(px, py, &u, &v0);
        const uint16_t got = at(*r, px, py);
        const int gotC[3] = {got >> 11, (got >> 5) & 63, got & 31};
        bool ok = false;
        for (int level = 0; level < k.levels && !ok; ++level) {
          if (!levelOk[level]) continue;
          // Level-0 texels per texel of this level, and this level's texels per pixel.
          const double step = double(map.texture.levels[0].width) / map.texture.levels[level].width;
          const double footprint = exp2(ref.lod(px, py) - k.bias) / step;
          const double slack = std::max(kSlackTexels, kSlackPixels * footprint);
          int lo[3] = {99, 99, 99}, hi[3] = {-1, -1, -1};
          // The box's edges, its centre and every texel centre inside it:
          // each texel a point sample can land on, and every corner of the
          // bilinear patches, where their extremes lie.
          auto points = [slack](double c) {
            std::vector<double> at = {c - slack, c, c + slack};
            for (double q = floor(c - slack - 0.5) + 0.5; q <= c + slack; q += 1.0)
              if (q >= c - slack) at.push_back(q);
            return at;
          };
          for (double pu : points(u / step))
            for (double pv : points(v0 / step)) {
              const uint32_t t = sampleByHand(map.texture, level, k.bilinear, pu * step, pv * step);
              const uint16_t want = rgb565(int((t >> 16) & 255), int((t >> 8) & 255), int(t & 255));
              const int c[3] = {want >> 11, (want >> 5) & 63, want & 31};
              for (int q = 0; q < 3; ++q) {
                lo[q] = std::min(lo[q], c[q]);
                hi[q] = std::max(hi[q], c[q]);
              }
            }
          ok = true;
          for (int q = 0; q < 3; ++q) ok = ok && gotC[q] >= lo[q] - 1 && gotC[q] <= hi[q] + 1;
        }
        ++checked;
        if (!ok) {
          if (bad++ == 0) {
            char text[160];
            snprintf(text, sizeof text, "triangle %d pixel (%d,%d): got %04x at u %.3f v %.3f lod %.3f", n, px, py,
                     got, u, v0, ref.lod(px, py));
            firstBad = text;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 20000) << k.name;
  EXPECT_EQ(bad, 0) << k.name << ": " << bad << " of " << checked << " pixels; first " << firstBad;
}

INSTANTIATE_TEST_SUITE_P(Table, TexturedTest, ::testing::ValuesIn(kTextured));

}  // namespace
