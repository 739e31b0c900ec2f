/*
 * Works out where everything goes and which pixels have to change, without touching a window or a
 * picture. The size of the host window decides the side windows' rectangles and whether they are
 * tall and doubled; those two flags then steer the remaining calculations. Levels are truncated to
 * whole segments, rows, columns or radii, and the bar plans compare the old and new counts to
 * cover just the difference. Source coordinates stay in picture pixels, while destinations are
 * doubled when asked.
 */
#include "layout.h"

namespace {

int scaled(int value, bool doubled) { return doubled ? 2 * value : value; }

// trunc(n x level) for a level that may have left [0, 1]: no count, row or
// column outside its picture.
int steps(float level, int n) {
  // The negated test also sends NaN to 0, before the cast to int, which would be undefined for it.
  if (!(level > 0.0f)) return 0;
  if (level >= 1.0f) return n;
  int s = (int)((float)n * level);
  return s > n ? n : s;
}

int absolute(int v) { return v < 0 ? -v : v; }

}  // namespace

// A host narrower than one step gives width 0, and a negative height counts as 0. The width must
// be known before doubled: "Glow" doubles only at exactly two units, the other shapes at anything
// wider than one. Both windows touch the host's edges and share its top.
SideGeometry sideGeometry(SpeakerRect host, SideShape shape) {
  SideGeometry g;
  g.height = host.height() > 0 ? host.height() : 0;
  g.tall = g.height >= kTallMinHeight;
  int units = host.width() > 0 ? host.width() / kPlayerStep : 0;
  bool glowStrip = shape == SideShape::Glow && !g.tall;
  g.width = units * (glowStrip ? kGlowStripUnit : kSideUnit);
  g.doubled = shape == SideShape::Glow ? g.width == 2 * kGlowStripUnit || g.width == 2 * kSideUnit
                                       : g.width > kSideUnit;
  g.left = {host.left - g.width, host.top, host.left, host.top + g.height};
  g.right = {host.right, host.top, host.right + g.width, host.top + g.height};
  return g;
}

// Truncation means the last segment lights only at full level: of seven segments, 0.5 lights 3 and
// 0.99 lights 6.
int digitalSegmentsLit(float level) { return steps(level, kDigitalSegments); }
int digitalLedsLit(float level) { return steps(level, kDigitalLeds); }

// Segment 0 is the lowest, at (9, 96)-(43, 106); segment 6 starts at y 12. These match the cells
// in the tall picture, so an unlit copy restores it exactly.
SpeakerRect digitalSegmentRect(int segment, bool doubled) {
  int x = scaled(9, doubled), y = scaled(96 - 14 * segment, doubled);
  return {x, y, x + scaled(34, doubled), y + scaled(10, doubled)};
}

LedColour digitalSegmentColour(int segment) {
  if (segment <= 2) return LedColour::Green;
  return segment <= 4 ? LedColour::Yellow : LedColour::Red;
}

// LEDs count from 1, unlike segments, and sit 6 columns apart with a one-column gap. On the
// 51-pixel strip LED 1 starts at x 45 in the left window and at x 3 in the right one, so both rows
// grow outward.
SpeakerRect digitalLedRect(int led, bool leftWindow) {
  int x = leftWindow ? kStripWidth - 6 * led : 6 * led - 3;
  return {x, 3, x + 5, 11};
}

LedColour digitalLedColour(int led, int lit) {
  if (led > lit) return LedColour::Off;
  if (led <= 3) return LedColour::Green;
  return led <= 6 ? LedColour::Yellow : LedColour::Red;
}

// The bar stands on row 106. Going from 40 to 50 rows copies 10 rows to y 56 from the gradient;
// falling back copies the same rows from the tall picture, whose bar area starts at x 9 while the
// gradient starts at 0.
CopyPlan analogTallPlan(float v, float p, bool doubled) {
  int c = steps(v, kAnalogTallRows), r = steps(p, kAnalogTallRows);
  CopyPlan plan = {};
  if (c == r) return plan;
  int hi = c > r ? c : r, n = absolute(c - r);
  plan.draw = true;
  plan.fromGradient = c > r;
  plan.srcX = plan.fromGradient ? 0 : 9;
  plan.srcY = plan.fromGradient ? kAnalogTallRows - hi : 106 - hi;
  plan.srcWidth = 34;
  plan.srcHeight = n;
  plan.dstX = scaled(9, doubled);
  plan.dstY = scaled(106 - hi, doubled);
  plan.dstWidth = scaled(34, doubled);
  plan.dstHeight = scaled(n, doubled);
  return plan;
}

