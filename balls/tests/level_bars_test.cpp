// The measure, the fall, the spin, the colour cycle, the bar geometry and
// the checks on stored values, frame by frame, without a window.
#include "level_bars.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

using namespace balls;

struct Block {
  uint8_t spectrum[kChannels][kBands];
  int8_t waveform[kChannels][kBands];
  Block() {
    memset(spectrum, 0, sizeof spectrum);
    memset(waveform, 0, sizeof waveform);
  }
};

// ---- the measure ----

struct SumCase {
  const char* name;
  void (*fill)(uint8_t* row);
  int expected;
};

const SumCase kSpectrumSums[] = {
    {"silence", [](uint8_t*) {}, 0},
    {"constant 200", [](uint8_t* r) { memset(r, 200, kBands); }, 0},
    // Odd indices alternate 0, 255, 0, ...: every step but the first moves 255.
    {"odd values alternate 0 and 255",
     [](uint8_t* r) {
       for (int i = 1; i < kBands; i += 2) r[i] = ((i / 2) % 2) ? 255 : 0;
     },
     287 * 255},
    // Only the odd indices are read: the even ones may hold anything.
    {"even values ignored",
     [](uint8_t* r) {
       for (int i = 2; i < kBands; i += 2) r[i] = 255;
     },
     0},
    // row[0] is the first previous value, then index 1 is 0: one step of 90.
    {"first value starts the chain", [](uint8_t* r) { r[0] = 90; }, 90},
    {"one peak at index 101", [](uint8_t* r) { r[101] = 40; }, 80},
    {"last index counts", [](uint8_t* r) { r[575] = 7; }, 7},
    {"index 574 does not", [](uint8_t* r) { r[574] = 7; }, 0},
    {"rising ramp", [](uint8_t* r) {
       for (int i = 0; i < kBands; ++i) r[i] = (uint8_t)(i / 3);
     }, 575 / 3},
};

TEST(Measure, SpectrumSumsOfCraftedRows) {
  for (const SumCase& c : kSpectrumSums) {
    uint8_t row[kBands] = {};
    c.fill(row);
    EXPECT_EQ(spectrumSum(row), c.expected) << c.name;
  }
}

struct WaveCase {
  const char* name;
  void (*fill)(int8_t* row);
  int expected;
};

const WaveCase kWaveformSums[] = {
    {"centre line", [](int8_t*) {}, 0},
    // -1 is 255 for every sample: no differences at all.
    {"constant -1", [](int8_t* r) { memset(r, 0xff, kBands); }, 0},
    // 0 then -1: a step of 255, not 1.
    {"0 then -1 at index 1", [](int8_t* r) { r[1] = -1; }, 255 + 255},
    {"-128 then 127 alternate",
     [](int8_t* r) {
       for (int i = 0; i < kBands; ++i) r[i] = (i / 2) % 2 ? 127 : -128;
     },
     // index 0 is -128 (128), odd indices alternate 128 (i=1), 127 (i=3), ...
     287 * 1},
    {"127 then -128 at index 1", [](int8_t* r) { r[0] = 127; r[1] = -128; }, 1 + 128},
};

TEST(Measure, WaveformSumsCountSamplesAsUnsignedBytes) {
  for (const WaveCase& c : kWaveformSums) {
    int8_t row[kBands] = {};
    c.fill(row);
    EXPECT_EQ(waveformSum(row), c.expected) << c.name;
  }
}

TEST(Measure, LevelIsTheSumOverTheScaleClampedAtThree) {
  struct { int sum, scale; float expected; } cases[] = {
      {0, 500, 0.0f},        {250, 500, 0.5f},     {750, 500, 1.5f},
      {1500, 500, 3.0f},     {1501, 500, 3.0f},    {287 * 255, 500, 3.0f},
      {5000, 10000, 0.5f},   {40000, 10000, 3.0f}, {3, 1, 3.0f},
      // No divisor below 1: a hand-edited 0 or negative scale reads as 1.
      {2, 0, 2.0f},          {2, -500, 2.0f},      {0, 0, 0.0f},
  };
  for (auto& c : cases) {
    float got = levelOf(c.sum, c.scale);
    EXPECT_FLOAT_EQ(got, c.expected) << c.sum << " / " << c.scale;
    EXPECT_FALSE(std::isnan(got)) << c.sum << " / " << c.scale;
  }
}

