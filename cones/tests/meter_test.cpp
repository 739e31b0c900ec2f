// The level arithmetic against the worked numbers: gain, linear and
// logarithmic methods, channel counts, the two-band split and the falloff.
#include "meter.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

// Drives the level functions with made-up spectra and single values, and compares the floats they
// return with worked results. A Spectrum starts silent and its fill calls chain, so a case sets
// just the bands it cares about. The tests follow the path of a frame: the divisor, one level from
// a scaled sum, both channels, the two-band split, and last the falloff between frames. Results
// are compared within a small tolerance, except where an exact 0 is required.
struct Spectrum {
  uint8_t rows[2][kMeterBands];
  Spectrum() { memset(rows, 0, sizeof rows); }
  // Every band of `channel` in [first, end) set to `value`.
  Spectrum& fill(int channel, int first, int end, int value) {
    // `end` is exclusive, so an empty range, such as the lower part at split 0, writes nothing.
    // There is no bounds check: callers must keep the range within kMeterBands.
    for (int b = first; b < end; ++b) rows[channel][b] = (uint8_t)value;
    return *this;
  }
};

TEST(SettingRange, KeepsInsideAndReplacesOutside) {
  // Both limits are allowed values. A value outside is replaced by the fallback and not moved to
  // the nearer limit: 25 in 1..24 gives 9, not 24.
  struct Case { int value, lo, hi, fallback, expected; } cases[] = {
      {1, 1, 24, 9, 1},    {24, 1, 24, 9, 24},   {0, 1, 24, 9, 9},       {25, 1, 24, 9, 9},
      {-5, 1, 99, 50, 50}, {100, 1, 99, 50, 50}, {1000000, 1, 24, 6, 6}, {72, 2, 574, 72, 72},
      {575, 2, 574, 72, 72}, {-1, 0, 3, 0, 0},   {4, 0, 3, 0, 0},        {3, 0, 3, 0, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settingInRange(c.value, c.lo, c.hi, c.fallback), c.expected)
        << c.value << " in " << c.lo << ".." << c.hi;
  }
}

