/*
 * Reads an uncompressed BMP held in memory, with or without the leading "BM" file header, and
 * looks up single pixels in it. readBmp checks headers, palette and pixel range against the size
 * given, then fills a BmpPicture whose palette and pixel pointers lead into the caller's data, so
 * that data must outlive the picture. bmpPixel relies on those checks and makes none on x and y,
 * so call it only after Ok and with coordinates inside the picture.
 */
#include "bmp_reader.h"

namespace glcoil {

namespace {

const size_t kFileHeaderBytes = 14;
const uint32_t kInfoHeaderBytes = 40;
const uint32_t kCoreHeaderBytes = 12;
const uint32_t kUncompressed = 0;  // BI_RGB

// Built byte by byte, low byte first, so neither the host's byte order nor alignment matters: 28
// 00 00 00 in hex reads as 40.
uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }
int32_t s32(const uint8_t* p) { return int32_t(u32(p)); }

bool depthSupported(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

const char* bmpStatusText(BmpStatus status) {
  switch (status) {
    case BmpStatus::Ok: return "ok";
    case BmpStatus::Truncated: return "headers or palette cut short";
    case BmpStatus::BadHeaderSize: return "info header neither 40 nor 12 bytes";
    case BmpStatus::BadSize: return "width or height out of range";
    case BmpStatus::Unsupported: return "bit depth or compression not supported";
    case BmpStatus::BadPalette: return "colour count beyond the palette";
    case BmpStatus::PixelsOutside: return "pixels past the end of the file";
  }
  return "?";
}

// The picture is reset first and filled along the way, so after a failure some palette fields may
// be set while width and height are not.
BmpStatus readBmp(const uint8_t* data, size_t size, BmpPicture* picture) {
  *picture = BmpPicture();
  if (!data || size < 4) return BmpStatus::Truncated;
  size_t at = 0;
  uint32_t pixelOffset = 0;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    // The 4 extra bytes cover the info header's size field, read next.
    if (size < kFileHeaderBytes + 4) return BmpStatus::Truncated;
    pixelOffset = u32(data + 10);
    at = kFileHeaderBytes;
  }
  const uint32_t headerBytes = u32(data + at);
  if (headerBytes != kInfoHeaderBytes && headerBytes != kCoreHeaderBytes)
    return BmpStatus::BadHeaderSize;
  if (size - at < headerBytes) return BmpStatus::Truncated;
  const uint8_t* header = data + at;

  int64_t width, height;
  uint32_t bits, compression = kUncompressed, colours = 0;
  if (headerBytes == kInfoHeaderBytes) {
    width = s32(header + 4);
    height = s32(header + 8);
    bits = u16(header + 14);
    compression = u32(header + 16);
    colours = u32(header + 32);
    picture->paletteEntry = 4;
  } else {
    width = u16(header + 4);
    height = u16(header + 6);
    bits = u16(header + 10);
    picture->paletteEntry = 3;
  }
  at += headerBytes;

  if (!depthSupported(bits) || compression != kUncompressed) return BmpStatus::Unsupported;
  const bool topDown = height < 0;
  if (topDown) height = -height;  // int64: even INT32_MIN negates safely
  if (width <= 0 || height <= 0 || width > kBmpMaxSide || height > kBmpMaxSide)
    return BmpStatus::BadSize;

  const uint32_t depthColours = bits <= 8 ? 1u << bits : 0;
  // Zero means the full palette for the depth: 16 colours at 4 bits, none above 8 bits.
  if (colours == 0) colours = depthColours;
  // A true-colour file may carry a palette it does not use; more than a
  // 256-entry one is nonsense, and more than the depth can index is damage.
  if ((bits <= 8 && colours > depthColours) || colours > 256) return BmpStatus::BadPalette;
  const size_t paletteBytes = size_t(colours) * picture->paletteEntry;
  if (size - at < paletteBytes) return BmpStatus::Truncated;
  picture->palette = data + at;
  picture->paletteCount = bits <= 8 ? int(colours) : 0;
  at += paletteBytes;

  // Without a file header, or with an offset of 0, the pixels follow the palette directly.
  if (pixelOffset != 0) at = pixelOffset;
  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12 bytes.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  const uint64_t pixelBytes = stride * uint64_t(height);
  // at is compared first, because size - at would wrap if the offset lay past the end.
  if (at > size || pixelBytes > size - at) return BmpStatus::PixelsOutside;

  picture->width = int32_t(width);
  picture->height = int32_t(height);
  picture->topDown = topDown;
  picture->bitCount = int(bits);
  picture->pixels = data + at;
  picture->stride = size_t(stride);
  return BmpStatus::Ok;
}

BmpColour bmpPixel(const BmpPicture& picture, int32_t x, int32_t y) {
  // y counts from the bottom row, the usual BMP order; in a top-down picture of height 4, y = 0 is
  // stored row 3.
  const int32_t storedRow = picture.topDown ? picture.height - 1 - y : y;
  const uint8_t* row = picture.pixels + size_t(storedRow) * picture.stride;
  uint32_t index;
  switch (picture.bitCount) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
    case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
    case 8: index = row[x]; break;
    case 16: {
      const uint32_t v = u16(row + size_t(x) * 2);
      // 5 bits to 8 the way the platform widens them: the top bits repeat.
      auto widen = [](uint32_t five) { return uint8_t(five << 3 | five >> 2); };
      return {widen(v >> 10 & 31), widen(v >> 5 & 31), widen(v & 31)};
    }
    case 24: {
      const uint8_t* p = row + size_t(x) * 3;
      return {p[2], p[1], p[0]};
    }
    default: {
      const uint8_t* p = row + size_t(x) * 4;
      return {p[2], p[1], p[0]};
    }
  }
  // A palette may be shorter than the depth allows; an index past its end gives black instead of
  // reading beyond it.
  if (int(index) >= picture.paletteCount) return {0, 0, 0};
  const uint8_t* entry = picture.palette + size_t(index) * picture.paletteEntry;
  return {entry[2], entry[1], entry[0]};
}

}  // namespace glcoil
