// voxwave's arithmetic against values worked out by hand (cos and sin of
// d * 0.0174444..., the pi-as-3.14 radians, rounded to float as the tables are).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "scene.h"

namespace {

// Tests that compare against a table entry, such as t.cosine[6], build their own copy here, so no
// test depends on another having filled it.
DegreeTables tables() {
  DegreeTables t;
  buildDegreeTables(&t);
  return t;
}

TEST(DegreeTables, SpotValuesShowPiAsThreePointOneFour) {
  DegreeTables t = tables();
  struct { int degree; float cosine, sine; } cases[] = {
      {0, 1.0f, 0.0f},
      {60, 0.50045967f, 0.86575985f},
      {90, 0.00079632673f, 0.99999970f},
      {180, -0.99999875f, 0.0015926529f},  // sin(3.14), not 0
      {270, -0.0023889781f, -0.99999714f},
      {360, 0.99999493f, -0.0031853018f},
      {383, 0.92182368f, 0.38760948f},
  };
  // EXPECT_FLOAT_EQ allows four float steps of difference, which is far less than the gap between
  // pi and 3.14 makes at 180 or 360 degrees.
  for (auto& c : cases) {
    EXPECT_FLOAT_EQ(t.cosine[c.degree], c.cosine) << "cos " << c.degree;
    EXPECT_FLOAT_EQ(t.sine[c.degree], c.sine) << "sin " << c.degree;
  }
}

TEST(DegreeTables, EveryAngleStaysInsideTheTable) {
  struct { double angle; int index; } cases[] = {
      {0, 0}, {358.9, 358}, {-0.5, 0}, {383.99, 383}, {384, 24}, {-1, 359},
      {-361.5, 358}, {1e9, 280}, {-1e12, 80}, {NAN, 0}, {INFINITY, 0}, {-INFINITY, 0},
  };
  // Angles already inside the table are only truncated: -0.5 gives 0 and 383.99 gives 383, with no
  // turn taken off. Outside it the whole turns come first and the truncation second, so -361.5
  // becomes 358.5 and then 358; truncating first would give 359. For 1e9 the remainder after
  // 2777777 turns is 280. NaN and the infinities have no remainder and fall to 0.
  for (auto& c : cases) EXPECT_EQ(degreeIndex(c.angle), c.index) << "angle " << c.angle;
}

// ---- lights

TEST(LightOrbits, StartingValuesOfTheTable) {
  LightOrbit lights[kLightOrbits];
  // Filling the records with a non-zero pattern makes a field that resetLights forgets to write
  // show up as a mismatch instead of passing as a lucky zero.
  memset(lights, 0x55, sizeof lights);
  resetLights(lights);
  struct { float r, g, b, radius, speed, angle; } expected[] = {
      {0, 0, 0, 0, 0, 0}, {255, 0, 0, 280, -4, 15}, {0, 255, 0, 150, 1, 35}, {0, 0, 255, 200, 3, 85}};
  for (int k = 0; k < kLightOrbits; ++k) {
    // Records 4..9 are compared with row 0, since they must be zero throughout just as the black
    // light is.
    auto e = k < 4 ? expected[k] : expected[0];
    EXPECT_EQ(lights[k].r, e.r) << "light " << k;
    EXPECT_EQ(lights[k].g, e.g) << "light " << k;
    EXPECT_EQ(lights[k].b, e.b) << "light " << k;
    EXPECT_EQ(lights[k].radius, e.radius) << "light " << k;
    EXPECT_EQ(lights[k].speed, e.speed) << "light " << k;
    EXPECT_EQ(lights[k].angle, e.angle) << "light " << k;
  }
}

TEST(LightOrbits, RedLightAfterNFramesAboutTheWaveCentre) {
  DegreeTables t = tables();
  LightOrbit lights[kLightOrbits];
  resetLights(lights);
  // 15 -> 11, 7, 3, then -1 is looked up as 358 and stored as 359.
  struct { float storedAngle, x, z; } frames[] = {
      {11, 914.86081f, 503.39977f}, {7, 917.91504f, 484.10620f},
      {3, 919.61666f, 464.64665f},  {359, 919.79707f, 439.34180f},
      {355, 0, 0},
  };
  // The steps build on one another, so the rows must stay in order. Frame 1 turns 15 into 11 and
  // gives x = 640 + 280 * cos 11 and z = 450 + 280 * sin 11, both from the table.
  for (size_t n = 0; n < sizeof frames / sizeof frames[0]; ++n) {
    orbitStep(lights, t, 640, 450);
    EXPECT_EQ(lights[1].angle, frames[n].storedAngle) << "frame " << n + 1;
    // An x of 0 marks a row without a worked-out position. The fifth frame checks just the stored
    // angle, 359 - 4 = 355.
    if (frames[n].x != 0) {
      EXPECT_NEAR(lights[1].x, frames[n].x, 1e-3) << "frame " << n + 1;
      EXPECT_NEAR(lights[1].z, frames[n].z, 1e-3) << "frame " << n + 1;
    }
  }
  EXPECT_EQ(lights[2].angle, 40);  // 35 + 5 * 1
  EXPECT_EQ(lights[3].angle, 100); // 85 + 5 * 3
  // Their radius is 0, so whatever the angle, the orbit collapses onto the centre passed to
  // orbitStep.
  EXPECT_EQ(lights[5].x, 640) << "records 4..9 sit on the centre";
}

TEST(LightOrbits, PlacingDoesNotAdvance) {
  DegreeTables t = tables();
  LightOrbit lights[kLightOrbits];
  resetLights(lights);
  // The angle has to stay at 15 here because setting up a scene places the lights once, and the
  // first orbit step must still start from the table's angle.
  placeLights(lights, t, -160, -160);
  EXPECT_EQ(lights[1].angle, 15);
  EXPECT_NEAR(lights[1].x, 110.46884f, 1e-3);
  EXPECT_NEAR(lights[1].z, -87.56657f, 1e-3);
}

TEST(LightOrbits, AnglesWrapByOneTurnAndLookupsStayInTheTable) {
  DegreeTables t = tables();
  LightOrbit lights[kLightOrbits] = {};
  lights[1].speed = 7;
  lights[1].angle = 358;
  lights[1].radius = 100;
  // Placing and storing wrap by different amounts: the position uses entry 365 - 359 = 6, while
  // the angle kept for the next step is 365 - 360 = 5. The same rule sends -1 to entry 358 but
  // stores 359.
  orbitStep(lights, t, 0, 0);  // 365: placed at 6, stored as 5
  EXPECT_EQ(lights[1].angle, 5);
  EXPECT_NEAR(lights[1].x, 100 * t.cosine[6], 1e-4);
  lights[1].speed = 5000;  // far beyond a turn: still a table entry
  // Just one turn comes off per step, so the stored angle climbs by 4640 each time and ends near
  // 232005. The lookup must therefore reduce it by itself; with the centre at 0 and radius 100, a
  // genuine cosine keeps x within 100.
  for (int n = 0; n < 50; ++n) orbitStep(lights, t, 0, 0);
  EXPECT_LE(fabsf(lights[1].x), 100.0f);
}

struct LightCase {
  float dx;       // distance of the vertex from the red light
  float expectR;  // 255 under the light, fading to 0 at 455
};

TEST(Lighting, FadesLinearlyToNothingAt455) {
  LightOrbit lights[kLightOrbits] = {};
  lights[1].r = 255;
  lights[1].x = 100;
  lights[1].z = 100;
  // Halfway out, 255 * 0.5 = 127.5 is cut to 127, and a tenth of the way out 229.5 is cut to 229.
  // The case at 600 shows that a light past its reach adds nothing rather than subtracting.
  LightCase cases[] = {{0, 255}, {227.5f, 127}, {455, 0}, {600, 0}, {45.5f, 229}};
  for (auto& c : cases) {
    GrVertex v = {};
    // The factors 0.6 and 0.8 form a direction of length 1, so the vertex lies exactly c.dx from
    // the light with both axes taking part: 455 becomes an offset of (273, 364).
    v.x = 100 + c.dx * 0.6f;
    v.z = 100 + c.dx * 0.8f;
    v.g = 99;  // replaced, not added to
    lightVertices(&v, 1, lights);
    EXPECT_EQ(v.r, c.expectR) << "distance " << c.dx;
    EXPECT_EQ(v.g, 0) << "distance " << c.dx;
  }
}

TEST(Lighting, LightsAddUpAndCapAt255AndLightsBeyondFourDoNothing) {
  // Zeroed lights and a zeroed vertex all sit at the origin, so each active light counts at full
  // strength: red sums to 400 before the cap.
  LightOrbit lights[kLightOrbits] = {};
  lights[1].r = 200;
  lights[2].r = 200;
  lights[3].b = 100;
  lights[5].g = 255;  // not a light
  GrVertex v = {};
  lightVertices(&v, 1, lights);
  EXPECT_EQ(v.r, 255);
  EXPECT_EQ(v.g, 0);
  EXPECT_EQ(v.b, 100);
}

// ---- block field

GrVertex world(float x, float y, float z) {
  GrVertex v = {};
  v.x = x;
  v.y = y;
  v.z = z;
  // Three different channel values let the projection tests notice a colour that was swapped or
  // recomputed on the way.
  v.r = 10;
  v.g = 20;
  v.b = 30;
  return v;
}

// The expected values follow one rule: depth is the turned z + 350, a point is scaled by 350 /
// (350 + 2 * depth), and oow is 1 / (depth + 510). For (100, 50, 0) that is 350 / 1050, so x = 320
// + 33.3 and y = 240 + 16.7, both then truncated. Positive y goes down the screen.
TEST(BlockProjection, KnownPointsReachTheScreenWhereWorkedOut) {
  DegreeTables t = tables();
  struct { GrVertex w; float a, b, c; float sx, sy, oow; } cases[] = {
      // unturned: depth 350, 350 / (700 + 350) = 1/3
      {world(100, 50, 0), 0, 0, 0, 353, 256, 1.0f / 860},
      // B truncated to 90: x1 = 100 cos 90 (0.08, truncated away), z1 = 100 sin 90
      {world(100, 50, 0), 0, 90.9f, 0, 320, 254, 1.0f / 959.99997f},
      // behind the eye: depth -250 projects as -100, 350 / 150
      {world(30, -30, -600), 0, 0, 0, 390, 170, 1.0f / 260},
      // a depth of exactly 0 becomes 1
      {world(0, 0, -350), 0, 0, 0, 320, 240, 1.0f / 511},
  };
  for (auto& c : cases) {
    GrVertex s = turnAndProject(c.w, c.a, c.b, c.c, t);
    EXPECT_EQ(s.x, c.sx) << "world " << c.w.x << "," << c.w.y << "," << c.w.z << " B " << c.b;
    EXPECT_EQ(s.y, c.sy) << "world " << c.w.x << "," << c.w.y << "," << c.w.z << " B " << c.b;
    // The tolerance is tight enough to tell 1 / 959.99997 from 1 / 959, which differ by about
    // 1e-6, so a depth cut to a whole number before oow is taken would fail here.
    EXPECT_NEAR(s.oow, c.oow, 1e-9);
    EXPECT_EQ(s.r, 10);
    EXPECT_EQ(s.b, 30);
  }
}

TEST(BlockProjection, TurnsAboutZThenX) {
  DegreeTables t = tables();
  // C = 90: x2 = y sin 90 = 100, y2 = -x1 sin 90 = 0; then A = 90: y3 = z1 sin 90 = 0.
  GrVertex s = turnAndProject(world(0, 100, 0), 0, 0, 90, t);
  // sin 90 in the table is slightly below 1, so 100 turns into 99.99997 and loses a whole unit
  // when truncated; x comes out as 320 + 33 = 353.
  EXPECT_EQ(s.x, trunc(350.0 * 99 / 1050 + 320)) << "x2 truncates to 99";
  EXPECT_EQ(s.y, trunc(350.0 * 0 / 1050 + 240));
  GrVertex u = turnAndProject(world(0, 100, 0), 90, 0, 0, t);
  // y2 = 100, z3 = -100 sin 90 = -99.99997, y3 = 100 cos 90 = 0.0796 -> 0
  EXPECT_EQ(u.y, 240);
  EXPECT_NEAR(u.oow, 1.0 / (350 - 99.99997 + 510), 1e-9);
}

class BlockLevels : public ::testing::Test {
 protected:
  // takeBlockLevels starts from the levels of the previous call, so the field must be zeroed for
  // the first call's results to depend on the spectrum alone.
  void SetUp() override {
    memset(&field_, 0, sizeof field_);
    memset(left_, 0, sizeof left_);
    memset(right_, 0, sizeof right_);
  }
  BlockField field_;
  uint8_t left_[576], right_[576];
};

// Column n reads band trunc(2.87 * n): 2 for n = 1, 28 for n = 10, 287 for n = 100. The level is
// the band times 1.7, truncated, so 255 gives 433 and 10 gives 17, negated for the right channel.
TEST_F(BlockLevels, ColumnHeightsFollowTheirBands) {
  left_[2] = 255;    // n = 1
  left_[28] = 100;   // n = 10
  right_[287] = 10;  // n = 100
  right_[3] = 200;   // no n reads band 3 (n = 1 reads 2, n = 2 reads 5)
  takeBlockLevels(&field_, left_, right_);
  EXPECT_EQ(field_.upLevels[1], 433);
  EXPECT_EQ(field_.upLevels[10], 170);
  EXPECT_EQ(field_.downLevels[100], -17);
  EXPECT_EQ(field_.downLevels[1], 0);
  EXPECT_EQ(field_.downLevels[2], 0);
  // The corner column stands at 483 and falls by 25 once the band is quiet.
  memset(left_, 0, sizeof left_);
  takeBlockLevels(&field_, left_, right_);
  EXPECT_EQ(field_.upLevels[1], 408);
  // Together with the call above this makes 18 quiet frames. After 17 of them the level is 433 -
  // 425 = 8, and the last one stops at 0 instead of going on to -17.
  for (int frame = 2; frame <= 18; ++frame) takeBlockLevels(&field_, left_, right_);
  EXPECT_EQ(field_.upLevels[1], 0) << "silence is a flat slab after 18 frames";
  EXPECT_EQ(field_.upLevels[10], 0);
}

// The fall comes before the comparison, so a band that holds steady keeps its column still: 170
// falls to 145 and is raised to 170 again within the same call.
TEST_F(BlockLevels, LouderValuesReplaceFallingOnes) {
  left_[5] = 100;  // n = 2: 170
  takeBlockLevels(&field_, left_, right_);
  left_[5] = 90;   // 153 beats the fallen 145
  takeBlockLevels(&field_, left_, right_);
  EXPECT_EQ(field_.upLevels[2], 153);
  left_[5] = 10;   // 17 loses to the fallen 128
  takeBlockLevels(&field_, left_, right_);
  EXPECT_EQ(field_.upLevels[2], 128);
}

TEST(BlockAngles, WrapAt359WithTheOneDegreeJump) {
  BlockField field = {};
  field.a = 357;
  advanceBlockAngles(&field);
  EXPECT_EQ(field.a, 358.5f);
  advanceBlockAngles(&field);
  EXPECT_EQ(field.a, 1.0f) << "360 is above 359";
  // The 1.5 steps are exact in binary and can be compared exactly; 1.8 and 1.3 are not, so these
  // sums need a tolerance.
  EXPECT_NEAR(field.b, 3.6f, 1e-5);
  EXPECT_NEAR(field.c, 2.6f, 1e-5);
}

TEST(BlockField, ColumnCornersAndTrianglesInDrawingOrder) {
  DegreeTables t = tables();
  BlockField field = {};
  resetBlockGrid(&field);
  field.upLevels[1] = 100;  // column (0, 0) rises to 150
  GrVertex corners[8];
  // The top of 150 is what drawBlockField works out for n = 1, 100 + 50, so these corners can be
  // matched with the first ten triangles it hands over. All angles are 0, which leaves the corners
  // unturned.
  columnCorners(field, 0, 0, 150, t, corners);
  // Unturned, corner 1 is grid (0, 0) = (-320, 150, -320): depth 30, span 410.
  EXPECT_EQ(corners[0].x, trunc(350.0 * -320 / 410 + 320));
  EXPECT_EQ(corners[0].y, trunc(350.0 * 150 / 410 + 240));
  EXPECT_EQ(corners[4].y, 240) << "corner 5 is on the floor";
  // corner 3 is grid (1, 1) = (-256, 150, -256): depth 94, span 538
  EXPECT_EQ(corners[2].x, trunc(350.0 * -256 / 538 + 320));

  std::vector<float> firstXs;
  int count = 0;
  // Cell (0, 0) comes first and its upward column before its downward one, so the first ten calls
  // belong to the column computed above.
  drawBlockField(field, t, [&](const GrVertex& a, const GrVertex&, const GrVertex&) {
    if (count < 10) firstXs.push_back(a.x);
    ++count;
  });
  EXPECT_EQ(count, 2000) << "100 pairs of columns of ten triangles";
  // (1,2,3), (1,4,3), (4,3,7), ...: the first corners named in order.
  int firstCorner[10] = {1, 1, 4, 4, 3, 3, 2, 2, 1, 1};
  // This stops the test if fewer triangles arrived, before the loop below indexes the vector.
  ASSERT_EQ(firstXs.size(), 10u);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(firstXs[k], corners[firstCorner[k] - 1].x) << "triangle " << k;
}

// ---- wave landscape

class Wave : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWaveGrid(&grid_);
    memset(left_, 0, sizeof left_);
    memset(right_, 0, sizeof right_);
  }
  // The order matches sceneFrame: pass first, feed second. A height fed in one frame thus moves
  // inward only in the next, reaching the k-th row from its edge on frame k + 1.
  void frames(int count, WaveFeed feed) {
    for (int n = 0; n < count; ++n) {
      passWaves(&grid_);
      feedWaveEdges(&grid_, left_, right_, feed);
    }
  }
  float y(int i, int j) const { return grid_.v[i][j].y; }
  WaveGrid grid_;
  int8_t left_[576], right_[576];
};

