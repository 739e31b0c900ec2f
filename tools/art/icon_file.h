// Icon files (.ico) for a program's resources: 8-bit pictures with a
// one-bit transparency mask, the form every version of Windows can show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "indexed_image.h"

namespace art {

struct IconImage {
  IndexedImage image;
  std::vector<bool> transparent;  // width * height, rows top to bottom
};

// The whole .ico file: the directory, then for each picture a 40-byte
// BITMAPINFOHEADER of twice the height (colour rows and mask rows), 256
// RGBQUADs, the colour rows and the mask rows, both bottom-up and padded to
// 4 bytes. Transparent pixels are written as entry 0, which must be black so
// that the screen shows through unchanged. Pictures are at most 255 pixels a
// side. Throws std::invalid_argument on a bad mask, size or palette.
std::vector<std::uint8_t> encodeIco8(const std::vector<IconImage>& images);

// Throws std::runtime_error when the file cannot be written.
void writeIco8(const std::vector<IconImage>& images, const std::string& path);

}  // namespace art
