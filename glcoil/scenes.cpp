#include "scenes.h"

#include <string.h>

namespace glcoil {

void clearWaveSurface(WaveSurface* surface) { memset(surface, 0, sizeof *surface); }

namespace {

// A whole number halved `halvings` times and cut toward zero, as the float
// would be: halving a float is exact, and once below 1 in size it cuts to 0
// whatever rounding the tiny values see.
inline int32_t halvedTowardZero(int32_t value, int halvings) {
  if (halvings >= 31) return 0;
  return value >= 0 ? value >> halvings : -((-value) >> halvings);
}

// Ascending cell numbers, at most one entry per cell.
struct CellList {
  int16_t cell[kWaveCells];
  int count;
};

}  // namespace

// A cell's result depends only on its stored number and on how many
// halvings came between that store and its visit. A pass's halvings are its
// overflows: cell k in pass p+1 has been halved by the overflows of pass p
// after k and those of pass p+1 before k. So a cell whose number did not
// change in pass p, that did not overflow, and whose halving count is the
// same as in pass p, gives the same number again and need not be visited.
// Counted that way, the ~2,000 passes of a constant full-scale wave visit a
// few cells each instead of all 465, with the same result as the literal
// passes (the native tests keep those as the reference).
int updateWaveSurface(WaveSurface* surface, const int8_t* samples) {
  int32_t value[kWaveCells];
  int32_t added[kWaveCells];
  for (int k = 0; k < kWaveCells; ++k) {
    // Cut toward zero, as every later read would cut it.
    value[k] = int32_t(surface->height[1 + k / (kWaveColumns - 2)][1 + k % (kWaveColumns - 2)]);
    added[k] = samples[k] >> 1;
  }
  // Overflows of the pass before the last, of the last and of this one;
  // cells the last pass changed. The first pass visits every cell.
  CellList lists[4];
  CellList* before = &lists[0];
  CellList* last = &lists[1];
  CellList* now = &lists[2];
  CellList* changed = &lists[3];
  CellList changedNow;
  before->count = last->count = 0;
  for (int k = 0; k < kWaveCells; ++k) changed->cell[k] = int16_t(k);
  changed->count = kWaveCells;

  int passes = 0;
  do {
    ++passes;
    now->count = 0;
    changedNow.count = 0;
    int iBefore = 0, iLast = 0, iChanged = 0;
    int k = 0;
    while (k < kWaveCells) {
      while (iBefore < before->count && before->cell[iBefore] < k) ++iBefore;
      while (iLast < last->count && last->cell[iLast] < k) ++iLast;
      while (iChanged < changed->count && changed->cell[iChanged] < k) ++iChanged;
      const bool inBefore = iBefore < before->count && before->cell[iBefore] == k;
      const bool inLast = iLast < last->count && last->cell[iLast] == k;
      const bool inChanged = iChanged < changed->count && changed->cell[iChanged] == k;
      // Halvings seen at k: in the last pass, and in this one.
      const int lastAfter = last->count - iLast - (inLast ? 1 : 0);
      const int beforeAfter = before->count - iBefore - (inBefore ? 1 : 0);
      const int halvings = lastAfter + now->count;
      const int halvingsLastPass = beforeAfter + iLast;
      if (inChanged || inLast || halvings != halvingsLastPass) {
        int32_t n = added[k] + halvedTowardZero(value[k], halvings);
        if (n > 0) --n;
        else if (n < 0) ++n;
        if (n < -128 || n > 128) {
          n >>= 1;
          now->cell[now->count++] = int16_t(k);
        }
        if (n != value[k]) changedNow.cell[changedNow.count++] = int16_t(k);
        value[k] = n;
        ++k;
        continue;
      }
      // Nothing can differ before the next cell that is in a list (the
      // halving counts only change at list members).
      if (inBefore) {
        ++k;
        continue;
      }
      int next = kWaveCells;
      if (iBefore < before->count && before->cell[iBefore] < next) next = before->cell[iBefore];
      if (iLast < last->count && last->cell[iLast] < next) next = last->cell[iLast];
      if (iChanged < changed->count && changed->cell[iChanged] < next) next = changed->cell[iChanged];
      k = next;
    }
    CellList* spare = before;
    before = last;
    last = now;
    now = spare;
    *changed = changedNow;
  } while (last->count > 0);
  // The last pass had no overflow: every cell holds a whole number.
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
