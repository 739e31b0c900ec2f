// The texture memory of the stand-in's single TMU, behind guTexAllocateMemory,
// guTexDownloadMipMap and guTexSource. Addresses are modelled only to run
// out where a board would: the texels themselves are kept decoded to
// 0xAARRGGBB, as the rasteriser samples them. Platform-free.
#pragma once

#include <stdint.h>

#include <deque>
#include <vector>

#include "glide2x.h"
#include "sw_texture.h"

class TextureMemory {
 public:
  static constexpr uint32_t kDefaultTmuBytes = 2u * 1024 * 1024;
  static constexpr uint32_t kBoundaryBytes = 2u * 1024 * 1024;   // no map straddles one
  static constexpr uint32_t kAlignBytes = 8;
  static constexpr uint32_t kMaxMipMaps = 1024;

  // What guTexAllocateMemory was given, and where the map lies.
  struct MipMapInfo {
    GrChipID_t tmu;
    FxU8 oddEvenMask;
    int width, height;            // as passed; the level sizes come from the LODs and aspect
    GrTextureFormat_t format;
    GrMipMapMode_t mipmapMode;
    GrLOD_t smallLod, largeLod;
    GrAspectRatio_t aspect;
    GrTextureClampMode_t sClamp, tClamp;
    GrTextureFilterMode_t minFilter, magFilter;
    float lodBias;                // a non-finite bias is recorded as 0
    FxBool trilinear;
    uint32_t address;             // byte offset in the TMU, a multiple of kAlignBytes
    uint32_t bytes;               // every level in the format's layout, rounded up to kAlignBytes
    bool downloaded;
  };

  // tmuBytes other than the default 2 MB serve to exercise the boundary rule.
  explicit TextureMemory(uint32_t tmuBytes = kDefaultTmuBytes);
  TextureMemory(const TextureMemory&) = delete;
  TextureMemory& operator=(const TextureMemory&) = delete;

  // Reserves room for every level from largeLod down to smallLod, whatever
  // oddEvenMask says (one TMU holds them all). Returns 0, 1, 2, ... or
  // GR_NULL_MIPMAP_HANDLE for tmu other than GR_TMU0, an unknown format, LOD,
  // aspect, mipmap, clamp or filter code, smallLod < largeLod, or when
  // memory or the kMaxMipMaps handles run out (a refusal uses up nothing).
  GrMipMapId_t allocate(GrChipID_t tmu, FxU8 oddEvenMask, int width, int height,
                        GrTextureFormat_t format, GrMipMapMode_t mipmapMode, GrLOD_t smallLod,
                        GrLOD_t largeLod, GrAspectRatio_t aspect, GrTextureClampMode_t sClamp,
                        GrTextureClampMode_t tClamp, GrTextureFilterMode_t minFilter,
                        GrTextureFilterMode_t magFilter, float lodBias, FxBool trilinear);

  // Takes every level, largest first, in the format's own layout with 16-bit
  // texels in host order, and decodes it. ncc is read for YIQ_422 and
  // AYIQ_8422 only; without it those show Y as grey. P_8 and AP_88 show the
  // index as grey (no palette call exists in this subset). A second download
  // to the same map reuses its storage, so texture() stays valid. False for
  // the null handle, an unknown id or a null source.
  bool download(GrMipMapId_t id, const void* source, const GuNccTable* ncc);

  // The map as the rasteriser samples it; null for the null handle, an
  // unknown id or a map never downloaded. Valid until reset().
  const SwTexture* texture(GrMipMapId_t id) const;

  // Null for the null handle or an unknown id.
  const MipMapInfo* info(GrMipMapId_t id) const;

  uint32_t bytesUsed() const { return next_; }   // the first free address
  uint32_t mipMapCount() const { return static_cast<uint32_t>(maps_.size()); }

  // Forgets every map and frees all memory (grSstWinOpen, grGlideShutdown).
  void reset();

 private:
  struct MipMap {
    MipMapInfo info;
    SwTexture texture;
    std::vector<uint32_t> texels;
  };
  const MipMap* find(GrMipMapId_t id) const;

  uint32_t tmuBytes_;
  uint32_t next_ = 0;
  std::deque<MipMap> maps_;   // a deque: texture() pointers survive later allocations
};
