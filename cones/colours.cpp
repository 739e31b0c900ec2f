/*
 * Turns colour settings and meter levels into concrete colours. Stored 24-bit values and
 * separately read components both become an Rgb of ints, which leaves room for signed differences
 * and out-of-range values until a result is made. From there a gradient is built by asking for its
 * bands first and then for each band's colour, while a glow colour comes straight from two end
 * colours and a level. Nothing here keeps state between calls.
 */
#include "colours.h"

#include <stdio.h>

namespace {

const Rgb kAnalogStart[4] = {{100, 0, 0}, {100, 100, 0}, {0, 0, 100}, {0, 100, 0}};
const Rgb kAnalogFinish[4] = {{255, 0, 0}, {255, 255, 0}, {0, 0, 255}, {0, 255, 0}};

int component(int value, int fallback) { return value >= 0 && value <= 255 ? value : fallback; }

// The % operator keeps the sign of its left operand, so 256 is added before the second modulo: -1
// becomes 255 and 256 becomes 0.
int byteOf(int value) { return ((value % 256) + 256) % 256; }

int clampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// An unknown scheme falls back to scheme 0, so the default tables are never read outside their
// four entries.
int schemeIndex(int scheme) { return scheme >= 0 && scheme < 4 ? scheme : 0; }

// The cast truncates the offset toward zero, so a falling blend also rounds toward low: 0 to 255
// at 0.5 gives 127, and 255 to 0 gives 128.
int blend(int low, int high, float level) {
  return low + (int)((float)(high - low) * level);
}

}  // namespace

const char* const kColourComponentNames[3] = {"Red", "Green", "Blue"};
const Rgb kWooferDefault = {0, 255, 255};
const Rgb kTweeterDefault = {255, 0, 0};
const Rgb kGlowLowDefault = {0, 0, 0};
const Rgb kGlowHighDefault = {255, 255, 0};

uint32_t colourValue(Rgb c) {
  return (uint32_t)byteOf(c.red) | (uint32_t)byteOf(c.green) << 8 |
         (uint32_t)byteOf(c.blue) << 16;
}

Rgb colourFromValue(uint32_t value) {
  return {(int)(value & 0xff), (int)(value >> 8 & 0xff), (int)(value >> 16 & 0xff)};
}

Rgb colourFromComponents(int red, int green, int blue, Rgb fallback) {
  return {component(red, fallback.red), component(green, fallback.green),
          component(blue, fallback.blue)};
}

// The index must be 0, 1 or 2, as it goes unchecked into the name table.
void colourKey(char* key, int size, int which, const char* role) {
  snprintf(key, (size_t)size, "%s%s", kColourComponentNames[which], role);
}

Rgb analogStartDefault(int scheme) { return kAnalogStart[schemeIndex(scheme)]; }
Rgb analogFinishDefault(int scheme) { return kAnalogFinish[schemeIndex(scheme)]; }

// A height of 95 gives bands of 95 / 30 = 3 rows and 95 / 3 + 1 = 32 bands, the last covering the
// remaining two rows. Below 30 rows the size would be 0 and the next division would fail, hence
// the minimum of 1.
GradientBands verticalBands(int height) {
  int size = height / kVerticalSteps;
  if (size < 1) size = 1;
  return {size, height > 0 ? height / size + 1 : 0};
}

GradientBands horizontalBands(int width) {
  int size = width / kHorizontalSteps;
  if (size < 1) size = 1;
  return {size, width > 0 ? width / size + 1 : 0};
}

// The step is divided before it is multiplied, so rounding adds up over the bands: from 100 to 255
// in 30 steps adds 155 / 30 = 5 per band, and band 30 has 250, not 255.
Rgb gradientBandColour(Rgb from, Rgb to, int steps, int band) {
  if (steps < 1) steps = 1;
  return {byteOf(from.red + band * ((to.red - from.red) / steps)),
          byteOf(from.green + band * ((to.green - from.green) / steps)),
          byteOf(from.blue + band * ((to.blue - from.blue) / steps))};
}

Rgb glowColour(Rgb low, Rgb high, float level) {
  // Written as a negated comparison so that NaN also becomes 0.
  if (!(level > 0.0f)) level = 0.0f;
  if (level > 1.0f) level = 1.0f;
  return {blend(clampByte(low.red), clampByte(high.red), level),
          blend(clampByte(low.green), clampByte(high.green), level),
          blend(clampByte(low.blue), clampByte(high.blue), level)};
}
