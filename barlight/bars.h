// barlight's arithmetic: 20 band columns of 20 segments and the bass lamp.
// Platform-free; the Win32 shell turns a BarFrame into rectangle fills.
#pragma once

#include <stdint.h>

enum {
  kBarColumns = 20,
  kBarSegments = 20,
  kBarBinsPerColumn = 14,
  kBarFirstBin = 8,          // bins 0..7 feed only the lamp
  kBarSumPerSegment = 30,    // a column sum of 600 lights all 20
  kBarLampMin = 100,
  kBarLampMax = 255,
};

struct BarRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

// What one frame paints: per column the segments 0..lit-1 in the lit colour
// and, when unlit >= 0, that one segment in the unlit colour.
struct BarFrame {
  int lampRed;                   // kBarLampMin..kBarLampMax
  int lit[kBarColumns];          // 0..20
  int unlit[kBarColumns];        // segment index, or -1 when the column is full
};

// The total of both channels over the column's 14 bins (0..7140).
int barColumnSum(const uint8_t spectrum[2][576], int column);

// Red value of the lamp: (bins 0..7 of both channels + column 0's sum) / 10,
// capped at 255, then floored at 100.
int barLampRed(const uint8_t spectrum[2][576]);

// Raises each level to its column's target, fills `frame`, then lets every
// level fall by one segment. Levels are the number of lit segments; one that
// reaches -1 is lifted to the next frame's target, so none is drawn below 0.
void barPlanFrame(const uint8_t spectrum[2][576], int levels[kBarColumns], BarFrame* frame);

// The 23 x 7 rectangle that lights segment `segment` (0 at the bottom) of
// column `column`, inside the picture's 24 x 8 cell.
BarRect barSegmentRect(int column, int segment);

// The 7 x 7 lamp square.
BarRect barLampRect();