// ---- the fall, over frames ----

TEST(Fall, SilenceSinksBothBarsByTheStepUntilEmpty) {
  Settings settings;
  Meter meter;
  Block silence;
  const float step = fallStep(settings.fallspeed);
  ASSERT_FLOAT_EQ(step, 0.077f);
  int frames = 0;
  float previous = meter.shown[0];
  while (meter.shown[0] > 0.0f && frames < 100) {
    meterUpdate(meter, silence.spectrum, silence.waveform, settings, step);
    ++frames;
    EXPECT_NEAR(previous - meter.shown[0], step, 1e-5) << "frame " << frames;
    EXPECT_FLOAT_EQ(meter.shown[1], meter.shown[0]) << "frame " << frames;
    previous = meter.shown[0];
  }
  // 3 / 0.077 = 38.96: the 39th frame takes it just below 0.
  EXPECT_EQ(frames, 39);
  EXPECT_LT(meter.shown[0], 0.0f);
  EXPECT_GT(meter.shown[0], -step);
  // One frame later the level itself (0) is no lower, so the bar rests at 0.
  meterUpdate(meter, silence.spectrum, silence.waveform, settings, step);
  EXPECT_FLOAT_EQ(meter.shown[0], 0.0f);
  meterUpdate(meter, silence.spectrum, silence.waveform, settings, step);
  EXPECT_FLOAT_EQ(meter.shown[0], 0.0f);
}

TEST(Fall, LoudChannelStaysFullWhileTheSilentOneSinks) {
  Settings settings;
  Meter meter;
  Block block;
  for (int i = 1; i < kBands; i += 2) block.spectrum[0][i] = ((i / 2) % 2) ? 255 : 0;
  const float step = fallStep(settings.fallspeed);
  for (int frame = 1; frame <= 10; ++frame) {
    meterUpdate(meter, block.spectrum, block.waveform, settings, step);
    EXPECT_FLOAT_EQ(meter.shown[0], 3.0f) << "frame " << frame;
    EXPECT_NEAR(meter.shown[1], 3.0f - frame * 0.077f, 1e-4) << "frame " << frame;
  }
}

TEST(Fall, AHigherLevelIsTakenAtOnceALowerOneByOneStep) {
  struct { float shown, level, step, expected; } cases[] = {
      {0.0f, 2.5f, 0.077f, 2.5f},   // rise: at once
      {1.0f, 1.0f, 0.077f, 1.0f},   // equal: stays
      {2.0f, 0.5f, 0.077f, 1.923f}, // fall: one step, not to the level
      {2.0f, 1.99f, 0.5f, 1.5f},    // a big step may go below the level
      {0.01f, 0.0f, 0.077f, -0.067f},
  };
  for (auto& c : cases) {
    EXPECT_NEAR(nextShown(c.shown, c.level, c.step), c.expected, 1e-5)
        << c.shown << " towards " << c.level << " by " << c.step;
  }
}

TEST(Fall, WaveformModeDividesByScalew) {
  Settings settings;
  settings.vistype = 0;
  Meter meter;
  meter.shown[0] = meter.shown[1] = 0.0f;
  Block block;
  // Left: index 1 at -1 (255), so 255 + 255 = 510 -> 0.051. Right: constant -1 -> 0.
  block.waveform[0][1] = -1;
  memset(block.waveform[1], 0xff, kBands);
  // The spectrum is loud but not read in this mode.
  memset(block.spectrum, 0, sizeof block.spectrum);
  for (int i = 1; i < kBands; i += 2) block.spectrum[0][i] = block.spectrum[1][i] = (i / 2) % 2 ? 255 : 0;
  meterUpdate(meter, block.spectrum, block.waveform, settings, 0.077f);
  EXPECT_FLOAT_EQ(meter.shown[0], 0.051f);
  EXPECT_FLOAT_EQ(meter.shown[1], 0.0f);
  // Any vistype but 0 is the spectrum.
  settings.vistype = 7;
  meterUpdate(meter, block.spectrum, block.waveform, settings, 0.077f);
  EXPECT_FLOAT_EQ(meter.shown[0], 3.0f);
  EXPECT_FLOAT_EQ(meter.shown[1], 3.0f);
}

// ---- the spin ----

