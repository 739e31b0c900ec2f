/*
 * Checks the arithmetic of box.h against values worked out by hand, with no Glide board or window
 * needed. Crafted spectra and waveforms go in, and the resulting levels, vertices and rectangles
 * are compared, exactly where the result is a copied constant or an integer and within a tolerance
 * where trigonometry or division rounds. Two area helpers stand in for the board: a signed one
 * reproduces the culling test and an unsigned one measures coverage. Each test builds its own
 * tables and arrays, so the tests share no state and can run in any order.
 */
#include "box.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

// Starts silent, so a test sets only the rows it cares about.
struct Spectrum {
  uint8_t rows[2][kBoxBands];
  Spectrum() { std::memset(rows, 0, sizeof rows); }
  // Fills the ten values boxBassLevel sums. A value of 12 halves to 6, sums to 60, gives raw 30
  // and so level 1.
  void setBass(int row, uint8_t value) {
    for (int i = 0; i < 10; ++i) rows[row][i] = value;
  }
};

// (xa-xb)(yb-yc) - (xb-xc)(ya-yb): the sign Glide's culling looks at.
float signedArea(const GrVertex& a, const GrVertex& b, const GrVertex& c) {
  // Corners running clockwise with y up give a negative result, the sign that survives
  // GR_CULL_POSITIVE. For (0, 1), (1, 1), (1, 0) it is (-1)(1) - 0 = -1.
  return (a.x - b.x) * (b.y - c.y) - (b.x - c.x) * (a.y - b.y);
}

// Shoelace area of a quad, positive whatever its winding.
float quadArea(const GrVertex v[4]) {
  float twice = 0;
  // The modulo joins the last corner back to the first, closing the outline.
  for (int k = 0; k < 4; ++k) twice += v[k].x * v[(k + 1) % 4].y - v[(k + 1) % 4].x * v[k].y;
  return twice < 0 ? -twice / 2 : twice / 2;
}

DegreeTables tables() {
  DegreeTables t;
  boxBuildDegreeTables(&t);
  return t;
}

}  // namespace

TEST(DegreeTables, UsePiAsThreePointOneFourOneFiveNine) {
  DegreeTables t = tables();
  EXPECT_FLOAT_EQ(t.cosine[0], 1.0f);
  EXPECT_FLOAT_EQ(t.sine[0], 0.0f);
  // sin(pi/6 - 4.4226e-7) = 0.5 - cos(pi/6) * 4.4226e-7
  EXPECT_FLOAT_EQ(t.sine[30], 0.49999962f);
  // With pi cut to 3.14159 the half turn misses by 2.65359e-6 rad, and the
  // quarter turn by half of that.
  EXPECT_NEAR(t.sine[180], 2.65359e-6, 1e-10);
  // A quarter turn's cosine equals the angle's shortfall, half of 2.65359e-6. A table built with
  // full-precision pi would fail here.
  EXPECT_NEAR(t.cosine[90], 1.326795e-6, 1e-10);
  EXPECT_FLOAT_EQ(t.cosine[180], -1.0f);
  EXPECT_FLOAT_EQ(t.sine[270], -1.0f);
}

TEST(DegreeTables, EveryAngleFindsARowInside) {
  // The extremes catch a wrap done by repeated addition or by negating the angle: 2147483647
  // leaves 127, and -2147483648 leaves -128, which becomes 232.
  struct { int angle, index; } cases[] = {{0, 0},     {359, 359},    {360, 0},      {725, 5},
                                          {-1, 359},  {-360, 0},     {INT_MAX, 127}, {INT_MIN, 232}};
  for (auto& c : cases) EXPECT_EQ(boxDegreeIndex(c.angle), c.index) << "angle " << c.angle;
}

