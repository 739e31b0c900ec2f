// Which pixels a triangle covers: the fill rule, shared edges, culling,
// the clip window, 12.4 snapping and wrapping, and the lower-left origin.
#include <stdint.h>

#include <string>
#include <vector>

#include "raster_test_support.h"

using namespace raster_test;

namespace {

// Draws triangles and compares the set of covered pixels with an answer found another way:
// hand-written row spans, a second triangulation of the same shape, or an edge test evaluated per
// pixel. Masks and counts are flat arrays of W * H entries, indexed y * W + x, with screen row 0
// first. Most cases come from tables that feed parameterized tests, and a failing comparison is
// turned into a short list of pixels. Where one rasterizer is reused for several direct draws, the
// back buffer is cleared between them so that earlier pixels are not counted.
const int W = SwRasterizer::kWidth, H = SwRasterizer::kHeight;

struct Span {
  int row, x0, x1;  // x1 exclusive
};

// Lists up to eight differing pixels in row order and returns an empty string when the masks
// agree. Both masks must hold W * H entries, as nothing here checks their size.
std::string describeMismatch(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  std::string s;
  int shown = 0;
  for (int y = 0; y < H && shown < 8; ++y)
    for (int x = 0; x < W && shown < 8; ++x)
      if (got[size_t(y) * W + x] != want[size_t(y) * W + x]) {
        // The byte values are promoted to int by to_string, so they print as numbers and not as
        // characters.
        s += " (" + std::to_string(x) + "," + std::to_string(y) + "): got " +
             std::to_string(got[size_t(y) * W + x]) + " want " + std::to_string(want[size_t(y) * W + x]);
        ++shown;
      }
  return s;
}

// Starts from an all-zero mask and sets the listed pixels to 1. Spans must lie on the screen
// because the index is not checked; an empty list gives the mask of a triangle that draws nothing.
std::vector<uint8_t> maskOf(const std::vector<Span>& spans) {
  std::vector<uint8_t> mask(size_t(W) * H);
  for (const Span& s : spans)
    for (int x = s.x0; x < s.x1; ++x) mask[size_t(s.row) * W + x] = 1;
  return mask;
}

// The spans follow from testing pixel centres. For corners (0,0), (4,0), (0,4), row 0 has centres
// at y = 0.5, so x + 0.5 + 0.5 < 4 leaves columns 0 to 2. The centre (3.5, 0.5) lies on the
// hypotenuse, which is neither a top nor a left edge, so column 3 is out.
struct KnownTriangle {
  const char* name;
  Tri tri;
  std::vector<Span> spans;
};

// Pixel centres are at +0.5; a centre on an edge counts only for a top or a
// left edge.
const KnownTriangle kKnown[] = {
    {"corner at the origin, hypotenuse through centres",
     {{0, 4, 0}, {0, 0, 4}},
     {{0, 0, 3}, {1, 0, 2}, {2, 0, 1}}},
    {"legs through centres: top and left edges included",
     {{0.5f, 4.5f, 0.5f}, {0.5f, 0.5f, 4.5f}},
     {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}},
    {"the same passed in the other order",
     {{0.5f, 0.5f, 4.5f}, {0.5f, 4.5f, 0.5f}},
     {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}},
    {"bottom edge and right diagonal through centres excluded",
     {{0.5f, 4.5f, 0.5f}, {0.5f, 4.5f, 4.5f}},
     {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}}},
    {"sliver between two centres covers nothing",
     {{1.6f, 1.9f, 1.9f}, {0, 0, 10}},
     {}},
    {"off-origin triangle with quarter-pixel corners",
     {{10.25f, 14.25f, 10.25f}, {20.75f, 20.75f, 24.75f}},
     // Columns from 10.5; the hypotenuse x + y = 35 (exclusive) caps each row.
     {{21, 10, 13}, {22, 10, 12}, {23, 10, 11}}},
};

class KnownTriangleTest : public ::testing::TestWithParam<KnownTriangle> {};