TEST(Spin, AdvancesThreeQuartersOfADegreeAndWrapsPast360) {
  struct { float from, to; } cases[] = {
      {0.0f, 0.75f}, {90.0f, 90.75f}, {359.25f, 360.0f},  // reaching 360 is not past it
      {360.0f, 0.75f}, {359.5f, 0.25f},
  };
  for (auto& c : cases) EXPECT_FLOAT_EQ(spinAdvance(c.from), c.to) << "from " << c.from;

  // A whole turn from 0 is 480 frames: the 480th reaches 360 exactly (0.75
  // and its multiples are exact in a float) and the 481st starts again.
  float angle = 0.0f;
  for (int frame = 1; frame <= 960; ++frame) {
    angle = spinAdvance(angle);
    ASSERT_GT(angle, 0.0f) << "frame " << frame;
    ASSERT_LE(angle, 360.0f) << "frame " << frame;
    if (frame == 480 || frame == 960) {
      EXPECT_EQ(angle, 360.0f) << "frame " << frame;
    }
    if (frame == 481) {
      EXPECT_EQ(angle, 0.75f) << "frame " << frame;
    }
  }
}

// ---- the colour cycle ----

// Frames until component i next turns (its direction flag flips).
int framesToTurn(ColourCycle& cycle, int i) {
  bool direction = cycle.rising[i];
  for (int frame = 1; frame < 1000; ++frame) {
    cycle.advance();
    if (cycle.rising[i] != direction) return frame;
  }
  return -1;
}

TEST(ColourCycle, StartsAtThirdsAndRises) {
  ColourCycle cycle;
  EXPECT_FLOAT_EQ(cycle.value[0], 0.0f);
  EXPECT_FLOAT_EQ(cycle.value[1], 0.33f);
  EXPECT_FLOAT_EQ(cycle.value[2], 0.66f);
  cycle.advance();
  EXPECT_FLOAT_EQ(cycle.value[0], 0.02f);
  EXPECT_FLOAT_EQ(cycle.value[1], 0.35f);
  EXPECT_FLOAT_EQ(cycle.value[2], 0.68f);
}

TEST(ColourCycle, TurnsAtOneAndAtZero) {
  // Green starts at 0.33: 0.99 after 33 frames, so the 34th reaches 1.01 and
  // turns, set to exactly 1. From 1 it takes 50 frames to 0 (the 50th
  // subtraction lands within rounding of 0, so 50 or 51).
  ColourCycle cycle;
  EXPECT_EQ(framesToTurn(cycle, 1), 34);
  EXPECT_EQ(cycle.value[1], 1.0f);
  EXPECT_FALSE(cycle.rising[1]);
  cycle.advance();
  EXPECT_FLOAT_EQ(cycle.value[1], 0.98f);
  int down = framesToTurn(cycle, 1) + 1;
  EXPECT_GE(down, 50);
  EXPECT_LE(down, 51);
  EXPECT_EQ(cycle.value[1], 0.0f);
  EXPECT_TRUE(cycle.rising[1]);

  // Red from 0 and blue from 0.66 turn after 50 and 17 frames, give or take
  // the rounding of the last 0.02.
  ColourCycle fresh;
  int red = framesToTurn(fresh, 0);
  EXPECT_GE(red, 50);
  EXPECT_LE(red, 51);
  ColourCycle again;
  int blue = framesToTurn(again, 2);
  EXPECT_GE(blue, 17);
  EXPECT_LE(blue, 18);
}

TEST(ColourCycle, StaysWithinZeroAndOneForever) {
  ColourCycle cycle;
  for (int frame = 1; frame <= 5000; ++frame) {
    cycle.advance();
    for (int i = 0; i < 3; ++i) {
      ASSERT_GE(cycle.value[i], 0.0f) << "component " << i << " frame " << frame;
      ASSERT_LE(cycle.value[i], 1.0f) << "component " << i << " frame " << frame;
    }
  }
}

// ---- the bar ----

struct QuadCase {
  int level;  // 0 or 3
  int vertex;
  BarVertex expected;
};

