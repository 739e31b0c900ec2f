// A texture as the software rasteriser samples it: every level decoded to
// 0xAARRGGBB, largest first, with the sampling state recorded when its
// memory was allocated. Platform-free.
#pragma once

#include <stdint.h>

enum { kSwMaxLevels = 9 };   // 256 down to 1

struct SwTextureLevel {
  int width = 0, height = 0;
  const uint32_t* texels = nullptr;   // width * height, row by row, 0xAARRGGBB
};

struct SwTexture {
  int levelCount = 0;                 // levels[0] is the largest
  SwTextureLevel levels[kSwMaxLevels];
  // Texture coordinates are in texels of a map whose long side spans 0..256:
  // multiply s and t by this to get texels of levels[0].
  float texelsPerUnit = 1.0f;
  bool sClamp = true, tClamp = true;  // false: wrap
  bool minBilinear = false, magBilinear = false;
  int mipmapMode = 0;                 // GR_MIPMAP_*
  float lodBias = 0.0f;
};