TEST_F(Wave, GridStartsFlatAtItsWorldPlaces) {
  EXPECT_EQ(grid_.v[0][0].x, 1280);
  EXPECT_EQ(grid_.v[20][0].x, 0);
  EXPECT_EQ(grid_.v[10][20].z, 200);
  EXPECT_EQ(grid_.v[3][0].z, 900);
  EXPECT_FLOAT_EQ(grid_.v[3][4].oow, 1.0f / 760);
  EXPECT_EQ(grid_.v[7][7].y, 0);
}

TEST_F(Wave, SilenceReachesTheMiddleRowOnTheEleventhFrame) {
  frames(11, kFeedEveryOther);
  // A fed height is 2 * (sample + 128), so silence stands at 256, not at 0.
  EXPECT_EQ(y(0, 5), 256);
  EXPECT_EQ(y(20, 5), 256);
  EXPECT_NEAR(y(10, 10), 89.2617, 1e-3);
  // Each pass scales by 0.9 and then sinks by |j - 10|. Ten passes leave 256 * 0.9^10 = 89.2617,
  // less the sink times 1 + 0.9 + ... + 0.9^9 = 6.5132; for column 0 that is 89.2617 - 65.132.
  EXPECT_NEAR(y(10, 0), 24.1295, 1e-3);
  EXPECT_NEAR(y(10, 19), 89.2617 - 9 * 6.5132, 1e-2);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(y(i, 20), 0) << "column 20, row " << i;
}

