// The four .3df texture files that gridbox opens by bare name, drawn by our
// own code at build time. Each is 256 x 256 RGB565 with every mipmap level
// down to 1 x 1, and a sine pattern in a hue of its own, so that a pixel
// read back from the screen tells which file it came from:
//   "zorb.3df"       the cube: warm (red and green high, blue low), a framed
//                    sine checker;
//   "zorbsin16.3df"  the walls: blue, 16 sine periods across;
//   "zorbsin4.3df"   the bottom band: green, 4 periods;
//   "zorbsin3.3df"   the top band: magenta, 3 periods.
// Platform-free.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum BoxTexture { kTexCube, kTexWalls, kTexBottom, kTexTop, kBoxTextures };

extern const char* const kBoxTextureFiles[kBoxTextures];  // in loading order

struct Rgb {
  int r, g, b;   // 0..255
};

// The largest level's texel (s, t), 0..255 each, before RGB565 rounding.
Rgb boxTexel(BoxTexture texture, int s, int t);

// Which texture a colour read back from the screen belongs to, by its hue
// class alone (bilinear filtering and RGB565 keep it); kBoxTextures for a
// colour of none of them, black among others.
BoxTexture boxClassifyColour(Rgb colour);

// Texture memory the files take on one TMU, each map rounded up to 8 bytes
// as the board allocates them, against the board's tmuRamMb megabytes.
uint64_t boxTextureBytes(const uint32_t memRequired[kBoxTextures]);
bool boxTexturesFit(const uint32_t memRequired[kBoxTextures], int tmuRamMb);

// The whole file: header, then levels 256 down to 1, texels big-endian. A
// level below the largest averages 2 x 2 texels of the one above it.
std::vector<uint8_t> boxTextureFile(BoxTexture texture);
