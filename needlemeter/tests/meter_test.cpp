// The meter's arithmetic with the numbers a user can check by hand: angles
// at the stops, tips at normal and double size, the fall over frames,
// auto-ranging over a loud-then-quiet sequence, and the Set Needle presets.
#include "meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using needle::Geometry;
using needle::MeterState;
using needle::Point;
using needle::Tuning;

// Radians in one degree. needleAngle works in radians, so the tests divide its result by this to
// compare in degrees.
constexpr double kDegree = 3.14159265358979323846 / 180;

// A block whose first 288 values of each row add up to the given sums.
struct Block {
  std::uint8_t spectrum[2][576] = {};
  // Fills each row greedily with values up to 255, so 1000 becomes 255, 255, 255, 235 and zeros. A
  // row holds at most 288 * 255 = 73440; a larger sum is cut to that without notice, and a
  // negative one leaves the row at zero.
  Block(int sum0, int sum1) {
    int sums[2] = {sum0, sum1};
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < needle::kSummedBands && sums[r] > 0; ++i) {
        int v = std::min(sums[r], 255);
        spectrum[r][i] = (std::uint8_t)v;
        sums[r] -= v;
      }
  }
};

TEST(NeedleAngle, StopsAndMiddleInDegrees) {
  struct Case { int level, fullScale; double degrees; } cases[] = {
      {0, 3072, 160.0}, {3072, 3072, 20.0}, {1536, 3072, 90.0}, {1024, 1024, 20.0},
      {512, 1024, 90.0}, {3000, 6000, 90.0}, {-63, 3072, 162.873},
  };
  for (const auto& c : cases) {
    double got = needle::needleAngle(c.level, c.fullScale) / kDegree;
    EXPECT_NEAR(got, c.degrees, 0.01) << "level " << c.level << " of " << c.fullScale;
  }
}

// These inputs run far past the stops or would divide by zero. 73440 of 1, a full row against the
// smallest scale, would give millions of degrees below zero without a limit. The result must stay
// finite and between 0 and 180 degrees, or the tip would drop below the pivot.
TEST(NeedleAngle, OutOfRangeValuesStayAboveThePivot) {
  struct Case { int level, fullScale; } cases[] = {
      {-8192, 1024}, {73440, 1}, {100, 0}, {100, -5}, {-2147483647, 3072}, {2147483647, 1}};
  for (const auto& c : cases) {
    double a = needle::needleAngle(c.level, c.fullScale);
    // The upper bound is slightly above pi so that an angle held at exactly 180 degrees passes.
    EXPECT_TRUE(std::isfinite(a) && a >= 0 && a <= 3.1416)
        << "level " << c.level << " of " << c.fullScale << " gave " << a;
  }
}

// Scale is the whole number of times 275 fits in the client width, so 274 gives 0 and an empty
// meter. Needle lengths are not the single-size length times the scale: 18 becomes 37 at double
// size, and 17 becomes 35 and then 52. The pivots agree with three quarters and one quarter of the
// width, rounded down: 243 gives 182 and 60. endShift stays the same at every scale.
TEST(MeterGeometry, SizesPivotsAndLengthsBySkinAndScale) {
  struct Case { int clientWidth, skin, scale, w, h, length, pivotA, pivotB, endShift; } cases[] = {
      {275, 100, 1, 81, 22, 18, 60, 20, 0},   {275, 101, 1, 81, 22, 18, 60, 20, -1},
      {275, 102, 1, 81, 22, 17, 60, 20, 0},   {550, 100, 2, 162, 44, 37, 121, 40, 0},
      {550, 101, 2, 162, 44, 37, 121, 40, -1}, {550, 102, 2, 162, 44, 35, 121, 40, 0},
      {274, 101, 0, 0, 0, 0, 0, 0, -1},       {825, 102, 3, 243, 66, 52, 182, 60, 0},
      {275, 7, 1, 81, 22, 18, 60, 20, -1},    // unknown skin draws as 101
  };
  for (const auto& c : cases) {
    Geometry g = needle::meterGeometry(c.clientWidth, c.skin);
    SCOPED_TRACE(testing::Message() << "client " << c.clientWidth << ", skin " << c.skin);
    EXPECT_EQ(g.scale, c.scale);
    EXPECT_EQ(g.width, c.w);
    EXPECT_EQ(g.height, c.h);
    EXPECT_EQ(g.needleLength, c.length);
    EXPECT_EQ(g.pivotA.x, c.pivotA);
    EXPECT_EQ(g.pivotB.x, c.pivotB);
    EXPECT_EQ(g.pivotA.y, c.h);
    EXPECT_EQ(g.pivotB.y, c.h);
    EXPECT_EQ(g.endShift, c.endShift);
  }
}

