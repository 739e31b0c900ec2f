// drawTriangleWithClip: the same pixels and colours as a scissored triangle,
// nothing outside the clip window, and vertices far beyond the 12.4 range.
#include <math.h>
#include <stdlib.h>

#include "raster_test_support.h"

using namespace raster_test;

namespace {

const int W = SwRasterizer::kWidth, H = SwRasterizer::kHeight;

// Colour planes that stay inside 0..255 over -1000..3000: r and g follow x and y.
GrVertex colored(float x, float y) { return vtx(x, y, (x + 1000) / 20, (y + 1000) / 20, 90); }

struct ClipCase {
  const char* name;
  int minX, minY, maxX, maxY;
  float x[3], y[3];
};

const ClipCase kClip[] = {
    {"screen right", 0, 0, 640, 480, {600, 700, 610}, {100, 150, 200}},
    {"screen bottom", 0, 0, 640, 480, {300, 350, 320}, {450, 460, 520}},
    {"screen left", 0, 0, 640, 480, {-50, 40, 20}, {100, 120, 200}},
    {"screen top", 0, 0, 640, 480, {300, 360, 280}, {-30, 40, 50}},
    {"screen top-left corner", 0, 0, 640, 480, {-30, 60, 10}, {-20, 10, 70}},
    {"screen bottom-right corner", 0, 0, 640, 480, {600, 700, 610}, {440, 470, 530}},
    {"window right", 100, 80, 300, 200, {200, 400, 220}, {100, 120, 180}},
    {"window bottom", 100, 80, 300, 200, {150, 250, 180}, {150, 160, 300}},
    {"window left", 100, 80, 300, 200, {50, 200, 150}, {100, 110, 190}},
    {"window top", 100, 80, 300, 200, {150, 250, 120}, {20, 120, 150}},
    {"window corner", 100, 80, 300, 200, {250, 400, 270}, {150, 170, 350}},
    {"window, two edges and reversed order", 100, 80, 300, 200, {90, 120, 320}, {190, 60, 210}},
    {"vertex on the right bound", 100, 80, 300, 200, {150, 300, 160}, {100, 120, 180}},
};

// Distance from (px, py) to the nearest of the triangle's edge lines.
double edgeDistance(const ClipCase& k, double px, double py) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double dx = k.x[j] - k.x[i], dy = k.y[j] - k.y[i];
    best = fmin(best, fabs(dx * (py - k.y[i]) - dy * (px - k.x[i])) / sqrt(dx * dx + dy * dy));
  }
  return best;
}

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, MatchesTheScissoredTriangle) {
  const ClipCase& k = GetParam();
  auto clipped = cleared();
  auto scissored = cleared();
  for (auto* r : {clipped.get(), scissored.get()}) r->setClipWindow(k.minX, k.minY, k.maxX, k.maxY);
  const GrVertex a = colored(k.x[0], k.y[0]), b = colored(k.x[1], k.y[1]), c = colored(k.x[2], k.y[2]);
  clipped->drawTriangleWithClip(a, b, c);
  scissored->drawTriangle(a, b, c);

  int covered = 0, outside = 0, coverageDiffers = 0, colourDiffers = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint16_t got = at(*clipped, x, y), want = at(*scissored, x, y);
      const bool inWindow = x >= k.minX && x < k.maxX && y >= k.minY && y < k.maxY;
      covered += got != 0;
      outside += got != 0 && !inWindow;
      if ((got != 0) != (want != 0)) {
        // A new vertex snaps by at most 1/32 pixel, which may move a centre
        // lying that close to an edge across it.
        if (edgeDistance(k, x + 0.5, y + 0.5) <= 1.0 / 32) continue;
        if (coverageDiffers++ < 4)
          ADD_FAILURE() << k.name << ": pixel (" << x << "," << y << ") " << (got ? "drawn" : "missing");
        continue;
      }
      // Clipped vertices carry float-interpolated colours: allow one step.
      const int dr = abs((got >> 11) - (want >> 11)), dg = abs(((got >> 5) & 63) - ((want >> 5) & 63)),
                db = abs((got & 31) - (want & 31));
      if (dr > 1 || dg > 1 || db > 1) {
        if (colourDiffers++ < 4)
          ADD_FAILURE() << k.name << ": colour at (" << x << "," << y << ") got 0x" << std::hex << got
                        << " want 0x" << want;
      }
    }
  EXPECT_GT(covered, 100) << k.name;
  EXPECT_EQ(outside, 0) << k.name << ": pixels outside the window";
  EXPECT_EQ(coverageDiffers, 0) << k.name;
  EXPECT_EQ(colourDiffers, 0) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ClipTest, ::testing::ValuesIn(kClip));