TEST_P(KnownTriangleTest, CoversExactlyTheExpectedPixels) {
  const KnownTriangle& k = GetParam();
  auto r = cleared();
  // The per-pixel counts are narrowed to bytes so that they can be compared directly with the mask
  // built from the spans.
  const std::vector<int> count = countCoverage(*r, {k.tri});
  std::vector<uint8_t> got(count.size());
  for (size_t i = 0; i < count.size(); ++i) got[i] = uint8_t(count[i]);
  const std::vector<uint8_t> want = maskOf(k.spans);
  EXPECT_EQ(countOf(got), countOf(want)) << k.name;
  EXPECT_TRUE(got == want) << k.name << ":" << describeMismatch(got, want);
}

INSTANTIATE_TEST_SUITE_P(Table, KnownTriangleTest, ::testing::ValuesIn(kKnown));

// An axis-aligned rectangle split along either diagonal covers the pixels
// whose centres lie in [x0, x1) x [y0, y1) once each.
struct SplitQuad {
  float x0, y0, x1, y1;
  // A column x is expected when x0 <= x + 0.5 < x1, and rows likewise. From 2.25 to 9.75 the
  // centres 2.5 to 9.5 qualify, giving columns 2 to 10; from 3.75 to 7.25 the centre 3.5 is too
  // high up and 7.5 too low, giving rows 4 to 7.
  int cols0, cols1, rows0, rows1;  // expected, exclusive ends
};

const SplitQuad kSplitQuads[] = {
    {2, 3, 10, 7, 2, 10, 3, 7},                          // whole pixels
    {2.5f, 3.5f, 9.5f, 7.5f, 2, 9, 3, 7},                // every edge through centres
    {2.25f, 3.75f, 9.75f, 7.25f, 2, 10, 4, 7},           // quarter pixels
    {2.0625f, 3.9375f, 9.4375f, 7.5625f, 2, 9, 4, 8},    // sixteenths
    {100.5f, 200.5f, 300.5f, 201.5f, 100, 300, 200, 201} // one row tall, long diagonal
};

class SplitQuadTest : public ::testing::TestWithParam<SplitQuad> {};

TEST_P(SplitQuadTest, EachDiagonalCoversEveryPixelOnce) {
  const SplitQuad& q = GetParam();
  auto r = cleared();
  // The first pair shares the diagonal from (x0, y0) to (x1, y1), the second the one from (x1, y0)
  // to (x0, y1). A count of 2 along it means both triangles claimed a centre, and 0 means neither
  // did.
  const std::vector<std::vector<Tri>> splits = {
      {{{q.x0, q.x1, q.x1}, {q.y0, q.y0, q.y1}}, {{q.x0, q.x1, q.x0}, {q.y0, q.y1, q.y1}}},
      {{{q.x0, q.x1, q.x0}, {q.y0, q.y0, q.y1}}, {{q.x1, q.x1, q.x0}, {q.y0, q.y1, q.y1}}},
  };
  for (size_t s = 0; s < splits.size(); ++s) {
    const std::vector<int> count = countCoverage(*r, splits[s]);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int want = (x >= q.cols0 && x < q.cols1 && y >= q.rows0 && y < q.rows1) ? 1 : 0;
        const int got = count[size_t(y) * W + x];
        if (got != want && wrong++ < 5)
          ADD_FAILURE() << "split " << s << " pixel (" << x << "," << y << "): covered " << got
                        << " times, want " << want;
      }
    EXPECT_EQ(wrong, 0) << "split " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SplitQuadTest, ::testing::ValuesIn(kSplitQuads));

