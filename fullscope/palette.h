// fullscope's 256-entry palette and the two colour gradients it is made of.
// Platform-free: the DLL hands the table to DirectDraw, the tests compare it
// with the run formula.
#pragma once

#include <stdint.h>

enum {
  kScopeGradients = 2,
  kScopeStops = 5,
  kScopeAnalyserBase = 64,     // gradient 0: analyser and VU colours, 64..127
  kScopeVoiceprintBase = 128,  // gradient 1: voiceprint colours, 128..191
  kScopeWhite = 255,
  kScopeBlack = 0,
};

// Stop s of gradient g is {red, green, blue}, each 0..255.
struct ScopeColors {
  int stops[kScopeGradients][kScopeStops][3];
};

struct ScopeRgb {
  uint8_t red, green, blue;
};

// The colours a fresh library starts with.
ScopeColors scopeDefaultColors();

// Forces every component into 0..255, so that a value taken from a hand-made
// settings file cannot wrap round in a palette entry or a swatch colour.
void scopeClampColors(ScopeColors* colors);

// Entries 0..63 and 192..254 black, 64..127 and 128..191 the gradients,
// 255 white. A gradient fills four runs of 16 entries; entry t of run r is
// (16a + t(b - a)) / 16 per component, a from stop r and b from stop r + 1,
// so stop 4 itself is never reached. Components must already be in 0..255.
void scopeBuildPalette(const ScopeColors& colors, ScopeRgb palette[256]);