// The two functions differ in where the vertical scale comes from. At init it follows the window
// height, so a rolled-up window 14 high puts the meter at 42 * 14 / 116 = 5. On a tick only the
// width-based scale is passed, so the same window gives 42.
TEST(MeterGeometry, PlaceInThePlayersFace) {
  struct Case { int left, top, width, height; Point init, tick; } cases[] = {
      {0, 0, 275, 116, {22, 42}, {22, 42}},
      {0, 0, 550, 232, {44, 84}, {44, 84}},
      {0, 0, 275, 14, {22, 5}, {22, 42}},   // rolled up
      {3, 4, 275, 116, {25, 46}, {25, 46}},
  };
  for (const auto& c : cases) {
    Point init = needle::meterPlaceAtInit(c.left, c.top, c.width, c.height);
    Point tick = needle::meterPlaceOnTick(c.left, c.top, c.width / needle::kPlayerWidth);
    EXPECT_EQ(init, c.init) << c.width << "x" << c.height << ": init at " << init.x << "," << init.y;
    EXPECT_EQ(tick, c.tick) << c.width << "x" << c.height << ": tick at " << tick.x << "," << tick.y;
  }
}

// Offsets from the pivot are truncated towards zero before they are added. For skin 100 at level
// 0, 18 * cos(160) is -16.9, which becomes -16, so x is 60 - 16 = 44 and not 43. At mid-scale the
// vertical offset comes out as 17 rather than 18, hence y = 22 - 17 = 5. Rounding differently
// would move these points by a pixel.
TEST(NeedleTips, EndPointsForATableOfLevels) {
  struct Case { int clientWidth, skin, level, fullScale; bool meterA; Point tip, end; } cases[] = {
      {275, 100, 0, 3072, true, {44, 16}, {60, 22}},
      {275, 100, 3072, 3072, true, {76, 16}, {60, 22}},
      {275, 100, 1536, 3072, true, {60, 5}, {60, 22}},
      {275, 101, 1536, 3072, false, {20, 5}, {19, 22}},
      {275, 101, 5000, 3072, true, {76, 16}, {59, 22}},  // beyond full scale: the 20 degree stop
      {275, 102, 0, 3072, false, {5, 17}, {20, 22}},
      {550, 100, 1536, 3072, true, {121, 8}, {121, 44}},
      {550, 101, 0, 3072, false, {6, 32}, {39, 44}},
      {550, 102, 3072, 3072, true, {153, 33}, {121, 44}},
  };
  for (const auto& c : cases) {
    Geometry g = needle::meterGeometry(c.clientWidth, c.skin);
    // The level is capped here because renderStep does the same before drawing. Without the cap,
    // 5000 of 3072 would swing beyond the 20 degree stop.
    needle::Needle n = needle::needleFor(g, c.meterA, std::min(c.level, c.fullScale), c.fullScale);
    SCOPED_TRACE(testing::Message() << "client " << c.clientWidth << ", skin " << c.skin
                                    << ", level " << c.level << (c.meterA ? " A" : " B"));
    // The three points are the pivot, the tip, and the pivot moved sideways by endShift. For skin
    // 101 the last one is therefore at x 59 when the pivot is at 60.
    EXPECT_EQ(n.points[0], c.meterA ? g.pivotA : g.pivotB);
    EXPECT_EQ(n.points[1], c.tip) << "tip at " << n.points[1].x << "," << n.points[1].y;
    EXPECT_EQ(n.points[2], c.end) << "end at " << n.points[2].x << "," << n.points[2].y;
  }
}

// A needle jumps up only when the sum is strictly above its level; otherwise it drops by fallStep.
// In the third frame row 1 has a sum of 3009 equal to its level, so it falls to 2946. The cap at
// full scale applies to the stored level too, so the fall after 5000 starts from 3072.
TEST(RenderStep, RisesAtOnceClampsAndFallsByTheStep) {
  MeterState s;
  needle::startMeters(s, 63);
  EXPECT_EQ(s.level[0], -63);
  EXPECT_EQ(s.restLevel, -63);
  Tuning t;
  struct Frame { int sum0, sum1, level0, level1; } frames[] = {
      {1000, 5000, 1000, 3072}, {0, 0, 937, 3009}, {0, 3009, 874, 2946},
      {900, 3100, 900, 3072},   {0, 0, 837, 3009},
  };
  int n = 0;
  for (const auto& f : frames) {
    Block b(f.sum0, f.sum1);
    needle::renderStep(s, b.spectrum, t);
    EXPECT_EQ(s.level[0], f.level0) << "frame " << n;
    EXPECT_EQ(s.level[1], f.level1) << "frame " << n;
    // The render also records the level in rendered, which has to match the level after every
    // frame.
    EXPECT_EQ(s.rendered[0], f.level0) << "frame " << n;
    ++n;
  }
  EXPECT_EQ(t.fullScale, 3072) << "auto-ranging is off";
}

