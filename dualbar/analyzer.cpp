#include "analyzer.h"

#include <math.h>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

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

namespace {

// Four floats handled as one. Where the target has no vector unit (the
// 32-bit DLL's baseline), the compiler splits these into plain float
// operations; the helpers are inlined, so the ABI note it gives about
// passing vectors without SSE concerns no call that exists.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Lanes __attribute__((vector_size(16)));
typedef float LanesUnaligned __attribute__((vector_size(16), aligned(4)));
typedef int LaneIndex __attribute__((vector_size(16)));

inline Lanes load(const float* p) { return *reinterpret_cast<const LanesUnaligned*>(p); }
inline void store(float* p, Lanes v) { *reinterpret_cast<LanesUnaligned*>(p) = v; }

inline Lanes squareRoot(Lanes v) {
#ifdef __SSE__
  return Lanes(_mm_sqrt_ps(__m128(v)));
#else
  for (int i = 0; i < 4; ++i) v[i] = sqrtf(v[i]);
  return v;
#endif
}

// Rows r0..r3 in, columns out: element t of row r becomes element r of row t.
inline void transpose(Lanes& r0, Lanes& r1, Lanes& r2, Lanes& r3) {
  const LaneIndex low = {0, 4, 1, 5}, high = {2, 6, 3, 7};
  const LaneIndex front = {0, 1, 4, 5}, back = {2, 3, 6, 7};
  Lanes t0 = __builtin_shuffle(r0, r1, low), t1 = __builtin_shuffle(r2, r3, low);
  Lanes t2 = __builtin_shuffle(r0, r1, high), t3 = __builtin_shuffle(r2, r3, high);
  r0 = __builtin_shuffle(t0, t1, front);
  r1 = __builtin_shuffle(t0, t1, back);
  r2 = __builtin_shuffle(t2, t3, front);
  r3 = __builtin_shuffle(t2, t3, back);
}

int reverse8(int m) {
  int r = 0;
  for (int bit = 0; bit < 8; ++bit) r |= ((m >> bit) & 1) << (7 - bit);
  return r;
}

// Where the transform leaves Z[k]: decimation in frequency leaves bin k at
// its bit-reversed index, and the last pass stores each group of four
// transposed, which swaps the two lowest pairs of index bits.
int packedPosition(int k) {
  int p = reverse8(k & 255);
  return (p & ~15) | ((p & 3) << 2) | ((p >> 2) & 3);
}

}  // namespace

void dualbarPlanFast(const DualbarTables& tables, DualbarFastPlan* plan) {
  const double pi = 3.14159265358979323846;
  for (int q = 64, base = 0; q >= 4; base += 3 * q, q /= 4) {
    for (int power = 1; power <= 3; ++power) {
      for (int j = 0; j < q; ++j) {
        double angle = 2 * pi * power * j / (4 * q);
        plan->twiddleRe[base + (power - 1) * q + j] = float(cos(angle));
        plan->twiddleIm[base + (power - 1) * q + j] = float(-sin(angle));
      }
    }
  }
  for (int m = 0; m < 256; ++m) {
    // Element e is weighted e / 512 up to 256 and (512 - e) / 512 beyond.
    int even = 2 * m + 1, odd = 2 * m + 2;
    plan->weightRe[m] = -float(even <= 256 ? even : 512 - even) / 512.0f;
    plan->weightIm[m] = -float(odd <= 256 ? odd : 512 - odd) / 512.0f;
  }
  // A real input's bins above 256 mirror those below: same magnitude. Bars
  // that share a bin share its slot; bin 0 (the left bar) takes slot 0.
  int slotOfBin[257];
  for (int& s : slotOfBin) s = -1;
  int bins = 0;
  auto slotFor = [&](int bin) {
    if (slotOfBin[bin] < 0) {
      slotOfBin[bin] = bins;
      plan->at[bins] = packedPosition(bin);
      plan->mirror[bins] = packedPosition(256 - bin);
      plan->splitRe[bins] = float(cos(2 * pi * bin / 512));
      plan->splitIm[bins] = float(-sin(2 * pi * bin / 512));
      ++bins;
    }
    return slotOfBin[bin];
  };
  slotFor(0);
  for (int j = 0; j < kDualbarBars; ++j) {
    int bin = dualbarBarBin(tables, j);
    plan->barSlot[j] = uint8_t(slotFor(bin <= 256 ? bin : 512 - bin));
  }
  plan->bins = bins;
  for (int s = bins; s < kDualbarFastBins; ++s) {  // padding: a harmless copy of bin 0
    plan->at[s] = plan->at[0];
    plan->mirror[s] = plan->mirror[0];
    plan->splitRe[s] = plan->splitRe[0];
    plan->splitIm[s] = plan->splitIm[0];
  }
}

