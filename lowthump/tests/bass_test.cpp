/*
 * Checks the arithmetic of bass.h without a window or DirectDraw, by comparing its results with
 * figures worked out by hand. Spectra built band by band go through bassMeasure, and the later
 * tests feed chosen measures, radii and segment numbers to the functions that follow it in the
 * drawing path. The expected pixels and radii hold for the 640 x 480 screen declared below. The
 * tests share no changing state, so they can run in any order.
 */
#include "bass.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const BassScreen kScreen = {640, 480, 8};

struct Channel {
  uint8_t bands[kBassBands];
  Channel() { memset(bands, 0, sizeof bands); }
  // Returns the channel itself so that calls chain into one spectrum. Nothing checks the range:
  // first + count must stay within 576, as in set(290, 286, 255), which ends exactly at the last
  // band.
  Channel& set(int first, int count, int value) {
    for (int i = first; i < first + count; ++i) bands[i] = uint8_t(value);
    return *this;
  }
};

struct MeasureCase {
  const char* name;
  Channel channel;
  int bestSum;
};

class BassMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(BassMeasure, LoudestGroupOfFive) {
  const MeasureCase& c = GetParam();
  EXPECT_FLOAT_EQ(bassMeasure(c.channel.bands), float(c.bestSum) / 1275) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, BassMeasure,
    ::testing::Values(
        MeasureCase{"silence", Channel(), 0},
        MeasureCase{"full group at bands 1..5", Channel().set(1, 5, 255), 1275},
        MeasureCase{"full group at bands 285..289, the last", Channel().set(285, 5, 255), 1275},
        // The group at bands 0..4 never competes; 1..5 holds four of it.
        MeasureCase{"group at bands 0..4", Channel().set(0, 5, 255), 1020},
        MeasureCase{"band 0 alone", Channel().set(0, 1, 255), 0},
        // Bands 290 and up lie beyond the last group.
        MeasureCase{"group at bands 286..290", Channel().set(286, 5, 255), 1020},
        MeasureCase{"beyond the range", Channel().set(290, 286, 255), 0},
        MeasureCase{"two groups, the later louder",
                    Channel().set(10, 5, 100).set(200, 5, 101), 505},
        MeasureCase{"a tie keeps the value", Channel().set(10, 5, 100).set(200, 5, 100), 500},
        MeasureCase{"flat 40 everywhere", Channel().set(0, 576, 40), 200},
        MeasureCase{"a single loud band", Channel().set(100, 1, 200), 200}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, and the names
      // must differ. "band 0 alone" becomes "band_0_alone", so two case names must not differ in
      // punctuation alone.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!isalnum((unsigned char)ch)) ch = '_';
      }
      return name;
    });

struct SegmentCase {
  int bestSum;
  int lit;
};

// The cases sit in pairs on both sides of a rounding step. One segment needs half a tenth of 1275,
// which is 63.75: a sum of 63 gives 0.494 + 0.5, cut to 0, while 64 gives 0.502 + 0.5, cut to 1.
// The tenth segment likewise lights from 1212, not only at a full 1275.
TEST(BassSegments, LitCountRoundsTheMeasure) {
  const SegmentCase cases[] = {{0, 0},     {63, 0},     {64, 1},    {573, 4},  {574, 5},
                               {1147, 9},  {1211, 9},   {1212, 10}, {1275, 10}};
  for (const SegmentCase& c : cases) {
    EXPECT_EQ(bassLitSegments(float(c.bestSum) / 1275), c.lit) << "best sum " << c.bestSum;
  }
}

// For measures 0.1 and 0.2 the mean 0.15 times 240 gives radius 36. The colour divides by half the
// width, 36 / 320 = 0.1125, so red is 28.69 cut to 28 and green 226.31 cut to 226. Even the
// largest radius, 240, reaches only 0.75 and so keeps some green.
TEST(BassPulsar, RadiusAndColourFollowTheMean) {
  struct Case {
    float left, right;
    int radius;
    BassRgb colour;
  } cases[] = {
      {0, 0, 0, {0, 255, 0}},
      {1, 1, 240, {191, 63, 0}},
      {1, 0, 120, {95, 159, 0}},
      {0.5f, 0.5f, 120, {95, 159, 0}},
      {0.1f, 0.2f, 36, {28, 226, 0}},
  };
  for (const Case& c : cases) {
    int r = bassPulsarRadius(c.left, c.right, kScreen);
    EXPECT_EQ(r, c.radius) << c.left << ", " << c.right;
    BassRgb got = bassPulsarColor(r, kScreen);
    EXPECT_TRUE(got == c.colour) << "radius " << r << ": got (" << int(got.red) << ", "
                                 << int(got.green) << ", " << int(got.blue) << ")";
  }
}