TEST(BassLevel, KnownAnswers) {
  // row0 and row1 are the value given to all ten bass entries of that row. Unequal rows show which
  // one decides the level.
  struct Case {
    const char* what;
    int row0, row1, channels;
    float level;
  } cases[] = {
      {"silence", 0, 0, 2, 0.1f},
      {"last row 48: raw 120, capped", 0, 48, 2, 4.0f},
      {"last row 12: raw 30", 0, 12, 2, 1.0f},
      {"odd values lose their low bit", 0, 13, 2, 1.0f},
      {"last row 30: raw 75", 0, 30, 2, 2.5f},
      {"full scale", 0, 255, 2, 4.0f},
      {"bass in row 0 alone, two channels", 200, 0, 2, 0.1f},
      {"mono reads row 0", 12, 200, 1, 1.0f},
      {"no channels read nothing", 48, 48, 0, 0.1f},
  };
  for (auto& c : cases) {
    Spectrum s;
    s.setBass(0, (uint8_t)c.row0);
    s.setBass(1, (uint8_t)c.row1);
    EXPECT_FLOAT_EQ(boxBassLevel(s.rows, c.channels), c.level) << c.what;
  }
}

TEST(BassLevel, OnlyTheTenLowestValuesCount) {
  Spectrum s;
  // Everything outside the ten bass entries of row 1 is at full scale, so reading one value too
  // many, or letting row 0 count, would move the level off 1.
  std::memset(s.rows, 255, sizeof s.rows);
  s.setBass(1, 12);
  EXPECT_FLOAT_EQ(boxBassLevel(s.rows, 2), 1.0f);
}

TEST(BassLevel, AChannelCountPastTwoReadsNoRowBeyondTheArray) {
  // Exactly two rows on the heap: ASan stops a read of a third.
  std::unique_ptr<uint8_t[][kBoxBands]> rows(new uint8_t[2][kBoxBands]());
  // Row 1 must still decide the level once the count is cut to 2; row 0 stays silent and would
  // give 0.1.
  for (int i = 0; i < 10; ++i) rows[1][i] = 12;
  EXPECT_FLOAT_EQ(boxBassLevel(rows.get(), 3), 1.0f);
  EXPECT_FLOAT_EQ(boxBassLevel(rows.get(), 1000), 1.0f);
}

TEST(Spin, StepsThreeDegreesAndWrapsToZero) {
  EXPECT_EQ(boxAdvanceSpin(354), 357);
  EXPECT_EQ(boxAdvanceSpin(357), 0);
  EXPECT_EQ(boxAdvanceSpin(0), 3);
  int angle = 0;
  // 120 steps end exactly on a wrap, and the asserts inside the loop check that no angle on the
  // way leaves the tables' range.
  for (int frame = 1; frame <= 120; ++frame) {
    angle = boxAdvanceSpin(angle);
    ASSERT_GE(angle, 0);
    ASSERT_LT(angle, 360);
  }
  EXPECT_EQ(angle, 0) << "120 steps of 3 degrees are one turn";
}

TEST(Depth, KeptAwayFromTheEyeAndFromZero) {
  // The cases sit on, just inside and beyond each limit. -349 and the two unit depths must pass
  // unchanged, since the comparisons are strict, while 0 must move to 1.
  struct { float z, kept; } cases[] = {
      {-0.5f, -1.0f}, {0.5f, 1.0f},   {0.0f, 1.0f},       {-1.0f, -1.0f},  {1.0f, 1.0f},
      {-2.0f, -2.0f}, {2.0f, 2.0f},   {-349.5f, -349.0f}, {-349.0f, -349.0f},
      {-400.0f, -349.0f}, {-200.0f, -200.0f},
  };
  for (auto& c : cases) EXPECT_FLOAT_EQ(boxClampDepth(c.z), c.kept) << "z " << c.z;
}

// What a corner should become: screen x and y, and the depth after stretching and clamping.
struct Projected {
  float x, y, depth;
};

