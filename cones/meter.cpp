/*
 * Turns rows of spectrum bytes into drawing levels. Band sums are divided by a width scaled by the
 * amplitude setting, and meterLevelOf maps the quotient to [0, 1] linearly or logarithmically.
 * applyFalloff is a separate step on a new and a previous level; the caller must keep the previous
 * one, as nothing here holds state.
 */
#include "meter.h"

#include <math.h>

namespace {

float clampLevel(float v) {
  // NaN compares false both ways and would survive a plain min/max.
  if (!(v > 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

// Keeps both sumBands ranges in twoBandLevels inside the row's 576 bytes.
int clampSplit(int split) {
  if (split < 0) return 0;
  return split > kMeterBands ? kMeterBands : split;
}

unsigned sumBands(const uint8_t* row, int first, int end) {
  unsigned sum = 0;
  for (int band = first; band < end; ++band) sum += row[band];
  return sum;
}

int rowsToRead(int channelCount) {
  if (channelCount <= 0) return 0;
  return channelCount > 2 ? 2 : channelCount;
}

}  // namespace

int settingInRange(int value, int lo, int hi, int fallback) {
  return value >= lo && value <= hi ? value : fallback;
}

float meterDivisor(int amplitude) {
  float d = (float)(100 - amplitude) * 0.01f * 288.0f;
  // Amplitude 100 gives exactly 0; past 100 the divisor is negative, and meterLevelOf turns the
  // negative quotient into 0.
  return d == 0.0f ? 1.0f : d;
}

float meterLevelOf(float x, int log) {
  if (log == 0) return clampLevel(x * (1.0f / 255.0f));
  // Written negated so that NaN also returns 0 and the logarithm is never negative. An x of 16
  // gives about 0.5 here, against 0.06 linearly.
  if (!(x >= 1.0f)) return 0.0f;
  return clampLevel((float)(::log((double)x) / ::log(255.0)));
}

void meterLevels(const uint8_t spectrum[2][kMeterBands], int channelCount, int amplitude,
                 int log, float levels[2]) {
  float d = meterDivisor(amplitude);
  int rows = rowsToRead(channelCount);
  levels[0] = levels[1] = 0.0f;
  for (int c = 0; c < rows; ++c) {
    levels[c] = meterLevelOf((float)sumBands(spectrum[c], 0, kMeterLowerBands) / d, log);
  }
  if (rows == 1) levels[1] = levels[0];
}

void twoBandLevels(const uint8_t spectrum[2][kMeterBands], int channelCount, int split,
                   int amplitude, int log, float woofer[2], float tweeter[2]) {
  int s = clampSplit(split);
  float f = (float)(100 - amplitude) * 0.01f;
  float lowWidth = f * (float)s;
  float highWidth = f * (float)(kMeterBands - s);
  if (lowWidth == 0.0f) lowWidth = 1.0f;
  if (highWidth == 0.0f) highWidth = 1.0f;
  int rows = rowsToRead(channelCount);
  woofer[0] = woofer[1] = tweeter[0] = tweeter[1] = 0.0f;
  for (int c = 0; c < rows; ++c) {
    float low = (float)sumBands(spectrum[c], 0, s);
    float high = (float)sumBands(spectrum[c], s, kMeterBands);
    // With split 72 and amplitude 50, low is divided by 252 and high by 36.
    woofer[c] = meterLevelOf(low / highWidth, log);
    tweeter[c] = meterLevelOf(high / lowWidth, log);
  }
  if (rows == 1) {
    woofer[1] = woofer[0];
    tweeter[1] = tweeter[0];
  }
}

float applyFalloff(float v, float p, int fallOff) {
  if (v < p) v = p - (float)fallOff * 0.01f;
  // A step past the bottom ends at 0: p 0.05 less 0.10 would be -0.05.
  return clampLevel(v);
}