// Convex quads whose diagonals and sides pass through pixel centres: both
// triangulations cover the same pixels, each once.
TEST(SharedEdges, BothTriangulationsOfASlantedQuadAgree) {
  // Corners are listed in order around each quad. All are multiples of 1/16, so snapping does not
  // move them and the shared edges stay exactly where they are written.
  const float quads[][4][2] = {
      {{2.5f, 2.5f}, {12.5f, 4.5f}, {14.5f, 14.5f}, {4.5f, 12.5f}},
      {{50, 10}, {70.5f, 30.5f}, {50, 51}, {29.5f, 30.5f}},
      {{100.25f, 100.75f}, {160.5f, 98.0625f}, {170.0f, 140.5f}, {95.5f, 150.5f}},
  };
  auto r = cleared();
  for (const auto& q : quads) {
    auto tri = [&](int a, int b, int c) {
      return Tri{{q[a][0], q[b][0], q[c][0]}, {q[a][1], q[b][1], q[c][1]}};
    };
    // The first list cuts the quad along corners 0 and 2, the second along corners 1 and 3.
    // Because the quad is convex, both cuts fill the same area.
    const std::vector<int> first = countCoverage(*r, {tri(0, 1, 2), tri(0, 2, 3)});
    const std::vector<int> second = countCoverage(*r, {tri(0, 1, 3), tri(1, 2, 3)});
    int covered = 0, twice = 0, differ = 0;
    for (size_t i = 0; i < first.size(); ++i) {
      covered += first[i] > 0;
      twice += first[i] > 1 || second[i] > 1;
      differ += first[i] != second[i];
    }
    // Guards against an empty pass: two triangulations that drew nothing would also agree and have
    // no doubled pixels.
    EXPECT_GT(covered, 50) << "quad at " << q[0][0];
    EXPECT_EQ(twice, 0) << "pixels drawn twice, quad at " << q[0][0];
    EXPECT_EQ(differ, 0) << "pixels the two triangulations disagree on, quad at " << q[0][0];
  }
}

// Eight triangles around a vertex on a pixel centre, spokes through centres:
// that pixel and every other belongs to exactly one triangle.
TEST(SharedEdges, FanAroundAPixelCentreDrawsEachPixelOnce) {
  const float cx = 20.5f, cy = 20.5f;
  const float rim[8][2] = {{30.5f, 20.5f}, {27.5f, 27.5f}, {20.5f, 30.5f}, {13.5f, 27.5f},
                           {10.5f, 20.5f}, {13.5f, 13.5f}, {20.5f, 10.5f}, {27.5f, 13.5f}};
  std::vector<Tri> spokes, other;
  for (int i = 0; i < 8; ++i) {
    // Wraps from the last rim point back to the first, which closes the ring with the eighth
    // triangle.
    const int k = (i + 1) % 8;
    spokes.push_back({{cx, rim[i][0], rim[k][0]}, {cy, rim[i][1], rim[k][1]}});
  }
  // Six triangles from rim point 0 fill the same convex octagon without using the centre as a
  // vertex, giving a second opinion on which pixels belong to it.
  for (int i = 1; i < 7; ++i)
    other.push_back({{rim[0][0], rim[i][0], rim[i + 1][0]}, {rim[0][1], rim[i][1], rim[i + 1][1]}});
  auto r = cleared();
  const std::vector<int> a = countCoverage(*r, spokes), b = countCoverage(*r, other);
  EXPECT_EQ(a[20 * W + 20], 1) << "the centre pixel";
  int twice = 0, differ = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Checking the spokes is enough, because the comparison below requires the other fan to have
    // identical counts.
    twice += a[i] > 1;
    differ += a[i] != b[i];
  }
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(differ, 0) << "the spokes and a fan from the rim cover different pixels";
}