// Hand-worked corners: at 0 degrees nothing turns and z is bassLevel * z;
// at 90 degrees (cos ~ 0, sin 1) a corner (x, y, z) turns to (z, y, -x).
TEST(Cube, TurnsAndProjectsHandWorkedCorners) {
  DegreeTables t = tables();
  struct Case {
    // face counts from 0 as an index into kBoxCubeFaces; the notes beside the cases and the
    // failure messages count from 1.
    int face, angle;
    float bass;
    Projected corners[4];
  } cases[] = {
      // face 1, level 1: depth -50, 640 * 50 / 300 = 106.667
      {0, 0, 1.0f, {{213.3333f, 320, -50}, {426.6667f, 320, -50}, {426.6667f, 160, -50}, {213.3333f, 160, -50}}},
      // face 1, level 4: depth -200, 640 * 50 / 150 = 213.333
      {0, 0, 4.0f, {{106.6667f, 400, -200}, {533.3333f, 400, -200}, {533.3333f, 80, -200}, {106.6667f, 80, -200}}},
      // face 4, level 1: depth 50, 640 * 50 / 400 = 80
      {3, 0, 1.0f, {{400, 300, 50}, {240, 300, 50}, {240, 180, 50}, {400, 180, 50}}},
      // face 1 at 90 degrees, level 1: (-50, 50, -50) -> (-50, 50, 50)
      {0, 90, 1.0f, {{240, 300, 50}, {213.3333f, 320, -50}, {213.3333f, 160, -50}, {240, 180, 50}}},
  };
  for (auto& c : cases) {
    GrVertex v[4];
    boxTurnFace(kBoxCubeFaces[c.face], c.angle, c.bass, t, v);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(::testing::Message() << "face " << c.face + 1 << " angle " << c.angle
                                        << " level " << c.bass << " corner " << k + 1);
      // The tolerance absorbs float rounding and the table's cosine of 90 degrees, which is about
      // 1.3e-6 instead of 0.
      EXPECT_NEAR(v[k].x, c.corners[k].x, 2e-3);
      EXPECT_NEAR(v[k].y, c.corners[k].y, 2e-3);
      EXPECT_NEAR(v[k].z, c.corners[k].depth, 2e-3);
      EXPECT_NEAR(v[k].ooz, 1.0f / c.corners[k].depth, 1e-6);
      // Exact, because oow and alpha are constants that no turn or projection touches.
      EXPECT_EQ(v[k].oow, 1.0f);
      EXPECT_EQ(v[k].a, 255.0f);
    }
  }
}

TEST(Cube, TextureCornersRunRoundEachFace) {
  DegreeTables t = tables();
  GrVertex v[4];
  // An arbitrary angle and level, as texture corners must not depend on either. With oow at 1, sow
  // and tow equal the plain texel values and can be compared exactly.
  boxTurnFace(kBoxCubeFaces[4], 123, 2.0f, t, v);
  const float s[4] = {0, 256, 256, 0}, tt[4] = {0, 0, 256, 256};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].tmuvtx[0].sow, s[k]) << "corner " << k + 1;
    EXPECT_EQ(v[k].tmuvtx[0].tow, tt[k]) << "corner " << k + 1;
  }
}

// Over frames of a crafted bass: the level from the spectrum, the angle from
// the frame count, the vertices from both.
TEST(Cube, TumblesOverFramesWithTheBass) {
  DegreeTables t = tables();
  Spectrum s;
  s.setBass(1, 12);   // level 1
  int angle = 0;
  // 30 steps of 3 degrees make the quarter turn whose corners are already worked out above.
  for (int frame = 0; frame < 30; ++frame) angle = boxAdvanceSpin(angle);
  ASSERT_EQ(angle, 90);
  GrVertex v[4];
  boxTurnFace(kBoxCubeFaces[0], angle, boxBassLevel(s.rows, 2), t, v);
  // Corner (-50, 50, -50) turns to (-50, 50, 50), so x = 320 - 640 * 50 / 400 = 240 and y = 240 +
  // 480 * 50 / 400 = 300.
  EXPECT_NEAR(v[0].x, 240.0f, 2e-3);
  EXPECT_NEAR(v[0].y, 300.0f, 2e-3);

  // Silence at the start: level 0.1 flattens the cube to nearly its outline.
  boxTurnFace(kBoxCubeFaces[0], 0, boxBassLevel(Spectrum().rows, 2), t, v);
  // Depth is 0.1 * -50 = -5, so the divisor is 345 and the offset 640 * 50 / 345, about 92.75
  // pixels.
  EXPECT_NEAR(v[0].x, 320.0f - 32000.0f / 345.0f, 2e-3);
  EXPECT_NEAR(v[0].z, -5.0f, 1e-4);
}

TEST(Cube, NearFaceGrowsWithTheBass) {
  DegreeTables t = tables();
  float previous = 0;
  // The near face's width is 64000 / (350 - 50 * level): about 185.5, 213.3, 256 and 426.7 pixels.
  // Levels must stay in rising order, as each width is compared with the one before.
  for (float level : {0.1f, 1.0f, 2.0f, 4.0f}) {
    GrVertex v[4];
    boxTurnFace(kBoxCubeFaces[0], 0, level, t, v);
    float width = v[1].x - v[0].x;
    EXPECT_GT(width, previous) << "level " << level;
    previous = width;
  }
}

