/*
 * Turns Glide texture codes into sizes, byte counts and 32-bit pixels. The size arithmetic is
 * layered: the long side comes from the LOD code, a level's width and height add the aspect code,
 * and the mip chain totals sum those levels before multiplying by the texel size. Decoding stands
 * apart from this: one switch picks a loop per format, and small helpers widen and pack the
 * channels. Nothing here keeps state, so the functions may be called in whatever order suits the
 * caller.
 */
#include "texture_formats.h"

#include <string.h>

bool texLodValid(GrLOD_t lod) { return lod >= GR_LOD_256 && lod <= GR_LOD_1; }

bool texAspectValid(GrAspectRatio_t aspect) {
  return aspect >= GR_ASPECT_8x1 && aspect <= GR_ASPECT_1x8;
}

int texLodLongSide(GrLOD_t lod) { return texLodValid(lod) ? 256 >> lod : 0; }

// Found by trying the codes in turn: side 64 matches code 2, since 256 >> 2 is 64, while 0 or 48
// matches none.
GrLOD_t texLodForLongSide(int side) {
  for (GrLOD_t lod = GR_LOD_256; lod <= GR_LOD_1; ++lod) {
    if (texLodLongSide(lod) == side) return lod;
  }
  return -1;
}

GrAspectRatio_t texAspectFor(int w, int h) {
  // The row number is returned as the aspect code, so the rows must stay in the order of the
  // GR_ASPECT constants. Pairs are compared as given and not reduced, so 2 2 is refused although
  // its ratio is 1 1.
  static const int kRatios[kTexAspectCount][2] = {{8, 1}, {4, 1}, {2, 1}, {1, 1},
                                                  {1, 2}, {1, 4}, {1, 8}};
  for (int a = 0; a < kTexAspectCount; ++a) {
    if (kRatios[a][0] == w && kRatios[a][1] == h) return a;
  }
  return -1;
}

bool texLevelSize(GrLOD_t lod, GrAspectRatio_t aspect, int* width, int* height) {
  int w = 0, h = 0;
  bool ok = texLodValid(lod) && texAspectValid(aspect);
  if (ok) {
    int longSide = texLodLongSide(lod);
    // 1x1 is code 3; each step away halves the short side once more.
    int shift = aspect < GR_ASPECT_1x1 ? GR_ASPECT_1x1 - aspect : aspect - GR_ASPECT_1x1;
    // With GR_ASPECT_8x1 the shift is 3: a long side of 8 gives a short side of 1, but a long side
    // of 4 gives 0, which the next line raises to 1.
    int shortSide = longSide >> shift;
    if (shortSide < 1) shortSide = 1;
    // Codes up to GR_ASPECT_1x1 are the wide ones, so the long side is the width; beyond it the
    // two swap. At 1x1 both sides are equal and either branch would do.
    w = aspect <= GR_ASPECT_1x1 ? longSide : shortSide;
    h = aspect <= GR_ASPECT_1x1 ? shortSide : longSide;
  }
  // Written on failure too, so a caller that ignores the result reads 0 x 0 and not stale values.
  // Either pointer may be null.
  if (width) *width = w;
  if (height) *height = h;
  return ok;
}

int texBytesPerTexel(GrTextureFormat_t format) {
  switch (format) {
    case GR_TEXFMT_RGB_332:
    case GR_TEXFMT_YIQ_422:
    case GR_TEXFMT_ALPHA_8:
    case GR_TEXFMT_INTENSITY_8:
    case GR_TEXFMT_ALPHA_INTENSITY_44:
    case GR_TEXFMT_P_8:
      return 1;
    case GR_TEXFMT_ARGB_8332:
    case GR_TEXFMT_AYIQ_8422:
    case GR_TEXFMT_RGB_565:
    case GR_TEXFMT_ARGB_1555:
    case GR_TEXFMT_ARGB_4444:
    case GR_TEXFMT_ALPHA_INTENSITY_88:
    case GR_TEXFMT_AP_88:
      return 2;
    default:
      return 0;
  }
}

bool texFormatUsesNcc(GrTextureFormat_t format) {
  return format == GR_TEXFMT_YIQ_422 || format == GR_TEXFMT_AYIQ_8422;
}

bool texFormatUsesPalette(GrTextureFormat_t format) {
  return format == GR_TEXFMT_P_8 || format == GR_TEXFMT_AP_88;
}

int texLevelCount(GrLOD_t smallLod, GrLOD_t largeLod) {
  if (!texLodValid(smallLod) || !texLodValid(largeLod) || smallLod < largeLod) return 0;
  // Both ends are counted: from GR_LOD_256 to GR_LOD_1 this is 8 - 0 + 1 = 9, and equal codes give
  // one level.
  return smallLod - largeLod + 1;
}

uint32_t texMipChainTexels(GrLOD_t smallLod, GrLOD_t largeLod, GrAspectRatio_t aspect) {
  // Checking the codes once here means texLevelSize cannot fail inside the loop. The largest
  // result, a square chain from 256 to 1, is 87381 texels.
  if (texLevelCount(smallLod, largeLod) == 0 || !texAspectValid(aspect)) return 0;
  uint32_t total = 0;
  for (GrLOD_t lod = largeLod; lod <= smallLod; ++lod) {
    int w, h;
    texLevelSize(lod, aspect, &w, &h);
    total += static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
  }
  return total;
}

uint32_t texMipChainBytes(GrTextureFormat_t format, GrLOD_t smallLod, GrLOD_t largeLod,
                          GrAspectRatio_t aspect) {
  // An unknown format has a texel size of 0, which makes the product 0 without a separate test.
  return texMipChainTexels(smallLod, largeLod, aspect) *
         static_cast<uint32_t>(texBytesPerTexel(format));
}

