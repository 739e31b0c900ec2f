// Where the side windows stand and what each frame copies or draws, against
// the worked numbers: player sizes, LED and segment places, the bar copies
// of "Analog", the circle table and the shapes of "Glow".
#include "layout.h"

#include <gtest/gtest.h>

#include <ostream>

// Compares the results of the layout functions with rectangles, counts and copy plans worked out
// by hand. The stream and equality operators come first so that gtest can compare whole rectangles
// and print both sides of a mismatch. The window sizes run as one parameterised test with a result
// per row, while the other tests loop over local tables and mostly stream the case into the
// failure message. Only plain values are passed around: no window or device context is needed, and
// no test depends on another.
std::ostream& operator<<(std::ostream& out, const SpeakerRect& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
// Stands outside the anonymous namespace so that gtest's templates can find it by
// argument-dependent lookup. All four edges count, so two empty rectangles at different places are
// unequal; the zero-level disc, expected at exactly (26,87), relies on that.
bool operator==(const SpeakerRect& a, const SpeakerRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// `host` and `shape` are the input; the rest is what one side window must come out as.
struct GeometryCase {
  const char* what;
  SpeakerRect host;
  SideShape shape;
  int width, height;
  bool tall, doubled;
};

// The width goes by whole steps of 275 host pixels: 549 holds one step and gives 51, 825 holds
// three and gives 153, 274 holds none and gives 0. A Glow strip counts 20 a step instead, so 825 x
// 14 gives 60. Heights 115 and 116 pin the border between strip and tall. A Standard window of
// three steps still counts as doubled, a Glow one does not.
const GeometryCase kGeometry[] = {
    {"275 x 116", {200, 200, 475, 316}, SideShape::Standard, 51, 116, true, false},
    {"550 x 232 (double size)", {200, 200, 750, 432}, SideShape::Standard, 102, 232, true, true},
    {"275 x 14 (rolled up)", {200, 200, 475, 214}, SideShape::Standard, 51, 14, false, false},
    {"550 x 28 (double, rolled up)", {200, 200, 750, 228}, SideShape::Standard, 102, 28, false, true},
    {"274 wide: no room", {10, 20, 284, 136}, SideShape::Standard, 0, 116, true, false},
    {"549 wide: one step", {0, 0, 549, 116}, SideShape::Standard, 51, 116, true, false},
    {"825 wide: three steps", {0, 0, 825, 348}, SideShape::Standard, 153, 348, true, true},
    {"115 high is the strip", {0, 0, 275, 115}, SideShape::Standard, 51, 115, false, false},
    {"at negative coordinates", {-300, -50, -25, 66}, SideShape::Standard, 51, 116, true, false},
    {"an empty rectangle", {5, 5, 5, 5}, SideShape::Standard, 0, 0, false, false},
    {"an upside-down rectangle", {100, 100, 0, 0}, SideShape::Standard, 0, 0, false, false},
    {"Glow 275 x 116", {200, 200, 475, 316}, SideShape::Glow, 51, 116, true, false},
    {"Glow 550 x 232", {200, 200, 750, 432}, SideShape::Glow, 102, 232, true, true},
    {"Glow 275 x 14: 20 wide", {200, 200, 475, 214}, SideShape::Glow, 20, 14, false, false},
    {"Glow 550 x 28: 40 counts as double", {200, 200, 750, 228}, SideShape::Glow, 40, 28, false, true},
    {"Glow 825 x 348: 153 is not double", {0, 0, 825, 348}, SideShape::Glow, 153, 348, true, false},
    {"Glow 825 x 14: 60 is not double", {0, 0, 825, 14}, SideShape::Glow, 60, 14, false, false},
    {"Glow 300 x 116", {0, 0, 300, 116}, SideShape::Glow, 51, 116, true, false},
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, SideWindowsTouchTheHostOnBothSides) {
  const GeometryCase& c = GetParam();
  SideGeometry g = sideGeometry(c.host, c.shape);
  EXPECT_EQ(g.width, c.width);
  EXPECT_EQ(g.height, c.height);
  EXPECT_EQ(g.tall, c.tall);
  EXPECT_EQ(g.doubled, c.doubled);
  // Only a negative width stops here. The empty rectangle goes on and must yield two zero-width
  // windows, both at x = 5.
  if (c.host.width() < 0) return;  // no meaningful sides to an upside-down window
  // For the 275 x 116 host at 200, the left window spans x 149..200 and the right one 475..526,
  // both from y 200 to 316. Sharing the host's edge coordinate leaves neither a gap nor an
  // overlap.
  EXPECT_EQ(g.left, (SpeakerRect{c.host.left - c.width, c.host.top, c.host.left, c.host.top + c.height}));
  EXPECT_EQ(g.right, (SpeakerRect{c.host.right, c.host.top, c.host.right + c.width, c.host.top + c.height}));
}

INSTANTIATE_TEST_SUITE_P(PlayerSizes, Geometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                           // gtest allows only letters, digits and underscores in a parameter
                           // name, so the row's index is used and not its `what` text: case10 is
                           // the upside-down rectangle.
                           return "case" + std::to_string(info.index);
                         });

TEST(Digital, SegmentsAndLedsLitPerLevel) {
  // Both counts are truncated, out of 7 segments and 8 LEDs: level 0.14 gives 0.98 and 1.12, hence
  // no segment but one LED. The added 1e-6 keeps 1/7 from rounding to just under one segment.
  // Levels outside 0..1 must act like the nearer end.
  struct Case { float level; int segments, leds; } cases[] = {
      {0.0f, 0, 0},        {0.14f, 0, 1},       {1.0f / 7 + 1e-6f, 1, 1}, {0.25f, 1, 2},
      {0.5f, 3, 4},        {0.99f, 6, 7},       {1.0f, 7, 8},             {-0.5f, 0, 0},
      {3.0f, 7, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(digitalSegmentsLit(c.level), c.segments) << "level " << c.level;
    EXPECT_EQ(digitalLedsLit(c.level), c.leds) << "level " << c.level;
  }
}

TEST(Digital, SegmentCellsAndTheirPictures) {
  // Segments count from 0 at the bottom and climb 14 pixels each: the top edge is 96 - 14 *
  // segment, so segment 6 starts at 12. Doubling multiplies all four edges by two, which turns
  // 96..106 into 192..212.
  struct Case { int segment; bool doubled; SpeakerRect rect; LedColour colour; } cases[] = {
      {0, false, {9, 96, 43, 106}, LedColour::Green},   {2, false, {9, 68, 43, 78}, LedColour::Green},
      {3, false, {9, 54, 43, 64}, LedColour::Yellow},   {4, false, {9, 40, 43, 50}, LedColour::Yellow},
      {5, false, {9, 26, 43, 36}, LedColour::Red},      {6, false, {9, 12, 43, 22}, LedColour::Red},
      {0, true, {18, 192, 86, 212}, LedColour::Green},  {6, true, {18, 24, 86, 44}, LedColour::Red},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(digitalSegmentRect(c.segment, c.doubled), c.rect)
        << "segment " << c.segment << (c.doubled ? " doubled" : "");
    // Compared as integers so that a mismatch prints as two numbers.
    EXPECT_EQ((int)digitalSegmentColour(c.segment), (int)c.colour) << "segment " << c.segment;
  }
}

TEST(Digital, StripLedsGrowAwayFromTheHost) {
  // LEDs count from 1, unlike the segments. In the right window x is 3 + 6 * (led - 1); in the
  // left one it is 45 - 6 * (led - 1), so LED 1 is next to the host on both sides.
  struct Case { int led; bool left; int x; } cases[] = {
      {1, false, 3}, {2, false, 9}, {8, false, 45}, {1, true, 45}, {2, true, 39}, {8, true, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(digitalLedRect(c.led, c.left), (SpeakerRect{c.x, 3, c.x + 5, 11}))
        << "LED " << c.led << (c.left ? " left" : " right");
  }
  // An LED is lit when its number is at most `lit`: with 6 lit, LED 6 is yellow and LED 7 is off.
  // The colour belongs to the place, not to the level, so LED 3 stays green when all 8 are lit.
  struct ColourCase { int led, lit; LedColour colour; } colours[] = {
      {1, 0, LedColour::Off},    {1, 1, LedColour::Green},  {3, 8, LedColour::Green},
      {4, 8, LedColour::Yellow}, {6, 6, LedColour::Yellow}, {7, 6, LedColour::Off},
      {7, 7, LedColour::Red},    {8, 8, LedColour::Red},
  };
  for (const ColourCase& c : colours) {
    EXPECT_EQ((int)digitalLedColour(c.led, c.lit), (int)c.colour) << "LED " << c.led << " of " << c.lit;
  }
}

// Only `draw` matters here; expectPlan does not look at the zeros.
const CopyPlan kNoCopy = {false, false, 0, 0, 0, 0, 0, 0, 0, 0};

// `v` is the new level and `p` the one shown before it, so v > p is a rise.
struct PlanCase {
  const char* what;
  float v, p;
  bool left, doubled;
  CopyPlan expected;
};

void expectPlan(const CopyPlan& got, const PlanCase& c) {
  const CopyPlan& e = c.expected;
  EXPECT_EQ(got.draw, e.draw) << c.what;
  // A plan that draws nothing has no meaningful rectangles, so they are left uncompared.
  if (!e.draw) return;
  EXPECT_EQ(got.fromGradient, e.fromGradient) << c.what;
  EXPECT_EQ(got.srcX, e.srcX) << c.what;
  EXPECT_EQ(got.srcY, e.srcY) << c.what;
  EXPECT_EQ(got.srcWidth, e.srcWidth) << c.what;
  EXPECT_EQ(got.srcHeight, e.srcHeight) << c.what;
  EXPECT_EQ(got.dstX, e.dstX) << c.what;
  EXPECT_EQ(got.dstY, e.dstY) << c.what;
  EXPECT_EQ(got.dstWidth, e.dstWidth) << c.what;
  EXPECT_EQ(got.dstHeight, e.dstHeight) << c.what;
}

TEST(Analog, TallBarCopies) {
  // A level covers trunc(95 * level) rows counted from the bottom, and only the rows between old
  // and new are copied. From 10 to 20 rows, the gradient is read from row 95 - 20 = 75 for 10 rows
  // and lands at 11 + 75 = 86. A fall copies the same place from the background. The extra half
  // row in 20.5 / 95 keeps float rounding away from the truncation border. Doubling scales the
  // target only: 86 becomes 172, while the source stays at 75.
  const PlanCase cases[] = {
      {"0 to full: 95 gradient rows to rows 11..105", 1.0f, 0.0f, false, false,
       {true, true, 0, 0, 34, 95, 9, 11, 34, 95}},
      {"full to 0: the background back", 0.0f, 1.0f, false, false,
       {true, false, 9, 11, 34, 95, 9, 11, 34, 95}},
      {"10 to 20 rows", 20.5f / 95, 10.5f / 95, false, false,
       {true, true, 0, 75, 34, 10, 9, 86, 34, 10}},
      {"20 to 10 rows", 10.5f / 95, 20.5f / 95, false, false,
       {true, false, 9, 86, 34, 10, 9, 86, 34, 10}},
      {"within one row: nothing", 0.5f, 0.502f, false, false, kNoCopy},
      {"doubled: 10 to 20 rows", 20.5f / 95, 10.5f / 95, false, true,
       {true, true, 0, 75, 34, 10, 18, 172, 68, 20}},
      {"level past 1 is full", 7.0f, 0.0f, false, false, {true, true, 0, 0, 34, 95, 9, 11, 34, 95}},
  };
  // The tall plan takes no side, so `left` has no effect in this table.
  for (const PlanCase& c : cases) expectPlan(analogTallPlan(c.v, c.p, c.doubled), c);
}

TEST(Analog, StripBarCopiesMirrorInTheLeftWindow) {
  // The strip has 47 columns growing away from the host. In the left window, column c lands at 47
  // - c and a negative width runs leftwards: columns 4..9 start at 43 and end at 38. Doubled,
  // column 43 covers pixels 86 and 87, so the mirrored copy must start at the right one, 2 * 43 +
  // 1 = 87, and its 12 pixels end at 76.
  const PlanCase cases[] = {
      {"right, 0 to full: columns 3..49", 1.0f, 0.0f, false, false,
       {true, true, 0, 0, 47, 9, 3, 3, 47, 9}},
      {"left, 0 to full: mirrored, columns 47 down to 1", 1.0f, 0.0f, true, false,
       {true, true, 0, 0, 47, 9, 47, 3, -47, 9}},
      {"right, 10 to 4: background from column 7", 4.5f / 47, 10.5f / 47, false, false,
       {true, false, 7, 3, 6, 9, 7, 3, 6, 9}},
      {"left, 4 to 10: gradient columns 4..9 at 43 down to 38", 10.5f / 47, 4.5f / 47, true, false,
       {true, true, 4, 0, 6, 9, 43, 3, -6, 9}},
      {"left doubled: pixels 87 down to 76", 10.5f / 47, 4.5f / 47, true, true,
       {true, true, 4, 0, 6, 9, 87, 6, -12, 18}},
      {"right doubled", 1.0f, 0.0f, false, true, {true, true, 0, 0, 47, 9, 6, 6, 94, 18}},
      {"unchanged column: nothing", 0.3f, 0.3f, true, false, kNoCopy},
  };
  for (const PlanCase& c : cases) expectPlan(analogStripPlan(c.v, c.p, c.left, c.doubled), c);
}

TEST(WooferAndTweeter, CircleTable) {
  // In the tall windows both sides share the same spots. In the strip the cones swap places, x 38
  // against 13, which puts the woofer nearer the host in either window.
  struct Case { Cone cone; bool tall, right; CircleSpot spot; } cases[] = {
      {Cone::Woofer, true, false, {20, 26, 87}},  {Cone::Woofer, true, true, {20, 26, 87}},
      {Cone::Tweeter, true, false, {15, 25, 31}}, {Cone::Tweeter, true, true, {15, 25, 31}},
      {Cone::Woofer, false, false, {5, 38, 7}},   {Cone::Tweeter, false, false, {5, 13, 7}},
      {Cone::Woofer, false, true, {5, 13, 7}},    {Cone::Tweeter, false, true, {5, 38, 7}},
  };
  for (const Case& c : cases) {
    CircleSpot s = circleSpot(c.cone, c.tall, c.right);
    EXPECT_EQ(s.scale, c.spot.scale);
    EXPECT_EQ(s.x, c.spot.x) << (c.cone == Cone::Woofer ? "woofer" : "tweeter")
                             << (c.tall ? " tall" : " strip") << (c.right ? " right" : " left");
    EXPECT_EQ(s.y, c.spot.y);
  }
}

TEST(WooferAndTweeter, DiscsForLevels) {
  CircleSpot woofer = circleSpot(Cone::Woofer, true, false);
  CircleSpot tweeter = circleSpot(Cone::Tweeter, true, false);
  // The radius is trunc(scale * level) around the centre: for the woofer at 0.5 it is 10, giving x
  // 16..36 around 26. Doubled, every edge is multiplied by two. Level 0 leaves an empty rectangle
  // on the centre.
  struct Case { CircleSpot spot; float level; bool doubled; SpeakerRect rect; } cases[] = {
      {woofer, 1.0f, false, {6, 67, 46, 107}},
      {woofer, 1.0f, true, {12, 134, 92, 214}},
      {tweeter, 1.0f, false, {10, 16, 40, 46}},
      {woofer, 0.5f, false, {16, 77, 36, 97}},
      {woofer, 0.0f, false, {26, 87, 26, 87}},
      {woofer, 0.07f, false, {25, 86, 27, 88}},  // trunc(1.4)
      {woofer, 9.0f, false, {6, 67, 46, 107}},   // never past the opening
  };
  for (const Case& c : cases) {
    EXPECT_EQ(circleRect(c.spot, c.level, c.doubled), c.rect) << "level " << c.level;
  }
}

TEST(WooferAndTweeter, AFallBlacksOutTheOldDiscFirst) {
  CircleSpot woofer = circleSpot(Cone::Woofer, true, false);
  // The new level comes before the old one. A shrinking disc cannot cover the one it replaces, so
  // the plan must carry the old rectangle as well.
  CirclePlan fall = circlePlan(woofer, 0.5f, 1.0f, false);
  EXPECT_TRUE(fall.draw);
  EXPECT_TRUE(fall.blackOut);
  EXPECT_EQ(fall.old, (SpeakerRect{6, 67, 46, 107}));
  EXPECT_EQ(fall.now, (SpeakerRect{16, 77, 36, 97}));
  CirclePlan rise = circlePlan(woofer, 1.0f, 0.5f, false);
  EXPECT_TRUE(rise.draw);
  // The larger disc covers the smaller one completely, so blacking out first would only add
  // flicker.
  EXPECT_FALSE(rise.blackOut);
  EXPECT_EQ(rise.now, (SpeakerRect{6, 67, 46, 107}));
  EXPECT_FALSE(circlePlan(woofer, 0.25f, 0.25f, false).draw) << "an unchanged level draws nothing";
}

TEST(Glow, ShapesAndAreas) {
  // Doubled numbers are the single ones times two, including the odd ones: an area 105 high
  // becomes 210. The fill depends on `doubled` alone, so the strip expects the same 51 x 116 as
  // the tall window, although its shape is just 20 x 15.
  struct Case { bool tall, doubled; HalfEllipse shape, area; SpeakerRect fill; } cases[] = {
      {true, false, {0, 0, 51, 116}, {5, 5, 41, 105}, {0, 0, 51, 116}},
      {true, true, {0, 0, 102, 232}, {10, 10, 82, 210}, {0, 0, 102, 232}},
      {false, false, {0, 0, 20, 15}, {2, 2, 16, 11}, {0, 0, 51, 116}},
      {false, true, {0, 0, 40, 30}, {4, 4, 32, 22}, {0, 0, 102, 232}},
  };
  for (const Case& c : cases) {
    HalfEllipse s = glowWindowShape(c.tall, c.doubled), a = glowArea(c.tall, c.doubled);
    EXPECT_EQ(s.x, c.shape.x);
    EXPECT_EQ(s.width, c.shape.width) << (c.tall ? "tall" : "strip") << (c.doubled ? " doubled" : "");
    EXPECT_EQ(s.height, c.shape.height) << (c.tall ? "tall" : "strip") << (c.doubled ? " doubled" : "");
    EXPECT_EQ(a.x, c.area.x);
    EXPECT_EQ(a.y, c.area.y);
    EXPECT_EQ(a.width, c.area.width);
    EXPECT_EQ(a.height, c.area.height);
    EXPECT_EQ(glowFillRect(c.doubled), c.fill);
  }
}

}  // namespace
