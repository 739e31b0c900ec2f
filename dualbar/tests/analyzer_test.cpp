/*
 * Checks the analyzer's arithmetic without any window, from the tables through the weighted input
 * and the transform to bar rows and sinking peaks. The reference transform is held against a plain
 * double-precision one, and the fast path is then held against the reference. Transform arrays
 * count from 1, and rows count downwards, so a smaller target is a taller bar.
 */
#include "analyzer.h"

#include <gtest/gtest.h>

#include <math.h>

#include <complex>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

class DualbarAnalyzer : public ::testing::Test {
 protected:
  void SetUp() override { dualbarBuildTables(&tables_); }
  DualbarTables tables_;
};

TEST_F(DualbarAnalyzer, TablesHoldTheirKnownEntries) {
  struct { const char* table; int index, value; } cases[] = {
      {"level", 0, 0},      {"level", 1, 2},       {"level", 2, 20},     {"level", 64, 110},
      {"level", 128, 128},  {"level", 130, 128},
      {"barBin", 0, 1},     {"barBin", 1, 0},      {"barBin", 10, 0},    {"barBin", 11, 2},
      {"barBin", 17, 3},    {"barBin", 35, 10},    {"barBin", 59, 50},   {"barBin", 80, 199},
      {"barBin", 85, 277},
      {"barLevel", 0, 0},   {"barLevel", 1, 200},  {"barLevel", 2, 2},   {"barLevel", 5, 10},
      {"barLevel", 12, 228}, {"barLevel", 24, 35000}, {"barLevel", 25, 0},
  };
  for (auto& c : cases) {
    std::string t = c.table;
    int got = t == "level" ? tables_.level[c.index]
              : t == "barBin" ? tables_.barBin[c.index] : tables_.barLevel[c.index];
    EXPECT_EQ(got, c.value) << c.table << "[" << c.index << "]";
  }
  // The rise is checked from 3 to 24 only, because entry 1 (200) stands above entry 2 (2) and
  // entry 25 is 0 again.
  for (int k = 3; k <= 24; ++k) {
    EXPECT_GT(tables_.barLevel[k], tables_.barLevel[k - 1]) << "barLevel rises at " << k;
  }
  // In these three, entry s matches the angle pi / 2^(s - 1): pi at 1, pi / 2 at 2 with the sine
  // negated, pi / 256 at 9.
  EXPECT_FLOAT_EQ(tables_.twiddleCos[1], -1.0f);
  EXPECT_NEAR(tables_.twiddleSin[2], -1.0f, 1e-7);
  EXPECT_NEAR(tables_.twiddleCos[9], float(cos(kPi / 256)), 1e-7);
}

// The direct transform in double precision: element 1 + m gets bin m.
std::vector<std::complex<double>> directDft(const float re[kDualbarArray]) {
  std::vector<std::complex<double>> out(kDualbarPoints);
  for (int m = 0; m < kDualbarPoints; ++m) {
    std::complex<double> sum = 0;
    for (int n = 0; n < kDualbarPoints; ++n) {
      // The phase is 0 at element 1, and the real part is enough because dualbarFillInput leaves
      // the imaginary one zero.
      sum += double(re[1 + n]) * std::polar(1.0, -2 * kPi * double(n) * m / kDualbarPoints);
    }
    out[m] = sum;
  }
  return out;
}

void expectMatchesDirect(const DualbarTables& tables, const int8_t wave[2][kDualbarBands],
                         const char* what) {
  float re[kDualbarArray], im[kDualbarArray];
  dualbarFillInput(wave, re, im);
  // The direct result has to be taken first, since dualbarTransform overwrites re and im with its
  // output.
  std::vector<std::complex<double>> expected = directDft(re);
  dualbarTransform(tables, re, im);
  double peak = 0, worst = 0;
  for (auto& e : expected) peak = std::max(peak, std::abs(e));
  // Guards the division below: an all-zero frame fails here instead of giving NaN.
  ASSERT_GT(peak, 0) << what;
  for (int m = 0; m < kDualbarPoints; ++m) {
    double error = std::abs(std::complex<double>(re[1 + m], im[1 + m]) - expected[m]);
    worst = std::max(worst, error / peak);
  }
  EXPECT_LT(worst, 1e-5) << what << ": largest error relative to the peak";
}

TEST_F(DualbarAnalyzer, TransformMatchesTheDirectDft) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> sample(-128, 127);
  for (int frame = 0; frame < 6; ++frame) {
    int8_t wave[2][kDualbarBands];
    for (auto& row : wave) {
      for (int8_t& s : row) s = int8_t(sample(random));
    }
    expectMatchesDirect(tables_, wave, "random frame");
  }
  for (int bin : {1, 7, 64, 200, 255}) {
    int8_t wave[2][kDualbarBands];
    for (int i = 0; i < kDualbarBands; ++i) {
      // Sample 1 lands in element 1, so the phase starts there, at i - 1.
      wave[0][i] = wave[1][i] = int8_t(lrint(100 * sin(2 * kPi * bin * (i - 1) / 512.0)));
    }
    expectMatchesDirect(tables_, wave, ("tone at bin " + std::to_string(bin)).c_str());
  }
}

