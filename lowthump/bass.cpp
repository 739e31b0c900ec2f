/*
 * Computes the levels, geometry and colours of a bass display without drawing anything.
 * bassMeasure reduces a spectrum to one number, which becomes either a count of lit segments or,
 * averaged over two channels, a pulsar radius. Rectangles, bevels and pulsar colours follow from
 * the screen size, and bassBuildPalette gathers the colours for a 256-entry palette.
 */
#include "bass.h"

#include <initializer_list>

const BassRgb kBassPanel = {60, 60, 60};
const BassRgb kBassUnlit = {30, 30, 30};
const BassRgb kBassShadow = {0, 0, 0};
const BassRgb kBassLight = {80, 80, 80};

// Slides a window of kBassGroup bands along the spectrum, adding the band that enters and
// subtracting the one that leaves, and returns the largest sum as a share of kBassFullGroup. The
// window at band 0 only seeds the sum.
float bassMeasure(const uint8_t spectrum[kBassBands]) {
  int sum = 0;
  for (int i = 0; i < kBassGroup; ++i) sum += spectrum[i];
  int best = 0;
  for (int k = 1; k <= kBassLastStart; ++k) {
    sum += spectrum[k + kBassGroup - 1] - spectrum[k - 1];
    if (sum > best) {
      best = sum;
      if (best == kBassFullGroup) break;
    }
  }
  return float(best) / kBassFullGroup;
}

int bassLitSegments(float measure) {
  // Rounds to the nearest segment: 0.26 gives 3.1, so 3.
  int lit = int(measure * 10 + 0.5);
  return lit < 0 ? 0 : lit > kBassSegments ? kBassSegments : lit;
}

int bassPulsarRadius(float left, float right, const BassScreen& screen) {
  float mean = (left + right) * 0.5f;
  return int((screen.height / 2) * mean);
}

// Fades from green to red: on a 640-wide screen radius 120 gives c = 0.375 and {95, 159, 0}. The
// radius must not exceed half the width, or green falls below zero and wraps.
BassRgb bassPulsarColor(int radius, const BassScreen& screen) {
  double c = radius / (screen.width * 0.5);
  return BassRgb{uint8_t(int(c * 255)), uint8_t(int((1 - c) * 255)), 0};
}

namespace {

int columnLeft(int channel, const BassScreen& s) { return channel == 0 ? 40 : s.width / 2 + 40; }
int columnRight(int channel, const BassScreen& s) {
  return channel == 0 ? s.width / 2 - 40 : s.width - 40;
}

}  // namespace

BassRect bassSegmentRect(int channel, int segment, const BassScreen& screen) {
  // Segments count from 1 at the bottom: on a 480-high screen segment 1 spans 433 to 470 and
  // segment 2 starts at 386, leaving 10 rows between them.
  int top = screen.height - 47 * segment;
  return BassRect{columnLeft(channel, screen), top, columnRight(channel, screen), top + 37};
}

// Outlines the top and left edges, one pixel outside the segment; bassLightBevel takes the other
// two and meets it along the same corner diagonals.
void bassShadowBevel(int channel, int segment, const BassScreen& screen, BassPoint points[6]) {
  BassRect r = bassSegmentRect(channel, segment, screen);
  const BassPoint p[6] = {{r.left, r.top},          {r.right, r.top},
                          {r.right + 1, r.top - 1}, {r.left - 1, r.top - 1},
                          {r.left - 1, r.top + 38}, {r.left, r.bottom}};
  for (int i = 0; i < 6; ++i) points[i] = p[i];
}

void bassLightBevel(int channel, int segment, const BassScreen& screen, BassPoint points[6]) {
  BassRect r = bassSegmentRect(channel, segment, screen);
  const BassPoint p[6] = {{r.right, r.top},         {r.right + 1, r.top - 1},
                          {r.right + 1, r.top + 38}, {r.left - 1, r.top + 38},
                          {r.left, r.bottom},        {r.right, r.bottom}};
  for (int i = 0; i < 6; ++i) points[i] = p[i];
}

BassRgb bassLitColor(int segment) {
  if (segment <= 3) return BassRgb{0, 160, 0};
  if (segment <= 6) return BassRgb{160, 160, 0};
  return BassRgb{160, 0, 0};
}

namespace {

// The colours Windows reserves in every 8-bit palette, first ten and last ten.
const BassRgb kStaticLow[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {192, 192, 192},
                                {192, 220, 192}, {166, 202, 240}};
const BassRgb kStaticHigh[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128},
                                 {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255},   {0, 255, 255},
                                 {255, 255, 255}};

// Adds `colour` to the free entries 10..245 unless the palette has it.
void add(BassRgb palette[256], int* used, BassRgb colour) {
  for (int i = 0; i < 10 + *used; ++i) {
    if (palette[i] == colour) return;
  }
  for (int i = 246; i < 256; ++i) {
    if (palette[i] == colour) return;
  }
  // Once the 236 free entries are taken, further colours are dropped.
  if (10 + *used < 246) palette[10 + (*used)++] = colour;
}

}  // namespace

int bassBuildPalette(const BassScreen& screen, BassRgb palette[256]) {
  for (int i = 0; i < 256; ++i) palette[i] = BassRgb{0, 0, 0};
  for (int i = 0; i < 10; ++i) {
    palette[i] = kStaticLow[i];
    palette[246 + i] = kStaticHigh[i];
  }
  int used = 0;
  // These go in before the pulsar's shades, so a full palette loses only shades. Segments 1, 4 and
  // 7 stand for the three lit colours.
  for (BassRgb c : {kBassPanel, kBassUnlit, kBassShadow, kBassLight, bassLitColor(1),
                    bassLitColor(4), bassLitColor(7)}) {
    add(palette, &used, c);
  }
  for (int r = 0; r <= screen.height / 2; ++r) add(palette, &used, bassPulsarColor(r, screen));
  return used;
}
