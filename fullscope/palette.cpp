/*
 * Builds the 256-entry palette from two gradients of five stops each. scopeClampColors has to run
 * first on values from outside, because fillGradient narrows its results to uint8_t without a
 * check.
 */
#include "palette.h"

ScopeColors scopeDefaultColors() {
  return ScopeColors{{
      {{200, 0, 0}, {250, 0, 25}, {243, 65, 5}, {237, 163, 7}, {250, 250, 0}},
      {{27, 21, 53}, {117, 71, 239}, {65, 188, 235}, {30, 184, 210}, {125, 227, 236}},
  }};
}

void scopeClampColors(ScopeColors* colors) {
  for (auto& gradient : colors->stops) {
    for (auto& stop : gradient) {
      for (int& component : stop) {
        if (component < 0) component = 0;
        if (component > 255) component = 255;
      }
    }
  }
}

namespace {

void fillGradient(const int (&stops)[kScopeStops][3], ScopeRgb* entries) {
  for (int run = 0; run < kScopeStops - 1; ++run) {
    for (int t = 0; t < 16; ++t) {
      int value[3];
      for (int c = 0; c < 3; ++c) {
        int a = stops[run][c], b = stops[run + 1][c];
        // The division drops the fraction: red from 250 to 243 gives (4000 - 7) / 16 = 249 at t =
        // 1 and 3895 / 16 = 243 at t = 15.
        value[c] = (16 * a + t * (b - a)) / 16;  // never negative: 16a + t(b - a) >= a
      }
      entries[16 * run + t] = ScopeRgb{uint8_t(value[0]), uint8_t(value[1]), uint8_t(value[2])};
    }
  }
}

}  // namespace

void scopeBuildPalette(const ScopeColors& colors, ScopeRgb palette[256]) {
  for (int i = 0; i < 256; ++i) palette[i] = ScopeRgb{0, 0, 0};
  fillGradient(colors.stops[0], palette + kScopeAnalyserBase);
  fillGradient(colors.stops[1], palette + kScopeVoiceprintBase);
  palette[kScopeWhite] = ScopeRgb{255, 255, 255};
}