// This follows from the same rule. Starting at -63, a sum of 0 is higher, so the level rises to 0.
// On the next frame 0 is not above 0, so it falls to -63 again. Silence does not hold the needle
// still while renders keep coming.
TEST(RenderStep, SilenceFlicksBetweenZeroAndMinusTheStep) {
  MeterState s;
  needle::startMeters(s, 63);
  Tuning t;
  Block silence(0, 0);
  const int expected[] = {0, -63, 0, -63, 0};
  for (int frame = 0; frame < 5; ++frame) {
    needle::renderStep(s, silence.spectrum, t);
    EXPECT_EQ(s.level[0], expected[frame]) << "frame " << frame;
    EXPECT_EQ(s.level[1], expected[frame]) << "frame " << frame;
  }
}

TEST(RenderStep, OnlyTheFirst288ValuesCount) {
  Block b(0, 0);
  std::memset(b.spectrum[0] + 288, 255, 288);
  // Index 287 is the last value that counts, so this 9 must show up while the 255s from index 288
  // on must not.
  b.spectrum[1][287] = 9;
  EXPECT_EQ(needle::rowSum(b.spectrum[0]), 0);
  EXPECT_EQ(needle::rowSum(b.spectrum[1]), 9);
  std::memset(b.spectrum, 255, sizeof b.spectrum);
  EXPECT_EQ(needle::rowSum(b.spectrum[0]), 288 * 255);
}

// The three phases share one state and depend on their order: each starts from the full scale the
// previous one left. fallStep is recomputed from the full scale with integer division, keeping the
// ratio 63 / 3072, so a full fall takes about the same number of frames at any range.
TEST(AutoRange, WalksTowardsThreeAndAHalfTimesTheLouderRowAndBack) {
  MeterState s;
  needle::startMeters(s, 63);
  Tuning t;
  t.autoRange = true;
  // Loud: 2000 and 1500 ask for 7000; the full scale climbs 10 per render.
  Block loud(2000, 1500);
  for (int frame = 1; frame <= 100; ++frame) {
    needle::renderStep(s, loud.spectrum, t);
    // ASSERT stops at the first wrong frame, since every later one would be off as well.
    ASSERT_EQ(t.fullScale, 3072 + 10 * frame) << "frame " << frame;
    ASSERT_EQ(t.fallStep, t.fullScale * 63 / 3072) << "frame " << frame;
  }
  for (int frame = 0; frame < 400; ++frame) needle::renderStep(s, loud.spectrum, t);
  // From 6992 one more step passes 7000; then it hovers there.
  EXPECT_GE(t.fullScale, 6992);
  EXPECT_LE(t.fullScale, 7002);
  // Quiet: 100 asks for 350; it walks down and stops below 1025.
  Block quiet(100, 50);
  // The walk down takes about 600 renders, so 1000 are enough to reach the lower limit. The last
  // step is from 1032 to 1022, as 1032 is still above 1024.
  for (int frame = 0; frame < 1000; ++frame) needle::renderStep(s, quiet.spectrum, t);
  EXPECT_EQ(t.fullScale, 1022) << "6992 or 7002 down in steps of 10 stops at the first value <= 1024";
  EXPECT_EQ(t.fallStep, 1022 * 63 / 3072);
  // Full volume everywhere asks for 257040: it stops at the first step past 8000.
  Block full(73440, 73440);
  // Climbing from 1022 to 8002 takes 698 renders. The step from 7992 is still allowed because the
  // limit is checked before adding 10.
  for (int frame = 0; frame < 1000; ++frame) needle::renderStep(s, full.spectrum, t);
  EXPECT_EQ(t.fullScale, 8002);
  EXPECT_EQ(t.fallStep, 8002 * 63 / 3072);
}

