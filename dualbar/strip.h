// dualbar's window geometry and its two-channel level strip. Platform-free.
#pragma once

#include <stdint.h>

#include "analyzer.h"

enum {
  kDualbarAttach = 1,  // attachMode bits
  kDualbarAbove = 2,
  kDualbarOnTop = 4,
  kDualbarShowStrip = 1,    // displayFlags bits
  kDualbarShowSpectrum = 2,
  kDualbarHostShift = 26,   // the tagged host's strip sits this far right
};

struct DualbarRect {
  int left, top, right, bottom;
};

// The strip's size for the module kind (2: the VU layout, anything else the
// analyzer) and whether Tunavo's window is more than 400 pixels wide.
void dualbarSize(int moduleKind, bool doubled, int* width, int* height);

// Where the attached strip goes for Tunavo's window rectangle: below it, or
// above it with kDualbarAbove, left edges aligned (shifted for the tagged host).
DualbarRect dualbarAttachedRect(const DualbarRect& player, int moduleKind, int attachMode,
                                bool taggedHost);

// Whether the attached strip must move: Tunavo's left, top or bottom edge
// changed, or its width crossed the 400-pixel line that doubles the strip.
bool dualbarNeedsPlacing(const DualbarRect& stored, const DualbarRect& player);

// The displayFlags after a double click at client point (x, y); the point is
// taken back to the skin's own pixels first when the strip is doubled.
int dualbarDoubleClick(int displayFlags, int moduleKind, bool doubled, int x, int y);

// The level strip's state, shared by both channels (so channel 1 carries on
// from what channel 0 left, and the peak can fall two columns per frame).
struct DualbarStrip {
  int level;         // stripLevel
  int peak;          // stripPeak, at least 2
  int history[4];    // slots 1..3
  int frame;         // 1, 2, 3, advanced once per frame
};

void dualbarStripReset(DualbarStrip* strip);  // as init leaves it
void dualbarStripNextFrame(DualbarStrip* strip);

// One channel's step: the raw level of its first 256 samples, then the peak
// and the three-frame average. Fills the one or two column spans (inclusive,
// first > last when empty) that are painted light; what stays dark is the
// bar from the centre outwards and a two-column peak marker.
void dualbarStripChannel(const DualbarTables& tables, DualbarStrip* strip, int channel,
                         const int8_t samples[kDualbarBands], DualbarRows spans[2]);
