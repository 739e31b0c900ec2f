#include "scenes.h"

#include <string.h>

namespace glcoil {

void clearWaveSurface(WaveSurface* surface) { memset(surface, 0, sizeof *surface); }

namespace {

// A whole number halved `halvings` times and cut toward zero, as the float
// would be: halving a float is exact, and once below 1 in size it cuts to 0
// whatever rounding the tiny values see.
inline int32_t halvedTowardZero(int32_t value, uint32_t halvings) {
  if (halvings >= 31) return 0;
  return value >= 0 ? value >> halvings : -((-value) >> halvings);
}

}  // namespace

int updateWaveSurface(WaveSurface* surface, const int8_t* samples) {
  // Each cell keeps the whole number it last stored and the count of
  // halvings that had happened when it stored it; its height is that number
  // halved by every halving since. The ring is 0 and halving keeps it 0.
  int32_t value[kWaveCells];
  uint32_t storedAt[kWaveCells];
  int32_t added[kWaveCells];
  for (int k = 0; k < kWaveCells; ++k) {
    const float h = surface->height[1 + k / (kWaveColumns - 2)][1 + k % (kWaveColumns - 2)];
    value[k] = int32_t(h);  // cut toward zero, as every later read cuts it
    storedAt[k] = 0;
    added[k] = samples[k] >> 1;
  }
  uint32_t halvings = 0;
  int passes = 0;
  bool overflowed;
  do {
    overflowed = false;
    ++passes;
    for (int k = 0; k < kWaveCells; ++k) {
      int32_t n = added[k] + halvedTowardZero(value[k], halvings - storedAt[k]);
      if (n > 0) --n;
      else if (n < 0) ++n;
      if (n < -128 || n > 128) {
        ++halvings;
        n >>= 1;
        overflowed = true;
      }
      value[k] = n;
      storedAt[k] = halvings;
    }
  } while (overflowed);
  // The last pass stored every cell after its last halving: all whole numbers.
  for (int k = 0; k < kWaveCells; ++k)
    surface->height[1 + k / (kWaveColumns - 2)][1 + k % (kWaveColumns - 2)] = float(value[k]);
  return passes;
}

SceneVertex waveVertex(const WaveSurface& surface, int a, int j) {
  const float h = surface.height[a][j];
  const float x = float(8 * j - 124), z = float(16 * a - 124);
  const float magnitude = h < 0 ? -h : h;
  return {(x + 124) / 255, (z + 124) / 255, 1.0f, 1.0f - magnitude / 128, 0.0f, x, h, z};
}

void buildWaveTriangles(const WaveSurface& surface, SceneVertex* out) {
  for (int a = 0; a < kWaveRows - 1; ++a) {
    for (int j = 0; j < kWaveColumns - 1; ++j) {
      *out++ = waveVertex(surface, a, j);
      *out++ = waveVertex(surface, a, j + 1);
      *out++ = waveVertex(surface, a + 1, j);
      *out++ = waveVertex(surface, a, j + 1);
      *out++ = waveVertex(surface, a + 1, j + 1);
      *out++ = waveVertex(surface, a + 1, j);
    }
  }
}

int bandLevel(const uint8_t* spectrum, int band) {
  const int sum = spectrum[4 * band] + spectrum[4 * band + 1] + spectrum[4 * band + 2] +
                  spectrum[4 * band + 3];
  return sum >= 400 ? 100 : sum / 4;
}

void pushSpectrumRow(SpectrumHistory* history, const uint8_t* spectrum) {
  if (!history->created) {
    memset(history->level, 0, sizeof history->level);
    history->newest = 0;
    history->created = true;
  }
  // The oldest row's slot takes the new one: a ring, so nothing moves.
  history->newest = (history->newest + kHistoryRows - 1) % kHistoryRows;
  uint8_t* row = history->level[history->newest];
  for (int i = 0; i < kHistoryBands; ++i) row[i] = uint8_t(bandLevel(spectrum, i));
}

const uint8_t* historyRow(const SpectrumHistory& history, int row) {
  return history.level[(history.newest + row) % kHistoryRows];
}

double bandBlue(int band) {
  const double rising = band * 2 * double(0.02f);
  return rising <= 1.0 ? rising : 2.0 - rising;
}

void buildSpectrumStrip(const SpectrumHistory& history, int k, SceneVertex* out) {
  const float z = float(100 - 4 * k);
  const float front = (z - 100) * 0.005f, back = (z - 4 - 100) * 0.005f;
  const uint8_t* nearRow = historyRow(history, k);
  const uint8_t* farRow = historyRow(history, k + 1);
  *out++ = {-0.02f, front, 0.0f, 1.0f, 0.0f, -104.0f, 0.0f, z};
  *out++ = {-0.02f, back, 0.0f, 1.0f, 0.0f, -104.0f, 0.0f, z - 4};
  for (int i = 0; i < kHistoryBands; ++i) {
    const float x = float(-100 + 4 * i);
    const float s = (x + 100) * 0.005f;
    const float blue = float(bandBlue(i));
    const float v = nearRow[i], w = farRow[i];
    *out++ = {s, front, v / 128, 1 - v / 128, blue, x, v, z};
    *out++ = {s, back, 0.98f * (w / 128), 0.98f * (1 - w / 128), 0.98f * blue, x, w, z - 4};
  }
}

void stepAngle(int* degrees) {
  if (++*degrees > 360) *degrees = 0;
}

}  // namespace glcoil