// r, g, b = 0.2, 0.5, 0.8 so that each component shows where it belongs.
const float R = 0.2f, G = 0.5f, B = 0.8f;
const QuadCase kQuadCases[] = {
    // Level 0: the bar runs from -1.5 to -1.45.
    {0, 0, {R, 0, B, -1.5f, 0.25f, -0.25f}},     // quad 1, y = 0.25
    {0, 2, {R, G, B, -1.45f, 0.25f, 0.25f}},
    {0, 5, {0, G, B, -1.45f, -0.25f, 0.25f}},    // quad 2, y = -0.25
    {0, 7, {R, G, 0, -1.5f, -0.25f, -0.25f}},
    {0, 8, {R, 0, B, -1.45f, 0.25f, 0.25f}},     // quad 3, z = 0.25
    {0, 11, {R, G, 0, -1.5f, 0.25f, 0.25f}},
    {0, 12, {R, 0, 0, -1.45f, 0.25f, -0.25f}},   // quad 4, z = -0.25
    {0, 13, {0, 0, B, -1.45f, -0.25f, -0.25f}},
    {0, 15, {0, G, 0, -1.5f, 0.25f, -0.25f}},
    {0, 16, {R, G, B, -1.5f, -0.25f, -0.25f}},   // quad 5, the foot
    {0, 19, {0, G, 0, -1.5f, -0.25f, 0.25f}},
    {0, 20, {0, 0, B, -1.45f, -0.25f, 0.25f}},   // quad 6, the top
    {0, 23, {R, 0, 0, -1.45f, -0.25f, -0.25f}},
    // Level 3: the top is at 1.55.
    {3, 2, {R, G, B, 1.55f, 0.25f, 0.25f}},
    {3, 4, {R, 0, B, 1.55f, -0.25f, -0.25f}},
    {3, 6, {R, G, B, -1.5f, -0.25f, 0.25f}},
    {3, 9, {0, G, B, 1.55f, -0.25f, 0.25f}},
    {3, 14, {R, G, B, -1.5f, -0.25f, -0.25f}},
    {3, 17, {R, 0, 0, -1.5f, 0.25f, -0.25f}},
    {3, 21, {R, G, B, 1.55f, 0.25f, 0.25f}},
    {3, 22, {0, G, 0, 1.55f, 0.25f, -0.25f}},
};

TEST(Bar, VerticesOfLevelsZeroAndThree) {
  BarVertex bars[2][kBarVertices];
  barQuads(0.0f, R, G, B, bars[0]);
  barQuads(3.0f, R, G, B, bars[1]);
  for (const QuadCase& c : kQuadCases) {
    const BarVertex& got = bars[c.level ? 1 : 0][c.vertex];
    const BarVertex& e = c.expected;
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", quad " << c.vertex / 4 + 1
                                    << ", vertex " << c.vertex % 4 + 1);
    EXPECT_FLOAT_EQ(got.r, e.r);
    EXPECT_FLOAT_EQ(got.g, e.g);
    EXPECT_FLOAT_EQ(got.b, e.b);
    EXPECT_FLOAT_EQ(got.x, e.x);
    EXPECT_FLOAT_EQ(got.y, e.y);
    EXPECT_FLOAT_EQ(got.z, e.z);
  }
}

TEST(Bar, EachQuadIsOneFaceOfTheBoxAndTheSixCoverIt) {
  BarVertex v[kBarVertices];
  barQuads(3.0f, R, G, B, v);
  // The coordinate each face holds constant, and its value.
  struct { int axis; float value; } faces[kBarQuads] = {
      {1, 0.25f}, {1, -0.25f}, {2, 0.25f}, {2, -0.25f}, {0, -1.5f}, {0, 1.55f}};
  for (int q = 0; q < kBarQuads; ++q) {
    for (int k = 0; k < 4; ++k) {
      const BarVertex& p = v[4 * q + k];
      float coordinate[3] = {p.x, p.y, p.z};
      EXPECT_FLOAT_EQ(coordinate[faces[q].axis], faces[q].value) << "quad " << q + 1 << " vertex " << k + 1;
    }
    // Four distinct corners: opposite vertices differ in both free axes.
    const BarVertex &a = v[4 * q], &c = v[4 * q + 2];
    float da[3] = {a.x - c.x, a.y - c.y, a.z - c.z};
    int moved = 0;
    for (float d : da) moved += d != 0.0f;
    EXPECT_EQ(moved, 2) << "quad " << q + 1 << " is folded";
  }
}

// ---- keys and stored values ----

