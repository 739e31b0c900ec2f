// voxwave's scene arithmetic: degree tables, the orbiting lights, lighting,
// the block-rotating spectrum field and the wave landscape. Everything here
// ends in the screen vertices that guDrawTriangleWithClip takes; the Glide
// calls themselves (clear, draw, swap) are the Win32 shell's.
//
// Platform-free: no windows.h, no Glide library, no allocation. GrVertex is
// only the record layout from glide2x.h.
//
// Units and ranges:
// - Angles are float degrees, looked up as whole degrees (truncated) in
//   tables of 384 entries built with pi taken as 3.14.
// - World vertices use GrVertex with x, y, z in world units; screen vertices
//   have whole-pixel x, y on the 640 x 480 board, r, g, b in 0..255 and oow
//   = 1 / depth for the W-buffer.
#pragma once

#include <stdint.h>

#include "glide2x.h"

// ---- degree tables

enum { kDegreeTableSize = 384 };

struct DegreeTables {
  float cosine[kDegreeTableSize];
  float sine[kDegreeTableSize];
};

// cos and sin of d * 0.017444444444444446 (pi as 3.14) for d = 0..383.
void buildDegreeTables(DegreeTables* tables);

// The table entry for an angle: the angle truncated toward zero. An angle
// outside the table (one that grew without end, went negative, or is not a
// number) is first brought into 0..359 by whole turns, so no lookup ever
// leaves the table.
int degreeIndex(double angle);

// ---- lights

enum { kLightOrbits = 10, kActiveLights = 4 };

struct LightOrbit {
  float angle;    // degrees
  float speed;    // degrees added per orbit step
  float radius;   // world units
  float x, z;     // position; a light's height is never used
  float r, g, b;  // colour 0..255
};

// The table's starting values: 0 black and still, 1 red (280, -4, 15),
// 2 green (150, 1, 35), 3 blue (200, 3, 85), 4..9 all zero.
void resetLights(LightOrbit lights[kLightOrbits]);

// Puts every light on its orbit about (centreX, centreZ) from its current
// angle, without advancing it.
void placeLights(LightOrbit lights[kLightOrbits], const DegreeTables& tables, float centreX,
                 float centreZ);

// One orbit step: each angle advances by its speed, the light is placed, and
// the stored angle is wrapped by one turn.
void orbitStep(LightOrbit lights[kLightOrbits], const DegreeTables& tables, float centreX,
               float centreZ);

// Colours `count` world vertices from lights 0..3: each adds its colour at
// full strength under itself, fading linearly to nothing at 455 units in the
// x-z plane; channels are truncated and capped at 255.
void lightVertices(GrVertex* vertices, int count, const LightOrbit lights[kLightOrbits]);

// ---- block-rotating spectrum (modules 3 and 4)

enum { kBlockGridSize = 11, kBlockCells = 10, kBlockLevels = 100 };

// A world point turned by the angles a, b, c (about x, y and z, each looked
// up as a whole degree) and projected onto the screen. The colour is kept.
GrVertex turnAndProject(const GrVertex& world, float a, float b, float c,
                        const DegreeTables& tables);

// The ten triangles of a column, as corner numbers 1..8.
extern const int kColumnTriangles[10][3];

struct BlockField {
  GrVertex grid[kBlockGridSize][kBlockGridSize];  // [i][j]: x = -320 + 64i, z = -320 + 64j
  int32_t upLevels[kBlockLevels + 1];             // 1..100 used, >= 0
  int32_t downLevels[kBlockLevels + 1];           // 1..100 used, <= 0
  float a, b, c;                                  // turning angles, degrees
};

// The floor grid flat and black; levels and angles are left as they are
// (they live as long as the library).
void resetBlockGrid(BlockField* field);

// Levels fall by 25 toward 0, then take the new spectrum:
// upLevels[n] >= trunc(left[trunc(2.87n)] * 1.7), downLevels[n] <= -(right...).
void takeBlockLevels(BlockField* field, const uint8_t left[576], const uint8_t right[576]);

// A += 1.5, B += 1.8, C += 1.3, each wrapped by 359 when above 359.
void advanceBlockAngles(BlockField* field);

// The eight turned and projected corners of the column on cell (i, j) with
// its top at height `top`: corners[0..3] lifted, [4..7] at height 0.
void columnCorners(const BlockField& field, int i, int j, float top,
                   const DegreeTables& tables, GrVertex corners[8]);

// Hands the 200 columns' 2000 triangles to draw(a, b, c) in drawing order.
template <typename Draw>
void drawBlockField(const BlockField& field, const DegreeTables& tables, Draw draw) {
  GrVertex corners[8];
  for (int j = 0; j < kBlockCells; ++j) {
    for (int i = 0; i < kBlockCells; ++i) {
      int n = (i + 1) * (j + 1);
      const float tops[2] = {float(field.upLevels[n] + 50), float(field.downLevels[n] - 50)};
      for (float top : tops) {
        columnCorners(field, i, j, top, tables, corners);
        for (const auto& t : kColumnTriangles)
          draw(corners[t[0] - 1], corners[t[1] - 1], corners[t[2] - 1]);
      }
    }
  }
}

