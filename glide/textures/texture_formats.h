// Texel formats, LOD and aspect arithmetic of Glide 2.x textures, and the
// decoding of every texel format into the 0xAARRGGBB that SwTexture holds.
// Platform-free.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "glide2x.h"

enum {
  kTexLodCount = 9,      // GR_LOD_256 .. GR_LOD_1
  kTexAspectCount = 7,   // GR_ASPECT_8x1 .. GR_ASPECT_1x8
};

bool texLodValid(GrLOD_t lod);
bool texAspectValid(GrAspectRatio_t aspect);

// 256 >> lod; 0 for a code outside the table.
int texLodLongSide(GrLOD_t lod);

// The LOD code whose long side is `side`; -1 unless side is 1, 2, 4 .. 256.
GrLOD_t texLodForLongSide(int side);

// The aspect code for W x H (8 1 .. 1 8); -1 for any other pair.
GrAspectRatio_t texAspectFor(int w, int h);

// Width and height of the level `lod` of a map with `aspect`: the long side
// is 256 >> lod, the short side shrinks with the ratio but never below 1.
// False (and 0 x 0) for codes outside the tables.
bool texLevelSize(GrLOD_t lod, GrAspectRatio_t aspect, int* width, int* height);

// 1 or 2 for the formats Glide names, 0 for any other code.
int texBytesPerTexel(GrTextureFormat_t format);

bool texFormatUsesNcc(GrTextureFormat_t format);       // YIQ_422, AYIQ_8422
bool texFormatUsesPalette(GrTextureFormat_t format);   // P_8, AP_88

// Number of levels from largeLod down to smallLod, or 0 when the codes are
// outside the tables or smallLod < largeLod (the small LOD has the larger code).
int texLevelCount(GrLOD_t smallLod, GrLOD_t largeLod);

// Texels (and bytes in `format`'s own layout) of every level from largeLod
// down to smallLod. 0 for invalid codes, an unknown format or smallLod < largeLod.
uint32_t texMipChainTexels(GrLOD_t smallLod, GrLOD_t largeLod, GrAspectRatio_t aspect);
uint32_t texMipChainBytes(GrTextureFormat_t format, GrLOD_t smallLod, GrLOD_t largeLod,
                          GrAspectRatio_t aspect);

// Decodes `count` texels of `format` at `source` into 0xAARRGGBB.
// - source may have any alignment; 16-bit texels are in host byte order.
// - ncc serves YIQ_422 and AYIQ_8422; without one, Y alone is shown as grey
//   (the 4-bit Y replicated), so a missing table still gives a visible picture.
// - palette (256 entries of 0x00RRGGBB, the top byte ignored) serves P_8 and
//   AP_88; without one, the index itself is the grey level.
// - Formats without alpha get 255; A_8 repeats its byte in all four channels.
// False, writing nothing, for an unknown format.
bool texDecode(GrTextureFormat_t format, const void* source, size_t count, uint32_t* argb,
               const GuNccTable* ncc, const uint32_t* palette);
