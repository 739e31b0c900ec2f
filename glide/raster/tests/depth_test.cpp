// Depth: the Z and W values stored, the compare functions and the depth mask.
#include <math.h>

#include <algorithm>
#include <string>

#include "pipeline.h"
#include "raster_test_support.h"

using namespace raster_test;

namespace {

// Draws small shapes with the software rasteriser and reads back its colour and aux buffers to pin
// down how depth is coded, compared and written. The tests that draw get a fresh rasteriser from
// cleared(), set the depth mode, mask and compare function, then draw and probe pixels, so no
// state passes between them. Most are table driven: a row struct, a fixture parameterised on it,
// and a body that gtest runs once per row. The last part replays seeded scenes of overlapping
// triangles and checks every pixel against a model built from triangles drawn alone.
const uint16_t kRed = rgb565(255, 0, 0), kGreen = rgb565(0, 255, 0);

// A 16x16 square at the origin in one colour, with one ooz and one oow.
void drawSquare(SwRasterizer& r, float ooz, float oow, int red, int green) {
  GrVertex v[4] = {vtx(0, 0, red, green, 0), vtx(16, 0, red, green, 0), vtx(16, 16, red, green, 0),
                   vtx(0, 16, red, green, 0)};
  // The same depth goes on all four corners, so the interpolated value is constant over the square
  // and any covered pixel can be probed for it.
  for (GrVertex& x : v) {
    x.ooz = ooz;
    x.oow = oow;
  }
  r.drawFan(4, v);
}

// One row of the compare table. When secondWins is false, stored must be the code of the first
// value, which shows that a rejected pixel leaves the aux buffer alone as well as the colour.
struct CompareCase {
  int mode;          // Z or W
  float first;       // ooz or oow of the red square, drawn with ALWAYS
  float second;      // of the green square, drawn with `function`
  int function;
  bool secondWins;
  uint16_t stored;   // the aux value afterwards
};

// Z: larger ooz is nearer and stores larger values. W: oow 0.5 (w 2) codes
// 0x0FFF, 0.25 (w 4) 0x1FFF, 0.125 (w 8) 0x2FFF; nearer is smaller.
const CompareCase kCompare[] = {
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 1000, GR_CMP_NEVER, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 1000, GR_CMP_LESS, true, 1000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 2000, GR_CMP_LESS, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 3000, GR_CMP_LESS, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 2000, GR_CMP_EQUAL, true, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 2000.9f, GR_CMP_EQUAL, true, 2000},  // truncated
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 3000, GR_CMP_EQUAL, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 2000, GR_CMP_LEQUAL, true, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 3000, GR_CMP_LEQUAL, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 3000, GR_CMP_GREATER, true, 3000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 2000, GR_CMP_GREATER, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 1000, GR_CMP_NOTEQUAL, true, 1000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 2000, GR_CMP_NOTEQUAL, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 2000, GR_CMP_GEQUAL, true, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 1000, GR_CMP_GEQUAL, false, 2000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 1000, GR_CMP_ALWAYS, true, 1000},
    {GR_DEPTHBUFFER_ZBUFFER, 2000, 70000, GR_CMP_GREATER, true, 0xFFFF},  // limited to 65535
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 0.5f, GR_CMP_LESS, true, 0x0FFF},
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 0.125f, GR_CMP_LESS, false, 0x1FFF},
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 0.25f, GR_CMP_LESS, false, 0x1FFF},
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 0.25f, GR_CMP_LEQUAL, true, 0x1FFF},
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 0.125f, GR_CMP_GREATER, true, 0x2FFF},
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 0.5f, GR_CMP_GEQUAL, false, 0x1FFF},
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 0.5f, GR_CMP_NEVER, false, 0x1FFF},
    {GR_DEPTHBUFFER_WBUFFER, 0.25f, 2.0f, GR_CMP_LESS, true, 0x0000},  // w < 1: nearest
    {GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS, 2000, 3000, GR_CMP_GREATER, true, 3000},
    {GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS, 0.25f, 0.5f, GR_CMP_LESS, true, 0x0FFF},
};

class CompareTest : public ::testing::TestWithParam<CompareCase> {};

