#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "analysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One second of interleaved PCM; each channel given as a function of time
// returning a fraction of full scale.
std::vector<int16_t> makePcm(int rate, int channels, const std::function<double(double)>& left,
                             const std::function<double(double)>& right = nullptr, int frames = 0) {
  // Zero frames stands for one second, which is as many frames as the rate.
  if (frames == 0) frames = rate;
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Fractions within -1..1 map to -32767..32767, so the cast fits; the signal functions have to
    // stay in that range.
    pcm[static_cast<size_t>(i) * channels] = static_cast<int16_t>(std::lround(32767 * left(t)));
    // The right function is called only for stereo. Its default is empty, and calling an empty
    // std::function throws, so stereo callers must pass one.
    if (channels == 2) pcm[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(std::lround(32767 * right(t)));
  }
  return pcm;
}

std::function<double(double)> sine(double hz, double amplitude) {
  // Captures by value, because the returned function outlives the parameters.
  return [=](double t) { return amplitude * std::sin(2 * kPi * hz * t); };
}

// Starts the block at the middle frame, so there is signal on both sides of it and the ends of the
// data are as far away as they can be.
AnalysisBlock analyzeMiddle(int rate, int channels, const std::vector<int16_t>& pcm) {
  Analyzer analyzer(rate);
  AnalysisBlock block;
  // The vector counts samples, while analyze takes frames: 88200 stereo samples are 44100 frames.
  const int64_t frames = static_cast<int64_t>(pcm.size()) / channels;
  analyzer.analyze(pcm.data(), frames, channels, frames / 2, block);
  return block;
}

// Returns an index counted from the start of the row, even when the search begins at a later band.
// The first of equal maxima wins, so an empty row gives from itself.
int peakBand(const uint8_t* row, int from = 0) {
  return static_cast<int>(std::max_element(row + from, row + kAnalysisBands) - row);
}

struct TwoSines {
  int rate;
  double leftHz, rightHz;
  int leftBand, rightBand;  // hz / (min(rate / 2, 22050) / 576), worked out by hand
};

// GoogleTest finds this by argument type and uses it to describe a failing parameter.
void PrintTo(const TwoSines& c, std::ostream* os) {
  *os << c.rate << " Hz: " << c.leftHz << " Hz left, " << c.rightHz << " Hz right";
}

class TwoSinesTest : public ::testing::TestWithParam<TwoSines> {};

TEST_P(TwoSinesTest, EachRowPeaksAtItsOwnSine) {
  const TwoSines& c = GetParam();
  const AnalysisBlock block =
      analyzeMiddle(c.rate, 2, makePcm(c.rate, 2, sine(c.leftHz, 0.5), sine(c.rightHz, 0.5)));
  // One band of slack covers tones near a band edge: 8000 Hz at a rate of 22050 is 417.98 bands
  // up, listed as 417 but almost in 418.
  EXPECT_NEAR(peakBand(block.spectrum[0]), c.leftBand, 1);
  EXPECT_NEAR(peakBand(block.spectrum[1]), c.rightBand, 1);
  // The channels share one transform: neither may leak into the other.
  EXPECT_LE(block.spectrum[1][c.leftBand], block.spectrum[0][c.leftBand] / 8);
  EXPECT_LE(block.spectrum[0][c.rightBand], block.spectrum[1][c.rightBand] / 8);
}

INSTANTIATE_TEST_SUITE_P(Rates, TwoSinesTest,
                         ::testing::Values(TwoSines{44100, 440, 3000, 11, 78},      // 38.28 Hz a band
                                           TwoSines{48000, 1000, 15000, 26, 391},   // top stays 22050 Hz
                                           TwoSines{96000, 5000, 20000, 130, 522},
                                           TwoSines{22050, 100, 8000, 5, 417},      // 19.14 Hz a band
                                           TwoSines{8000, 300, 3400, 43, 489}));    // 6.94 Hz a band

// Stereo rows must match what each channel gives on its own, band for band.
TEST(Analyzer, StereoRowsMatchMonoAnalysis) {
  const auto left = [](double t) { return 0.4 * std::sin(2 * kPi * 220 * t) + 0.2 * std::sin(2 * kPi * 5000 * t); };
  const auto right = [](double t) { return 0.3 * std::sin(2 * kPi * 90 * t) + 0.1 * std::sin(2 * kPi * 12000 * t); };
  const AnalysisBlock both = analyzeMiddle(44100, 2, makePcm(44100, 2, left, right));
  const AnalysisBlock leftOnly = analyzeMiddle(44100, 1, makePcm(44100, 1, left));
  // Mono input lands in row 0, so the right channel on its own is compared from row 0 below.
  const AnalysisBlock rightOnly = analyzeMiddle(44100, 1, makePcm(44100, 1, right));
  for (int band = 0; band < kAnalysisBands; ++band) {
    // The spectrum may differ by one step from rounding, since stereo goes through a shared
    // transform. The waveform below is only a scaled sample, so it must match exactly.
    EXPECT_NEAR(both.spectrum[0][band], leftOnly.spectrum[0][band], 1) << band;
    EXPECT_NEAR(both.spectrum[1][band], rightOnly.spectrum[0][band], 1) << band;
  }
  for (int i = 0; i < kAnalysisBands; ++i) {
    EXPECT_EQ(both.waveform[0][i], leftOnly.waveform[0][i]);
    EXPECT_EQ(both.waveform[1][i], rightOnly.waveform[0][i]);
  }
}