TEST(Clip, VerticesBeyondTheWrapCoverTheWholeWindow) {
  auto r = cleared();
  r->setClipWindow(100, 80, 300, 200);
  // Unclipped, x = 3000 would wrap to -1096.
  r->drawTriangleWithClip(colored(-1000, -1000), colored(3000, -1000), colored(-1000, 3000));
  int inside = 0, outside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool in = x >= 100 && x < 300 && y >= 80 && y < 200;
      (in ? inside : outside) += at(*r, x, y) != 0;
    }
  EXPECT_EQ(inside, 200 * 120);
  EXPECT_EQ(outside, 0);
  // (150.5, 100.5): r = 1150.5 / 20 = 57.5, g = 1100.5 / 20 = 55.0.
  EXPECT_EQ(at(*r, 150, 100), rgb565(57, 55, 90));
  // (299.5, 199.5): r = 64.975, g = 59.975.
  EXPECT_EQ(at(*r, 299, 199), rgb565(64, 59, 90));
}

TEST(Clip, NewVerticesSnapToSixteenths) {
  auto r = cleared();
  r->setClipWindow(0, 0, 100, 480);
  // The top edge meets x = 100 at y = 5.53, which snaps to 5.5: from (60, 5)
  // the edge then passes x = 99.5 at 5.49375, just above the centre 5.5.
  // Unsnapped it would pass at 5.523, below it.
  r->drawTriangleWithClip(vtx(60, 5), vtx(140, 6.06f), vtx(60, 30));
  EXPECT_NE(at(*r, 99, 5), 0) << "pixel (99, 5)";
  EXPECT_EQ(at(*r, 99, 4), 0) << "pixel (99, 4)";
  EXPECT_EQ(at(*r, 100, 6), 0) << "pixel (100, 6), outside the window";
}

TEST(Clip, TriangleOutsideTheWindowDrawsNothing) {
  auto r = cleared();
  r->setClipWindow(100, 80, 300, 200);
  r->drawTriangleWithClip(colored(400, 300), colored(500, 300), colored(400, 400));
  r->drawTriangleWithClip(colored(0, 0), colored(99, 0), colored(0, 79));
  EXPECT_EQ(countOf(coverage(*r)), 0);
}

TEST(Clip, CullingStillApplies) {
  auto r = cleared();
  r->setCullMode(GR_CULL_POSITIVE);
  // Positive area by the board's sign, crossing the right edge.
  r->drawTriangleWithClip(colored(600, 100), colored(700, 150), colored(610, 200));
  EXPECT_EQ(countOf(coverage(*r)), 0);
  r->setCullMode(GR_CULL_NEGATIVE);
  r->drawTriangleWithClip(colored(600, 100), colored(700, 150), colored(610, 200));
  EXPECT_GT(countOf(coverage(*r)), 1000);
}

TEST(Clip, CullingUsesTheRawCoordinates) {
  // (-100,0) (2100,0) (-100,100): area (-2200)(-100) > 0. Snapped, x = 2100
  // wraps to -1996 and the sign would flip.
  for (int mode : {GR_CULL_NEGATIVE, GR_CULL_POSITIVE}) {
    auto r = cleared();
    r->setCullMode(mode);
    r->drawTriangleWithClip(colored(-100, 0), colored(2100, 0), colored(-100, 100));
    EXPECT_EQ(at(*r, 320, 10) != 0, mode == GR_CULL_NEGATIVE) << "cull mode " << mode;
  }
}

TEST(Clip, LowerLeftWindowIsInTheCallersCoordinates) {
  auto clipped = cleared(), scissored = cleared();
  for (auto* r : {clipped.get(), scissored.get()}) {
    r->setOrigin(GR_ORIGIN_LOWER_LEFT);
    r->setClipWindow(0, 0, 640, 100);
  }
  const GrVertex a = colored(50, 20), b = colored(300, 80), c = colored(120, 400);
  clipped->drawTriangleWithClip(a, b, c);
  scissored->drawTriangle(a, b, c);
  const std::vector<uint8_t> got = coverage(*clipped), want = coverage(*scissored);
  EXPECT_TRUE(got == want);
  int aboveRow380 = 0;
  for (int y = 0; y < 380; ++y)
    for (int x = 0; x < W; ++x) aboveRow380 += got[size_t(y) * W + x];
  EXPECT_EQ(aboveRow380, 0) << "user rows 0..99 are screen rows 380..479";
  EXPECT_GT(countOf(got), 1000);
}

}  // namespace
