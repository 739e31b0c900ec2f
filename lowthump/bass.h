// lowthump's arithmetic: the bass measure, the meter's segments and colours,
// the pulsar's radius and colour, and the palette that holds them all.
// Platform-free; the Win32 shell turns these into GDI calls on the surfaces.
#pragma once

#include <stdint.h>

enum {
  kBassBands = 576,
  kBassGroup = 5,          // neighbouring bands summed
  kBassLastStart = 285,    // groups start at bands 1..285 (see bassMeasure)
  kBassFullGroup = 5 * 255,
  kBassSegments = 10,
};

// The screen a module is built for: width, height and bits per pixel.
struct BassScreen {
  int width, height, depth;
};

struct BassRgb {
  uint8_t red, green, blue;
  bool operator==(const BassRgb& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
};

struct BassRect {
  int left, top, right, bottom;  // right and bottom exclusive, as GDI draws
};

struct BassPoint {
  int x, y;
};

// The loudest sum of five neighbouring bands of one channel over 1275, 0..1.
// The running sum starts with bands 0..4 but only the groups starting at
// bands 1..285 compete, so band 0 never counts on its own; the search stops
// at the first full group.
float bassMeasure(const uint8_t spectrum[kBassBands]);

// Lit segments for a measure: m x 10 + 0.5 with the fraction cut off, 0..10.
int bassLitSegments(float measure);

// The pulsar's radius: the mean of both measures times half the height,
// fraction cut off (0..240 on a 480-row screen).
int bassPulsarRadius(float left, float right, const BassScreen& screen);

// The pulsar's colour for a radius: c = r / (width / 2), then
// (c x 255, (1 - c) x 255, 0), fractions cut off.
BassRgb bassPulsarColor(int radius, const BassScreen& screen);

// Segment i (1 at the bottom .. 10) of channel 0 (left) or 1 (right).
BassRect bassSegmentRect(int channel, int segment, const BassScreen& screen);

// The six points of a segment's black bevel (top and left edges) and of its
// light bevel (right and bottom edges).
void bassShadowBevel(int channel, int segment, const BassScreen& screen, BassPoint points[6]);
void bassLightBevel(int channel, int segment, const BassScreen& screen, BassPoint points[6]);

// The colour of segment i when lit: green for 1..3, yellow for 4..6, red above.
BassRgb bassLitColor(int segment);

extern const BassRgb kBassPanel, kBassUnlit, kBassShadow, kBassLight;

// A 256-entry palette holding the 20 colours every 8-bit display keeps
// (entries 0..9 and 246..255) and every colour the two modules draw, so that
// GDI's nearest-colour mapping gives each of them exactly. Entries left over
// are black. Returns how many entries hold the modules' own colours.
int bassBuildPalette(const BassScreen& screen, BassRgb palette[256]);
