// The tile texture: its side from the picture's size, and its texels.
#pragma once

#include <stdint.h>

#include "bmp_reader.h"

namespace glcoil {

const int kMaxTextureSide = 256;
const int kMaxTextureBytes = kMaxTextureSide * kMaxTextureSide * 4;

// The largest power of two not above the average of the two sides (integer
// division), found from the average's bit length capped at 16, and at most
// kMaxTextureSide. 640 x 480 gives 256, 100 x 20 gives 32; an average of 0
// gives 0.
int textureSide(int32_t width, int32_t height);

// Stretches the whole picture onto side x side texels with nearest-neighbour
// sampling (rows and columns repeated or dropped, never blended), texel
// (u, v) taking pixel (u * width / side, v * height / side). `rgba` gets
// side * side texels of red, green, blue and alpha 255, bottom row first.
// side must be 1..kMaxTextureSide and rgba hold side * side * 4 bytes.
void buildTexture(const BmpPicture& picture, int side, uint8_t* rgba);

}  // namespace glcoil