// Rows against an independent per-pixel test of the three edge functions,
// over triangles of every size, position and orientation.
TEST(EdgeWalk, MatchesAPerPixelEdgeTest) {
  auto r = cleared();
  uint32_t seed = 7;
  auto next = [&seed](int range) {
    // A fixed seed and a simple generator give the same triangles on every run. The low 8 bits are
    // dropped because they repeat with short periods in a generator that wraps at a power of two.
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(range));
  };
  for (int n = 0; n < 60; ++n) {
    // Spreads are in pixels around the screen centre: small triangles, screen-sized ones, then
    // ones reaching far outside. At 1500, x runs from -1180 to just under 1820 and y from -1260 to
    // just under 1740, which stays inside the 12.4 range, so wrapping cannot disturb the
    // comparison.
    const int spread = n < 20 ? 24 : (n < 40 ? 300 : 1500);
    int32_t x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      x[i] = 16 * 320 + (next(2 * spread * 16) - spread * 16);
      y[i] = 16 * 240 + (next(2 * spread * 16) - spread * 16);
    }
    // Coordinates are in 1/16 pixel and can differ by up to 47999, whose square is over 2.3
    // billion, so the products need 64 bits.
    int64_t area = int64_t(x[1] - x[0]) * (y[2] - y[0]) - int64_t(x[2] - x[0]) * (y[1] - y[0]);
    if (area == 0) continue;
    clearBack(*r);
    // Dividing by 16 is exact in float, so snapping recovers the same integers that the reference
    // test uses.
    r->drawTriangle(vtx(x[0] / 16.0f, y[0] / 16.0f), vtx(x[1] / 16.0f, y[1] / 16.0f),
                    vtx(x[2] / 16.0f, y[2] / 16.0f));
    const std::vector<uint8_t> got = coverage(*r);
    // The reference needs a positive area so that inside means positive for all three edges. The
    // swap comes after drawing, so the rasterizer still receives both orientations.
    if (area < 0) {
      std::swap(x[1], x[2]);
      std::swap(y[1], y[2]);
    }
    std::vector<uint8_t> want(got.size());
    for (int py = 0; py < H; ++py)
      for (int px = 0; px < W; ++px) {
        bool in = true;
        for (int e = 0; e < 3 && in; ++e) {
          const int k = (e + 1) % 3;
          const int64_t dx = x[k] - x[e], dy = y[k] - y[e];
          // The edge function is taken at the pixel centre, 8 sixteenths in. For the edge (64,0)
          // to (0,64) and pixel (3, 0), the centre is (56, 8): -64 * 8 - 64 * (56 - 64) = 0,
          // exactly on the edge.
          const int64_t f = dx * (16 * py + 8 - y[e]) - dy * (16 * px + 8 - x[e]);
          // With positive area and y down, an edge going up has the interior on its right and is a
          // left edge; a level edge going right is a top edge. The example above goes down, so its
          // pixel is left out.
          const bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
          in = f > 0 || (f == 0 && topOrLeft);
        }
        want[size_t(py) * W + px] = in;
      }
    // Stops at the first bad triangle. The printed vertices 1 and 2 are in swapped order if the
    // area was negative.
    ASSERT_TRUE(got == want) << "triangle " << n << " (" << x[0] << "," << y[0] << ") (" << x[1] << ","
                             << y[1] << ") (" << x[2] << "," << y[2] << ") in 1/16 px:"
                             << describeMismatch(got, want);
  }
}

// In the last case 3.01 and 3.02 are 48.16 and 48.32 sixteenths. Both round to 48, the same as 3,
// so the three corners end up on one vertical line.
TEST(Degenerate, ZeroAreaTrianglesDrawNothing) {
  const Tri cases[] = {
      {{5, 15, 25}, {5, 15, 25}},       // collinear diagonal
      {{5, 50, 20}, {7, 7, 7}},         // flat line on a row
      {{9, 9, 9}, {9, 9, 9}},           // a point
      {{3, 3.01f, 3.02f}, {0, 20, 40}}, // collinear once snapped to 1/16
  };
  auto r = cleared();
  for (const Tri& t : cases) {
    clearBack(*r);
    r->drawTriangle(vtx(t.x[0], t.y[0]), vtx(t.x[1], t.y[1]), vtx(t.x[2], t.y[2]));
    EXPECT_EQ(countOf(coverage(*r)), 0) << "triangle from (" << t.x[0] << "," << t.y[0] << ")";
  }
}