TEST(Cube, FacingFacesSurviveCullingAndOthersDoNot) {
  DegreeTables t = tables();
  // Straight on, only the near face (z = -50) faces the eye.
  for (int face = 0; face < 6; ++face) {
    // Perspective matters even without a turn: the left face's far edge lands at x = 240 and its
    // near edge at 213.3, so the side faces have real area and their winding is tested.
    GrVertex v[4];
    boxTurnFace(kBoxCubeFaces[face], 0, 1.0f, t, v);
    for (auto& tri : kBoxFaceTriangles) {
      float area = signedArea(v[tri[0]], v[tri[1]], v[tri[2]]);
      if (face == 0) {
        EXPECT_LT(area, 0) << "near face, drawn";
      } else {
        EXPECT_GE(area, 0) << "face " << face + 1 << " should be culled";
      }
    }
  }
  // Turned, at most three faces face the eye, and at least one does.
  for (int angle = 0; angle < 360; angle += 3) {
    int kept = 0;
    for (int face = 0; face < 6; ++face) {
      GrVertex v[4];
      boxTurnFace(kBoxCubeFaces[face], angle, 1.0f, t, v);
      // Adds 1 for a kept face. The first triangle stands for the whole face, because both halves
      // share its plane and winding.
      kept += signedArea(v[0], v[1], v[3]) < 0;
    }
    EXPECT_GE(kept, 1) << "angle " << angle;
    EXPECT_LE(kept, 3) << "angle " << angle;
  }
}

TEST(Room, FiveQuadsTileTheScreen) {
  GrVertex room[kRoomQuads][4];
  boxBuildRoom(room);
  float total = 0;
  for (int q = 0; q < kRoomQuads; ++q) {
    // Areas are taken without sign, so a quad wound the wrong way still adds to the total; the
    // winding checks below are what catch it.
    total += quadArea(room[q]);
    // Both triangles of the fan (0,1,2) and (0,2,3) must survive culling.
    EXPECT_LT(signedArea(room[q][0], room[q][1], room[q][2]), 0) << "quad " << q;
    EXPECT_LT(signedArea(room[q][0], room[q][2], room[q][3]), 0) << "quad " << q;
  }
  EXPECT_NEAR(total, 640.0f * 480.0f, 1.0f);
  // The back wall alone covers 426.67 * 320, about 136533 of the screen's 307200 pixels.
  EXPECT_NEAR(quadArea(room[kRoomBackWall]), (1280.0f / 3.0f) * 320.0f, 0.5f);
}

TEST(Room, CornersCarryNearAndFarDepths) {
  GrVertex room[kRoomQuads][4];
  boxBuildRoom(room);
  // Covers each quad at least once, with both near and far corners. s and t are in texels, before
  // the multiplication by oow.
  struct { int quad, corner; float x, y, z, ooz, oow, s, t; } cases[] = {
      {kRoomLeftWall, 0, 0, 480, 1, 1, 100, 0, 0},
      {kRoomLeftWall, 1, 320.0f / 3.0f, 400, 400, 0.0025f, 67.5f, 256, 0},
      {kRoomBackWall, 2, 1600.0f / 3.0f, 80, 400, 0.0025f, 67.5f, 256, 256},
      {kRoomRightWall, 1, 640, 480, 1, 1, 100, 256, 0},
      {kRoomBottomBand, 2, 640, 0, 1, 1, 100, 256, 256},
      {kRoomTopBand, 3, 320.0f / 3.0f, 400, 400, 0.0025f, 67.5f, 0, 256},
  };
  for (auto& c : cases) {
    const GrVertex& v = room[c.quad][c.corner];
    SCOPED_TRACE(::testing::Message() << "quad " << c.quad << " corner " << c.corner + 1);
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.z, c.z);
    EXPECT_EQ(v.ooz, c.ooz);
    EXPECT_EQ(v.oow, c.oow);
    EXPECT_EQ(v.a, 255.0f);
    // A far corner at s = 256 carries 256 * 67.5 = 17280, a near one 25600.
    EXPECT_FLOAT_EQ(v.tmuvtx[0].sow, c.s * c.oow);
    EXPECT_FLOAT_EQ(v.tmuvtx[0].tow, c.t * c.oow);
  }
}

