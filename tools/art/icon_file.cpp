/*
 * Builds an icon file in memory and writes it to disk. The encoder checks each picture before it
 * writes a byte, then lays down the directory, then the pictures in the same order. Directory
 * entries give sizes and offsets of pictures not yet written, so imageSize and putImage must agree
 * to the byte.
 */
#include "icon_file.h"

#include <fstream>
#include <stdexcept>

namespace art {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

constexpr std::uint32_t kDirectorySize = 6, kEntrySize = 16, kInfoHeaderSize = 40, kPaletteSize = 1024;

std::uint32_t colourStride(int w) { return (static_cast<std::uint32_t>(w) + 3) / 4 * 4; }
// One bit a pixel, rounded up to whole 32-bit words: width 17 takes 4 bytes, width 33 takes 8.
std::uint32_t maskStride(int w) { return (static_cast<std::uint32_t>(w) + 31) / 32 * 4; }

std::uint32_t imageSize(const IconImage& icon) {
  const std::uint32_t h = static_cast<std::uint32_t>(icon.image.height());
  // A 16 by 16 picture takes 40 + 1024 + (16 + 4) * 16 = 1384 bytes.
  return kInfoHeaderSize + kPaletteSize + (colourStride(icon.image.width()) + maskStride(icon.image.width())) * h;
}

void check(const IconImage& icon) {
  const IndexedImage& image = icon.image;
  // The directory stores each side in a single byte. Sides below 1 cannot occur, as IndexedImage
  // refuses them.
  if (image.width() > 255 || image.height() > 255) throw std::invalid_argument("icon larger than 255 pixels");
  if (icon.transparent.size() != static_cast<size_t>(image.width()) * image.height()) {
    throw std::invalid_argument("icon mask does not match the picture");
  }
  bool anyTransparent = false;
  for (bool t : icon.transparent) anyTransparent = anyTransparent || t;
  // Only a masked picture needs a black entry 0; a fully opaque one may give that entry any
  // colour.
  if (anyTransparent && image.palette()[0] != Rgb{0, 0, 0}) {
    throw std::invalid_argument("icon palette entry 0 must be black under a mask");
  }
}

void putImage(std::vector<std::uint8_t>& out, const IconImage& icon) {
  const IndexedImage& image = icon.image;
  const int w = image.width(), h = image.height();
  put32(out, kInfoHeaderSize);
  put32(out, w);
  put32(out, 2 * h);  // the colour rows and the mask rows
  put16(out, 1);      // planes
  put16(out, 8);      // bits per pixel
  put32(out, 0);      // BI_RGB
  put32(out, (colourStride(w) + maskStride(w)) * h);
  put32(out, 0);
  put32(out, 0);
  put32(out, 256);  // colours used
  put32(out, 0);
  for (const Rgb& c : image.palette()) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  auto clear = [&](int x, int y) { return icon.transparent[static_cast<size_t>(y) * w + x]; };
  for (int y = h - 1; y >= 0; --y) {
    // The picture's own index under a transparent pixel is dropped, so callers need not clear it
    // first.
    for (int x = 0; x < w; ++x) out.push_back(clear(x, y) ? 0 : image.at(x, y));
    for (std::uint32_t pad = w; pad < colourStride(w); ++pad) out.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskStride(w), 0);
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (clear(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

}  // namespace

std::vector<std::uint8_t> encodeIco8(const std::vector<IconImage>& images) {
  if (images.empty() || images.size() > 0xFFFF) throw std::invalid_argument("an icon file holds 1 to 65535 pictures");
  for (const IconImage& icon : images) check(icon);

  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<std::uint32_t>(images.size()));
  // Picture data starts right after the directory: with two pictures the first lies at 6 + 2 * 16
  // = 38.
  std::uint32_t offset = kDirectorySize + kEntrySize * static_cast<std::uint32_t>(images.size());
  for (const IconImage& icon : images) {
    out.push_back(static_cast<std::uint8_t>(icon.image.width()));
    out.push_back(static_cast<std::uint8_t>(icon.image.height()));
    out.push_back(0);  // colour count: 0 means 256
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, 8);     // bits per pixel
    put32(out, imageSize(icon));
    put32(out, offset);
    offset += imageSize(icon);
  }
  for (const IconImage& icon : images) putImage(out, icon);
  return out;
}

void writeIco8(const std::vector<IconImage>& images, const std::string& path) {
  const std::vector<std::uint8_t> bytes = encodeIco8(images);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error is in the stream state before the test
  // below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace art
