/*
 * Computes the vertices of two animated meshes, a turning field of block columns and a wave
 * landscape, along with the lights that orbit over them. Set-up fills the degree tables, lights
 * and grids; after that, step functions change angles, levels and heights in place. The projection
 * functions return screen copies and leave the grids in world space, which the lighting and the
 * next step need. Lights and block rotation share the degree tables, so those must be built first.
 */
#include "scene.h"

#include <math.h>
#include <string.h>

namespace {

// Degrees to radians as the board's demos did it, with pi taken as 3.14.
const double kRadiansPerDegree = 0.017444444444444446;
// The distance at which a light's share has fallen to nothing.
const double kLightReach = 455.0;

// Drops the fraction towards zero, so -2.7 becomes -2; the value must fit an int32_t.
float truncf0(double v) { return float(int32_t(v)); }

// The orbit position's angle: wrapped once by 359, not by a whole turn, as
// the lights have always been placed.
int orbitDegree(float angle) {
  if (angle > 359) angle -= 359;
  if (angle < 0) angle += 359;
  // The second turn serves angles below -359: -400 becomes -41, then 318.
  if (angle < 0) angle += 359;
  return degreeIndex(angle);
}

void placeLight(LightOrbit& light, const DegreeTables& tables, float centreX, float centreZ) {
  int theta = orbitDegree(light.angle);
  float radius = truncf0(light.radius);
  light.x = centreX + radius * tables.cosine[theta];
  light.z = centreZ + radius * tables.sine[theta];
}

void wrapAngle(float* angle) {
  if (*angle > 359) *angle -= 359;
  if (*angle < 0) *angle += 359;
}

float clampChannel(double v) { return v < 0 ? 0.0f : v > 255 ? 255.0f : float(v); }

}  // namespace

void buildDegreeTables(DegreeTables* tables) {
  for (int d = 0; d < kDegreeTableSize; ++d) {
    tables->cosine[d] = float(cos(d * kRadiansPerDegree));
    tables->sine[d] = float(sin(d * kRadiansPerDegree));
  }
}

// Returns a table index for any angle: 725 gives 5 and -30 gives 330. The table needs at least 360
// entries for this to hold.
int degreeIndex(double angle) {
  // Truncation sends -0.9 to 0, which is why the lower bound is -1.
  if (angle > -1.0 && angle < double(kDegreeTableSize)) return int(angle);
  double turned = fmod(angle, 360.0);  // NaN and infinities stay NaN
  if (turned < 0) turned += 360.0;
  // Written as a negation so that NaN ends at index 0 instead of reaching the cast.
  if (!(turned >= 0.0 && turned < 360.0)) return 0;
  return int(turned);
}

void resetLights(LightOrbit lights[kLightOrbits]) {
  // Light 0 stays all zero: it rests at the orbit centre and adds no colour.
  memset(lights, 0, sizeof(LightOrbit) * kLightOrbits);
  lights[1].r = 255;
  lights[1].radius = 280;
  lights[1].speed = -4;
  lights[1].angle = 15;
  lights[2].g = 255;
  lights[2].radius = 150;
  lights[2].speed = 1;
  lights[2].angle = 35;
  lights[3].b = 255;
  lights[3].radius = 200;
  lights[3].speed = 3;
  lights[3].angle = 85;
}

void placeLights(LightOrbit lights[kLightOrbits], const DegreeTables& tables, float centreX,
                 float centreZ) {
  for (int k = 0; k < kLightOrbits; ++k) placeLight(lights[k], tables, centreX, centreZ);
}

void orbitStep(LightOrbit lights[kLightOrbits], const DegreeTables& tables, float centreX,
               float centreZ) {
  for (int k = 0; k < kLightOrbits; ++k) {
    LightOrbit& light = lights[k];
    light.angle += light.speed;
    // Placed before the wrap on purpose, since placing wraps by 359 and storing by 360: an angle
    // of 361 is placed at degree 2 but stored as 1.
    placeLight(light, tables, centreX, centreZ);
    if (light.angle > 360) light.angle -= 360;
    if (light.angle < 0) light.angle += 360;
  }
}