TEST_F(Wave, MiddleRowKeepsTheRightSlope) {
  right_[20] = -128;  // column 10 of the right edge at 0
  frames(11, kFeedEveryOther);
  EXPECT_NEAR(y(9, 10), 99.1796, 1e-3) << "left slope, nine rows in";
  // The middle row takes its height from row 11. Had it come from row 9 instead, it would stand at
  // 89.26 here.
  EXPECT_EQ(y(10, 10), 0) << "right slope's value wins in the middle";
}

TEST_F(Wave, EdgeFeedsOfTheThreeModules) {
  // Alternating samples: modules 0 and 2 read only the even ones.
  for (int s = 0; s < 576; ++s) left_[s] = s % 2 ? 100 : -100;
  // These samples give heights 0, 64 and 62, on both sides of the fold. Folding mirrors a height h
  // below 64 to 128 - h, so 0 becomes 128 and 62 becomes 66, while 64 itself is left alone.
  right_[0] = -128;
  right_[2] = -96;
  right_[4] = -97;
  struct { WaveFeed feed; int j; int leftHeight; int rightHeight; } cases[] = {
      {kFeedEveryOther, 0, 56, 0},          {kFeedEveryOther, 1, 56, 64},
      {kFeedEveryOther, 2, 56, 62},         {kFeedConsecutive, 1, 456, 256},
      {kFeedConsecutive, 2, 56, 64},        {kFeedEveryOtherFolded, 0, 72, 128},
      {kFeedEveryOtherFolded, 1, 72, 64},   {kFeedEveryOtherFolded, 2, 72, 66},
  };
  for (auto& c : cases) {
    // Feeding overwrites the edge heights without reading the old ones, so the cases can share one
    // grid in any order.
    feedWaveEdges(&grid_, left_, right_, c.feed);
    EXPECT_EQ(y(0, c.j), c.leftHeight) << "feed " << c.feed << " column " << c.j;
    EXPECT_EQ(y(20, c.j), c.rightHeight) << "feed " << c.feed << " column " << c.j;
  }
}