// The red square lays down a known depth with ALWAYS, then the green one meets it under the
// function being tested. For the row 2000, 1000, LESS, green passes because 1000 < 2000, so the
// probes must read green and 1000. With 3000 under LESS they must still read red and 2000.
TEST_P(CompareTest, ComparesTheNewValueWithTheStoredOne) {
  const CompareCase& k = GetParam();
  auto r = cleared();
  r->setDepthBufferMode(k.mode);
  r->setDepthMask(true);
  r->setDepthFunction(GR_CMP_ALWAYS);
  // The COMPARE_TO_BIAS modes take the same value as their plain counterparts. The coordinate a
  // mode does not test is held constant for both squares (ooz 0 or oow 1), so it cannot influence
  // the result.
  const bool z = k.mode == GR_DEPTHBUFFER_ZBUFFER || k.mode == GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
  drawSquare(*r, z ? k.first : 0, z ? 1 : k.first, 255, 0);
  r->setDepthFunction(k.function);
  drawSquare(*r, z ? k.second : 0, z ? 1 : k.second, 0, 255);
  // Two opposite corners and a middle pixel of the square. The points lie on the diagonal, so one
  // number serves as both x and y.
  for (int y : {0, 7, 15}) {
    EXPECT_EQ(at(*r, y, y), k.secondWins ? kGreen : kRed)
        << "mode " << k.mode << " function " << k.function << " first " << k.first << " second " << k.second;
    EXPECT_EQ(at(*r, y, y, GR_BUFFER_AUXBUFFER), k.stored)
        << "mode " << k.mode << " function " << k.function << " second " << k.second;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CompareTest, ::testing::ValuesIn(kCompare));

// One row of the order table. clearTo has to be the farthest value under the row's function, 0 for
// GREATER and GEQUAL or 0xFFFF for LESS and LEQUAL, otherwise the first triangle could be rejected
// by the background.
struct OrderCase {
  int mode, function;
  uint16_t clearTo;
  float nearValue, farValue;  // ooz or oow
  bool nearFirst;
};

// The third and last rows use depths that lie close together. 1001 and 1000 differ by a single Z
// step. By the W code formula, oow 0.0101 gives 27472 and 0.01 gives 27525, so the nearer triangle
// wins by only 53 codes.
const OrderCase kOrder[] = {
    {GR_DEPTHBUFFER_ZBUFFER, GR_CMP_GREATER, 0, 60000, 100, true},
    {GR_DEPTHBUFFER_ZBUFFER, GR_CMP_GREATER, 0, 60000, 100, false},
    {GR_DEPTHBUFFER_ZBUFFER, GR_CMP_GEQUAL, 0, 1001, 1000, false},
    {GR_DEPTHBUFFER_WBUFFER, GR_CMP_LESS, 0xFFFF, 0.9f, 0.01f, true},
    {GR_DEPTHBUFFER_WBUFFER, GR_CMP_LESS, 0xFFFF, 0.9f, 0.01f, false},
    {GR_DEPTHBUFFER_WBUFFER, GR_CMP_LEQUAL, 0xFFFF, 0.0101f, 0.01f, false},
};

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

// Two triangles crossing each other's area: the nearer wins where they
// overlap whatever the order; elsewhere each keeps its own pixels.
TEST_P(OrderTest, NearerTriangleWinsInEitherOrder) {
  const OrderCase& k = GetParam();
  auto r = cleared();
  r->setDepthBufferMode(k.mode);
  r->setDepthMask(true);
  r->setDepthFunction(k.function);
  r->setColorMask(true, false);
  // Mode and mask are set before this call so that the clear fills the aux buffer with the
  // background depth as well as blacking the colour.
  r->clear(0, 0, k.clearTo);
  const bool z = k.mode == GR_DEPTHBUFFER_ZBUFFER;
  // Draws a right triangle with legs of 40 pixels, its right angle at (x0, 0), at one constant
  // depth. Only x0 differs between the two calls, which shifts the far triangle 10 pixels to the
  // right.
  auto tri = [&](float x0, float value, int red, int green) {
    GrVertex v[3] = {vtx(x0, 0, red, green, 0), vtx(x0 + 40, 0, red, green, 0), vtx(x0, 40, red, green, 0)};
    for (GrVertex& x : v) {
      x.ooz = z ? value : 0;
      x.oow = z ? 1 : value;
    }
    r->drawTriangle(v[0], v[1], v[2]);
  };
  // Near first checks that the far triangle is rejected in the overlap; far first checks that the
  // near one replaces what is already there.
  if (k.nearFirst) {
    tri(0, k.nearValue, 0, 255);
    tri(10, k.farValue, 255, 0);
  } else {
    tri(10, k.farValue, 255, 0);
    tri(0, k.nearValue, 0, 255);
  }
  // At row 5 the pixel centres are at y 5.5, so a triangle reaches from x0 to x0 + 34.5. The near
  // one spans 0 to 34.5 and the far one 10 to 44.5, which puts pixel 12 in both, pixel 2 in the
  // near one only and pixel 40 in the far one only.
  EXPECT_EQ(at(*r, 12, 5), kGreen) << "overlap, mode " << k.mode << (k.nearFirst ? " near first" : " far first");
  EXPECT_EQ(at(*r, 2, 5), kGreen) << "near only";
  EXPECT_EQ(at(*r, 40, 5), kRed) << "far only";
}

INSTANTIATE_TEST_SUITE_P(Table, OrderTest, ::testing::ValuesIn(kOrder));

TEST(ZBuffer, StoresTheInterpolatedTruncatedOoz) {
  auto r = cleared();
  r->setDepthBufferMode(GR_DEPTHBUFFER_ZBUFFER);
  r->setDepthFunction(GR_CMP_ALWAYS);
  r->setDepthMask(true);
  // ooz = 100 x + 7 y.
  GrVertex a = vtx(0, 0), b = vtx(64, 0), c = vtx(0, 64);
  a.ooz = 0;
  b.ooz = 6400;
  c.ooz = 448;
  r->drawTriangle(a, b, c);
  // The expected values are the plane at pixel centres with the fraction dropped: at (10, 0), 100
  // x 10.5 + 7 x 0.5 = 1053.5, stored as 1053. Each probe ends in .5, so sampling at the pixel
  // corner or rounding up would give a different number.
  const struct {
    int x, y;
    uint16_t z;
  } probes[] = {{10, 0, 1053}, {33, 20, 3493}, {0, 60, 473}, {55, 2, 5567}};
  for (const auto& p : probes)
    EXPECT_EQ(at(*r, p.x, p.y, GR_BUFFER_AUXBUFFER), p.z) << "at (" << p.x << "," << p.y << ")";
}

// One oow and the code it must store. For 0.1 = 2^-4 x 1.6, e is 3 and m is 2457 (0.6 x 4096,
// truncated), giving 12288 + 4095 - 2457 = 13926 = 0x3666. The rows also cover both limits: oow of
// 1 or more stores 0, and 1/65536 or less, zero and negatives included, stores 0xFFFF.
struct WCodeCase {
  float oow;
  uint16_t code;
};

// oow = 2^-(e+1) x 1.m: code 4096 e + 4095 - m (m the 12 bits after the one).
const WCodeCase kWCodes[] = {
    {4.0f, 0x0000},     {1.0f, 0x0000},     {0.99999f, 0x0000}, {0.75f, 0x07FF},
    {0.5f, 0x0FFF},     {0.375f, 0x17FF},   {0.25f, 0x1FFF},    {0.1f, 0x3666},
    {1.0f / 65536, 0xFFFF}, {1e-6f, 0xFFFF}, {0.0f, 0xFFFF},    {-0.5f, 0xFFFF},
};

class WCodeTest : public ::testing::TestWithParam<WCodeCase> {};

TEST_P(WCodeTest, StoresTheFloatingCode) {
  const WCodeCase& k = GetParam();
  auto r = cleared();
  r->setDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  r->setDepthFunction(GR_CMP_ALWAYS);
  r->setDepthMask(true);
  drawSquare(*r, 0, k.oow, 255, 255);
  EXPECT_EQ(at(*r, 5, 5, GR_BUFFER_AUXBUFFER), k.code) << "oow " << k.oow;
}

INSTANTIATE_TEST_SUITE_P(Table, WCodeTest, ::testing::ValuesIn(kWCodes));

// Calls the coding function directly, without drawing. The sweep starts below w 1, where the code
// is 0, and ends above 65536, where it stays at 0xFFFF, so it crosses every change of exponent in
// between. A step of 0.07% moves the code by roughly 3 to 6, fine enough to catch a drop at those
// boundaries.
TEST(WBuffer, CodeNeverDecreasesAsWGrows) {
  uint32_t previous = 0;
  int steps = 0;
  for (double w = 0.5; w < 70000; w *= 1.0007, ++steps) {
    const uint32_t code = glide_raster::wDepthCode(float(1.0 / w));
    // ASSERT rather than EXPECT, so one break in the order ends the test instead of reporting
    // thousands of steps.
    ASSERT_GE(code, previous) << "w " << w;
    previous = code;
  }
  EXPECT_EQ(previous, 0xFFFFu);
  // Guards against a sweep so short that the check above would mean little; the loop takes about
  // 17000 steps.
  EXPECT_GT(steps, 10000);
}

TEST(WBuffer, InterpolatesOowAcrossTheTriangle) {
  auto r = cleared();
  r->setDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  r->setDepthFunction(GR_CMP_ALWAYS);
  r->setDepthMask(true);
  // oow = 0.5 - x / 320 (0.3 at x = 64).
  GrVertex a = vtx(0, 0), b = vtx(64, 0), c = vtx(0, 64);
  // a and c share one value, so oow varies with x only and the row of a probe does not matter. The
  // m values worked out below end in .4, which leaves room for float error before truncation would
  // give another code.
  a.oow = 0.5f;
  b.oow = 0.3f;
  c.oow = 0.5f;
  r->drawTriangle(a, b, c);
  // x = 10.5: oow 0.4671875 = 2^-2 x 1.86875, m = 3558.4 -> 4096 + 4095 - 3558.
  EXPECT_EQ(at(*r, 10, 3, GR_BUFFER_AUXBUFFER), 4096 + 4095 - 3558);
  // x = 40.5: oow 0.3734375 = 2^-2 x 1.49375, m = 2022.4 -> 4096 + 4095 - 2022.
  EXPECT_EQ(at(*r, 40, 3, GR_BUFFER_AUXBUFFER), 4096 + 4095 - 2022);
}

struct MaskCase {
  int mode;
  bool mask;
  uint16_t aux;  // after drawing ooz 1234 over a clear to 99
};

const MaskCase kMasks[] = {
    {GR_DEPTHBUFFER_ZBUFFER, true, 1234},
    {GR_DEPTHBUFFER_ZBUFFER, false, 99},
    {GR_DEPTHBUFFER_DISABLE, true, 99},
};

class DepthMaskTest : public ::testing::TestWithParam<MaskCase> {};

// The depth mode and mask are on for the clear so that 99 really is laid down, with colour writes
// off to confine it to the aux buffer. Only then are the row's own mode and mask applied; setting
// them earlier could stop the clear itself from writing depth.
TEST_P(DepthMaskTest, DepthIsWrittenOnlyWithTheMaskAndBufferingOn) {
  const MaskCase& k = GetParam();
  auto r = cleared();
  r->setDepthBufferMode(GR_DEPTHBUFFER_ZBUFFER);
  r->setDepthMask(true);
  r->setColorMask(false, false);
  r->clear(0, 0, 99);
  r->setColorMask(true, false);
  r->setDepthBufferMode(k.mode);
  r->setDepthMask(k.mask);
  // With ALWAYS the compare cannot reject the square, so a 99 left behind means that the write was
  // held back. The colour must turn red in all rows, since neither setting may stop colour writes.
  r->setDepthFunction(GR_CMP_ALWAYS);
  drawSquare(*r, 1234, 1, 255, 0);
  EXPECT_EQ(at(*r, 4, 4, GR_BUFFER_AUXBUFFER), k.aux) << "mode " << k.mode << " mask " << k.mask;
  EXPECT_EQ(at(*r, 4, 4), kRed);
}

INSTANTIATE_TEST_SUITE_P(Table, DepthMaskTest, ::testing::ValuesIn(kMasks));

}  // namespace