// Replaces each vertex colour with the sum of the lights, measured in the x-z plane so height
// plays no part. Needs world positions, so light before projecting.
void lightVertices(GrVertex* vertices, int count, const LightOrbit lights[kLightOrbits]) {
  for (int n = 0; n < count; ++n) {
    GrVertex& v = vertices[n];
    float colour[3] = {0, 0, 0};
    for (int k = 0; k < kActiveLights; ++k) {
      const LightOrbit& light = lights[k];
      double dx = double(v.x) - light.x, dz = double(v.z) - light.z;
      double d = sqrt(dx * dx + dz * dz);
      // Without this cap a distant light would subtract colour.
      if (d > kLightReach) d = kLightReach;
      const float source[3] = {light.r, light.g, light.b};
      for (int c = 0; c < 3; ++c) {
        // The share falls linearly: a source of 255 at distance 200 adds 142.9. The fraction is
        // dropped after each light, so two shares of 10.6 make 20, not 21.
        double lit = truncf0(colour[c] + (source[c] / kLightReach) * (kLightReach - d));
        colour[c] = lit > 255 ? 255.0f : float(lit);
      }
    }
    v.r = colour[0];
    v.g = colour[1];
    v.b = colour[2];
  }
}

// ---- block field

const int kColumnTriangles[10][3] = {{1, 2, 3}, {1, 4, 3}, {4, 3, 7}, {4, 8, 7}, {3, 2, 6},
                                     {3, 7, 6}, {2, 1, 5}, {2, 6, 5}, {1, 4, 8}, {1, 5, 8}};

// Turns the point by b about the y axis, then c about z, then a about x, and projects it around
// (320, 240). The order matters, as the turns don't commute.
GrVertex turnAndProject(const GrVertex& world, float a, float b, float c,
                        const DegreeTables& tables) {
  // Only whole degrees count: an angle of 1.5 uses entry 1.
  int ia = degreeIndex(a), ib = degreeIndex(b), ic = degreeIndex(c);
  double x = world.x, y = world.y, z = world.z;
  double x1 = x * tables.cosine[ib] - z * tables.sine[ib];
  double z1 = x * tables.sine[ib] + z * tables.cosine[ib];
  double x2 = x1 * tables.cosine[ic] + y * tables.sine[ic];
  double y2 = y * tables.cosine[ic] - x1 * tables.sine[ic];
  double z3 = z1 * tables.cosine[ia] - y2 * tables.sine[ia];
  double y3 = z1 * tables.sine[ia] + y2 * tables.cosine[ia];
  double tx = truncf0(x2), ty = truncf0(y3), tz = z3 + 350;
  if (tz == 0) tz = 1;

  // Starts from a copy to carry the vertex colours over.
  GrVertex screen = world;
  // Taken before the clamp below, so points behind the eye keep their own depth here.
  screen.oow = float(1.0 / (tz + 510));
  if (tz < -100) tz = -100;  // a point behind the eye goes no further than this
  // With tz at least -100 the span is at least 150, so the divisions can't hit zero or flip sign.
  // At tz = 350 it is 1050, and a tx of 100 lands on x = 353.
  double span = 2 * tz + 350;
  screen.x = truncf0(350 * tx / span + 320);
  screen.y = truncf0(350 * ty / span + 240);
  screen.z = float(tz);
  return screen;
}

void resetBlockGrid(BlockField* field) {
  for (int i = 0; i < kBlockGridSize; ++i) {
    for (int j = 0; j < kBlockGridSize; ++j) {
      GrVertex v = {};
      // Points lie 64 apart and index 5 falls on 0, so the field turns about that point.
      v.x = float(-320 + 64 * i);
      v.z = float(-320 + 64 * j);
      field->grid[i][j] = v;
    }
  }
}

void takeBlockLevels(BlockField* field, const uint8_t left[576], const uint8_t right[576]) {
  // Old levels fall first, by 25 towards zero: 60 becomes 35 and 20 becomes 0. Up levels stay at
  // or above zero, down levels at or below; entry 0 is not used.
  for (int n = 1; n <= kBlockLevels; ++n) {
    int32_t& up = field->upLevels[n];
    int32_t& down = field->downLevels[n];
    if (up > 0) up = up > 25 ? up - 25 : 0;
    if (down < 0) down = down < -25 ? down + 25 : 0;
  }
  for (int n = 1; n <= kBlockLevels; ++n) {
    // Spreads the levels over the samples: level 10 reads sample 28. Beyond 200 levels this would
    // leave the 576 entries.
    int s = int32_t(n * 2.87);
    int32_t p = int32_t(left[s] * 1.7), q = int32_t(right[s] * 1.7);
    // A new level counts only if it beats the fallen one: 100 drops to 75, and a new 60 leaves it
    // there.
    if (p > field->upLevels[n]) field->upLevels[n] = p;
    if (-q < field->downLevels[n]) field->downLevels[n] = -q;
  }
}

void advanceBlockAngles(BlockField* field) {
  field->a += 1.5f;
  field->b += 1.8f;
  field->c += 1.3f;
  wrapAngle(&field->a);
  wrapAngle(&field->b);
  wrapAngle(&field->c);
}

