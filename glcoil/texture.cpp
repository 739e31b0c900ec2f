/*
 * Picks a power-of-two side for a picture, then resamples the picture through bmpPixel into opaque
 * RGBA texels.
 */
#include "texture.h"

namespace glcoil {

int textureSide(int32_t width, int32_t height) {
  const int64_t average = (int64_t(width) + height) / 2;
  // Also keeps bits at 1 or more below, where 0 would shift by -1.
  if (average <= 0) return 0;
  int bits = 0;
  while (bits < 16 && (average >> bits) != 0) ++bits;
  const int side = 1 << (bits - 1);
  return side >= kMaxTextureSide ? kMaxTextureSide : side;
}

void buildTexture(const BmpPicture& picture, int side, uint8_t* rgba) {
  for (int v = 0; v < side; ++v) {
    // The product is 64-bit so it cannot overflow; v < side keeps y below a positive height.
    const int32_t y = int32_t(int64_t(v) * picture.height / side);
    for (int u = 0; u < side; ++u) {
      const int32_t x = int32_t(int64_t(u) * picture.width / side);
      const BmpColour colour = bmpPixel(picture, x, y);
      uint8_t* texel = rgba + (size_t(v) * side + u) * 4;
      texel[0] = colour.red;
      texel[1] = colour.green;
      texel[2] = colour.blue;
      texel[3] = 255;
    }
  }
}

}  // namespace glcoil
