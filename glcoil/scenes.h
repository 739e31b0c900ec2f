// The arithmetic of glcoil's two scenes, without any drawing: the heaving
// wave surface and the scrolling spectrum landscape, the vertices that GL is
// handed for each, and the rotation angles.
#pragma once

#include <stdint.h>

namespace glcoil {

// ---- the oscilloscope's wave surface ----

enum { kWaveRows = 17, kWaveColumns = 33 };
enum { kWaveCells = (kWaveRows - 2) * (kWaveColumns - 2) };  // 465 interior cells fed by samples
enum { kWaveTriangles = (kWaveRows - 1) * (kWaveColumns - 1) * 2 };
enum { kWaveVertices = kWaveTriangles * 3 };                  // 3072 per frame

// Heights by row a (0..16) and column j (0..32). The outer ring stays 0;
// after every update each interior height is a whole number in -128..128.
struct WaveSurface {
  float height[kWaveRows][kWaveColumns];
};

void clearWaveSurface(WaveSurface* surface);

// One frame's update from the first kWaveCells samples of a channel: cell k
// (row by row, column by column through the interior) adds sample k shifted
// right by one to its height cut toward zero, decays one step toward 0, and
// when that leaves -128..128 the whole surface is halved, the new value
// shifted right by one, and the whole pass is done again after the current
// one ends, until a pass goes through without leaving the range. The result
// is exactly that of the literal passes (on floats, halving every cell at
// each overflow); the halvings are counted instead of carried out, so one
// costs nothing. Returns the number of passes it took.
int updateWaveSurface(WaveSurface* surface, const int8_t* samples);

struct SceneVertex {
  float s, t;        // texture coordinate
  float r, g, b;     // colour, multiplied into the texture
  float x, y, z;     // position
};
// Handed to GL as one interleaved array (texture, colour, position).
static_assert(sizeof(SceneVertex) == 8 * sizeof(float), "SceneVertex is packed");

// Vertex (a, j) of the surface: x = 8j - 124, z = 16a - 124, y the height;
// yellow where flat, red at +-128; the texture spans 255 units.
SceneVertex waveVertex(const WaveSurface& surface, int a, int j);

// The whole surface as kWaveVertices triangle corners: per cell (a, j) the
// triangles (a,j) (a,j+1) (a+1,j) and (a,j+1) (a+1,j+1) (a+1,j).
void buildWaveTriangles(const WaveSurface& surface, SceneVertex* out);

// ---- the spectrum landscape ----

enum { kHistoryRows = 50, kHistoryBands = 50 };
enum { kSpectrumStrips = kHistoryRows - 1 };
enum { kStripVertices = 2 + kHistoryBands * 2 };              // 102 per strip
enum { kSpectrumValuesUsed = kHistoryBands * 4 };             // values 200..575 unused

// Up to 50 rows of 50 band levels (0..100), newest first. Empty until the
// first push, which starts it as 50 rows of zeros; from then on always 50.
struct SpectrumHistory {
  uint8_t level[kHistoryRows][kHistoryBands];
  int newest;      // slot of row 0
  bool created;
};

// The level of band i from spectrum values 4i..4i+3: their sum / 4, and 100
// from a sum of 400 up.
int bandLevel(const uint8_t* spectrum, int band);

// Puts a new row made from the first kSpectrumValuesUsed values at the front
// and drops the oldest, creating the history first if it is empty.
void pushSpectrumRow(SpectrumHistory* history, const uint8_t* spectrum);

// Row `row` (0 = newest) of a history that exists.
const uint8_t* historyRow(const SpectrumHistory& history, int row);

// The blue of band i: rising across the left half, falling across the right
// (0.04 i computed from the single-precision 0.02, mirrored above 1.0).
double bandBlue(int band);

// Strip k (0..48) between rows k and k+1, at depths 100 - 4k and 4 behind:
// a lead-in pair at x = -104 and a pair per band at x = -100 + 4i, the row
// behind darkened to 0.98.
void buildSpectrumStrip(const SpectrumHistory& history, int k, SceneVertex* out);

// ---- rotation ----

// One degree more, and 0 once that goes above 360 (so 359, 360, 0).
void stepAngle(int* degrees);

}  // namespace glcoil