TEST_F(Wave, ColourByHeightClampsAndLeavesTheFarEdgesBlack) {
  grid_.v[3][4].y = 100;
  grid_.v[5][5].y = 200;
  grid_.v[6][6].y = -5;
  grid_.v[20][3].y = 100;
  grid_.v[3][20].y = 100;
  colourByHeight(&grid_);
  EXPECT_EQ(grid_.v[3][4].r, 100);
  // Colours keep their fractions here, 500 / 7 and 500 / 3, unlike the truncated channels of the
  // lit modules. At height 200, blue would be 333 and is clamped.
  EXPECT_FLOAT_EQ(grid_.v[3][4].g, 71.428571f);
  EXPECT_FLOAT_EQ(grid_.v[3][4].b, 166.66667f);
  EXPECT_EQ(grid_.v[5][5].b, 255);
  EXPECT_EQ(grid_.v[6][6].r, 0);
  EXPECT_EQ(grid_.v[20][3].r, 0) << "row 20 stays black";
  EXPECT_EQ(grid_.v[3][20].r, 0) << "column 20 stays black";
}

TEST_F(Wave, VerticesProjectWhereWorkedOut) {
  struct { int i, j; float height; float sx, sy; } cases[] = {
      {0, 0, 256, 177, 236},       // (640 - 1280) * 200 / 900 + 320 = 177.8
      {10, 20, 0, 320, 480},       // the near middle: (240 - 0) * 200 / 200 + 240
      {20, 20, 0, 960, 480},       // beyond the right edge, for the clipper
      {10, 10, 89.26f, 320, 0},    // filled in below
  };
  // Here z = 900 - 350 = 550, so y = 150.74 * 200 / 550 + 240 = 294.8, truncated to 294. A greater
  // height gives a smaller y, the reverse of the block field.
  cases[3].sy = float(trunc((240.0 - 89.26f) * 200 / 550 + 240));
  for (auto& c : cases) {
    grid_.v[c.i][c.j].y = c.height;
    grid_.v[c.i][c.j].r = 7;
    GrVertex s = projectWaveVertex(grid_.v[c.i][c.j]);
    EXPECT_EQ(s.x, c.sx) << "vertex " << c.i << "," << c.j;
    EXPECT_EQ(s.y, c.sy) << "vertex " << c.i << "," << c.j;
    EXPECT_EQ(s.oow, grid_.v[c.i][c.j].oow);
    EXPECT_EQ(s.r, 7);
  }
  EXPECT_EQ(cases[3].sy, 294);
}