// One step at a time, including the edges. At 3500 with a target of 1000 * 3.5 = 3500 the scale
// stays put, yet fallStep is still rewritten from 63 to 71. A full scale of 20 is already below
// the lower limit, so it is not moved, and 20 * 63 / 3072 truncates to a fallStep of 0.
TEST(AutoRange, StepCases) {
  struct Case { int sum0, sum1, fullScale, newScale, newStep; } cases[] = {
      {1000, 0, 3072, 3082, 63},   {0, 900, 3500, 3490, 71},  {1000, 1000, 3500, 3500, 71},
      {0, 0, 1024, 1024, 21},      {0, 0, 1030, 1020, 20},     {10000, 0, 8000, 8000, 164},
      {10000, 0, 7995, 8005, 164}, {0, 0, 20, 20, 0},
  };
  for (const auto& c : cases) {
    Tuning t;
    t.fullScale = c.fullScale;
    needle::autoRangeStep(c.sum0, c.sum1, t);
    EXPECT_EQ(t.fullScale, c.newScale) << c.sum0 << "/" << c.sum1 << " from " << c.fullScale;
    EXPECT_EQ(t.fallStep, c.newStep) << c.sum0 << "/" << c.sum1 << " from " << c.fullScale;
  }
}

// An idle tick drops each needle by 3 * 63 = 189 and stops it at restLevel: 55 - 189 = -134
// becomes -63. It returns true while either needle moved, so the sixth tick is still true and the
// seventh false.
TEST(IdleTick, FallsThreeStepsPerTickUntilRestOnlyWhenRendersStop) {
  MeterState s;
  needle::startMeters(s, 63);
  Tuning t;
  Block b(1000, 500);
  needle::renderStep(s, b.spectrum, t);
  // This first tick after a render must leave the levels alone; the table below starts falling
  // from 1000 and 500.
  EXPECT_FALSE(needle::idleTick(s, 63)) << "a render came since the last tick";
  // Renders stopped.
  struct Tick { bool fell; int level0, level1; } ticks[] = {
      {true, 811, 311}, {true, 622, 122}, {true, 433, -63}, {true, 244, -63},
      {true, 55, -63},  {true, -63, -63}, {false, -63, -63},
  };
  int n = 0;
  for (const auto& k : ticks) {
    EXPECT_EQ(needle::idleTick(s, 63), k.fell) << "tick " << n;
    EXPECT_EQ(s.level[0], k.level0) << "tick " << n;
    EXPECT_EQ(s.level[1], k.level1) << "tick " << n;
    ++n;
  }
  // Renders resume: the next tick sees them and leaves the needles alone.
  Block next(900, 400);
  needle::renderStep(s, next.spectrum, t);
  EXPECT_FALSE(needle::idleTick(s, 63));
  EXPECT_EQ(s.level[0], 900);
}

// Unusable numbers fall back to skin 101, fall step 63 and full scale 3072, while 8192 is still
// accepted for both of the latter. Any nonzero autoSet, including -1, counts as on.
TEST(Settings, StoredValuesMadeUsable) {
  struct Case { int bitmap, delay, limit, autoSet; needle::Settings expected; } cases[] = {
      {100, 21, 1024, 0, {100, 21, 1024, false}},
      {102, 123, 6000, 1, {102, 123, 6000, true}},
      {0, 0, 0, 0, {101, 63, 3072, false}},
      {99, -5, -3072, -1, {101, 63, 3072, true}},
      {103, 100000, 100000, 7, {101, 63, 3072, true}},
      {101, 8192, 8192, 0, {101, 8192, 8192, false}},
  };
  for (const auto& c : cases) {
    needle::Settings s = needle::settingsFromStored(c.bitmap, c.delay, c.limit, c.autoSet);
    SCOPED_TRACE(testing::Message() << c.bitmap << ", " << c.delay << ", " << c.limit << ", " << c.autoSet);
    EXPECT_EQ(s.skinId, c.expected.skinId);
    EXPECT_EQ(s.fallStep, c.expected.fallStep);
    EXPECT_EQ(s.fullScale, c.expected.fullScale);
    EXPECT_EQ(s.autoRange, c.expected.autoRange);
  }
}

// nextSkin hands an unknown id back unchanged, whereas skinStyle still returns a usable style for
// one.
TEST(Skins, CycleAndStyles) {
  struct Case { int from, next; } cycle[] = {{100, 101}, {101, 102}, {102, 100}, {0, 0}, {555, 555}};
  for (const auto& c : cycle) EXPECT_EQ(needle::nextSkin(c.from), c.next) << "from " << c.from;
  int skin = 101;
  for (int i = 0; i < 3; ++i) skin = needle::nextSkin(skin);
  EXPECT_EQ(skin, 101) << "three changes return to the start";
  EXPECT_FALSE(needle::skinStyle(100).whiteNeedle);
  EXPECT_TRUE(needle::skinStyle(101).whiteNeedle);
  EXPECT_FALSE(needle::skinStyle(102).whiteNeedle);
  EXPECT_EQ(needle::skinStyle(100).bitmapWidth, 82);
  EXPECT_STREQ(needle::skinStyle(12345).name, "Brellik's DorOdovaz ammeter");
}