// ---- wave landscape (modules 0, 1 and 2)

enum { kWaveGridSize = 21 };

enum WaveFeed {
  kFeedEveryOther,        // module 0: samples 0, 2, ..., 38
  kFeedConsecutive,       // module 1: samples 0..19
  kFeedEveryOtherFolded,  // module 2: as module 0, heights below 64 folded up
};

struct WaveGrid {
  GrVertex v[kWaveGridSize][kWaveGridSize];  // [i][j]: x = 1280 - 64i, z = 900 - 35j
};

// Flat and black, oow = 1 / z.
void resetWaveGrid(WaveGrid* grid);

// Every row takes its outer neighbour's heights, times 0.9, sunk by |j - 10|
// (columns 0..19; column 20 never moves).
void passWaves(WaveGrid* grid);

// Edge heights of rows 0 (left channel) and 20 (right channel).
void feedWaveEdges(WaveGrid* grid, const int8_t left[576], const int8_t right[576], WaveFeed feed);

// Module 1's colours: r = h, g = 5h/7, b = 5h/3, each clamped to 0..255,
// for rows and columns 0..19.
void colourByHeight(WaveGrid* grid);

// A grid vertex on the screen: x = trunc((640 - x) * 200 / z + 320),
// y = trunc((240 - y) * 200 / z + 240); colour and oow copied.
GrVertex projectWaveVertex(const GrVertex& world);

// Hands the 800 triangles (D, B, C) and (A, B, C) of every cell to draw.
template <typename Draw>
void drawWaveGrid(const WaveGrid& grid, Draw draw) {
  for (int i = 0; i < kWaveGridSize - 1; ++i) {
    for (int j = 0; j < kWaveGridSize - 1; ++j) {
      GrVertex a = projectWaveVertex(grid.v[i][j]), b = projectWaveVertex(grid.v[i + 1][j]),
               c = projectWaveVertex(grid.v[i][j + 1]),
               d = projectWaveVertex(grid.v[i + 1][j + 1]);
      draw(d, b, c);
      draw(a, b, c);
    }
  }
}

// ---- the whole scene of one library

enum VoxModule {
  kWaveLit = 0,          // "(High Perf, No Timing)"
  kWaveByHeight = 1,     // "(No Lighting, Timed)"
  kWaveLitFolded = 2,    // "(Lighting, Timed)"
  kBlocksMoving = 3,     // "(Hi Perf)"
  kBlocksFrozen = 4,     // "(No Dynamic)"
};

struct VoxScene {
  DegreeTables tables;
  LightOrbit lights[kLightOrbits];
  WaveGrid wave;
  BlockField blocks;
  float centreX, centreZ;  // orbit centre
  int noDynamic;
};

// What init sets up: lights, tables, both grids; the lights placed about
// (-160, -160) and the floor lit once; then the centre (640, 450) and the
// "no dynamic" switch 0. Block levels and angles are kept.
void setUpScene(VoxScene* scene);

// One frame's arithmetic between the clear and the swap, with its triangles
// handed to draw(a, b, c).
template <typename Draw>
void sceneFrame(VoxScene* scene, int module, const uint8_t spectrum[2][576],
                const int8_t waveform[2][576], Draw draw) {
  if (module == kBlocksMoving || module == kBlocksFrozen) {
    if (module == kBlocksFrozen) scene->noDynamic = 1;
    BlockField& f = scene->blocks;
    if (scene->noDynamic != 1) lightVertices(&f.grid[0][0], kBlockGridSize * kBlockGridSize, scene->lights);
    takeBlockLevels(&f, spectrum[0], spectrum[1]);
    if (scene->noDynamic != 1) {
      scene->centreX = -160;
      scene->centreZ = -160;
      orbitStep(scene->lights, scene->tables, scene->centreX, scene->centreZ);
    }
    advanceBlockAngles(&f);
    drawBlockField(f, scene->tables, draw);
    return;
  }
  bool lit = module != kWaveByHeight;
  if (lit) lightVertices(&scene->wave.v[0][0], kWaveGridSize * kWaveGridSize, scene->lights);
  passWaves(&scene->wave);
  feedWaveEdges(&scene->wave, waveform[0], waveform[1],
                module == kWaveLit ? kFeedEveryOther
                : module == kWaveByHeight ? kFeedConsecutive
                                          : kFeedEveryOtherFolded);
  if (!lit) colourByHeight(&scene->wave);
  if (lit) {
    scene->centreX = 640;
    scene->centreZ = 450;
    orbitStep(scene->lights, scene->tables, scene->centreX, scene->centreZ);
  }
  drawWaveGrid(scene->wave, draw);
}