TEST_F(DualbarAnalyzer, InputIsBothChannelsNegatedUnderATriangle) {
  int8_t wave[2][kDualbarBands] = {};
  wave[0][1] = 10;
  wave[1][1] = 6;
  wave[0][256] = 100;
  wave[0][511] = -64;
  wave[1][512] = 3;
  float re[kDualbarArray], im[kDualbarArray];
  dualbarFillInput(wave, re, im);
  // The weight is i / 512 up to the middle and (512 - i) / 512 after it: 10 + 6 at 1 / 512 gives
  // -16 / 512, sample 256 gets one half and sample 511 gets 1 / 512.
  EXPECT_FLOAT_EQ(re[1], -16 * 1 / 512.0f);
  EXPECT_FLOAT_EQ(re[256], -100 * 0.5f);
  EXPECT_FLOAT_EQ(re[511], 64 * 1 / 512.0f);
  EXPECT_FLOAT_EQ(re[512], 0) << "weight 0 at the far end";
  EXPECT_FLOAT_EQ(re[513], 0);
  EXPECT_FLOAT_EQ(im[100], 0);
}

TEST_F(DualbarAnalyzer, BarBinsRiseAndCoverTheTable) {
  EXPECT_EQ(dualbarBarBin(tables_, 0), 1);
  EXPECT_EQ(dualbarBarBin(tables_, 5), 1) << "unset entries take the nearest set one below";
  EXPECT_EQ(dualbarBarBin(tables_, 11), 2);
  EXPECT_EQ(dualbarBarBin(tables_, 59), 50);
  EXPECT_EQ(dualbarBarBin(tables_, 85), 277);
  for (int j = 1; j < kDualbarBars; ++j) {
    // Equality is allowed because a bar with an unset entry shares the bin of a bar below it.
    EXPECT_GE(dualbarBarBin(tables_, j), dualbarBarBin(tables_, j - 1)) << "bar " << j;
  }
}

TEST_F(DualbarAnalyzer, SineAtABarsBinLightsThatBarAndSilenceNothing) {
  int8_t silence[2][kDualbarBands] = {};
  float magnitudes[kDualbarBars], lowest;
  dualbarBarMagnitudes(tables_, silence, magnitudes, &lowest);
  for (int j = 0; j < kDualbarBars; ++j) {
    // Silence leaves an ordinary bar on row 24, while the left bar goes one further, to 25, where
    // it shows no row.
    EXPECT_EQ(dualbarBarTarget(tables_, magnitudes[j]), 24) << "silence, bar " << j;
  }
  EXPECT_EQ(dualbarLeftBarTarget(lowest), 25);

  for (int bar : {11, 30, 45, 60, 75}) {
    int bin = dualbarBarBin(tables_, bar);
    int8_t wave[2][kDualbarBands];
    for (int i = 0; i < kDualbarBands; ++i) {
      wave[0][i] = wave[1][i] = int8_t(lrint(60 * sin(2 * kPi * bin * (i - 1) / 512.0)));
    }
    dualbarBarMagnitudes(tables_, wave, magnitudes, &lowest);
    int lit = dualbarBarTarget(tables_, magnitudes[bar]);
    EXPECT_LE(lit, 6) << "a tone at bin " << bin << " leaves bar " << bar << " short";
    for (int j = 0; j < kDualbarBars; ++j) {
      int distance = abs(dualbarBarBin(tables_, j) - bin);
      int target = dualbarBarTarget(tables_, magnitudes[j]);
      EXPECT_GE(target, lit) << "bar " << j << " outgrows bar " << bar;
      // A tone under the triangle spreads into neighbouring bins, so bars within 8 bins may rise
      // too; beyond that each must rest.
      if (distance > 8) {
        EXPECT_EQ(target, 24) << "bar " << j << " far from bin " << bin;
      }
    }
  }
}

TEST_F(DualbarAnalyzer, BarTargetsFollowTheLevelTable) {
  // 200 is a threshold: just below it the bar rests on 24, and at it the bar starts at row 13.
  // Higher up, the row is 24 less the table index reached: 228 is entry 12 and gives 12, 35000 is
  // entry 24 and gives 0.
  struct { float v; int target; } cases[] = {
      {0, 24}, {199.5f, 24}, {200, 13}, {227.9f, 13}, {228, 12},
      {34999, 1}, {35000, 0}, {1e9f, 0}};
  for (auto& c : cases) {
    EXPECT_EQ(dualbarBarTarget(tables_, c.v), c.target) << "v " << c.v;
  }
  // The left bar is linear, 25 less v / 40 rounded: 480 gives 12 and so row 13, 1000 gives 25 and
  // so row 0. Larger values stay at 0, negative ones and NaN at 25.
  struct { float v; int target; } left[] = {
      // 20 gives 0.5, which rounds to even: still no row.
      {0, 25}, {20, 25}, {21, 24}, {480, 13}, {1000, 0}, {5000, 0}, {-3, 25}, {NAN, 25}};
  for (auto& c : left) EXPECT_EQ(dualbarLeftBarTarget(c.v), c.target) << "v " << c.v;
}

