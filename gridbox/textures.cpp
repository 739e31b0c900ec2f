/*
 * Draws four 256 x 256 patterns, packs each with its mipmaps into the bytes of a .3df file, tells
 * from a colour which pattern it belongs to, and checks texture sizes against a board's memory.
 * boxTextureFile fills the largest level from boxTexel, then packs and halves level by level,
 * averaging the 8-bit colours so that RGB565 loss does not build up. The limits in
 * boxClassifyColour fit the ranges boxTexel gives, so the two must change together.
 */
#include "textures.h"

#include <math.h>

const char* const kBoxTextureFiles[kBoxTextures] = {"zorb.3df", "zorbsin16.3df",
                                                    "zorbsin4.3df", "zorbsin3.3df"};

namespace {

const double kTwoPi = 6.283185307179586;

// 0..1, periods sine cycles over the 256 texels of one side.
double wave(int position, int periods) {
  // The half puts samples at texel centres; whole periods let the pattern repeat without a seam.
  return 0.5 + 0.5 * sin(kTwoPi * periods * (position + 0.5) / 256.0);
}

int channel(double value) {
  int v = (int)(value + 0.5);
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

void putTexel(std::vector<uint8_t>* file, Rgb c) {
  uint16_t texel = (uint16_t)(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
  file->push_back((uint8_t)(texel >> 8));   // big-endian in the file
  file->push_back((uint8_t)(texel & 0xFF));
}

}  // namespace

Rgb boxTexel(BoxTexture texture, int s, int t) {
  switch (texture) {
    case kTexCube: {
      // A 16-texel frame around a sine checker of four cells a side.
      bool frame = s < 16 || s >= 240 || t < 16 || t >= 240;
      if (frame) return Rgb{255, 200, 0};
      double checker = wave(s, 2) * wave(t, 2);
      return Rgb{channel(176 + 79 * checker), channel(96 + 100 * checker), channel(24 * checker)};
    }
    case kTexWalls: {
      double w = wave(s, 16) * (0.6 + 0.4 * wave(t, 1));
      return Rgb{channel(32 * w), channel(40 + 80 * w), channel(150 + 105 * w)};
    }
    case kTexBottom: {
      double w = wave(s, 4) * wave(t, 1);
      return Rgb{channel(24 * w), channel(140 + 115 * w), channel(40 * w)};
    }
    case kTexTop:
    default: {
      double w = wave(s, 3) * wave(t, 1);
      return Rgb{channel(150 + 105 * w), channel(24 * w), channel(130 + 100 * w)};
    }
  }
}

// The four boxes do not overlap, so the order of the tests is free. The limits leave room for
// RGB565 loss: red 150 comes back as 148 and still passes 140.
BoxTexture boxClassifyColour(Rgb c) {
  if (c.r >= 150 && c.g >= 80 && c.b <= 40) return kTexCube;
  if (c.b >= 140 && c.r <= 48 && c.g <= 128) return kTexWalls;
  if (c.g >= 130 && c.r <= 40 && c.b <= 56) return kTexBottom;
  if (c.r >= 140 && c.b >= 120 && c.g <= 40) return kTexTop;
  return kBoxTextures;
}

std::vector<uint8_t> boxTextureFile(BoxTexture texture) {
  std::string header = "3df v1.1\nrgb565\nlod range: 1 256\naspect ratio: 1 1\n";
  std::vector<uint8_t> file(header.begin(), header.end());
  std::vector<Rgb> level(256 * 256);
  for (int t = 0; t < 256; ++t) {
    for (int s = 0; s < 256; ++s) level[t * 256 + s] = boxTexel(texture, s, t);
  }
  for (int side = 256;; side /= 2) {
    for (const Rgb& c : level) putTexel(&file, c);
    // Leaving here, once the 1 x 1 level is written, keeps half from reaching 0.
    if (side == 1) break;
    int half = side / 2;
    std::vector<Rgb> smaller(half * half);
    for (int t = 0; t < half; ++t) {
      for (int s = 0; s < half; ++s) {
        const Rgb* a = &level[(2 * t) * side + 2 * s];
        const Rgb* b = a + side;
        // Adding 2 rounds to nearest: 10, 10, 11, 11 gives 44 / 4 = 11.
        smaller[t * half + s] = Rgb{(a[0].r + a[1].r + b[0].r + b[1].r + 2) / 4,
                                    (a[0].g + a[1].g + b[0].g + b[1].g + 2) / 4,
                                    (a[0].b + a[1].b + b[0].b + b[1].b + 2) / 4};
      }
    }
    level.swap(smaller);
  }
  return file;
}

uint64_t boxTextureBytes(const uint32_t memRequired[kBoxTextures]) {
  uint64_t total = 0;
  // Widening first keeps 0xFFFFFFFF + 7 from wrapping; 1 becomes 8 and 0 stays 0.
  for (int k = 0; k < kBoxTextures; ++k) total += ((uint64_t)memRequired[k] + 7u) & ~(uint64_t)7u;
  return total;
}

bool boxTexturesFit(const uint32_t memRequired[kBoxTextures], int tmuRamMb) {
  // The sign test comes first because a negative size would turn into a huge unsigned one.
  return tmuRamMb > 0 && boxTextureBytes(memRequired) <= ((uint64_t)tmuRamMb << 20);
}
