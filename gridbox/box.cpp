/*
 * Turns audio samples and a spin angle into screen vertices and bar rectangles, without drawing
 * anything itself. The cube's path starts with the degree tables, which must be built first; the
 * spectrum gives a depth stretch, the spin gives a table row, and each face is turned, clamped in
 * depth and projected. The room and the waveform ribbons use fixed screen positions instead. All
 * three end in one vertex builder, which scales texture coordinates by oow. Nothing here keeps
 * state between calls: the caller holds the tables, the angle and the vertex arrays.
 */
#include "box.h"

#include <math.h>
#include <string.h>

namespace {

const double kRadiansPerDegree = 0.01745327777777778;  // 3.14159 / 180

// The far rectangle is inset by a sixth of the screen on each side: 640 / 6 = 106.67 and 480 / 6 =
// 80.
const float kInnerLeft = 320.0f / 3.0f, kInnerRight = 1600.0f / 3.0f;
const float kInnerBottom = 80.0f, kInnerTop = 400.0f;

// s and t are plain texels here; texturedVertex multiplies them by oow.
struct RoomCorner {
  float x, y, s, t;
};

// (x, y, s, t) of every quad, in drawing order.
const RoomCorner kRoom[kRoomQuads][4] = {
    {{0, 480, 0, 0}, {kInnerLeft, kInnerTop, 256, 0}, {kInnerLeft, kInnerBottom, 256, 256}, {0, 0, 0, 256}},
    {{kInnerLeft, kInnerTop, 0, 0}, {kInnerRight, kInnerTop, 256, 0},
     {kInnerRight, kInnerBottom, 256, 256}, {kInnerLeft, kInnerBottom, 0, 256}},
    {{kInnerRight, kInnerTop, 0, 0}, {640, 480, 256, 0}, {640, 0, 256, 256}, {kInnerRight, kInnerBottom, 0, 256}},
    {{kInnerLeft, kInnerBottom, 0, 0}, {kInnerRight, kInnerBottom, 256, 0}, {640, 0, 256, 256}, {0, 0, 0, 256}},
    {{0, 480, 0, 0}, {640, 480, 256, 0}, {kInnerRight, kInnerTop, 256, 256}, {kInnerLeft, kInnerTop, 0, 256}},
};

// Exact float comparison works because the table writes these corners as the whole numbers 0, 480
// and 640.
bool isScreenCorner(const RoomCorner& c) {
  return (c.x == 0 || c.x == 640) && (c.y == 0 || c.y == 480);
}

// Every vertex attribute the frame does not use is 0, so vertices compare
// and hash alike from frame to frame.
GrVertex texturedVertex(float x, float y, float z, float ooz, float oow, float s, float t) {
  GrVertex v;
  memset(&v, 0, sizeof v);
  v.x = x;
  v.y = y;
  v.z = z;
  v.ooz = ooz;
  v.a = 255.0f;
  v.oow = oow;
  v.tmuvtx[0].sow = s * oow;
  v.tmuvtx[0].tow = t * oow;
  v.tmuvtx[0].oow = oow;
  return v;
}

const float kCornerS[4] = {0, 256, 256, 0};
const float kCornerT[4] = {0, 0, 256, 256};

}  // namespace

// Seen from outside the cube, the corners of each face run clockwise with y up, which gives a
// visible face the negative signed area that culling keeps. Reversing a row would hide its face
// when it should show.
const CubeCorner kBoxCubeFaces[6][4] = {
    {{-50, 50, -50}, {50, 50, -50}, {50, -50, -50}, {-50, -50, -50}},
    {{-50, 50, 50}, {-50, 50, -50}, {-50, -50, -50}, {-50, -50, 50}},
    {{50, 50, -50}, {50, 50, 50}, {50, -50, 50}, {50, -50, -50}},
    {{50, 50, 50}, {-50, 50, 50}, {-50, -50, 50}, {50, -50, 50}},
    {{-50, 50, 50}, {50, 50, 50}, {50, 50, -50}, {-50, 50, -50}},
    {{-50, -50, -50}, {50, -50, -50}, {50, -50, 50}, {-50, -50, 50}},
};

const int kBoxFaceTriangles[2][3] = {{0, 1, 3}, {1, 2, 3}};

void boxBuildDegreeTables(DegreeTables* tables) {
  for (int d = 0; d < kBoxDegrees; ++d) {
    tables->cosine[d] = (float)cos(d * kRadiansPerDegree);
    tables->sine[d] = (float)sin(d * kRadiansPerDegree);
  }
}

int boxDegreeIndex(int angle) {
  // The remainder takes the sign of the angle, so -1 gives -1 and needs a full turn added to
  // become 359; -360 gives 0 and needs none.
  int index = angle % kBoxDegrees;
  return index < 0 ? index + kBoxDegrees : index;
}

float boxBassLevel(const uint8_t spectrum[2][kBoxBands], int channelCount) {
  if (channelCount > 2) channelCount = 2;  // spectrumData has two rows only
  float raw = 0.0f;
  for (int c = 0; c < channelCount; ++c) {
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += spectrum[c][i] >> 1;
    raw = 0.5f * (float)sum;
  }
  float level = raw * 0.033333335f;
  if (level > 4.0f) level = 4.0f;
  if (level < 0.1f) level = 0.1f;
  return level;
}

