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
double medianNsPerCall(int calls, Fn fn) {
  std::vector<double> rounds;
  for (int round = 0; round < 9; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) fn(i);
    auto end = std::chrono::steady_clock::now();
    rounds.push_back(std::chrono::duration<double, std::nano>(end - start).count() / calls);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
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
  double ours = medianNsPerCall(calls, [&](int i) {
    memcpy(re, frames[i % kFrames].data(), sizeof re);
    memset(im, 0, sizeof im);
    dualbarTransform(tables, re, im);
  });

  DualbarFastPlan fast;
  dualbarPlanFast(tables, &fast);
  std::vector<std::vector<int8_t>> waves(kFrames, std::vector<int8_t>(2 * kDualbarBands));
  for (auto& w : waves) {
    for (int8_t& s : w) s = int8_t(sample(random));
  }
  float magnitudes[kDualbarBars], lowest;
  double bars = medianNsPerCall(calls, [&](int i) {
    dualbarBarMagnitudesFast(fast, reinterpret_cast<const int8_t(*)[kDualbarBands]>(
                                       waves[i % kFrames].data()),
                             magnitudes, &lowest);
  });

  float* in = fftwf_alloc_real(kDualbarPoints);
  fftwf_complex* out = fftwf_alloc_complex(kDualbarPoints / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(kDualbarPoints, in, out, FFTW_MEASURE);
  double theirs = medianNsPerCall(calls, [&](int i) {
    memcpy(in, frames[i % kFrames].data() + 1, kDualbarPoints * sizeof(float));
    fftwf_execute(plan);
  });
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);

  printf("dualbar transform (512 points, single precision), median of 9 rounds of %d:\n", calls);
  printf("  reference (complex, 512)        %8.0f ns  %6.2fx FFTW\n", ours, ours / theirs);
  printf("  the DLL's (packed real, 86 bars) %7.0f ns  %6.2fx FFTW (goal: at most 2x;"
         " includes filling the input)\n", bars, bars / theirs);
  printf("  FFTW r2c (FFTW_MEASURE)         %8.0f ns\n", theirs);
  return 0;
}