struct CullCase {
  int mode;
  bool clockwise;  // on screen with y down: (xa-xb)(yb-yc) - (xb-xc)(ya-yb) > 0
  int origin;
  bool drawn;
};

const CullCase kCull[] = {
    {GR_CULL_DISABLE, true, GR_ORIGIN_UPPER_LEFT, true},
    {GR_CULL_DISABLE, false, GR_ORIGIN_UPPER_LEFT, true},
    {GR_CULL_NEGATIVE, true, GR_ORIGIN_UPPER_LEFT, true},
    {GR_CULL_NEGATIVE, false, GR_ORIGIN_UPPER_LEFT, false},
    {GR_CULL_POSITIVE, true, GR_ORIGIN_UPPER_LEFT, false},
    {GR_CULL_POSITIVE, false, GR_ORIGIN_UPPER_LEFT, true},
    // The sign comes from the coordinates as passed, before the flip.
    {GR_CULL_NEGATIVE, true, GR_ORIGIN_LOWER_LEFT, true},
    {GR_CULL_NEGATIVE, false, GR_ORIGIN_LOWER_LEFT, false},
    {GR_CULL_POSITIVE, true, GR_ORIGIN_LOWER_LEFT, false},
    {GR_CULL_POSITIVE, false, GR_ORIGIN_LOWER_LEFT, true},
};

class CullTest : public ::testing::TestWithParam<CullCase> {};

TEST_P(CullTest, CullsBySignedArea) {
  const CullCase& c = GetParam();
  auto r = cleared();
  r->setOrigin(c.origin);
  r->setCullMode(c.mode);
  // (0,0) (10,0) (0,10): (0-10)(0-10) - (10-0)(0-0) = 100 > 0.
  const GrVertex a = vtx(0, 0), b = vtx(10, 0), d = vtx(0, 10);
  if (c.clockwise)
    r->drawTriangle(a, b, d);
  else
    r->drawTriangle(a, d, b);
  const int n = countOf(coverage(*r));
  EXPECT_EQ(n, c.drawn ? 45 : 0) << "mode " << c.mode << (c.clockwise ? " positive" : " negative")
                                 << " origin " << c.origin;
}

INSTANTIATE_TEST_SUITE_P(Table, CullTest, ::testing::ValuesIn(kCull));

struct ScissorCase {
  int origin;
  int minX, minY, maxX, maxY;
  int cols0, cols1, rows0, rows1;  // expected screen rectangle
};

const ScissorCase kScissor[] = {
    {GR_ORIGIN_UPPER_LEFT, 10, 20, 30, 40, 10, 30, 20, 40},
    {GR_ORIGIN_LOWER_LEFT, 10, 20, 30, 40, 10, 30, 440, 460},
    {GR_ORIGIN_UPPER_LEFT, -5, -5, 700, 3, 0, 640, 0, 3},   // limited to the screen
    {GR_ORIGIN_UPPER_LEFT, 600, 470, 640, 480, 600, 640, 470, 480},
    {GR_ORIGIN_UPPER_LEFT, 50, 50, 50, 60, 0, 0, 0, 0},     // empty
};

class ScissorTest : public ::testing::TestWithParam<ScissorCase> {};

TEST_P(ScissorTest, PixelsStayInsideTheClipWindow) {
  const ScissorCase& c = GetParam();
  auto r = cleared();
  r->setOrigin(c.origin);
  r->setClipWindow(c.minX, c.minY, c.maxX, c.maxY);
  // Covers the whole screen, since its long edge is x + y = 1900 and the far corner sums to 1120.
  // The clip window alone therefore decides what is drawn, and the coordinates are small enough
  // not to wrap.
  r->drawTriangle(vtx(-100, -100), vtx(2000, -100), vtx(-100, 2000));
  const std::vector<uint8_t> got = coverage(*r);
  std::vector<Span> spans;
  // The empty window has equal row bounds, so it adds no spans and the expected mask stays blank.
  for (int y = c.rows0; y < c.rows1; ++y) spans.push_back({y, c.cols0, c.cols1});
  const std::vector<uint8_t> want = maskOf(spans);
  EXPECT_EQ(countOf(got), countOf(want));
  EXPECT_TRUE(got == want) << describeMismatch(got, want);
}