TEST(Analyzer, MonoLeavesRowOneZero) {
  const AnalysisBlock block = analyzeMiddle(44100, 1, makePcm(44100, 1, sine(1000, 0.9)));
  // Shows that the analysis produced something, so the zeros in row 1 are not just an empty block.
  EXPECT_GT(*std::max_element(block.spectrum[0], block.spectrum[0] + kAnalysisBands), 0);
  for (int i = 0; i < kAnalysisBands; ++i) {
    EXPECT_EQ(block.spectrum[1][i], 0);
    EXPECT_EQ(block.waveform[1][i], 0);
  }
}

// Silence in the data and silence past either end of it both give zeros.
TEST(Analyzer, SilenceGivesAllZero) {
  Analyzer analyzer(44100);
  const std::vector<int16_t> zeros(2 * 44100, 0);
  const std::vector<int16_t> loud = makePcm(44100, 2, sine(500, 0.9), sine(700, 0.9));
  struct Case {
    const std::vector<int16_t>* pcm;
    // The frame where the block starts. The last two cases lie far enough outside the 44100 frames
    // of loud data that the analysis window must miss it as well: -5000 puts the block itself at
    // -5000..-4425.
    int64_t start;
  } cases[] = {{&zeros, 10000}, {&loud, 44100 + 2048}, {&loud, -5000}};
  for (const Case& c : cases) {
    AnalysisBlock block;
    // Fills the block with a non-zero pattern, so a byte that analyze leaves unwritten fails the
    // checks.
    memset(&block, 0x55, sizeof block);
    analyzer.analyze(c.pcm->data(), 44100, 2, c.start, block);
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < kAnalysisBands; ++i) {
        ASSERT_EQ(block.spectrum[row][i], 0) << "start " << c.start << " row " << row << " band " << i;
        ASSERT_EQ(block.waveform[row][i], 0) << "start " << c.start << " row " << row << " sample " << i;
      }
  }
}

// A DC offset is not sound: it must not light the lowest band.
TEST(Analyzer, ConstantOffsetGivesEmptySpectrum) {
  const AnalysisBlock block = analyzeMiddle(44100, 1, makePcm(44100, 1, [](double) { return 0.25; }));
  EXPECT_EQ(*std::max_element(block.spectrum[0], block.spectrum[0] + kAnalysisBands), 0);
  // Also proves that the offset reached the analyzer, so the empty spectrum does not come from
  // empty input.
  EXPECT_EQ(block.waveform[0][0], 32);  // 0.25 * 32767 rounds to 8192
}

// Flooring and truncation differ below zero: -255 / 256 truncates to 0 but floors to -1, and -257
// floors to -2.
TEST(Analyzer, WaveformIsSampleFlooredBy256) {
  const int16_t samples[] = {-32768, -257, -256, -255, -1, 0, 255, 256, 511, 32767};
  const int8_t expected[] = {-128, -2, -1, -1, -1, 0, 0, 1, 1, 127};
  std::vector<int16_t> pcm(2 * 2 * kAnalysisBands, 0);
  for (size_t i = 0; i < sizeof samples / sizeof samples[0]; ++i) {
    pcm[2 * (100 + i)] = samples[i];
    // -1 - s stays within int16_t even for -32768, which becomes 32767. Flooring keeps the mirror:
    // 255 gives 0, and its image -256 gives -1 = -1 - 0.
    pcm[2 * (100 + i) + 1] = static_cast<int16_t>(-1 - samples[i]);  // mirror image
  }
  Analyzer analyzer(44100);
  AnalysisBlock block;
  analyzer.analyze(pcm.data(), 2 * kAnalysisBands, 2, 100, block);
  for (size_t i = 0; i < sizeof samples / sizeof samples[0]; ++i) {
    EXPECT_EQ(block.waveform[0][i], expected[i]) << samples[i];
    EXPECT_EQ(block.waveform[1][i], -1 - expected[i]) << samples[i];
  }
}

// The waveform is the 576 frames from the block start, and zeros past the end.
TEST(Analyzer, WaveformStartsAtTheBlockAndPadsPastTheEnd) {
  const int frames = 3000;
  std::vector<int16_t> pcm(frames);
  // A ramp of whole multiples of 256 from -100 to 99, so each waveform value is exact and a start
  // that is off by one frame shows.
  for (int f = 0; f < frames; ++f) pcm[f] = static_cast<int16_t>((f % 200 - 100) * 256);
  Analyzer analyzer(44100);
  AnalysisBlock block;
  // The first 300 samples of the block lie inside the data and the other 276 past its end.
  const int start = frames - 300;
  analyzer.analyze(pcm.data(), frames, 1, start, block);
  for (int i = 0; i < kAnalysisBands; ++i) {
    const int expected = start + i < frames ? (start + i) % 200 - 100 : 0;
    ASSERT_EQ(block.waveform[0][i], expected) << i;
  }
}

