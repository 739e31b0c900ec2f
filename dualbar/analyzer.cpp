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

void dualbarPlanFast(const DualbarTables& tables, DualbarFastPlan* plan) {
  const double pi = 3.14159265358979323846;
  for (int half = 1; half < 256; half <<= 1) {
    for (int j = 0; j < half; ++j) {
      // The same values as e^(-2 pi i (j * 128 / half) / 256).
      plan->twiddleRe[half - 1 + j] = float(cos(2 * pi * (j * (128 / half)) / 256));
      plan->twiddleIm[half - 1 + j] = float(-sin(2 * pi * (j * (128 / half)) / 256));
    }
  }
  plan->twiddleRe[255] = plan->twiddleIm[255] = 0;
  for (int i = 0; i <= 512; ++i) {
    // Element i and 512 - i share the weight i / 512 (i <= 256).
    int distance = i <= 256 ? i : 512 - i;
    plan->weight[i] = distance / 512.0f;
  }
  for (int k = 0; k <= 256; ++k) {
    plan->splitRe[k] = float(cos(2 * pi * k / 512));
    plan->splitIm[k] = float(-sin(2 * pi * k / 512));
  }
  for (int m = 0; m < 256; ++m) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit) r |= ((m >> bit) & 1) << (7 - bit);
    plan->reversed[m] = uint8_t(r);
  }
  // A real input's bins above 256 mirror those below: same magnitude.
  for (int j = 0; j < kDualbarBars; ++j) {
    int bin = dualbarBarBin(tables, j);
    plan->barBin[j] = bin <= 256 ? bin : 512 - bin;
  }
}

namespace {

// |X[k]| of the 512-point real transform from the packed 256-point one.
float splitMagnitude(const DualbarFastPlan& plan, const float* zr, const float* zi, int k) {
  int a = k & 255, b = (256 - k) & 255;
  float er = 0.5f * (zr[a] + zr[b]), ei = 0.5f * (zi[a] - zi[b]);
  float orr = 0.5f * (zi[a] + zi[b]), oi = -0.5f * (zr[a] - zr[b]);
  float wr = plan.splitRe[k], wi = plan.splitIm[k];
  float xr = er + wr * orr - wi * oi, xi = ei + wr * oi + wi * orr;
  return sqrtf(xr * xr + xi * xi);
}

}  // namespace

void dualbarBarMagnitudesFast(const DualbarFastPlan& plan, const int8_t waveform[2][kDualbarBands],
                              float magnitudes[kDualbarBars], float* lowest) {
  // Sample n of the transform is element n + 1 of the analyzer's array:
  // both channels summed, negated and weighted. Pairs of samples go straight
  // into the packed array in bit-reversed order.
  float zr[256], zi[256];
  for (int m = 0; m < 256; ++m) {
    int e = 2 * m + 1;
    zr[plan.reversed[m]] = plan.weight[e] * float(-(waveform[0][e] + waveform[1][e]));
    zi[plan.reversed[m]] = plan.weight[e + 1] * float(-(waveform[0][e + 1] + waveform[1][e + 1]));
  }
  // The first stage needs no twiddles.
  for (int a = 0; a < 256; a += 2) {
    float tr = zr[a + 1], ti = zi[a + 1];
    zr[a + 1] = zr[a] - tr;
    zi[a + 1] = zi[a] - ti;
    zr[a] += tr;
    zi[a] += ti;
  }
  for (int half = 2; half < 256; half <<= 1) {
    const float* twr = plan.twiddleRe + half - 1;
    const float* twi = plan.twiddleIm + half - 1;
    for (int start = 0; start < 256; start += 2 * half) {
      float* ar = zr + start;
      float* ai = zi + start;
      float* br = ar + half;
      float* bi = ai + half;
      for (int j = 0; j < half; ++j) {
        float tr = br[j] * twr[j] - bi[j] * twi[j], ti = br[j] * twi[j] + bi[j] * twr[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] += tr;
        ai[j] += ti;
      }
    }
  }
  for (int j = 0; j < kDualbarBars; ++j) magnitudes[j] = splitMagnitude(plan, zr, zi, plan.barBin[j]);
  *lowest = splitMagnitude(plan, zr, zi, 0);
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