namespace {

// Bit replication spreads a short channel over 0..255 with both ends exact.
inline uint32_t expand2(uint32_t v) { return v * 0x55u; }
// The three bits are repeated downwards until the byte is full: 5 (101) becomes 10110110, or 182.
// The argument must already be masked, because higher bits would spill into the result.
inline uint32_t expand3(uint32_t v) { return (v << 5) | (v << 2) | (v >> 1); }
inline uint32_t expand4(uint32_t v) { return v * 0x11u; }
inline uint32_t expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t expand6(uint32_t v) { return (v << 2) | (v >> 4); }

inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t grey(uint32_t a, uint32_t i) { return argb(a, i, i, i); }

inline uint32_t rgb332(uint32_t v) {
  // Alpha is left at 0 so that the caller can OR in its own: 255 for RGB_332, the texel's high
  // byte for ARGB_8332.
  return argb(0, expand3((v >> 5) & 7), expand3((v >> 2) & 7), expand2(v & 3));
}

inline uint32_t clamp255(int v) { return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v); }

inline uint32_t yiq(uint32_t v, const GuNccTable* ncc) {
  uint32_t y = (v >> 4) & 15, i = (v >> 2) & 3, q = v & 3;
  if (!ncc) return grey(0, expand4(y));
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    // The sum can leave 0..255 on either side, so it is kept signed and clamped: 200 + 100 - 20 is
    // 280 and becomes 255.
    int sum = ncc->yRGB[y] + ncc->iRGB[i][c] + ncc->qRGB[q][c];
    rgb = (rgb << 8) | clamp255(sum);
  }
  return rgb;
}

inline uint32_t indexed(uint32_t index, const uint32_t* palette) {
  // The mask matters because callers OR an alpha into the result; a palette entry's top byte would
  // otherwise mix with it.
  return palette ? palette[index] & 0x00FFFFFFu : grey(0, index);
}

// 16-bit texels may sit at any address in the caller's buffer.
inline uint32_t load16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

bool texDecode(GrTextureFormat_t format, const void* source, size_t count, uint32_t* out,
               const GuNccTable* ncc, const uint32_t* palette) {
  const uint8_t* s = static_cast<const uint8_t*>(source);
  switch (format) {
    case GR_TEXFMT_RGB_332:
      for (size_t k = 0; k < count; ++k) out[k] = 0xFF000000u | rgb332(s[k]);
      return true;
    case GR_TEXFMT_YIQ_422:
      for (size_t k = 0; k < count; ++k) out[k] = 0xFF000000u | yiq(s[k], ncc);
      return true;
    case GR_TEXFMT_ALPHA_8:
      for (size_t k = 0; k < count; ++k) out[k] = grey(s[k], s[k]);
      return true;
    case GR_TEXFMT_INTENSITY_8:
      for (size_t k = 0; k < count; ++k) out[k] = grey(255, s[k]);
      return true;
    case GR_TEXFMT_ALPHA_INTENSITY_44:
      // For 0xF8 the alpha is 15 * 17 = 255 and the intensity 8 * 17 = 136, giving 0xFF888888.
      for (size_t k = 0; k < count; ++k) out[k] = grey(expand4(s[k] >> 4), expand4(s[k] & 15));
      return true;
    case GR_TEXFMT_P_8:
      for (size_t k = 0; k < count; ++k) out[k] = 0xFF000000u | indexed(s[k], palette);
      return true;
    case GR_TEXFMT_ARGB_8332:
      for (size_t k = 0; k < count; ++k) {
        uint32_t v = load16(s + 2 * k);
        // The low byte is a complete RGB_332 texel, so it shares that decoder. 0x80E0 has alpha
        // 0x80 and full red, giving 0x80FF0000.
        out[k] = ((v >> 8) << 24) | rgb332(v & 0xFF);
      }
      return true;
    case GR_TEXFMT_AYIQ_8422:
      for (size_t k = 0; k < count; ++k) {
        uint32_t v = load16(s + 2 * k);
        out[k] = ((v >> 8) << 24) | yiq(v & 0xFF, ncc);
      }
      return true;
    case GR_TEXFMT_RGB_565:
      for (size_t k = 0; k < count; ++k) {
        uint32_t v = load16(s + 2 * k);
        // The top field needs no mask since v has no bits above 15; the other two do.
        out[k] = argb(255, expand5(v >> 11), expand6((v >> 5) & 63), expand5(v & 31));
      }
      return true;
    case GR_TEXFMT_ARGB_1555:
      for (size_t k = 0; k < count; ++k) {
        uint32_t v = load16(s + 2 * k);
        // The single alpha bit becomes either 0 or 255.
        out[k] = argb((v >> 15) * 255u, expand5((v >> 10) & 31), expand5((v >> 5) & 31),
                      expand5(v & 31));
      }
      return true;
    case GR_TEXFMT_ARGB_4444:
      for (size_t k = 0; k < count; ++k) {
        uint32_t v = load16(s + 2 * k);
        out[k] = argb(expand4(v >> 12), expand4((v >> 8) & 15), expand4((v >> 4) & 15),
                      expand4(v & 15));
      }
      return true;
    case GR_TEXFMT_ALPHA_INTENSITY_88:
      for (size_t k = 0; k < count; ++k) {
        uint32_t v = load16(s + 2 * k);
        out[k] = grey(v >> 8, v & 0xFF);
      }
      return true;
    case GR_TEXFMT_AP_88:
      for (size_t k = 0; k < count; ++k) {
        uint32_t v = load16(s + 2 * k);
        out[k] = ((v >> 8) << 24) | indexed(v & 0xFF, palette);
      }
      return true;
    default:
      return false;
  }
}
