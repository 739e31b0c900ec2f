// cones' colours: how a colour setting is stored and read back, the defaults
// of every module, the banded gradients of "Analog" and the blend of "Glow".
// Platform-free; a colour in memory has the platform's 24-bit layout
// red + 256 x green + 65536 x blue.
#pragma once

#include <stdint.h>

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
};

// The 24-bit value of a colour, and back. Bits past 24 are dropped, so a
// value from anywhere names a colour.
uint32_t colourValue(Rgb c);
Rgb colourFromValue(uint32_t value);

// A colour read as three components: each outside 0..255 is replaced by the
// fallback's component (so a file value past 24 bits cannot leak into the
// next component).
Rgb colourFromComponents(int red, int green, int blue, Rgb fallback);

// The key of one component, "%s%s" of "Red", "Green" or "Blue" and the role,
// e.g. "RedStart" or "GreenLow". `size` bytes at most, always terminated.
void colourKey(char* key, int size, int component, const char* role);
extern const char* const kColourComponentNames[3];

// Defaults. "Analog" scheme i (0..3): Start (quiet end) and Finish (loud end).
Rgb analogStartDefault(int scheme);
Rgb analogFinishDefault(int scheme);
// "Woofer and Tweeter": Low (woofer) and High (tweeter). "Glow": Low and High.
extern const Rgb kWooferDefault, kTweeterDefault, kGlowLowDefault, kGlowHighDefault;

// ---- "Analog" gradients

// A gradient of bands, each one solid colour: band k covers k x size ..
// k x size + size along the gradient; the first band that ends past the
// bitmap's edge is the last (cut by the edge).
struct GradientBands {
  int size;    // band height (vertical) or width (horizontal), at least 1
  int count;
};
enum { kVerticalSteps = 30, kHorizontalSteps = 15 };
// Vertical: height div 30 rows per band; horizontal: width div 15 columns.
GradientBands verticalBands(int height);
GradientBands horizontalBands(int width);
// Band k's colour: from + k x ((to - from) div steps) per component,
// truncating toward zero, each taken modulo 256. Vertical gradients go from
// the top colour with steps 30, horizontal ones from the left with steps 15.
Rgb gradientBandColour(Rgb from, Rgb to, int steps, int band);

// ---- "Glow"

// Low + trunc((High - Low) x level) per component. Components outside 0..255
// are brought into range first, and the level into [0, 1], so the result is
// always a colour between the two.
Rgb glowColour(Rgb low, Rgb high, float level);
