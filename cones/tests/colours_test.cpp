// Colour settings, the banded gradients of "Analog" and the blend of "Glow",
// against the worked numbers.
#include "colours.h"

#include <gtest/gtest.h>

#include <ostream>

// Defined at global scope, outside the unnamed namespace, so that argument-dependent lookup from
// inside gtest finds it and a mismatch prints as (r,g,b) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

namespace {

TEST(ColourSettings, ValueLayoutAndComponentsFromTheFile) {
  EXPECT_EQ(colourValue(Rgb{1, 2, 3}), 0x030201u);
  EXPECT_EQ(colourValue(Rgb{255, 255, 0}), 0x00ffffu);
  EXPECT_EQ(colourFromValue(0x030201u), (Rgb{1, 2, 3}));
  EXPECT_EQ(colourFromValue(0xff123456u), (Rgb{0x56, 0x34, 0x12})) << "bits past 24 dropped";

  // A component outside 0..255 is replaced by the fallback's, each on its own: a red of 256 gives
  // 100, neither wrapped to 0 nor clamped to 255, while the 20 and 30 beside it stay.
  const Rgb fallback = {100, 0, 0};
  struct Case { int r, g, b; Rgb expected; } cases[] = {
      {10, 20, 30, {10, 20, 30}},     {0, 255, 0, {0, 255, 0}},
      {256, 20, 30, {100, 20, 30}},   {10, -1, 30, {10, 0, 30}},
      {10, 20, 0x1000000, {10, 20, 0}}, {-7, 999, 300, {100, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourFromComponents(c.r, c.g, c.b, fallback), c.expected)
        << c.r << ", " << c.g << ", " << c.b;
  }
}

TEST(ColourSettings, KeysAreComponentThenRole) {
  struct Case { int component; const char* role; const char* key; } cases[] = {
      {0, "Start", "RedStart"}, {1, "Low", "GreenLow"}, {2, "Finish", "BlueFinish"},
      {0, "High", "RedHigh"},
  };
  for (const Case& c : cases) {
    char key[32];
    colourKey(key, sizeof key, c.component, c.role);
    EXPECT_STREQ(key, c.key);
  }
  // Five bytes leave room for four characters and the terminator, so "GreenFinish" ends after
  // "Gree".
  char tiny[5];
  colourKey(tiny, sizeof tiny, 1, "Finish");
  EXPECT_STREQ(tiny, "Gree") << "cut to the buffer";
}

TEST(ColourSettings, Defaults) {
  struct Case { int scheme; Rgb start, finish; } cases[] = {
      {0, {100, 0, 0}, {255, 0, 0}},     {1, {100, 100, 0}, {255, 255, 0}},
      {2, {0, 0, 100}, {0, 0, 255}},     {3, {0, 100, 0}, {0, 255, 0}},
      {-1, {100, 0, 0}, {255, 0, 0}},    {4, {100, 0, 0}, {255, 0, 0}},  // outside: scheme 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(analogStartDefault(c.scheme), c.start) << "scheme " << c.scheme;
    EXPECT_EQ(analogFinishDefault(c.scheme), c.finish) << "scheme " << c.scheme;
  }
  EXPECT_EQ(kWooferDefault, (Rgb{0, 255, 255}));
  EXPECT_EQ(kTweeterDefault, (Rgb{255, 0, 0}));
  EXPECT_EQ(kGlowLowDefault, (Rgb{0, 0, 0}));
  EXPECT_EQ(kGlowHighDefault, (Rgb{255, 255, 0}));
}

// The band size is the length div 30 for a vertical gradient and div 15 for a horizontal one, but
// at least 1. The count is the length div the size, plus 1: 95 gives 95 div 3 + 1 = 32. At 90 the
// bands divide the length exactly, so the extra band 30 starts at the edge and covers nothing.
// Length 0 has no bands.
TEST(Gradients, BandSizesAndCounts) {
  struct Case { bool vertical; int length, size, count; } cases[] = {
      {true, 95, 3, 32},     // bands 0..31, the last cut by the edge
      {false, 47, 3, 16},    // bands 0..15
      {true, 90, 3, 31},
      {true, 10, 1, 11},     // shorter than 30 rows: never a band of 0 rows
      {false, 5, 1, 6},
      {true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    GradientBands b = c.vertical ? verticalBands(c.length) : horizontalBands(c.length);
    EXPECT_EQ(b.size, c.size) << (c.vertical ? "vertical " : "horizontal ") << c.length;
    EXPECT_EQ(b.count, c.count) << (c.vertical ? "vertical " : "horizontal ") << c.length;
  }
}

// A band's colour is `from` plus band times a step, the step being (to - from) div steps, cut
// towards zero for each component. Bands can be numbered past `steps`, so the result may overshoot
// `to` and wrap: from 195 to 255 in 30 the step is 2, and band 31 gives 195 + 62 = 257, which
// becomes 1.
TEST(Gradients, BandColours) {
  const Rgb finish0 = {255, 0, 0}, start0 = {100, 0, 0};
  struct Case { Rgb from, to; int steps, band; Rgb expected; } cases[] = {
      // Scheme 0's tall gradient: step (100 - 255) div 30 = -5 from the top.
      {finish0, start0, 30, 0, {255, 0, 0}},
      {finish0, start0, 30, 1, {250, 0, 0}},
      {finish0, start0, 30, 31, {100, 0, 0}},   // rows 93-94
      // Its strip gradient: step (255 - 100) div 15 = 10 from the left.
      {start0, finish0, 15, 0, {100, 0, 0}},
      {start0, finish0, 15, 15, {250, 0, 0}},
      {{0, 0, 0}, {0, 255, 0}, 30, 31, {0, 248, 0}},  // step 8
      {{195, 0, 0}, {255, 0, 0}, 30, 31, {1, 0, 0}},  // 257 taken modulo 256
      {{60, 0, 0}, {0, 0, 0}, 30, 31, {254, 0, 0}},   // -2 taken modulo 256
      {{0, 10, 0}, {29, 39, 0}, 30, 20, {0, 10, 0}},  // less than 30 apart: no step
      {{1, 2, 3}, {4, 5, 6}, 0, 2, {7, 8, 9}},        // steps 0 read as 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gradientBandColour(c.from, c.to, c.steps, c.band), c.expected)
        << c.from << " to " << c.to << " in " << c.steps << ", band " << c.band;
  }
}

// Each component moves from low to high in proportion to the level and loses its fraction: half of
// 255 is 127.5 and gives 127. A level outside 0..1 counts as the nearer end, and a result past 255
// is held there, as with the red of 900.
TEST(Glow, BlendBetweenLowAndHigh) {
  const Rgb low = kGlowLowDefault, high = kGlowHighDefault;
  struct Case { Rgb low, high; float level; Rgb expected; } cases[] = {
      {low, high, 0.0f, {0, 0, 0}},
      {low, high, 0.5f, {127, 127, 0}},
      {low, high, 1.0f, {255, 255, 0}},
      {{200, 100, 0}, {0, 100, 50}, 0.5f, {100, 100, 25}},
      {{200, 0, 0}, {0, 0, 0}, 0.3f, {140, 0, 0}},
      {low, high, -2.0f, {0, 0, 0}},
      {low, high, 5.0f, {255, 255, 0}},
      {{-50, 0, 0}, {900, 0, 0}, 1.0f, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glowColour(c.low, c.high, c.level), c.expected)
        << c.low << " to " << c.high << " at " << c.level;
  }
}

}  // namespace