// The DLL's packed real transform stands in for the reference only if no
// bar, peak or left bar ever comes out differently.
TEST_F(DualbarAnalyzer, FastTransformGivesTheReferencesBarsOnALargeCorpus) {
  DualbarFastPlan plan;
  dualbarPlanFast(tables_, &plan);
  std::mt19937 random(8128);
  std::uniform_int_distribution<int> sample(-128, 127), amplitude(1, 127), bin(0, 280);
  // Index 0 follows the reference and index 1 the fast path; each needs its own peaks because a
  // peak depends on the frames before it.
  int peaks[2][kDualbarBars], leftPeaks[2] = {0, 0};
  for (auto& row : peaks) {
    for (int& p : row) p = 23;
  }
  int frames = 0, mismatches = 0;
  double worstError = 0;  // relative to the frame's largest magnitude
  for (int frame = 0; frame < 4000; ++frame, ++frames) {
    int8_t wave[2][kDualbarBands];
    if (frame % 2 == 0) {
      for (auto& row : wave) {
        for (int8_t& s : row) s = int8_t(sample(random) * amplitude(random) / 127);
      }
    } else {  // a tone or two, at any bin, at any level
      // Halved amplitudes are at most 63 each, so their sum fits int8_t, and bins up to 280 take
      // in the last bar's 277.
      int b1 = bin(random), b2 = bin(random), a1 = amplitude(random) / 2, a2 = amplitude(random) / 2;
      for (int i = 0; i < kDualbarBands; ++i) {
        double t = 2 * kPi * (i - 1) / 512.0;
        wave[0][i] = wave[1][i] = int8_t(lrint(a1 * sin(b1 * t) + a2 * cos(b2 * t + 0.3)));
      }
    }
    float reference[kDualbarBars], fast[kDualbarBars], lowReference, lowFast;
    dualbarBarMagnitudes(tables_, wave, reference, &lowReference);
    dualbarBarMagnitudesFast(plan, wave, fast, &lowFast);
    // Starting at 1 keeps the divisions below finite for a silent frame, which two amplitudes of 1
    // produce (1 / 2 is 0).
    float re[kDualbarArray], im[kDualbarArray], largest = 1;
    dualbarFillInput(wave, re, im);
    dualbarTransform(tables_, re, im);
    for (int e = 1; e <= kDualbarPoints; ++e) largest = std::max(largest, hypotf(re[e], im[e]));
    worstError = std::max(worstError, double(fabsf(lowFast - lowReference)) / largest);
    for (int j = 0; j < kDualbarBars; ++j) {
      worstError = std::max(worstError, double(fabsf(fast[j] - reference[j])) / largest);
      int tr = dualbarBarTarget(tables_, reference[j]), tf = dualbarBarTarget(tables_, fast[j]);
      dualbarPeakStep(&peaks[0][j], tr);
      dualbarPeakStep(&peaks[1][j], tf);
      if (tr != tf || peaks[0][j] != peaks[1][j]) {
        // Only the first four mismatches are reported in full; the rest are just counted.
        if (++mismatches < 5) {
          ADD_FAILURE() << "frame " << frame << " bar " << j << ": reference " << reference[j]
                        << " (row " << tr << "), fast " << fast[j] << " (row " << tf << ")";
        }
      }
    }
    int lr = dualbarLeftBarTarget(lowReference), lf = dualbarLeftBarTarget(lowFast);
    dualbarPeakStep(&leftPeaks[0], lr);
    dualbarPeakStep(&leftPeaks[1], lf);
    if (lr != lf || leftPeaks[0] != leftPeaks[1]) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0) << "over " << frames << " frames";
  EXPECT_LT(worstError, 1e-5) << "largest magnitude error, relative to the frame's peak";
}

TEST(DualbarPeak, JumpsUpAndSinksARowPerFrame) {
  int peak = 23;
  dualbarPeakStep(&peak, 4);
  EXPECT_EQ(peak, 4);
  int rows[] = {5, 6, 7};
  for (int expected : rows) {
    dualbarPeakStep(&peak, 24);
    EXPECT_EQ(peak, expected);
  }
  peak = 24;
  dualbarPeakStep(&peak, 24);
  EXPECT_EQ(peak, 24) << "it rests on row 24";
  peak = 10;
  dualbarPeakStep(&peak, 10);
  EXPECT_EQ(peak, 11) << "level with the bar, it still sinks";

  DualbarRows spans[2];
  // The arguments are the peak's row and the bar's row, and row r is drawn at y = r + 5: peak 7
  // puts the marker at 12, target 12 starts the bar at 17, and the resting row 24 is y 29.
  dualbarBarPaint(7, 12, spans);
  EXPECT_EQ(spans[0].first, 5);
  EXPECT_EQ(spans[0].last, 11);   // light above the peak marker (row 12)
  EXPECT_EQ(spans[1].first, 13);
  EXPECT_EQ(spans[1].last, 16);   // light between marker and bar (rows 17..29 dark)
}

}  // namespace
