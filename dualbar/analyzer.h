// dualbar's spectrum: the lookup tables, the 512-point transform of the
// waveform, and the rules that turn magnitudes into the 86 LCD bars and the
// narrow left bar. Platform-free; the Win32 shell paints what these decide.
#pragma once

#include <stdint.h>

enum {
  kDualbarBands = 576,
  kDualbarPoints = 512,
  kDualbarArray = 521,       // transform arrays: elements 1..512 are transformed
  kDualbarBars = 86,
  kDualbarBarRows = 25,      // rows 5..29 of the skin
  kDualbarLevelTable = 131,
  kDualbarBinTable = 101,
};

// The log tables, built once (round() halves to even, as rint does).
struct DualbarTables {
  uint8_t level[kDualbarLevelTable];  // 0, then 128 + round(60 log10(i / 128))
  int barBin[kDualbarBinTable];       // entry round(35 log10 i) = the largest such i <= 280
  int barLevel[kDualbarBinTable];     // entry round(5.3 log10 i) = the largest such i <= 35000;
                                      // entry 0 = 0, entry 1 = 200
  float twiddleCos[10], twiddleSin[10];  // k = 1..9: cos(pi / 2^(k-1)), -sin(pi / 2^(k-1))
};

void dualbarBuildTables(DualbarTables* tables);

// The transform arrays as the analyzer fills them: elements 1..512 hold the
// sum of both channels, negated, under a triangular window (element i and
// 512 - i weighted i / 512); element 0 is filled but never transformed.
void dualbarFillInput(const int8_t waveform[2][kDualbarBands], float re[kDualbarArray],
                      float im[kDualbarArray]);

// The forward radix-2 transform of elements 1..512 in place: bit reversal,
// then nine butterfly stages whose twiddles step by the tables' roots.
// Afterwards element 1 + m holds frequency bin m. This is the reference.
void dualbarTransform(const DualbarTables& tables, float re[kDualbarArray],
                      float im[kDualbarArray]);

// The frequency bin that bar j (0..85) shows: the bin table's entry, or where
// that entry is unset, the nearest set entry below it. Bars 0..10 all show
// bin 1, the lowest bin above the constant part; bar 85 shows bin 277.
int dualbarBarBin(const DualbarTables& tables, int bar);

// The magnitudes the 86 bars show and, in *lowest, that of bin 0 for the
// narrow left bar, computed from the waveform through the transform.
void dualbarBarMagnitudes(const DualbarTables& tables, const int8_t waveform[2][kDualbarBands],
                          float magnitudes[kDualbarBars], float* lowest);

// The DLL's equivalent of dualbarBarMagnitudes: the 512 real inputs packed
// into one 256-point complex transform (decimation in frequency, four lanes
// at a time where the compiler has vectors), untangled only at the distinct
// bins the bars read. The plan holds everything that does not depend on the
// frame; no allocation per frame.
enum { kDualbarFastBins = 88 };  // the distinct bins read, bin 0 included, padded to 4
struct DualbarFastPlan {
  // The radix-4 passes over blocks of 4q (q = 64, 16, 4) read W^1, W^2 and
  // W^3 for W = e^(-2 pi i j / 4q), j < q, as three contiguous runs of q
  // from entry 0, 192 and 240.
  alignas(16) float twiddleRe[252];
  alignas(16) float twiddleIm[252];
  alignas(16) float weightRe[256];   // minus the window of sample 2m (element 2m + 1)
  alignas(16) float weightIm[256];   // minus the window of sample 2m + 1
  // Per distinct bin k: where Z[k] and Z[256 - k] end up, and e^(-2 pi i k / 512).
  int at[kDualbarFastBins], mirror[kDualbarFastBins];
  alignas(16) float splitRe[kDualbarFastBins];
  alignas(16) float splitIm[kDualbarFastBins];
  int bins;                          // distinct bins in use; slot 0 is bin 0
  uint8_t barSlot[kDualbarBars];     // the slot whose magnitude bar j shows
};
void dualbarPlanFast(const DualbarTables& tables, DualbarFastPlan* plan);
void dualbarBarMagnitudesFast(const DualbarFastPlan& plan, const int8_t waveform[2][kDualbarBands],
                              float magnitudes[kDualbarBars], float* lowest);

// The row a bar of magnitude v reaches: 25 - L, L the first k in 1..25 with
// barLevel[k] > v (25 when none up to 24 does); 0 is full height, 24 one row.
int dualbarBarTarget(const DualbarTables& tables, float v);

// The narrow left bar's row for magnitude v: 25 - round(v x 25 x 0.001),
// held to 0..25.
int dualbarLeftBarTarget(float v);

// The peak marker follows a bar up at once and sinks one row per frame:
// a marker below the target row (a larger row number) jumps to it, any
// other moves down one row while above row 24.
void dualbarPeakStep(int* peak, int target);

// The rows (of the skin, 5..29) painted light for a bar with its peak and
// target: 5 .. peak + 4 and peak + 6 .. target + 4. An empty span has
// first > last. What stays dark is the bar and its one-row peak marker.
struct DualbarRows {
  int first, last;
};
void dualbarBarPaint(int peak, int target, DualbarRows spans[2]);
