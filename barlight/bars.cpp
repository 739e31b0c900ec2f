/*
 * Turns one block of spectrum data into bar heights and a lamp colour, and maps segments to
 * pixels. Only the caller's levels array carries over between frames. It starts at zero for a new
 * run, and barPlanFrame is called once per frame, since each call also lets the bars fall.
 */
#include "bars.h"

int barColumnSum(const uint8_t spectrum[2][576], int column) {
  int first = kBarFirstBin + kBarBinsPerColumn * column;
  int sum = 0;
  for (int bin = first; bin < first + kBarBinsPerColumn; ++bin) {
    sum += spectrum[0][bin] + spectrum[1][bin];
  }
  return sum;
}

int barLampRed(const uint8_t spectrum[2][576]) {
  int bass = 0;
  for (int bin = 0; bin < kBarFirstBin; ++bin) bass += spectrum[0][bin] + spectrum[1][bin];
  int value = (bass + barColumnSum(spectrum, 0)) / 10;
  if (value > kBarLampMax) value = kBarLampMax;
  if (value < kBarLampMin) value = kBarLampMin;
  return value;
}

void barPlanFrame(const uint8_t spectrum[2][576], int levels[kBarColumns], BarFrame* frame) {
  frame->lampRed = barLampRed(spectrum);
  for (int column = 0; column < kBarColumns; ++column) {
    int target = barColumnSum(spectrum, column) / kBarSumPerSegment;
    int level = levels[column];
    if (target > level) level = target;
    // A loud column can ask for 7140 / 30 = 238 segments.
    if (level > kBarSegments) level = kBarSegments;
    frame->lit[column] = level;
    frame->unlit[column] = level < kBarSegments ? level : -1;
    levels[column] = level - 1;
  }
}

BarRect barSegmentRect(int column, int segment) {
  return BarRect{44 + 31 * column, 268 - 12 * segment, 67 + 31 * column, 275 - 12 * segment};
}

BarRect barLampRect() { return BarRect{565, 303, 572, 310}; }