// Passing 359 restarts at 0 and drops any excess: 357 gives 360, then 0, but 358 would also give
// 0, not 1. From a multiple of 3 the cycle is 120 calls.
int boxAdvanceSpin(int angle) {
  angle += 3;
  return angle > 359 ? 0 : angle;
}

float boxClampDepth(float z) {
  if (z < 0.0f) {
    // Keeps the projection's divisor, z + 350, at 1 or more: -349.5 would leave 0.5, so it becomes
    // -349.
    if (z + 350.0f < 1.0f) z = -349.0f;
    if (z > -1.0f) z = -1.0f;
  } else if (z < 1.0f) {
    // 0 itself too: its 1 / z would be infinite.
    z = 1.0f;
  }
  return z;
}

void boxTurnFace(const CubeCorner face[4], int spinAngle, float bassLevel,
                 const DegreeTables& tables, GrVertex out[4]) {
  int index = boxDegreeIndex(spinAngle);
  float c = tables.cosine[index], s = tables.sine[index];
  for (int k = 0; k < 4; ++k) {
    float x = face[k].x, y = face[k].y, z = face[k].z;
    // Each turn works on the result of the one before, so the order x, y, z matters. The turn
    // about z leaves depth alone, which is why z2 is already final.
    float y1 = y * c - z * s;
    float z1 = z * c + y * s;
    float x2 = x * c + z1 * s;
    float z2 = z1 * c - x * s;
    float x3 = x2 * c - y1 * s;
    float y3 = x2 * s + y1 * c;
    // Only depth is stretched, after turning, so the bass changes size through perspective alone.
    // Corner (-50, 50, -50) at angle 0 and level 4 gets depth -200 and lands at x = 320 - 640 * 50
    // / 150 = 106.67.
    float depth = boxClampDepth(bassLevel * z2);
    float screenX = 320.0f + 640.0f * x3 / (depth + 350.0f);
    float screenY = 240.0f + 480.0f * y3 / (depth + 350.0f);
    out[k] = texturedVertex(screenX, screenY, depth, 1.0f / depth, 1.0f, kCornerS[k], kCornerT[k]);
  }
}

void boxBuildRoom(GrVertex quads[kRoomQuads][4]) {
  for (int q = 0; q < kRoomQuads; ++q) {
    for (int k = 0; k < 4; ++k) {
      const RoomCorner& c = kRoom[q][k];
      bool near = isScreenCorner(c);
      quads[q][k] = texturedVertex(c.x, c.y, near ? 1.0f : 400.0f, near ? 1.0f : 0.0025f,
                                   near ? 100.0f : 67.5f, c.s, c.t);
    }
  }
}

void boxScopeBars(const int8_t waveform[2][kBoxBands], GrVertex bars[2][kScopeColumns][4]) {
  const float oow = 67.5f;  // the back wall's
  const float columnWidth = (kScopeRight - kScopeLeft) / kScopeColumns;
  const int step = kBoxBands / kScopeColumns;
  for (int c = 0; c < 2; ++c) {
    float centre = kScopeCentre[c];
    for (int i = 0; i < kScopeColumns; ++i) {
      // With a step of 9 the last column reads sample 567, inside the row. Sample 127 reaches
      // 79.375 pixels up and -128 the full 80 down.
      float reach = waveform[c][i * step] * kScopeReach / 128.0f;
      float top = reach > 0 ? centre + reach : centre;
      float bottom = reach > 0 ? centre : centre + reach;
      float left = kScopeLeft + i * columnWidth, right = left + columnWidth;
      float sLeft = 256.0f * i / kScopeColumns, sRight = 256.0f * (i + 1) / kScopeColumns;
      // t runs 0 at the top of the band (centre + reach) to 256 at its bottom.
      float tTop = 128.0f - 128.0f * (top - centre) / kScopeReach;
      float tBottom = 128.0f - 128.0f * (bottom - centre) / kScopeReach;
      GrVertex* v = bars[c][i];
      v[0] = texturedVertex(left, top, 400.0f, 0.0025f, oow, sLeft, tTop);
      v[1] = texturedVertex(right, top, 400.0f, 0.0025f, oow, sRight, tTop);
      v[2] = texturedVertex(right, bottom, 400.0f, 0.0025f, oow, sRight, tBottom);
      v[3] = texturedVertex(left, bottom, 400.0f, 0.0025f, oow, sLeft, tBottom);
    }
  }
}

int boxVuWidth(const int8_t samples[kBoxBands]) {
  // Read as unsigned bytes, samples 0 and -1 lie 255 apart, while -128 and 127 differ by 1.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples);
  int sum = 0;
  for (int j = 1; j < kBoxBands; ++j) {
    int d = (int)bytes[j - 1] - (int)bytes[j];
    sum += d < 0 ? -d : d;
  }
  int width = sum / 288;
  // The cap keeps boxVuBar's rectangles inside the 256-pixel frame; the sum alone could give 575 *
  // 255 / 288 = 509.
  return width > 127 ? 127 : width;
}

VuRect boxVuBar(int channel, int width) {
  // The width is used as given, so the caller must keep it within 0..128. A width of 0 yields an
  // empty rectangle.
  if (channel == 0) return VuRect{128 - width, 0, 128, 32};
  return VuRect{128, 0, 128 + width, 32};
}
