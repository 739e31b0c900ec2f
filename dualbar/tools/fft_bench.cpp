// The analyzer's 512-point transform against FFTW's real-input transform of
// the same size, in one run, optimised and without sanitizers. FFTW is linked
// only into this program, never into a DLL.
//   dualbar_fft_bench [TRANSFORMS]
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "analyzer.h"

namespace {

template <typename Fn>
double nsPerCall(int calls, Fn fn) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) fn(i);
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int calls = argc > 1 ? atoi(argv[1]) : 20000;
  if (calls <= 0) calls = 20000;
  DualbarTables tables;
  dualbarBuildTables(&tables);

  // A few distinct frames, so no call sees the cache of the one before.
  const int kFrames = 16;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(-128, 127);
  std::vector<std::vector<float>> frames(kFrames, std::vector<float>(kDualbarArray));
  for (auto& frame : frames) {
    int8_t wave[2][kDualbarBands];
    for (auto& row : wave) {
      for (int8_t& s : row) s = int8_t(sample(random));
    }
    float im[kDualbarArray];
    dualbarFillInput(wave, frame.data(), im);
  }

  float re[kDualbarArray], im[kDualbarArray];
  auto reference = [&](int i) {
    memcpy(re, frames[i % kFrames].data(), sizeof re);
    memset(im, 0, sizeof im);
    dualbarTransform(tables, re, im);
  };

  DualbarFastPlan fast;
  dualbarPlanFast(tables, &fast);
  std::vector<std::vector<int8_t>> waves(kFrames, std::vector<int8_t>(2 * kDualbarBands));
  for (auto& w : waves) {
    for (int8_t& s : w) s = int8_t(sample(random));
  }
  float magnitudes[kDualbarBars], lowest;
  auto bars = [&](int i) {
    dualbarBarMagnitudesFast(fast, reinterpret_cast<const int8_t(*)[kDualbarBands]>(
                                       waves[i % kFrames].data()),
                             magnitudes, &lowest);
  };

  float* in = fftwf_alloc_real(kDualbarPoints);
  fftwf_complex* out = fftwf_alloc_complex(kDualbarPoints / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(kDualbarPoints, in, out, FFTW_MEASURE);
  auto fftw = [&](int i) {
    memcpy(in, frames[i % kFrames].data() + 1, kDualbarPoints * sizeof(float));
    fftwf_execute(plan);
  };

  // The three take turns round by round, so that a busy machine slows each
  // of them alike; the ratio is the median of the rounds' own ratios.
  const int kRounds = 15;
  int perRound = calls / kRounds > 0 ? calls / kRounds : 1;
  std::vector<double> oursNs, barsNs, theirsNs, oursRatio, barsRatio;
  for (int round = 0; round < kRounds; ++round) {
    double o = nsPerCall(perRound, reference), b = nsPerCall(perRound, bars),
           t = nsPerCall(perRound, fftw);
    oursNs.push_back(o);
    barsNs.push_back(b);
    theirsNs.push_back(t);
    oursRatio.push_back(o / t);
    barsRatio.push_back(b / t);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);

  printf("dualbar transform (512 points, single precision), medians of %d turns of %d calls:\n",
         kRounds, perRound);
  printf("  reference (complex, 512)        %8.0f ns  %6.2fx FFTW\n", median(oursNs),
         median(oursRatio));
  printf("  the DLL's (packed real, 86 bars) %7.0f ns  %6.2fx FFTW (goal: at most 2x;"
         " includes filling the input)\n", median(barsNs), median(barsRatio));
  printf("  FFTW r2c (FFTW_MEASURE)         %8.0f ns\n", median(theirsNs));
  return 0;
}
