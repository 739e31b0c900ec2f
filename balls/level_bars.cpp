#include "level_bars.h"

#include <limits.h>

namespace balls {

namespace {

template <typename Value>
int oddStepSum(const Value* row) {
  int sum = 0;
  int previous = row[0];
  for (int i = 1; i < kBands; i += 2) {
    int value = row[i];
    sum += value > previous ? value - previous : previous - value;
    previous = value;
  }
  return sum;
}

// One corner of the bar table: which colour components it keeps, whether it
// sits at the top (E) or the foot (A), and the signs of its y and z.
struct Corner {
  bool r, g, b;
  bool atEnd;
  signed char y, z;
};

const Corner kCorners[kBarVertices] = {
    // y = 0.25
    {1, 0, 1, 0, +1, -1}, {0, 1, 1, 0, +1, +1}, {1, 1, 1, 1, +1, +1}, {1, 1, 0, 1, +1, -1},
    // y = -0.25
    {1, 0, 1, 1, -1, -1}, {0, 1, 1, 1, -1, +1}, {1, 1, 1, 0, -1, +1}, {1, 1, 0, 0, -1, -1},
    // z = 0.25
    {1, 0, 1, 1, +1, +1}, {0, 1, 1, 1, -1, +1}, {1, 1, 1, 0, -1, +1}, {1, 1, 0, 0, +1, +1},
    // z = -0.25
    {1, 0, 0, 1, +1, -1}, {0, 0, 1, 1, -1, -1}, {1, 1, 1, 0, -1, -1}, {0, 1, 0, 0, +1, -1},
    // x = A, the foot
    {1, 1, 1, 0, -1, -1}, {1, 0, 0, 0, +1, -1}, {0, 0, 1, 0, +1, +1}, {0, 1, 0, 0, -1, +1},
    // x = E, the top
    {0, 0, 1, 1, -1, +1}, {1, 1, 1, 1, +1, +1}, {0, 1, 0, 1, +1, -1}, {1, 0, 0, 1, -1, -1},
};

const int kKeySteps[2] = {100, 25};  // scalew, scales

}  // namespace

int spectrumSum(const uint8_t row[kBands]) { return oddStepSum(row); }

int waveformSum(const int8_t row[kBands]) {
  return oddStepSum(reinterpret_cast<const uint8_t*>(row));
}

float levelOf(int sum, int scale) {
  // Rounded to a float through memory: the i686 build divides on the x87
  // in 80 bits, and an unrounded 500 / 750 is less than the shown level
  // stored as 0.6666667f, so a steady level would sink a step every other frame.
  volatile float level = (float)sum / (float)(scale < 1 ? 1 : scale);
  return level > kFullLevel ? kFullLevel : level;
}

float fallStep(int fallspeed) { return (float)(fallspeed * 0.001); }

float nextShown(float shown, float level, float step) {
  return level < shown ? shown - step : level;
}

void meterUpdate(Meter& meter, const uint8_t spectrum[kChannels][kBands],
                 const int8_t waveform[kChannels][kBands], const Settings& settings,
                 float step) {
  for (int c = 0; c < kChannels; ++c) {
    float level = settings.vistype != 0 ? levelOf(spectrumSum(spectrum[c]), settings.scales)
                                        : levelOf(waveformSum(waveform[c]), settings.scalew);
    meter.shown[c] = nextShown(meter.shown[c], level, step);
  }
}

float spinAdvance(float angle) {
  angle += kSpinStep;
  return angle > 360.0f ? angle - 360.0f : angle;
}

void ColourCycle::advance() {
  for (int i = 0; i < 3; ++i) {
    if (rising[i]) {
      value[i] += kColourStep;
      if (value[i] >= 1.0f) {
        value[i] = 1.0f;
        rising[i] = false;
      }
    } else {
      value[i] -= kColourStep;
      if (value[i] <= 0.0f) {
        value[i] = 0.0f;
        rising[i] = true;
      }
    }
  }
}

void barQuads(float level, float r, float g, float b, BarVertex out[kBarVertices]) {
  const float end = barEnd(level);
  for (int i = 0; i < kBarVertices; ++i) {
    const Corner& c = kCorners[i];
    out[i] = {c.r ? r : 0.0f, c.g ? g : 0.0f, c.b ? b : 0.0f, c.atEnd ? end : kBarStart,
              c.y * kBarHalfWidth, c.z * kBarHalfWidth};
  }
}

void applyScaleKey(Settings& settings, ScaleKey key) {
  if (settings.vistype != 0 && settings.vistype != 1) return;
  int& scale = settings.vistype == 0 ? settings.scalew : settings.scales;
  const int step = kKeySteps[settings.vistype];
  if (key == ScaleKey::End) {
    scale = scale > INT_MAX - step ? INT_MAX : scale + step;
  } else {
    scale = scale < 1 + step ? 1 : scale - step;
  }
}

void sanitiseScales(Settings& settings) {
  if (settings.scales < 1) settings.scales = 1;
  if (settings.scalew < 1) settings.scalew = 1;
}

namespace {

// One axis of the window: a length of 0 or less takes the first run's, one
// longer than the screen the screen's, pushed back onto it.
void fitAxis(int& start, int& length, int firstRunLength, int screenStart, int screenLength) {
  if (length <= 0) length = firstRunLength;
  if (length > screenLength) {
    length = screenLength;
    if (start > screenStart + screenLength - length) start = screenStart + screenLength - length;
    if (start < screenStart) start = screenStart;
  }
}

}  // namespace

void sanitiseWindow(Settings& settings, const ScreenArea& screen) {
  const Settings firstRun;
  fitAxis(settings.x, settings.w, firstRun.w, screen.left, screen.width);
  fitAxis(settings.y, settings.h, firstRun.h, screen.top, screen.height);
}

double aspectOf(int width, int height) { return (double)width / (double)(height > 0 ? height : 1); }

}  // namespace balls