TEST(MeterDivisor, IsTheGainOnThe288BandSum) {
  // The divisor is 288 * (100 - amplitude) / 100, so 50 gives 144 and -50 gives 432. Amplitude 100
  // would give 0 and a division by zero, hence the 1.
  struct Case { int amplitude; float expected; } cases[] = {
      {50, 144.0f}, {1, 285.12f}, {99, 2.88f}, {0, 288.0f},
      {100, 1.0f},  // zero becomes one: the level is the plain sum
      {-50, 432.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(meterDivisor(c.amplitude), c.expected, 1e-3) << "amplitude " << c.amplitude;
  }
}

TEST(MeterLevelOf, LinearAndLogarithmicMethods) {
  // Linear is x / 255, logarithmic is log(x) / log(255), both held to 0..1. Below 1 the logarithm
  // would be negative, so 0.99 must give 0, and the square root of 255 lies exactly halfway.
  struct Case { float x; int log; float expected; } cases[] = {
      {0.0f, 0, 0.0f},     {127.5f, 0, 0.5f},     {255.0f, 0, 1.0f},   {510.0f, 0, 1.0f},
      {0.0f, 1, 0.0f},     {0.99f, 1, 0.0f},      {1.0f, 1, 0.0f},     {255.0f, 1, 1.0f},
      {15.9687f, 1, 0.5f},  // sqrt(255)
      {1e9f, 1, 1.0f},     {-3.0f, 0, 0.0f},      {-3.0f, 1, 0.0f},
      {15.9687f, 7, 0.5f},  // any non-zero Log is logarithmic
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(meterLevelOf(c.x, c.log), c.expected, 1e-4) << "x " << c.x << " log " << c.log;
  }
  // NaN fails every ordinary comparison and can slip through a simple clamp, so an exact 0 is
  // demanded for both methods.
  EXPECT_EQ(meterLevelOf(NAN, 0), 0.0f);
  EXPECT_EQ(meterLevelOf(NAN, 1), 0.0f);
}

TEST(MeterLevels, MeanOfTheLowerHalfTimesTheGain) {
  // The level comes from the band sum over the divisor: mean 51 at amplitude 50 is 51 * 288 / 144
  // = 102, and 102 / 255 = 0.4. With amplitude 100 a mean of 1 already sums to 288 and clamps to
  // 1. Amplitude 150 makes the divisor -144, and the negative result ends at 0.
  struct Case {
    const char* what;
    int left, right;      // mean value of bands 0..287 per channel
    int upper;            // value of bands 288..575 (never counted)
    int channels, amplitude, log;
    float expected[2];
  } cases[] = {
      {"silence, log", 0, 0, 0, 2, 50, 1, {0.0f, 0.0f}},
      {"full scale, linear: 2 x 255 / 255 clamps", 255, 255, 0, 2, 50, 0, {1.0f, 1.0f}},
      {"mean 51 at gain 2, linear", 51, 0, 0, 2, 50, 0, {0.4f, 0.0f}},
      {"the upper half does not count", 0, 0, 255, 2, 50, 0, {0.0f, 0.0f}},
      {"amplitude 1: gain 1.01", 100, 200, 0, 2, 1, 0, {100 * 288 / 285.12f / 255, 200 * 288 / 285.12f / 255}},
      {"amplitude 99: gain 100", 1, 2, 0, 2, 99, 0, {100.0f / 255, 200.0f / 255}},
      {"amplitude 100: plain sum", 1, 0, 0, 2, 100, 0, {1.0f, 0.0f}},
      {"one channel: both show the first", 51, 255, 0, 1, 50, 0, {0.4f, 0.4f}},
      {"no channel: both 0", 255, 255, 0, 0, 50, 0, {0.0f, 0.0f}},
      {"negative channel count", 255, 255, 0, -3, 50, 0, {0.0f, 0.0f}},
      {"three channels read as two", 51, 102, 0, 3, 50, 0, {0.4f, 0.8f}},
      {"log of mean 8 at gain 2", 8, 0, 0, 2, 50, 1, {(float)(log(16.0) / log(255.0)), 0.0f}},
      {"amplitude past 100: the gain turns negative, level 0", 255, 255, 0, 2, 150, 0, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    Spectrum s;
    s.fill(0, 0, kMeterLowerBands, c.left).fill(1, 0, kMeterLowerBands, c.right);
    s.fill(0, kMeterLowerBands, kMeterBands, c.upper).fill(1, kMeterLowerBands, kMeterBands, c.upper);
    // No valid level is -1, so an element that meterLevels fails to write shows up as a mismatch.
    float levels[2] = {-1, -1};
    meterLevels(s.rows, c.channels, c.amplitude, c.log, levels);
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_NEAR(levels[ch], c.expected[ch], 1e-4) << c.what << ", channel " << ch;
    }
  }
}

TEST(TwoBandLevels, EachBandsSumOverTheOtherBandsWidth) {
  // At split 72 the woofer sum 72m is divided by half the other width, 504 / 2 = 252, which is
  // 2m/7; the tweeter sum 504m is divided by 72 / 2 = 36, which is 14m. For m = 14 that makes 4
  // and 196 before the division by 255. A divisor of 0, from an empty opposite band or amplitude
  // 100, becomes 1.
  struct Case {
    const char* what;
    int low, high;        // value of every band below and from the split, channel 0
    int split, channels, amplitude, log;
    float woofer, tweeter;
  } cases[] = {
      // Equal means m: woofer 2m/7/255, tweeter 14m/255 at the default split.
      {"default split, m = 70", 70, 70, 72, 2, 50, 0, 2 * 70 / 7.0f / 255, 1.0f},
      {"default split, m = 14", 14, 14, 72, 2, 50, 0, 2 * 14 / 7.0f / 255, 14 * 14 / 255.0f},
      {"split 0: empty woofer, tweeter the plain sum", 0, 1, 0, 2, 50, 0, 0.0f, 1.0f},
      {"split 576: empty tweeter, woofer the plain sum", 1, 0, 576, 2, 50, 0, 1.0f, 0.0f},
      {"split past the end counts as 576", 1, 0, 9999, 2, 50, 0, 1.0f, 0.0f},
      {"negative split counts as 0", 0, 1, -4, 2, 50, 0, 0.0f, 1.0f},
      {"silence, log", 0, 0, 72, 2, 50, 1, 0.0f, 0.0f},
      {"amplitude 100: both widths 0 become 1", 0, 1, 288, 2, 100, 0, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Spectrum s;
    // Limits the split for filling only, since 9999 would write past the row. The call below still
    // gets the raw value, so the function has to do its own limiting.
    int split = c.split < 0 ? 0 : c.split > kMeterBands ? kMeterBands : c.split;
    s.fill(0, 0, split, c.low).fill(0, split, kMeterBands, c.high);
    float woofer[2] = {-1, -1}, tweeter[2] = {-1, -1};
    twoBandLevels(s.rows, c.channels, c.split, c.amplitude, c.log, woofer, tweeter);
    EXPECT_NEAR(woofer[0], c.woofer, 1e-4) << c.what;
    EXPECT_NEAR(tweeter[0], c.tweeter, 1e-4) << c.what;
    EXPECT_EQ(woofer[1], 0.0f) << c.what << ": the silent second channel";
    EXPECT_EQ(tweeter[1], 0.0f) << c.what << ": the silent second channel";
  }
}

TEST(TwoBandLevels, ChannelCountDecidesTheRows) {
  Spectrum s;
  s.fill(0, 0, kMeterBands, 14).fill(1, 0, kMeterBands, 7);
  // The second row holds 7, half of the first, so two channels give 2 and 98 there. With one
  // channel the first row must serve both sides and the 7s must not show.
  struct Case { int channels; float woofer[2], tweeter[2]; } cases[] = {
      {2, {4 / 255.0f, 2 / 255.0f}, {196 / 255.0f, 98 / 255.0f}},
      {1, {4 / 255.0f, 4 / 255.0f}, {196 / 255.0f, 196 / 255.0f}},
      {0, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    float woofer[2], tweeter[2];
    twoBandLevels(s.rows, c.channels, 72, 50, 0, woofer, tweeter);
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_NEAR(woofer[ch], c.woofer[ch], 1e-4) << c.channels << " channel(s), row " << ch;
      EXPECT_NEAR(tweeter[ch], c.tweeter[ch], 1e-4) << c.channels << " channel(s), row " << ch;
    }
  }
}

TEST(Falloff, RisesAtOnceAndFallsByFallOffHundredths) {
  // `v` is the new level and `p` the one shown last. A drop ignores how far `v` lies below: from
  // 0.5 towards 0.45 it shows 0.41, and the next frame at 0.45 counts as a rise and returns there
  // at once.
  struct Case { float v, p; int fallOff; float expected; } cases[] = {
      {0.8f, 0.2f, 9, 0.8f},     // a rise shows at once
      {0.5f, 0.5f, 9, 0.5f},
      {0.0f, 1.0f, 9, 0.91f},
      {0.0f, 0.05f, 9, 0.0f},    // never below 0
      {0.0f, 1.0f, 0, 1.0f},     // FallOff 0 holds the peak
      {0.0f, 1.0f, 25, 0.75f},
      {0.0f, 1.0f, 1000000, 0.0f},  // a huge FallOff empties at once
      {0.0f, 0.5f, -30, 0.8f},      // a negative one climbs, but
      {0.0f, 0.9f, -30, 1.0f},      // never past full scale
      {0.45f, 0.5f, 9, 0.41f},   // the fall is always FallOff, even below the new level
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(applyFalloff(c.v, c.p, c.fallOff), c.expected, 1e-5)
        << "v " << c.v << " p " << c.p << " FallOff " << c.fallOff;
  }
}

TEST(Falloff, AFullScaleDropTakesTwelveFramesAtNine) {
  float level = 1.0f;
  int frames = 0;
  // The limit of 100 ends the loop even if the level never reaches 0.
  while (level > 0.0f && frames < 100) {
    level = applyFalloff(0.0f, level, 9);
    ++frames;
    if (frames == 11) {
      EXPECT_NEAR(level, 0.01f, 1e-5) << "1.0 - 11 x 0.09";
    }
  }
  // The twelfth step would go from 0.01 to -0.08, so reaching exactly 0 depends on the clamp.
  EXPECT_EQ(frames, 12);
}

}  // namespace
