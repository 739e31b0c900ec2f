/*
 * Encodes an indexed picture as a BMP, with or without a palette, or saves it as an RGB PNG. Both
 * BMP encoders share putHeaders and append their rows after it, and the two BMP writers pass the
 * finished bytes to writeFile. The PNG path skips these helpers: it looks up each pixel's colour
 * and lets stb write the file itself.
 */
#include "image_files.h"

#include <stb/stb_image_write.h>

#include <fstream>
#include <stdexcept>

namespace art {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPaletteSize = 256 * 4;

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // The low half goes first, which with put16 gives little-endian order.
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

namespace {

// BITMAPFILEHEADER and the 40-byte BITMAPINFOHEADER of a BI_RGB picture.
void putHeaders(std::vector<std::uint8_t>& out, std::uint32_t w, std::uint32_t h, int bits,
                std::uint32_t paletteSize, std::uint32_t bitsSize) {
  // The pixels start at 14 + 40 + 1024 = 1078 with a palette and at 54 without one.
  const std::uint32_t bitsOffset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
  out.reserve(bitsOffset + bitsSize);
  out.push_back('B');
  out.push_back('M');
  put32(out, bitsOffset + bitsSize);  // file size
  put32(out, 0);                      // two reserved words
  put32(out, bitsOffset);

  put32(out, kInfoHeaderSize);
  put32(out, w);
  put32(out, h);      // positive: rows are stored bottom-up
  put16(out, 1);      // planes
  put16(out, std::uint16_t(bits));
  put32(out, 0);      // BI_RGB
  put32(out, bitsSize);
  put32(out, 2835);   // 72 dpi, in pixels per metre
  put32(out, 2835);
  // Four bytes an entry: 1024 gives 256 colours, and the 24-bit form passes 0 and so declares
  // none.
  put32(out, paletteSize / 4);  // colours used
  put32(out, 0);      // colours important: all
}

void writeFile(const std::vector<std::uint8_t>& bytes, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Close before testing the stream, since buffered bytes may fail only when they are flushed.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::vector<std::uint8_t> encodeBmp8(const IndexedImage& image) {
  const std::uint32_t w = static_cast<std::uint32_t>(image.width());
  const std::uint32_t h = static_cast<std::uint32_t>(image.height());
  // Rounds the row up to a multiple of 4: width 5 gives 8, so three padding bytes follow each row.
  const std::uint32_t stride = (w + 3) / 4 * 4;
  std::vector<std::uint8_t> out;
  putHeaders(out, w, h, 8, kPaletteSize, stride * h);
  // Palette entries are stored blue first, with a zero reserved byte last.
  for (const Rgb& c : image.palette()) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) out.push_back(image.at(x, y));
    for (std::uint32_t pad = w; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<std::uint8_t> encodeBmp24(const IndexedImage& image) {
  const std::uint32_t w = static_cast<std::uint32_t>(image.width());
  const std::uint32_t h = static_cast<std::uint32_t>(image.height());
  // Here the rounding applies to bytes, not pixels: width 5 is 15 bytes and gives 16, so one byte
  // of padding.
  const std::uint32_t stride = (w * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> out;
  putHeaders(out, w, h, 24, 0, stride * h);
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb& c = image.palette()[image.at(x, y)];
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (std::uint32_t pad = w * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

void writeBmp8(const IndexedImage& image, const std::string& path) {
  writeFile(encodeBmp8(image), path);
}

void writeBmp24(const IndexedImage& image, const std::string& path) {
  writeFile(encodeBmp24(image), path);
}

void writePngPreview(const IndexedImage& image, const std::string& path) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(image.width()) * image.height() * 3);
  // Pixels are already top to bottom, the order stb expects, so unlike the BMP rows these are not
  // flipped.
  for (std::uint8_t index : image.pixels()) {
    const Rgb& c = image.palette()[index];
    rgb.push_back(c.r);
    rgb.push_back(c.g);
    rgb.push_back(c.b);
  }
  // The last argument is the row length in bytes, with no padding; a zero result means failure.
  if (!stbi_write_png(path.c_str(), image.width(), image.height(), 3, rgb.data(), image.width() * 3)) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace art