// Segments are 37 rows high and repeat every 47 rows upwards, so segment 5 starts at 433 - 4 x 47
// = 245.
TEST(BassGeometry, SegmentsAndBevels) {
  struct Case {
    int channel, segment;
    BassRect rect;
  } cases[] = {{0, 1, {40, 433, 280, 470}},
               {0, 10, {40, 10, 280, 47}},
               {1, 1, {360, 433, 600, 470}},
               {1, 5, {360, 245, 600, 282}}};
  for (const Case& c : cases) {
    BassRect r = bassSegmentRect(c.channel, c.segment, kScreen);
    EXPECT_TRUE(r.left == c.rect.left && r.top == c.rect.top && r.right == c.rect.right &&
                r.bottom == c.rect.bottom)
        << "channel " << c.channel << " segment " << c.segment << ": got " << r.left << ","
        << r.top << " - " << r.right << "," << r.bottom;
  }
  BassPoint shadow[6], light[6];
  bassShadowBevel(0, 1, kScreen, shadow);
  bassLightBevel(0, 1, kScreen, light);
  // The bevel's outer corners lie one pixel outside the segment's left and top edges, at 39 and
  // 432. Point order matters as well, because Polygon joins the points in sequence.
  const BassPoint expectedShadow[6] = {{40, 433}, {280, 433}, {281, 432},
                                       {39, 432}, {39, 471},  {40, 470}};
  const BassPoint expectedLight[6] = {{280, 433}, {281, 432}, {281, 471},
                                      {39, 471},  {40, 470},  {280, 470}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(shadow[i].x == expectedShadow[i].x && shadow[i].y == expectedShadow[i].y)
        << "shadow point " << i << ": " << shadow[i].x << "," << shadow[i].y;
    EXPECT_TRUE(light[i].x == expectedLight[i].x && light[i].y == expectedLight[i].y)
        << "light point " << i << ": " << light[i].x << "," << light[i].y;
  }
}

TEST(BassColours, LitColourBySegment) {
  const BassRgb green = {0, 160, 0}, yellow = {160, 160, 0}, red = {160, 0, 0};
  // Entry 0 is a filler that lets the segment number, which starts at 1, serve as the index.
  const BassRgb expected[11] = {{}, green, green, green, yellow, yellow, yellow,
                                red, red, red, red};
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(bassLitColor(i) == expected[i]) << "segment " << i;
}

bool holds(const BassRgb palette[256], BassRgb colour) {
  for (int i = 0; i < 256; ++i) {
    if (palette[i] == colour) return true;
  }
  return false;
}

TEST(BassPalette, HoldsStaticColoursAndEveryDrawnColourExactly) {
  BassRgb palette[256];
  int used = bassBuildPalette(kScreen, palette);
  EXPECT_GT(used, 0);
  // 236 is what remains of 256 entries after the 20 static colours.
  EXPECT_LE(used, 236);
  EXPECT_TRUE(palette[0] == (BassRgb{0, 0, 0})) << "index 0 is the cleared screen's black";
  EXPECT_TRUE(palette[7] == (BassRgb{192, 192, 192}));
  EXPECT_TRUE(palette[248] == (BassRgb{128, 128, 128}));
  EXPECT_TRUE(palette[255] == (BassRgb{255, 255, 255}));
  for (BassRgb c : {kBassPanel, kBassUnlit, kBassShadow, kBassLight}) {
    EXPECT_TRUE(holds(palette, c)) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
  }
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(holds(palette, bassLitColor(i))) << "segment " << i;
  for (int r = 0; r <= 240; ++r) {
    EXPECT_TRUE(holds(palette, bassPulsarColor(r, kScreen))) << "pulsar radius " << r;
  }
  // The modules' own colours start at entry 10. Each is compared with the entries before it, so a
  // repeat of a low static colour is caught too. The loop ends at the used count because the spare
  // entries are all black and would repeat entry 0.
  for (int i = 10; i < 10 + used; ++i) {
    for (int j = 0; j < i; ++j) {
      EXPECT_FALSE(palette[i] == palette[j]) << "entries " << j << " and " << i << " repeat";
    }
  }
}

}  // namespace