// Sensitivity is the fall step in thousandths of the full scale: 63 * 1000 / 3072 = 20.5078125.
// The second argument of applyPreset passes straight into autoRange.
TEST(SetNeedle, PresetsAndSensitivity) {
  struct Case { needle::Preset preset; int fullScale, fallStep; double sensitivity; } cases[] = {
      {needle::Preset::Low, 1024, 21, 20.5078125},
      {needle::Preset::High, 6000, 123, 20.5},
      {needle::Preset::Middle, 3072, 63, 20.5078125},
  };
  for (const auto& c : cases) {
    Tuning t = needle::applyPreset(c.preset, false);
    EXPECT_EQ(t.fullScale, c.fullScale);
    EXPECT_EQ(t.fallStep, c.fallStep);
    EXPECT_DOUBLE_EQ(needle::sensitivityOf(t.fullScale, t.fallStep), c.sensitivity);
  }
  EXPECT_TRUE(needle::applyPreset(needle::Preset::Low, true).autoRange);
}

// The inverse of sensitivityOf, truncated to a whole step: 8192 * 60 / 1000 = 491.52 gives 491.
// Both input ranges include their ends, 1 to 60 and 1024 to 8192.
TEST(SetNeedle, SlidersComputeTheFallStep) {
  struct Case { int fullScale; double sensitivity; int fallStep; } cases[] = {
      {3072, 20.5078125, 63}, {8192, 60, 491}, {1024, 1, 1}, {6000, 20.5, 123},
      {5000, 33, 165},        {1024, 20.5078125, 21},
  };
  for (const auto& c : cases)
    EXPECT_EQ(needle::fallStepFor(c.fullScale, c.sensitivity), c.fallStep)
        << c.fullScale << " at " << c.sensitivity;
  struct Range { int value; bool sensitivity, fullScale; } ranges[] = {
      {0, false, false}, {1, true, false}, {60, true, false}, {61, false, false},
      {1023, false, false}, {1024, false, true}, {8192, false, true}, {8193, false, false},
  };
  for (const auto& r : ranges) {
    EXPECT_EQ(needle::sensitivityAccepted(r.value), r.sensitivity) << r.value;
    EXPECT_EQ(needle::fullScaleAccepted(r.value), r.fullScale) << r.value;
  }
  // A full scale of 0 is treated as 1, which gives 63 * 1000.
  EXPECT_DOUBLE_EQ(needle::sensitivityOf(0, 63), 63000.0) << "no division by zero";
}

// The override is read as hexadecimal and wins over the system language in both directions. 0x0804
// is a Chinese language id as well but does not select the Chinese resources. "10404" must not be
// cut to its low 16 bits, which would turn it into 0404.
TEST(Language, ChineseOnlyFor0404AndTheTestOverride) {
  struct Case { unsigned system; const char* override; bool chinese; } cases[] = {
      {0x0409, nullptr, false}, {0x0404, nullptr, true}, {0x0804, nullptr, false},
      {0x0409, "0404", true},   {0x0404, "0409", false}, {0x0409, "", false},
      {0x0409, "zz", false},    {0x0409, "10404", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(needle::isChinese(needle::decidingLanguage(c.system, c.override)), c.chinese)
        << std::hex << c.system << " with " << (c.override ? c.override : "(none)");
}

// The file name after the last backslash is replaced by the page name, with a leading c for
// Chinese. A library name without a directory gives an empty path, and so does a result that does
// not fit the limit, rather than a shortened path.
TEST(HelpPage, OnlyBesideOurOwnFile) {
  struct Case { const char* library; bool chinese; std::size_t limit; const char* page; } cases[] = {
      {"C:\\Tunavo\\Plugins\\needlemeter.dll", false, 260, "C:\\Tunavo\\Plugins\\vis_dk.htm"},
      {"C:\\Tunavo\\Plugins\\needlemeter.dll", true, 260, "C:\\Tunavo\\Plugins\\cvis_dk.htm"},
      {"needlemeter.dll", false, 260, ""},
      {"C:\\a\\needlemeter.dll", false, 15, ""},  // 15 characters need 16 with the NUL
      {"C:\\a\\needlemeter.dll", false, 16, "C:\\a\\vis_dk.htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(needle::helpPagePath(c.library, c.chinese, c.limit), c.page) << c.library;
}

}  // namespace