TEST_F(Wave, EightHundredTrianglesDBCThenABC) {
  int count = 0;
  GrVertex first[3];
  drawWaveGrid(grid_, [&](const GrVertex& a, const GrVertex& b, const GrVertex& c) {
    if (count == 0) first[0] = a, first[1] = b, first[2] = c;
    ++count;
  });
  EXPECT_EQ(count, 800);
  // The first cell is (0, 0). B is its neighbour in the next row, C the one in the next column and
  // D the one diagonally across.
  EXPECT_EQ(first[0].x, projectWaveVertex(grid_.v[1][1]).x);  // D
  EXPECT_EQ(first[0].y, projectWaveVertex(grid_.v[1][1]).y);
  EXPECT_EQ(first[1].x, projectWaveVertex(grid_.v[1][0]).x);  // B
  EXPECT_EQ(first[2].y, projectWaveVertex(grid_.v[0][1]).y);  // C
}

// ---- whole frames

const uint8_t kNoSpectrum[2][576] = {};
const int8_t kSilence[2][576] = {};

TEST(Scene, FrozenModuleKeepsItsFloorAndLightsMovingOneRelightsThem) {
  VoxScene scene = {};
  setUpScene(&scene);
  EXPECT_EQ(scene.centreX, 640);
  EXPECT_EQ(scene.noDynamic, 0);
  // The floor was lit once from the lights placed about (-160, -160).
  GrVertex underRed = scene.blocks.grid[4][4];  // (-64, -64): about 184 from red
  EXPECT_GT(underRed.r, 0);
  float redX = scene.lights[1].x;
  auto ignore = [](const GrVertex&, const GrVertex&, const GrVertex&) {};
  // The frozen module sets noDynamic before anything else in the frame, so even its first frame
  // skips both the lighting and the orbit step.
  for (int n = 0; n < 5; ++n) sceneFrame(&scene, kBlocksFrozen, kNoSpectrum, kSilence, ignore);
  EXPECT_EQ(scene.noDynamic, 1);
  EXPECT_EQ(scene.lights[1].x, redX);
  EXPECT_EQ(scene.lights[1].angle, 15);
  EXPECT_EQ(scene.blocks.grid[4][4].r, underRed.r);

  // noDynamic stays 1 until a new set-up clears it; without this call the moving module would keep
  // its lights still as well.
  setUpScene(&scene);  // a new init starts module 3 from the starting angles
  sceneFrame(&scene, kBlocksMoving, kNoSpectrum, kSilence, ignore);
  EXPECT_EQ(scene.lights[1].angle, 11);
  // Set-up leaves the centre at (640, 450), so this value shows that the moving frame put the
  // orbit back over the block floor.
  EXPECT_EQ(scene.centreX, -160);
}