TEST(Scope, BarsHangFromTheCentreLines) {
  int8_t wave[2][kBoxBands];
  std::memset(wave, 0, sizeof wave);
  // Columns read every ninth sample, so index 45 is column 5 and index 90 is column 10.
  wave[0][9 * 5] = 127;     // column 5, up
  wave[1][9 * 10] = -128;   // column 10, down to the full reach
  wave[0][9 * 5 + 1] = -100;  // between columns: not shown
  GrVertex bars[2][kScopeColumns][4];
  boxScopeBars(wave, bars);
  const float columnWidth = (1600.0f / 3.0f - 320.0f / 3.0f) / kScopeColumns;
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kScopeColumns; ++i) {
      const GrVertex* v = bars[c][i];
      SCOPED_TRACE(::testing::Message() << "channel " << c << " column " << i);
      EXPECT_NEAR(v[0].x, 320.0f / 3.0f + i * columnWidth, 1e-3);
      EXPECT_NEAR(v[1].x - v[0].x, columnWidth, 1e-3);
      // Zero is accepted because a silent column has no height; a bar with height must not turn
      // positive, whichever way it points.
      EXPECT_LE(signedArea(v[0], v[1], v[2]), 0);
      EXPECT_LE(signedArea(v[0], v[2], v[3]), 0);
      float top = v[0].y, bottom = v[3].y;
      if (c == 0 && i == 5) {
        EXPECT_FLOAT_EQ(bottom, 320.0f);
        // 127 * 80 / 128 = 79.375, so a positive peak stops just short of the band's edge, while
        // -128 reaches it exactly at 80.
        EXPECT_FLOAT_EQ(top, 320.0f + 127 * 80.0f / 128);
      } else if (c == 1 && i == 10) {
        EXPECT_FLOAT_EQ(top, 160.0f);
        EXPECT_FLOAT_EQ(bottom, 80.0f);
      } else {
        // Column 5 of channel 0 lands here if the neighbouring sample, -100, leaks into another
        // column, and so does a channel mix-up.
        EXPECT_EQ(top, bottom) << "silent column has height";
        EXPECT_EQ(top, c == 0 ? 320.0f : 160.0f);
      }
    }
  }
}

TEST(VuMeter, BarWidthsForCraftedWaveforms) {
  // Alternating two values makes all 575 neighbouring pairs differ by the same amount, so the sum
  // is 575 times that difference.
  struct Case {
    const char* what;
    int8_t even, odd;   // samples at even and odd j
    int width;
  } cases[] = {
      {"constant", 37, 37, 0},
      {"raw bytes 0 and 255: 575 * 255 / 288 = 509, capped", 0, -1, 127},
      {"raw bytes 0 and 1: 575 / 288", 0, 1, 1},
      // The top bit is not flipped: -128 and 127 are bytes 128 and 127.
      {"-128 and 127 are neighbours", -128, 127, 1},
      {"raw bytes 0 and 64: 575 * 64 / 288 = 127", 0, 64, 127},
      {"raw bytes 0 and 16: 575 * 16 / 288 = 31", 0, 16, 31},
  };
  for (auto& c : cases) {
    int8_t samples[kBoxBands];
    for (int j = 0; j < kBoxBands; ++j) samples[j] = j % 2 ? c.odd : c.even;
    EXPECT_EQ(boxVuWidth(samples), c.width) << c.what;
  }
}

TEST(VuMeter, BarsGrowOutwardFromTheMiddle) {
  // Width 127 is the largest boxVuWidth returns and leaves one pixel column free at either end of
  // the frame. Width 0 must give equal left and right edges at the middle.
  struct { int channel, width; VuRect rect; } cases[] = {
      {0, 127, {1, 0, 128, 32}}, {1, 127, {128, 0, 255, 32}},
      {0, 0, {128, 0, 128, 32}}, {1, 31, {128, 0, 159, 32}},
  };
  for (auto& c : cases) {
    VuRect r = boxVuBar(c.channel, c.width);
    EXPECT_EQ(r.left, c.rect.left) << "channel " << c.channel << " width " << c.width;
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right) << "channel " << c.channel << " width " << c.width;
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
}
