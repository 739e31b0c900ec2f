// Picture files: the 8-bit BMP that goes into a DLL's resources and a PNG
// preview for people to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "indexed_image.h"

namespace art {

// The whole BMP file: BITMAPFILEHEADER, 40-byte BITMAPINFOHEADER (BI_RGB,
// 8 bits, 256 colours used), 256 RGBQUADs, then the rows bottom-up, each
// padded with zeros to a multiple of 4 bytes. Little-endian throughout,
// written byte by byte so the host's byte order cannot leak in.
std::vector<std::uint8_t> encodeBmp8(const IndexedImage& image);

// The same picture as a 24-bit BMP (no palette, BGR triples), for resources
// that must carry true colour.
std::vector<std::uint8_t> encodeBmp24(const IndexedImage& image);

// All three throw std::runtime_error when the file cannot be written.
void writeBmp8(const IndexedImage& image, const std::string& path);
void writeBmp24(const IndexedImage& image, const std::string& path);
void writePngPreview(const IndexedImage& image, const std::string& path);

}  // namespace art