namespace {

// ---- spans dropped as hidden
//
// Spans that cannot pass are skipped on the strength of a bound kept over
// the aux buffer. A stale or wrong bound shows as a triangle missing where
// it is nearer. The model: each triangle drawn alone, with ALWAYS, gives
// its pixels and their codes; the scene then follows from the compare
// function pixel by pixel.

struct SceneStep {
  // Says which of the fields below count. A triangle uses the vertices, function and writes; a
  // clear uses the clip rectangle and depth. makeScene leaves the others zero.
  enum Kind { kTriangle, kClear } kind;
  float x[3], y[3], oow[3];
  int function;                       // of a triangle
  bool writes;                        // its depth mask
  int clipX0, clipY0, clipX1, clipY1; // of a clear
  uint16_t depth;                     // that a clear stores
};

struct HiddenCase {
  const char* name;
  unsigned seed;
  int functionA, functionB;  // triangles alternate between them, in runs
  bool clears;               // partial clears between the triangles
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of HiddenCase.
// Failures then show the name of the case instead of its raw bytes.
void PrintTo(const HiddenCase& c, std::ostream* out) { *out << c.name; }

// Builds a scene of 240 steps from the seed alone, so a failing case can be repeated exactly. The
// order of the next() calls is part of the scene: adding, removing or moving one changes
// everything after it.
std::vector<SceneStep> makeScene(const HiddenCase& c) {
  unsigned s = c.seed;
  // A linear congruential generator returning 0 to n - 1; n must be positive. The low 8 bits are
  // dropped because they repeat with short periods, and the state is unsigned so that overflow
  // wraps in a defined way.
  auto next = [&s](int n) {
    s = s * 1103515245u + 12345u;
    return int((s >> 8) % unsigned(n));
  };
  std::vector<SceneStep> steps;
  for (int i = 0; i < 240; ++i) {
    SceneStep step = {};
    // Steps 59, 119, 179 and 239 become clears. Their depth can be nearer or farther than what is
    // stored, so a clear may raise values inside a rectangle that covers only part of the screen,
    // and a bound kept from before must not outlive that.
    if (c.clears && i % 60 == 59) {
      step.kind = SceneStep::kClear;
      step.clipX0 = next(200);
      step.clipY0 = next(200);
      step.clipX1 = step.clipX0 + 1 + next(300);
      step.clipY1 = step.clipY0 + 1 + next(200);
      step.depth = uint16_t(next(0x3000));
      steps.push_back(step);
      continue;
    }
    step.kind = SceneStep::kTriangle;
    // Columns and slivers as well as blobs: tall, wide and small.
    const float cx = float(next(600)) + 20, cy = float(next(440)) + 20;
    // These are half extents, since the vertices are placed within plus or minus w and h of the
    // centre. They can reach past the screen edges, so the scene has to be drawn with
    // drawTriangleWithClip.
    const float w = float(4 + next(i % 3 == 0 ? 200 : 40)), h = float(4 + next(i % 3 == 1 ? 300 : 40));
    for (int k = 0; k < 3; ++k) {
      step.x[k] = cx + (float(next(2001)) / 1000.0f - 1.0f) * w;
      step.y[k] = cy + (float(next(2001)) / 1000.0f - 1.0f) * h;
      step.oow[k] = 0.02f + float(next(1000)) / 1100.0f;
    }
    // The function changes every seven steps: 0 to 6 use functionA, 7 to 13 functionB, and so on.
    // About one triangle in ten has its depth mask off; it may show its colour but must leave the
    // stored depths, and any bound over them, as they were.
    step.function = (i / 7) % 2 ? c.functionB : c.functionA;
    step.writes = next(10) != 0;
    steps.push_back(step);
  }
  return steps;
}

class HiddenSpanTest : public ::testing::TestWithParam<HiddenCase> {};

// Runs the scene through one rasteriser while color and depth hold the model's result. The second
// rasteriser, alone, keeps ALWAYS and is cleared before each triangle, so nothing is rejected
// there and it yields that triangle's full coverage and codes. The model begins at black and
// 0xFFFF, matching the scene's first clear.
TEST_P(HiddenSpanTest, DrawsWhatThePixelByPixelCompareDraws) {
  const HiddenCase& c = GetParam();
  const std::vector<SceneStep> steps = makeScene(c);
  const int kPixels = SwRasterizer::kWidth * SwRasterizer::kHeight;
  std::vector<uint16_t> color(kPixels, 0), depth(kPixels, 0xFFFF);

  auto alone = cleared();
  alone->setDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  alone->setDepthFunction(GR_CMP_ALWAYS);
  alone->setDepthMask(true);
  auto scene = cleared();
  scene->setDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  scene->setDepthMask(true);
  scene->clear(0, 0, 0xFFFF);

  int index = 0;
  for (const SceneStep& step : steps) {
    ++index;
    if (step.kind == SceneStep::kClear) {
      scene->setClipWindow(step.clipX0, step.clipY0, step.clipX1, step.clipY1);
      scene->setColorMask(false, false);
      // The previous triangle may have left the depth mask off, which would stop this clear from
      // writing depth.
      scene->setDepthMask(true);
      scene->clear(0, 0, step.depth);
      scene->setColorMask(true, false);
      // Back to the full window, so that later triangles are not cut to this rectangle. The loops
      // below apply the same clear to the model, with the right and bottom edges exclusive.
      scene->setClipWindow(0, 0, SwRasterizer::kWidth, SwRasterizer::kHeight);
      for (int y = step.clipY0; y < std::min(step.clipY1, SwRasterizer::kHeight); ++y)
        for (int x = step.clipX0; x < std::min(step.clipX1, SwRasterizer::kWidth); ++x)
          depth[y * SwRasterizer::kWidth + x] = step.depth;
      continue;
    }
    // A colour of its own, never black, so that coverage shows.
    const float red = float(8 + (index * 37) % 248), green = float((index * 91) % 256);
    GrVertex v[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = vtx(step.x[k], step.y[k], red, green, 0);
      v[k].oow = step.oow[k];
    }
    alone->setColorMask(true, false);
    alone->clear(0, 0, 0xFFFF);
    alone->drawTriangleWithClip(v[0], v[1], v[2]);
    scene->setDepthFunction(step.function);
    scene->setDepthMask(step.writes);
    scene->drawTriangleWithClip(v[0], v[1], v[2]);

    const uint16_t* ac = alone->buffer(GR_BUFFER_BACKBUFFER);
    const uint16_t* ad = alone->buffer(GR_BUFFER_AUXBUFFER);
    for (int i = 0; i < kPixels; ++i) {
      if (!ac[i]) continue;
      // The new code is the first argument and the stored one the second. Under LESS, 0x0FFF
      // against a stored 0x1FFF passes. Depth in the model changes only after a pass and only if
      // the step writes it, while the colour changes on any pass.
      if (!glide_raster::depthPasses(step.function, ad[i], depth[i])) continue;
      color[i] = ac[i];
      if (step.writes) depth[i] = ad[i];
    }
  }

  const uint16_t* sc = scene->buffer(GR_BUFFER_BACKBUFFER);
  const uint16_t* sd = scene->buffer(GR_BUFFER_AUXBUFFER);
  // first keeps the lowest index that differs, turned into x and y by the remainder and quotient
  // with the width. It stays -1 when all pixels agree, so the message checks it before indexing.
  int wrong = 0, first = -1;
  for (int i = 0; i < kPixels; ++i) {
    if (sc[i] != color[i] || sd[i] != depth[i]) {
      if (first < 0) first = i;
      ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << c.name << ": first at (" << first % SwRasterizer::kWidth << ", "
                      << first / SwRasterizer::kWidth << "): colour 0x" << std::hex
                      << (first < 0 ? 0 : sc[first]) << ", expected 0x" << (first < 0 ? 0 : color[first])
                      << "; depth 0x" << (first < 0 ? 0 : sd[first]) << ", expected 0x"
                      << (first < 0 ? 0 : depth[first]);
}

const HiddenCase kHidden[] = {
    {"less", 1, GR_CMP_LESS, GR_CMP_LESS, false},
    {"lequal", 2, GR_CMP_LEQUAL, GR_CMP_LEQUAL, false},
    // Runs that raise stored values between runs that may drop spans.
    {"less_then_always", 3, GR_CMP_LESS, GR_CMP_ALWAYS, false},
    {"lequal_then_greater", 4, GR_CMP_LEQUAL, GR_CMP_GREATER, false},
    {"less_with_partial_clears", 5, GR_CMP_LESS, GR_CMP_LEQUAL, true},
};

INSTANTIATE_TEST_SUITE_P(Scenes, HiddenSpanTest, ::testing::ValuesIn(kHidden),
                         [](const ::testing::TestParamInfo<HiddenCase>& info) {
                           // gtest accepts only letters, digits and underscores in these names and
                           // requires them to be unique, which limits what the name column of
                           // kHidden may hold.
                           return std::string(info.param.name);
                         });

}  // namespace