TEST(Analyzer, FullScaleSineReachesWaveformEnds) {
  // 441 Hz has a period of exactly 100 frames at 44100 Hz, so samples fall right on the crests and
  // the block covers more than five periods.
  const AnalysisBlock block = analyzeMiddle(44100, 1, makePcm(44100, 1, sine(441, 1.0)));
  const auto range = std::minmax_element(block.waveform[0], block.waveform[0] + kAnalysisBands);
  EXPECT_GE(*range.second, 126);
  EXPECT_LE(*range.first, -126);
}

TEST(Analyzer, NoiseFillsEveryBand) {
  uint32_t state = 12345;
  const auto noise = [&state](double) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 8388608.0 - 1.0;  // uniform -1..1
  };
  const AnalysisBlock block = analyzeMiddle(44100, 1, makePcm(44100, 1, noise));
  const uint8_t* row = block.spectrum[0];
  // Flat noise is flat across the bands: every one lit, none standing out.
  for (int band = 1; band < kAnalysisBands; ++band) {
    EXPECT_GE(row[band], 13) << band;
    EXPECT_LE(row[band], 96) << band;
  }
  double lowHalf = 0, highHalf = 0;
  for (int band = 0; band < kAnalysisBands / 2; ++band) lowHalf += row[band];
  for (int band = kAnalysisBands / 2; band < kAnalysisBands; ++band) highHalf += row[band];
  EXPECT_NEAR(lowHalf / highHalf, 1.0, 0.1);
}

// How the plug-ins read the bands: barlight adds 14 bands of both channels
// and lights one of its 20 segments per 30.
int columnLevel(const AnalysisBlock& block, int firstBand) {
  int sum = 0;
  for (int band = firstBand; band < firstBand + 14; ++band) sum += block.spectrum[0][band] + block.spectrum[1][band];
  return sum / 30;
}

// Limits for the level of band 1. The rows rule out a linear scale: with at most 100 at amplitude
// 1.0, such a scale would give at most 1 at 0.01, where at least 2 is required.
struct Loudness {
  double amplitude;
  int minPeak, maxPeak;
};

void PrintTo(const Loudness& c, std::ostream* os) { *os << "amplitude " << c.amplitude; }

class BassCalibrationTest : public ::testing::TestWithParam<Loudness> {};

TEST_P(BassCalibrationTest, SixtyHertzLightsOnlyTheLowBands) {
  const Loudness& c = GetParam();
  const AnalysisBlock block = analyzeMiddle(
      44100, 2, makePcm(44100, 2, sine(60, c.amplitude), sine(60, c.amplitude)));
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(peakBand(block.spectrum[row]), 1);  // 38..77 Hz
    EXPECT_GE(block.spectrum[row][1], c.minPeak);
    EXPECT_LE(block.spectrum[row][1], c.maxPeak);
    // The window's leakage, far from the tone, stays at the lowest step.
    EXPECT_LE(*std::max_element(block.spectrum[row] + 16, block.spectrum[row] + kAnalysisBands), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BassCalibrationTest,
                         ::testing::Values(Loudness{1.0, 191, 255},   // 0 dBFS
                                           Loudness{0.5, 48, 191},    // a loud bass drum
                                           Loudness{0.1, 48, 96},     // -20 dB
                                           Loudness{0.01, 6, 32}));   // a quiet passage

TEST(Analyzer, LoudChordFillsTheFirstColumns) {
  // C major (C4 E4 G4 C5), six harmonics each, peaking near -6 dBFS.
  const double notes[] = {261.63, 329.63, 392.0, 523.25};
  const auto chord = [&notes](double t) {
    double v = 0;
    for (double hz : notes)
      for (int h = 1; h <= 6; ++h) v += 0.125 / h * std::sin(2 * kPi * hz * h * t);
    return v;
  };
  const AnalysisBlock block = analyzeMiddle(44100, 2, makePcm(44100, 2, chord, chord));
  // Bands 8..21 hold 306..842 Hz, the chord's fundamentals: a column past
  // its 20 segments, as a loud chord lights it; its harmonics light the next.
  EXPECT_GE(columnLevel(block, 8), 32);
  EXPECT_LT(columnLevel(block, 8), 64);
  EXPECT_GE(columnLevel(block, 22), 12);
  // Nothing above the sixth harmonic of C5 (3.1 kHz, band 82) but leakage.
  EXPECT_EQ(columnLevel(block, 120), 0);
  EXPECT_LE(*std::max_element(block.spectrum[0] + 120, block.spectrum[0] + kAnalysisBands), 3);
}

}  // namespace