INSTANTIATE_TEST_SUITE_P(Table, ScissorTest, ::testing::ValuesIn(kScissor));

// x and y become 1/16 pixel (round to nearest) and wrap every 4096 pixels.
struct SnapCase {
  float left;      // the quad's left edge
  // A shift of 4096 pixels is 65536 sixteenths, a full turn of a 16-bit value, so the shifted quad
  // must land on the same pixels.
  float shift;     // added to every x
  bool column0;    // pixel (0, 1) covered
};

const SnapCase kSnap[] = {
    {0.52f, 0, true},       // 8.32/16 -> 8/16: the centre 0.5 is on the left edge
    {0.53125f, 0, true},    // 8.5/16, a tie, -> 8/16 (even)
    {0.59375f, 0, false},   // 9.5/16, a tie, -> 10/16 (even): the centre is outside
    {0.54f, 0, false},      // 8.64/16 -> 9/16
    {0.52f, 4096, true},    // wraps onto the same pixels
    {0.54f, -4096, false},
    {0.52f, 8192, true},
};

class SnapTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapTest, CoordinatesSnapAndWrap) {
  const SnapCase& c = GetParam();
  auto r = cleared();
  // The right edge moves by the same shift, so after wrapping the quad keeps its width.
  const float l = c.left + c.shift, rt = 5 + c.shift;
  r->drawTriangle(vtx(l, 0), vtx(rt, 0), vtx(rt, 4));
  r->drawTriangle(vtx(l, 0), vtx(rt, 4), vtx(l, 4));
  EXPECT_EQ(at(*r, 0, 1) != 0, c.column0) << "left edge " << c.left << " shifted by " << c.shift;
  EXPECT_NE(at(*r, 4, 3), 0) << "the rest of the quad, left edge " << c.left << " shift " << c.shift;
  // Four rows of five columns make 20 pixels, or 16 when the left edge has snapped past the
  // centres of column 0.
  EXPECT_EQ(countOf(coverage(*r)), c.column0 ? 20 : 16);
}

INSTANTIATE_TEST_SUITE_P(Table, SnapTest, ::testing::ValuesIn(kSnap));

TEST(Origin, LowerLeftDrawsFromTheBottomRow) {
  auto r = cleared();
  r->setOrigin(GR_ORIGIN_LOWER_LEFT);
  r->drawTriangle(vtx(0, 0), vtx(4, 0), vtx(0, 4));
  const std::vector<uint8_t> got = coverage(*r);
  // User row 0 is screen row 479, so the triangle's widest row of three pixels is at the bottom
  // and it narrows upwards.
  const std::vector<uint8_t> want = maskOf({{479, 0, 3}, {478, 0, 2}, {477, 0, 1}});
  EXPECT_TRUE(got == want) << describeMismatch(got, want);
}

TEST(Fan, DrawsTrianglesFromTheFirstVertex) {
  auto r = cleared();
  // A square as a fan of 4 vertices: pixels [10,20) x [10,20), once.
  const GrVertex v[4] = {vtx(10, 10), vtx(20, 10), vtx(20, 20), vtx(10, 20)};
  r->drawFan(4, v);
  EXPECT_EQ(countOf(coverage(*r)), 100);
  // This pixel lies below the square's diagonal from (10, 10) to (20, 20), so it shows that the
  // second triangle of the fan was drawn.
  EXPECT_NE(at(*r, 10, 19), 0);
  // Its centre is at x = 20.5, past the right edge at 20.
  EXPECT_EQ(at(*r, 20, 10), 0);
  clearBack(*r);
  r->drawFan(2, v);  // fewer than three vertices: nothing
  EXPECT_EQ(countOf(coverage(*r)), 0);
}

}  // namespace