void dualbarBarMagnitudesFast(const DualbarFastPlan& plan, const int8_t waveform[2][kDualbarBands],
                              float magnitudes[kDualbarBars], float* lowest) {
  // Sample n of the transform is element n + 1 of the analyzer's array: both
  // channels summed, negated and weighted. Even samples are the real parts,
  // odd ones the imaginary parts, in natural order.
  alignas(16) float zr[256];
  alignas(16) float zi[256];
  const int8_t* left = waveform[0] + 1;
  const int8_t* right = waveform[1] + 1;
  for (int m = 0; m < 256; ++m) {
    zr[m] = plan.weightRe[m] * float(left[2 * m] + right[2 * m]);
    zi[m] = plan.weightIm[m] * float(left[2 * m + 1] + right[2 * m + 1]);
  }
  // Decimation in frequency down to groups of four, two stages per pass
  // (radix 4), four butterflies at once.
  for (int q = 64, base = 0; q >= 4; base += 3 * q, q /= 4) {
    const float* w1r = plan.twiddleRe + base;
    const float* w1i = plan.twiddleIm + base;
    for (int start = 0; start < 256; start += 4 * q) {
      float* r = zr + start;
      float* i = zi + start;
      for (int j = 0; j < q; j += 4) {
        Lanes x0r = load(r + j), x0i = load(i + j), x1r = load(r + j + q), x1i = load(i + j + q);
        Lanes x2r = load(r + j + 2 * q), x2i = load(i + j + 2 * q);
        Lanes x3r = load(r + j + 3 * q), x3i = load(i + j + 3 * q);
        Lanes sr = x0r + x2r, si = x0i + x2i, dr = x0r - x2r, di = x0i - x2i;
        Lanes tr = x1r + x3r, ti = x1i + x3i, er = x1r - x3r, ei = x1i - x3i;
        store(r + j, sr + tr);
        store(i + j, si + ti);
        // (s - t) W^2, (d - i e) W and (d + i e) W^3.
        Lanes ur = sr - tr, ui = si - ti;
        Lanes ar = load(w1r + j + q), ai = load(w1i + j + q);
        store(r + j + q, ur * ar - ui * ai);
        store(i + j + q, ur * ai + ui * ar);
        Lanes vr = dr + ei, vi = di - er;
        ar = load(w1r + j);
        ai = load(w1i + j);
        store(r + j + 2 * q, vr * ar - vi * ai);
        store(i + j + 2 * q, vr * ai + vi * ar);
        vr = dr - ei;
        vi = di + er;
        ar = load(w1r + j + 2 * q);
        ai = load(w1i + j + 2 * q);
        store(r + j + 3 * q, vr * ar - vi * ai);
        store(i + j + 3 * q, vr * ai + vi * ar);
      }
    }
  }
  // The last two stages (twiddles 1 and -i) on four groups of four at a
  // time, turned so that each lane holds one group; the results stay turned.
  for (int q = 0; q < 256; q += 16) {
    Lanes r0 = load(zr + q), r1 = load(zr + q + 4), r2 = load(zr + q + 8), r3 = load(zr + q + 12);
    Lanes i0 = load(zi + q), i1 = load(zi + q + 4), i2 = load(zi + q + 8), i3 = load(zi + q + 12);
    transpose(r0, r1, r2, r3);
    transpose(i0, i1, i2, i3);
    Lanes b0r = r0 + r2, b0i = i0 + i2, b2r = r0 - r2, b2i = i0 - i2;
    Lanes b1r = r1 + r3, b1i = i1 + i3, b3r = i1 - i3, b3i = r3 - r1;  // (x1 - x3) times -i
    store(zr + q, b0r + b1r);
    store(zi + q, b0i + b1i);
    store(zr + q + 4, b0r - b1r);
    store(zi + q + 4, b0i - b1i);
    store(zr + q + 8, b2r + b3r);
    store(zi + q + 8, b2i + b3i);
    store(zr + q + 12, b2r - b3r);
    store(zi + q + 12, b2i - b3i);
  }
  // |X[k]| of the 512-point real transform from Z[k] and Z[256 - k], four
  // bins at a time.
  alignas(16) float slots[kDualbarFastBins];
  const Lanes half = {0.5f, 0.5f, 0.5f, 0.5f};
  for (int s = 0; s < plan.bins; s += 4) {
    const int* a = plan.at + s;
    const int* b = plan.mirror + s;
    Lanes ar = {zr[a[0]], zr[a[1]], zr[a[2]], zr[a[3]]};
    Lanes ai = {zi[a[0]], zi[a[1]], zi[a[2]], zi[a[3]]};
    Lanes br = {zr[b[0]], zr[b[1]], zr[b[2]], zr[b[3]]};
    Lanes bi = {zi[b[0]], zi[b[1]], zi[b[2]], zi[b[3]]};
    Lanes er = half * (ar + br), ei = half * (ai - bi);
    Lanes orr = half * (ai + bi), oi = -half * (ar - br);
    Lanes wr = load(plan.splitRe + s), wi = load(plan.splitIm + s);
    Lanes xr = er + wr * orr - wi * oi, xi = ei + wr * oi + wi * orr;
    store(slots + s, squareRoot(xr * xr + xi * xi));
  }
  for (int j = 0; j < kDualbarBars; ++j) magnitudes[j] = slots[plan.barSlot[j]];
  *lowest = slots[0];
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
