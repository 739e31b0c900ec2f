// Where cones draws: the side windows beside Tunavo's window, the LEDs and
// segments of "Digital", the copies of "Analog", the discs of "Woofer and
// Tweeter", and the shapes of "Glow". Platform-free; the DLL turns these
// rectangles into window moves, copies and ellipses.
//
// Drawing coordinates are given for the 51-pixel-wide pictures; at double
// scale every destination coordinate and size is doubled, which the plans
// below already include.
#pragma once

enum {
  kPlayerStep = 275,        // one unit of Tunavo's width
  kSideUnit = 51,           // side width per unit (tall pictures' width)
  kGlowStripUnit = 20,      // "Glow"'s side width per unit when rolled up
  kTallMinHeight = 116,     // Tunavo's full face; 115 or less is the strip
  kTallWidth = 51, kTallHeight = 116,
  kStripWidth = 51, kStripHeight = 14,
};

struct SpeakerRect {
  int left, top, right, bottom;  // right and bottom exclusive
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

enum class SideShape { Standard, Glow };

struct SideGeometry {
  int width, height;        // of each side window
  SpeakerRect left, right;  // screen rectangles
  bool tall;                // tall pictures (51 x 116), else the strip (51 x 14)
  bool doubled;             // drawing coordinates and pictures at twice the size
};

// The side windows for Tunavo's window rectangle `host` (screen coordinates).
// Width ((host width) div 275) x 51, or x 20 for "Glow" in the strip layout,
// never negative; height the host's; they touch the host on both sides.
// Double scale: width > 51, or for "Glow" width exactly 40 or 102.
SideGeometry sideGeometry(SpeakerRect host, SideShape shape);

// ---- "Digital"

enum { kDigitalSegments = 7, kDigitalLeds = 8 };
enum class LedColour { Off, Green, Yellow, Red };

// trunc(7v) lit segments of the tall column and trunc(8v) LEDs of the strip,
// kept within 0..7 and 0..8.
int digitalSegmentsLit(float level);
int digitalLedsLit(float level);

// Segment k (0 at the bottom .. 6) of the tall column in the window: the
// 34 x 10 cell at (9, 96 - 14k), or 68 x 20 at (18, 192 - 28k) doubled.
SpeakerRect digitalSegmentRect(int segment, bool doubled);
// The lit picture of segment k: green for 0..2, yellow 3..4, red 5..6.
LedColour digitalSegmentColour(int segment);

// LED i (1, next to Tunavo's window, .. 8) in the 51 x 14 strip image:
// (x, 3)-(x + 5, 11) with x = 6i - 3 in the right window, 51 - 6i in the left.
SpeakerRect digitalLedRect(int led, bool leftWindow);
// Its colour with m LEDs lit: off past m, else green 1..3, yellow 4..6, red 7..8.
LedColour digitalLedColour(int led, int lit);

// ---- "Analog"

enum {
  kAnalogTallRows = 95, kAnalogStripColumns = 47,
  kGradientTallWidth = 35, kGradientTallHeight = 95,
  kGradientStripWidth = 47, kGradientStripHeight = 9,
};

// One copy from a picture or gradient to a side window. A negative dstWidth
// is a horizontally mirrored copy, as StretchBlt makes it: the copy covers
// columns dstX + dstWidth + 1 .. dstX, the source's first column at dstX.
struct CopyPlan {
  bool draw;           // false: the level did not change its row or column
  bool fromGradient;   // risen: from the gradient; fallen: from the background
  int srcX, srcY, srcWidth, srcHeight;
  int dstX, dstY, dstWidth, dstHeight;
};

// The tall bar from level p to v: rows 106 - L .. 105 of columns 9..42 show
// level L = trunc(95 x level).
CopyPlan analogTallPlan(float v, float p, bool doubled);
// The strip bar from p to v: level column j = trunc(47 x level) at window
// column 3 + j in the right window, 47 - j (mirrored) in the left.
CopyPlan analogStripPlan(float v, float p, bool leftWindow, bool doubled);

// ---- "Woofer and Tweeter"

enum class Cone { Woofer, Tweeter };
struct CircleSpot {
  int scale;      // radius in pixels at level 1.0
  int x, y;       // centre in the 51-pixel picture
};
// The circle table: tall woofer 20 at (26, 87), tweeter 15 at (25, 31); in
// the strip both 5 at y 7, the woofer at x 38 in the left window and 13 in
// the right (always the disc next to Tunavo's window).
CircleSpot circleSpot(Cone cone, bool tall, bool rightWindow);
// The disc of a level: radius trunc(scale x level) around the centre, as an
// Ellipse bounding box; every coordinate doubled at double scale.
SpeakerRect circleRect(const CircleSpot& spot, float level, bool doubled);

// What one frame draws for one disc going from level p to v: nothing when
// they are equal; a fall first blacks out the old disc.
struct CirclePlan {
  bool draw;
  bool blackOut;
  SpeakerRect old, now;  // Ellipse boxes of the previous and the new disc
};
CirclePlan circlePlan(const CircleSpot& spot, float v, float p, bool doubled);

// ---- "Glow"

// Half-ellipse boxes: the window shape (a, b) = (51, 116) tall, (20, 15)
// strip; the glow area at (g, g) of size (gw, gh) = (5, 41, 105) tall and
// (2, 16, 11) strip; all times 2 at double scale.
struct HalfEllipse {
  int x, y, width, height;
};
HalfEllipse glowWindowShape(bool tall, bool doubled);
HalfEllipse glowArea(bool tall, bool doubled);
// The rectangle each frame fills (through the glow area's clip).
SpeakerRect glowFillRect(bool doubled);