CopyPlan analogStripPlan(float v, float p, bool leftWindow, bool doubled) {
  int c = steps(v, kAnalogStripColumns), r = steps(p, kAnalogStripColumns);
  CopyPlan plan = {};
  if (c == r) return plan;
  int lo = c < r ? c : r, n = absolute(c - r);
  plan.draw = true;
  plan.fromGradient = c > r;
  // The picture's columns are not mirrored for the left window; its field is a single grey, so any
  // of its columns restores any other.
  plan.srcX = plan.fromGradient ? lo : 3 + lo;
  plan.srcY = plan.fromGradient ? 0 : 3;
  plan.srcWidth = n;
  plan.srcHeight = 9;
  // The left window mirrors the bar so that it grows away from Tunavo's
  // window, level column j at window column 47 - j. A mirrored copy of
  // width -n starting at x covers columns x - n + 1 .. x, so it starts at
  // the column of level lo (the right pixel of the pair when doubled).
  if (leftWindow) {
    // With lo 10 and n 10 the copy starts at 37 and covers 28 to 37; doubled, it starts at 75 with
    // width -20 and covers 56 to 75.
    plan.dstX = doubled ? 2 * (47 - lo) + 1 : 47 - lo;
    plan.dstWidth = scaled(-n, doubled);
  } else {
    plan.dstX = scaled(3 + lo, doubled);
    plan.dstWidth = scaled(n, doubled);
  }
  plan.dstY = scaled(3, doubled);
  plan.dstHeight = scaled(9, doubled);
  return plan;
}

// The fields are the full-level radius, then the centre. In the strip layout the woofer is the
// disc next to the host in both windows: x 38 on the left, x 13 on the right.
CircleSpot circleSpot(Cone cone, bool tall, bool rightWindow) {
  if (tall) return cone == Cone::Woofer ? CircleSpot{20, 26, 87} : CircleSpot{15, 25, 31};
  bool nearSide = (cone == Cone::Woofer) != rightWindow;  // the left window's near side is x 38
  return CircleSpot{5, nearSide ? 38 : 13, 7};
}

// The radius is truncated before doubling, so a doubled disc is exactly twice the plain one. Level
// 0.5 of radius 20 around (26, 87) gives (16, 77)-(36, 97); radius 0 gives an empty rectangle.
SpeakerRect circleRect(const CircleSpot& spot, float level, bool doubled) {
  int r = steps(level, spot.scale);
  return {scaled(spot.x - r, doubled), scaled(spot.y - r, doubled), scaled(spot.x + r, doubled),
          scaled(spot.y + r, doubled)};
}

// Compares levels, not radii, so a small change can ask for a draw with two equal rectangles. Only
// a shrinking disc needs its old area blacked out.
CirclePlan circlePlan(const CircleSpot& spot, float v, float p, bool doubled) {
  CirclePlan plan = {};
  if (v == p) return plan;
  plan.draw = true;
  plan.blackOut = v < p;
  plan.old = circleRect(spot, p, doubled);
  plan.now = circleRect(spot, v, doubled);
  return plan;
}

HalfEllipse glowWindowShape(bool tall, bool doubled) {
  return tall ? HalfEllipse{0, 0, scaled(51, doubled), scaled(116, doubled)}
              : HalfEllipse{0, 0, scaled(20, doubled), scaled(15, doubled)};
}

// Lies inside glowWindowShape() with a margin: 5 + 41 leaves 5 of the 51 columns, and 2 + 16
// leaves 2 of the strip's 20.
HalfEllipse glowArea(bool tall, bool doubled) {
  return tall ? HalfEllipse{scaled(5, doubled), scaled(5, doubled), scaled(41, doubled),
                            scaled(105, doubled)}
              : HalfEllipse{scaled(2, doubled), scaled(2, doubled), scaled(16, doubled),
                            scaled(11, doubled)};
}

// Takes no layout flag: the tall size also covers the strip's area, and the caller clips the fill
// to the half-ellipse.
SpeakerRect glowFillRect(bool doubled) { return {0, 0, scaled(51, doubled), scaled(116, doubled)}; }