TEST(Scale, HomeAndEndByMeasure) {
  struct { int vistype; ScaleKey key; int presses; int scales, scalew; } cases[] = {
      {1, ScaleKey::End, 10, 750, 10000},
      {1, ScaleKey::Home, 40, 1, 10000},      // 500 - 40 * 25 stops at 1
      {1, ScaleKey::Home, 19, 25, 10000},
      {0, ScaleKey::End, 3, 500, 10300},
      {0, ScaleKey::Home, 200, 500, 1},
      {2, ScaleKey::End, 5, 500, 10000},      // other measures: no change
      {-1, ScaleKey::Home, 5, 500, 10000},
  };
  for (auto& c : cases) {
    Settings s;
    s.vistype = c.vistype;
    for (int i = 0; i < c.presses; ++i) applyScaleKey(s, c.key);
    EXPECT_EQ(s.scales, c.scales) << "vistype " << c.vistype << ", " << c.presses << " presses";
    EXPECT_EQ(s.scalew, c.scalew) << "vistype " << c.vistype << ", " << c.presses << " presses";
  }
  // Home at 1 stays at 1; End at the top neither wraps nor goes negative.
  Settings s;
  s.scales = 1;
  applyScaleKey(s, ScaleKey::Home);
  EXPECT_EQ(s.scales, 1);
  s.scales = INT_MAX - 10;
  applyScaleKey(s, ScaleKey::End);
  EXPECT_EQ(s.scales, INT_MAX);
  applyScaleKey(s, ScaleKey::End);
  EXPECT_EQ(s.scales, INT_MAX);
  applyScaleKey(s, ScaleKey::Home);
  EXPECT_EQ(s.scales, INT_MAX - 25);
}

TEST(Scale, StoredDivisorsBelowOneBecomeOne) {
  struct { int in, out; } cases[] = {{0, 1}, {-5, 1}, {INT_MIN, 1}, {1, 1}, {500, 500}};
  for (auto& c : cases) {
    Settings s;
    s.scales = s.scalew = c.in;
    sanitiseScales(s);
    EXPECT_EQ(s.scales, c.out) << c.in;
    EXPECT_EQ(s.scalew, c.out) << c.in;
  }
}

TEST(WindowSize, StoredSizesGiveAReachableWindow) {
  const ScreenArea screen = {0, 0, 1024, 768};
  struct { const char* name; Settings in; int x, y, w, h; } cases[] = {
      {"as stored", {50, 50, 640, 480}, 50, 50, 640, 480},
      {"fits at the far edge", {900, 700, 640, 480}, 900, 700, 640, 480},
      {"zero", {50, 60, 0, 0}, 50, 60, 640, 480},
      {"negative", {50, 60, -300, -1}, 50, 60, 640, 480},
      {"wider than the screen", {50, 60, 5000, 300}, 0, 60, 1024, 300},
      {"taller than the screen", {200, 100, 300, 100000}, 200, 0, 300, 768},
      {"both, far off", {-3000, 9000, 4000, 4000}, 0, 0, 1024, 768},
      {"exactly the screen", {0, 0, 1024, 768}, 0, 0, 1024, 768},
  };
  for (auto& c : cases) {
    Settings s = c.in;
    sanitiseWindow(s, screen);
    EXPECT_EQ(s.x, c.x) << c.name;
    EXPECT_EQ(s.y, c.y) << c.name;
    EXPECT_EQ(s.w, c.w) << c.name;
    EXPECT_EQ(s.h, c.h) << c.name;
  }
  // A virtual screen that starts left of and above the primary one.
  Settings s{10, 10, 9999, 9999};
  sanitiseWindow(s, ScreenArea{-1280, -200, 2304, 1024});
  EXPECT_EQ(s.x, -1280);
  EXPECT_EQ(s.y, -200);
  EXPECT_EQ(s.w, 2304);
  EXPECT_EQ(s.h, 1024);
}

TEST(WindowSize, AspectOfAClientWithNoHeightIsFinite) {
  EXPECT_DOUBLE_EQ(aspectOf(640, 480), 640.0 / 480.0);
  EXPECT_DOUBLE_EQ(aspectOf(300, 0), 300.0);
  EXPECT_DOUBLE_EQ(aspectOf(0, 0), 0.0);
}

}  // namespace