TEST(Scene, WaveModulesLightOrColourByHeight) {
  VoxScene scene = {};
  setUpScene(&scene);
  int count = 0;
  auto counting = [&](const GrVertex&, const GrVertex&, const GrVertex&) { ++count; };
  sceneFrame(&scene, kWaveByHeight, kNoSpectrum, kSilence, counting);
  EXPECT_EQ(count, 800);
  EXPECT_EQ(scene.lights[1].angle, 15) << "module 1 leaves the lights still";
  EXPECT_EQ(scene.wave.v[0][3].r, 255) << "edge at 256 is capped";
  // The pass ran while the edge was still flat, so row 1 holds 0 * 0.9 - 7 = -7 and its red is
  // clamped to 0. The 256 just fed at the edge arrives one frame later.
  EXPECT_EQ(scene.wave.v[1][3].r, 0) << "one row in, sunk below 0";

  // A second set-up flattens the grid, clears the height colours and returns the red light to 15,
  // so one lit frame must leave it at 11.
  setUpScene(&scene);
  sceneFrame(&scene, kWaveLit, kNoSpectrum, kSilence, counting);
  EXPECT_EQ(scene.lights[1].angle, 11);
  EXPECT_EQ(scene.centreX, 640);
  // Lit before the lights moved: from where init placed them about (-160, -160),
  // out of reach of the wave grid (x >= 0, z >= 200) but for the blue light.
  EXPECT_EQ(scene.wave.v[10][10].r, 0);
}

}  // namespace