void columnCorners(const BlockField& field, int i, int j, float top,
                   const DegreeTables& tables, GrVertex corners[8]) {
  // Reads the next row and column too, so i and j must stop one short of the grid's last index.
  const GrVertex* base[4] = {&field.grid[i][j], &field.grid[i + 1][j], &field.grid[i + 1][j + 1],
                             &field.grid[i][j + 1]};
  for (int k = 0; k < 4; ++k) {
    GrVertex lifted = *base[k];
    lifted.y = top;
    corners[k] = turnAndProject(lifted, field.a, field.b, field.c, tables);
    GrVertex floor = *base[k];
    floor.y = 0;
    // Corner k + 4 is the foot of corner k. The triangle table counts corners from 1, this array
    // from 0.
    corners[k + 4] = turnAndProject(floor, field.a, field.b, field.c, tables);
  }
}

// ---- wave landscape

void resetWaveGrid(WaveGrid* grid) {
  for (int i = 0; i < kWaveGridSize; ++i) {
    for (int j = 0; j < kWaveGridSize; ++j) {
      GrVertex v = {};
      v.x = float(1280 - 64 * i);
      // Depth shrinks with j and must stay above zero for the division below, which holds up to j
      // = 25.
      v.z = float(900 - 35 * j);
      v.oow = 1.0f / v.z;
      grid->v[i][j] = v;
    }
  }
}

void passWaves(WaveGrid* grid) {
  for (int j = 0; j < kWaveGridSize - 1; ++j) {
    // Rows sink more the further they lie from row 10: row 4 loses 6, so a height of 200 passes on
    // as 174.
    int sink = j < 10 ? 10 - j : j - 10;
    // Runs from the middle outwards so that each column reads its neighbour's old height; the
    // other way, an edge value would cross in a single call.
    for (int i = 10; i >= 1; --i) grid->v[i][j].y = float(0.9 * grid->v[i - 1][j].y - sink);
    // The right half mirrors this, and its fixed bounds take column 20 as the right edge.
    for (int i = 10; i <= 19; ++i) grid->v[i][j].y = float(0.9 * grid->v[i + 1][j].y - sink);
  }
}

void feedWaveEdges(WaveGrid* grid, const int8_t left[576], const int8_t right[576], WaveFeed feed) {
  for (int j = 0; j < kWaveGridSize - 1; ++j) {
    int sample = feed == kFeedConsecutive ? j : 2 * j;
    // Shifts signed samples to heights from 0 to 510.
    int heights[2] = {2 * (left[sample] + 128), 2 * (right[sample] + 128)};
    for (int& h : heights) {
      // Folds low heights upwards, 0 to 128 and 40 to 88, so none ends below 64.
      if (feed == kFeedEveryOtherFolded && h < 64) h = 128 - h;
    }
    grid->v[0][j].y = float(heights[0]);
    grid->v[kWaveGridSize - 1][j].y = float(heights[1]);
  }
}

void colourByHeight(WaveGrid* grid) {
  for (int i = 0; i < kWaveGridSize - 1; ++i) {
    for (int j = 0; j < kWaveGridSize - 1; ++j) {
      GrVertex& v = grid->v[i][j];
      double h = v.y;
      // A height of 100 gives about 100, 71 and 167. Blue is full from 153 up, and sunken points
      // turn black.
      v.r = clampChannel(h);
      v.g = clampChannel(h * 0.5 * 1.4285714285714286);
      v.b = clampChannel(h * 0.5 * 3.3333333333333335);
    }
  }
}

GrVertex projectWaveVertex(const GrVertex& world) {
  GrVertex screen = world;
  // The eye sits at x = 640, y = 240 and x is mirrored: world x 1280 at z = 900 lands on 177. z
  // must not be zero.
  screen.x = truncf0((640.0 - world.x) * 200.0 / world.z + 320);
  screen.y = truncf0((240.0 - world.y) * 200.0 / world.z + 240);
  return screen;
}

// ---- the scene

void setUpScene(VoxScene* scene) {
  resetLights(scene->lights);
  buildDegreeTables(&scene->tables);
  resetWaveGrid(&scene->wave);
  resetBlockGrid(&scene->blocks);
  // Needs the lights and tables from above, and must itself come before the lighting below.
  placeLights(scene->lights, scene->tables, -160, -160);
  // Treats the grid as one flat run of vertices; resetBlockGrid clears the colours, so it has to
  // run earlier.
  lightVertices(&scene->blocks.grid[0][0], kBlockGridSize * kBlockGridSize, scene->lights);
  scene->noDynamic = 0;
  scene->centreX = 640;
  scene->centreZ = 450;
}
