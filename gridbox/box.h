// gridbox's arithmetic: the degree tables, the bass level, the tumbling cube
// and its projection, the room's five quads, the oscilloscope's ribbons and
// the VU bars. Platform-free: no windows.h; the vertices are Glide's 60-byte
// screen vertex, so the DLL hands them to glide2x.dll as they are.
//
// Screen coordinates are those of a 640 x 480 Glide screen opened with the
// lower-left origin: y grows upward. Texture coordinates are in texels of a
// map whose long side spans 0..256, passed as s * oow and t * oow.
#pragma once

#include <stdint.h>

#include "glide2x.h"

enum {
  kBoxBands = 576,            // values per row of spectrumData and waveformData
  kBoxDegrees = 360,
  kBoxScreenWidth = 640,
  kBoxScreenHeight = 480,
};

// cos and sin of every whole degree, with pi taken as 3.14159 (the radian of
// one degree is 0.01745327777777778), stored as floats.
struct DegreeTables {
  float cosine[kBoxDegrees];
  float sine[kBoxDegrees];
};
void boxBuildDegreeTables(DegreeTables* tables);

// The table row of any whole angle, negative and past 359 included, so a
// growing angle can never index outside the tables.
int boxDegreeIndex(int angle);

// The bass level of one block: for each spectrum row 0 .. channelCount - 1
// the row's ten lowest values, each shifted right by one, summed and halved;
// the last row's result wins. Times one thirtieth, then held in 0.1 .. 4.
// channelCount is taken as at most 2 (the rows that exist); 0 or less reads
// nothing and gives the floor, 0.1.
float boxBassLevel(const uint8_t spectrum[2][kBoxBands], int channelCount);

// 0, 3, 6, ..., 357, 0, ...: the angle after `angle`, always 0..359.
int boxAdvanceSpin(int angle);

// The cube of side 100 centred on the origin: six faces of four corners.
struct CubeCorner {
  float x, y, z;
};
extern const CubeCorner kBoxCubeFaces[6][4];

// Depth of a turned corner once it has been kept away from the eye and from
// zero: below -349 (z + 350 < 1) it becomes -349, in (-1, 0) it becomes -1,
// in [0, 1) it becomes 1.
float boxClampDepth(float z);

// Turns the four corners of `face` about x, then y, then z by `spinAngle`
// degrees, stretches the depth by `bassLevel`, clamps it (boxClampDepth) and
// projects: x = 320 + 640 x / (z + 350), y = 240 + 480 y / (z + 350),
// z and ooz = 1 / z, oow = 1, alpha 255, texture corners (0,0) (256,0)
// (256,256) (0,256) in corner order. Colours are 0.
void boxTurnFace(const CubeCorner face[4], int spinAngle, float bassLevel,
                 const DegreeTables& tables, GrVertex out[4]);

// The two triangles a face is drawn as: corners (1, 2, 4) and (2, 3, 4).
extern const int kBoxFaceTriangles[2][3];

// The room seen from inside, in drawing order: left, back and right walls,
// bottom band, top band. Near corners (the screen's) have z = 1, ooz = 1,
// oow = 100; far ones (the inner rectangle (320/3, 80)-(1600/3, 400)) have
// z = 400, ooz = 0.0025, oow = 67.5. Each quad carries its texture once.
enum { kRoomLeftWall, kRoomBackWall, kRoomRightWall, kRoomBottomBand, kRoomTopBand, kRoomQuads };
void boxBuildRoom(GrVertex quads[kRoomQuads][4]);

// The oscilloscope: each channel's waveform as a ribbon of kScopeColumns
// bars hung on a centre line across the back wall, channel 0 above
// (centre y 320) and channel 1 below (centre y 160). Column i shows sample
// 9 i; a sample v reaches v * 80 / 128 pixels from the centre line (up for
// positive values). A bar's corners run top-left, top-right, bottom-right,
// bottom-left whatever the sign, so the fan keeps a negative signed area and
// survives culling of positive ones. Texture s follows x across the wall,
// t follows y over the ribbon's 160-pixel band, at the back wall's depth.
enum { kScopeColumns = 64 };
constexpr float kScopeLeft = 320.0f / 3.0f, kScopeRight = 1600.0f / 3.0f;
constexpr float kScopeCentre[2] = {320.0f, 160.0f};
constexpr float kScopeReach = 80.0f;
void boxScopeBars(const int8_t waveform[2][kBoxBands], GrVertex bars[2][kScopeColumns][4]);

// The VU Meter's bar width for one channel: the raw bytes (0..255, the top
// bit not flipped) of the 576 samples, the sum of |byte[j-1] - byte[j]| for
// j = 1..575, divided by 288 (truncated), at most 127.
int boxVuWidth(const int8_t samples[kBoxBands]);

// Rectangles in the 256 x 32 off-screen surface (right and bottom exclusive).
struct VuRect {
  int left, top, right, bottom;
};
constexpr VuRect kVuFrame = {0, 0, 256, 32};
// Channel 0 grows left of the middle (128 - width .. 128), channel 1 right.
VuRect boxVuBar(int channel, int width);
