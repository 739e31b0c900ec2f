// cones' level arithmetic: the meter level of the lower half of the
// spectrum, the two-band split of "Woofer and Tweeter", the falloff, and the
// ranges that settings read from plugin.ini must keep. Platform-free.
//
// Levels are single-precision floats in [0, 1]. Every function keeps them
// there whatever settings it is handed, so that a value that slipped past the
// range rules (a trackbar end, a hand-edited file) still draws inside the
// pictures and tables.
#pragma once

#include <stdint.h>

enum {
  kMeterBands = 576,
  kMeterLowerBands = 288,   // the meter level reads bands 0..287
  kMeterFullScale = 255,
};

// The settings every module keeps, with their valid ranges.
enum {
  kFallOffMin = 1, kFallOffMax = 24,
  kAmplitudeMin = 1, kAmplitudeMax = 99, kAmplitudeDefault = 50,
  kLogDefault = 1,
  kSplitMin = 2, kSplitMax = 574, kSplitDefault = 72,
  kColourFadeMin = 0, kColourFadeMax = 3,
  kColourSchemes = 4,
};

// `value` when lo <= value <= hi, else `fallback`.
int settingInRange(int value, int lo, int hi, int fallback);

// The divisor of the 288-band sum: (100 - amplitude) x 0.01 x 288 in single
// precision, 1 where that is 0. Amplitude 50 gives 144, so a mean band value
// m reads as 2m.
float meterDivisor(int amplitude);

// A gain-scaled sum x as a level: x / 255 when `log` is 0, else ln x / ln 255
// for x >= 1 and 0 below; clamped to [0, 1].
float meterLevelOf(float x, int log);

// The meter level of each side window: channel 0 feeds levels[0], channel 1
// levels[1]. With channelCount 1 both show channel 0; with 0 (or less) both
// are 0; more than 2 counts as 2.
void meterLevels(const uint8_t spectrum[2][kMeterBands], int channelCount, int amplitude,
                 int log, float levels[2]);

// "Woofer and Tweeter": the low band is bands 0..split-1, the high band
// split..575. Each band's sum is divided by the other band's width times
// (100 - amplitude) x 0.01 (1 where that is 0), then made a level as above.
// A split outside 0..576 is taken as its nearer end.
void twoBandLevels(const uint8_t spectrum[2][kMeterBands], int channelCount, int split,
                   int amplitude, int log, float woofer[2], float tweeter[2]);

// A new level v against the previous p: a fall is limited to fallOff
// hundredths per frame; the result is clamped to [0, 1].
float applyFalloff(float v, float p, int fallOff);
