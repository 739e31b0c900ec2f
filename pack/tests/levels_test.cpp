#include <gtest/gtest.h>

#include "levels.h"

namespace {

constexpr size_t kFourSeconds = 4 * 44100;

const MeterReadings& demo() {
  static const MeterReadings readings = meterReadings(demoBlocks(24 * 40));
  return readings;
}

const MeterReadings& fullScaleSine() {
  static const MeterReadings readings = meterReadings(analyseStereo(sineAtFullScale(kFourSeconds)));
  return readings;
}

// The reference signals read as their physics says: a single tone lights
// one barlight column and little of the summed meters, broad noise the
// other way round, and the mix lands between them.
TEST(SignalLevels, ReferenceSignalsReadAsTheirSpectraSay) {
  const MeterReadings& sine = fullScaleSine();
  const MeterReadings noise = meterReadings(analyseStereo(pinkNoiseAt12dB(kFourSeconds)));
  const MeterReadings mix = meterReadings(analyseStereo(sineOverNoise(kFourSeconds)));
  // A full-scale sine spreads over neighbouring bands, its middle band
  // getting a little under the 255 of a tone wholly inside one band.
  EXPECT_GT(sine.peak[kBandValue] * 255, 190) << sine.peak[kBandValue] * 255;
  EXPECT_LT(sine.peak[kBandValue] * 255, 255) << sine.peak[kBandValue] * 255;
  EXPECT_EQ(sine.typical[kBarlightColumn], 0.0);
  EXPECT_GT(noise.typical[kBarlightColumn], 0.2) << noise.typical[kBarlightColumn];
  for (Meter m : {kConesLevel, kNeedleDeflection, kBallsLevel, kGridboxBass}) {
    EXPECT_GT(noise.typical[m], 2 * sine.typical[m]) << meterName(m);
    EXPECT_GT(mix.typical[m], sine.typical[m]) << meterName(m);
    // Loud noise may pin a meter (needlemeter at its default full scale).
    EXPECT_LE(mix.typical[m], noise.typical[m]) << meterName(m);
  }
  // Steady signals: the median block is nearly the loudest.
  for (int m = 0; m < kMeterCount; ++m)
    EXPECT_LE(sine.peak[m] - sine.typical[m], 0.05) << meterName(static_cast<Meter>(m));
}

TEST(SignalLevels, SameSeedSameNoiseOtherSeedOtherNoise) {
  EXPECT_EQ(pinkNoiseAt12dB(1000, 3), pinkNoiseAt12dB(1000, 3));
  EXPECT_NE(pinkNoiseAt12dB(1000, 3), pinkNoiseAt12dB(1000, 4));
}

// Music drives every meter across its range: the demo's loudest moment
// reaches at least half of each, and its beats (the loudest tenth of the
// blocks, what a snapshot catches) at least 40%.
TEST(SignalLevels, DemoDrivesEveryMeterPastHalfItsRange) {
  for (int m = 0; m < kMeterCount; ++m) {
    EXPECT_GE(demo().peak[m], 0.5) << meterName(static_cast<Meter>(m));
    EXPECT_GE(demo().beat[m], 0.4) << meterName(static_cast<Meter>(m));
  }
}

// Music moves: the demo's quiet blocks read well under its beats.
TEST(SignalLevels, DemoMovesTheMeters) {
  for (Meter m : {kBarlightColumn, kBallsLevel, kGridboxBass})
    EXPECT_LT(demo().typical[m], demo().peak[m] - 0.1) << meterName(m);
}

}  // namespace
