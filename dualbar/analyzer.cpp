#include "analyzer.h"

#include <math.h>

void dualbarBuildTables(DualbarTables* t) {
  t->level[0] = 0;
  for (int i = 1; i < kDualbarLevelTable; ++i) {
    t->level[i] = uint8_t(128 + int(rint(60 * log10(i / 128.0))));
  }
  for (int i = 0; i < kDualbarBinTable; ++i) t->barBin[i] = t->barLevel[i] = 0;
  for (int i = 1; i <= 280; ++i) t->barBin[int(rint(35 * log10(double(i))))] = i;
  for (int i = 1; i <= 35000; ++i) t->barLevel[int(rint(5.3 * log10(double(i))))] = i;
  t->barLevel[0] = 0;
  t->barLevel[1] = 200;
  const double pi = 3.14159265358979323846;
  t->twiddleCos[0] = t->twiddleSin[0] = 0;
  for (int k = 1; k <= 9; ++k) {
    double angle = pi / double(1 << (k - 1));
    t->twiddleCos[k] = float(cos(angle));
    t->twiddleSin[k] = float(-sin(angle));
  }
}

void dualbarFillInput(const int8_t waveform[2][kDualbarBands], float re[kDualbarArray],
                      float im[kDualbarArray]) {
  for (int i = 0; i < kDualbarArray; ++i) re[i] = im[i] = 0;
  for (int i = 0; i <= 256; ++i) {
    float weight = i / 512.0f;
    re[i] = weight * float(-(waveform[0][i] + waveform[1][i]));
    re[512 - i] = weight * float(-(waveform[0][512 - i] + waveform[1][512 - i]));
  }
}

void dualbarTransform(const DualbarTables& tables, float re[kDualbarArray],
                      float im[kDualbarArray]) {
  float* xr = re + 1;  // element 1 is sample 0
  float* xi = im + 1;
  for (int n = 0, j = 0; n < kDualbarPoints; ++n) {
    if (n < j) {
      float t = xr[n]; xr[n] = xr[j]; xr[j] = t;
      t = xi[n]; xi[n] = xi[j]; xi[j] = t;
    }
    int bit = kDualbarPoints >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  for (int k = 1; k <= 9; ++k) {
    int span = 1 << k, half = span >> 1;
    float wr = tables.twiddleCos[k], wi = tables.twiddleSin[k];
    float ur = 1, ui = 0;
    for (int j = 0; j < half; ++j) {
      for (int i = j; i < kDualbarPoints; i += span) {
        int p = i + half;
        float tr = xr[p] * ur - xi[p] * ui;
        float ti = xr[p] * ui + xi[p] * ur;
        xr[p] = xr[i] - tr;
        xi[p] = xi[i] - ti;
        xr[i] += tr;
        xi[i] += ti;
      }
      float next = ur * wr - ui * wi;
      ui = ur * wi + ui * wr;
      ur = next;
    }
  }
}

int dualbarBarBin(const DualbarTables& tables, int bar) {
  for (int k = bar; k > 0; --k) {
    if (tables.barBin[k]) return tables.barBin[k];
  }
  return tables.barBin[0];
}

void dualbarBarMagnitudes(const DualbarTables& tables, const int8_t waveform[2][kDualbarBands],
                          float magnitudes[kDualbarBars], float* lowest) {
  float re[kDualbarArray], im[kDualbarArray];
  dualbarFillInput(waveform, re, im);
  dualbarTransform(tables, re, im);
  for (int j = 0; j < kDualbarBars; ++j) {
    int e = 1 + dualbarBarBin(tables, j);
    magnitudes[j] = sqrtf(re[e] * re[e] + im[e] * im[e]);
  }
  *lowest = sqrtf(re[1] * re[1] + im[1] * im[1]);
}

int dualbarBarTarget(const DualbarTables& tables, float v) {
  int level = kDualbarBarRows;
  for (int k = 1; k < kDualbarBarRows; ++k) {
    if (tables.barLevel[k] > v) {
      level = k;
      break;
    }
  }
  return kDualbarBarRows - level;
}

int dualbarLeftBarTarget(float v) {
  // A magnitude past any sense (or not a number) must not index past the rows.
  if (!(v >= 0)) v = 0;
  if (v > 1e6f) v = 1e6f;
  int target = kDualbarBarRows - int(rint(v * 25 * 0.001f));
  return target < 0 ? 0 : target > kDualbarBarRows ? kDualbarBarRows : target;
}

void dualbarPeakStep(int* peak, int target) {
  if (*peak > target) *peak = target;
  else if (*peak < 24) ++*peak;
}

void dualbarBarPaint(int peak, int target, DualbarRows spans[2]) {
  spans[0] = DualbarRows{5, peak + 4};
  spans[1] = DualbarRows{peak + 6, target + 4};
}
