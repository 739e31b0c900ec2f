// libFuzzer target: any bytes as tile.bmp. The reader must refuse or accept
// without reading outside the buffer, and an accepted picture must be
// readable at every pixel and turn into a texture.
#include <stdint.h>
#include <stddef.h>

#include <vector>

#include "bmp_reader.h"
#include "texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that a read one past the end is caught.
  std::vector<uint8_t> file(data, data + size);
  glcoil::BmpPicture picture;
  if (glcoil::readBmp(file.data(), file.size(), &picture) != glcoil::BmpStatus::Ok) return 0;
  static uint8_t texture[glcoil::kMaxTextureBytes];
  const int side = glcoil::textureSide(picture.width, picture.height);
  if (side < 1 || side > glcoil::kMaxTextureSide) __builtin_trap();
  glcoil::buildTexture(picture, side, texture);
  // The corners, whatever the texture sampled.
  glcoil::bmpPixel(picture, picture.width - 1, picture.height - 1);
  glcoil::bmpPixel(picture, 0, 0);
  return 0;
}
