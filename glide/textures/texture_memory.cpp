/*
 * Hands out space in a modelled TMU by moving one first-free address upwards, and keeps the
 * decoded texels of each map beside its record. Allocation checks the codes, places the map and
 * returns its index as the handle; download then decodes the levels under that handle, and only
 * after that does the sampling view become available. Maps are not freed one by one: reset is what
 * gives space back, and it ends the life of every handle and pointer given out before.
 */
#include "texture_memory.h"

#include <cmath>

#include "texture_formats.h"

TextureMemory::TextureMemory(uint32_t tmuBytes) : tmuBytes_(tmuBytes) {}

GrMipMapId_t TextureMemory::allocate(GrChipID_t tmu, FxU8 oddEvenMask, int width, int height,
                                     GrTextureFormat_t format, GrMipMapMode_t mipmapMode,
                                     GrLOD_t smallLod, GrLOD_t largeLod, GrAspectRatio_t aspect,
                                     GrTextureClampMode_t sClamp, GrTextureClampMode_t tClamp,
                                     GrTextureFilterMode_t minFilter,
                                     GrTextureFilterMode_t magFilter, float lodBias,
                                     FxBool trilinear) {
  auto isClamp = [](GrTextureClampMode_t m) {
    return m == GR_TEXTURECLAMP_WRAP || m == GR_TEXTURECLAMP_CLAMP;
  };
  auto isFilter = [](GrTextureFilterMode_t f) {
    return f == GR_TEXTUREFILTER_POINT_SAMPLED || f == GR_TEXTUREFILTER_BILINEAR;
  };
  // A level count of 0 covers both bad LOD codes and a reversed range, so what passes has at least
  // one level and a size above 0.
  if (tmu != GR_TMU0 || texBytesPerTexel(format) == 0 || !texAspectValid(aspect) ||
      texLevelCount(smallLod, largeLod) == 0 || mipmapMode < GR_MIPMAP_DISABLE ||
      mipmapMode > GR_MIPMAP_NEAREST_DITHER || !isClamp(sClamp) || !isClamp(tClamp) ||
      !isFilter(minFilter) || !isFilter(magFilter) || maps_.size() >= kMaxMipMaps) {
    return GR_NULL_MIPMAP_HANDLE;
  }

  // At most 174 764 bytes, so none of this arithmetic comes near overflow.
  uint32_t bytes = texMipChainBytes(format, smallLod, largeLod, aspect);
  // Rounds up, for example 87381 to 87384. As addresses start at 0 and grow by such sizes or jump
  // to a boundary, they all stay multiples of kAlignBytes.
  bytes = (bytes + kAlignBytes - 1) / kAlignBytes * kAlignBytes;
  uint32_t address = next_;
  // This is the first boundary strictly above the address. A 16-byte map at 2097144 would end at
  // 2097160, so it moves to 2097152; one of 8 bytes ends exactly on the boundary and stays. The
  // skipped gap is not handed out later.
  uint32_t boundary = (address / kBoundaryBytes + 1) * kBoundaryBytes;
  if (address + bytes > boundary) address = boundary;
  // The first test keeps the subtraction from wrapping below zero. With 2 MB, a map moved to the
  // boundary finds 0 bytes left and is refused.
  if (address > tmuBytes_ || bytes > tmuBytes_ - address) return GR_NULL_MIPMAP_HANDLE;

  MipMap map;
  MipMapInfo& i = map.info;
  i.tmu = tmu;
  i.oddEvenMask = oddEvenMask;
  i.width = width;
  i.height = height;
  i.format = format;
  i.mipmapMode = mipmapMode;
  i.smallLod = smallLod;
  i.largeLod = largeLod;
  i.aspect = aspect;
  i.sClamp = sClamp;
  i.tClamp = tClamp;
  i.minFilter = minFilter;
  i.magFilter = magFilter;
  i.lodBias = std::isfinite(lodBias) ? lodBias : 0.0f;
  i.trilinear = trilinear;
  i.address = address;
  i.bytes = bytes;
  i.downloaded = false;
  maps_.push_back(std::move(map));
  next_ = address + bytes;
  return static_cast<GrMipMapId_t>(maps_.size() - 1);
}

const TextureMemory::MipMap* TextureMemory::find(GrMipMapId_t id) const {
  return id < maps_.size() ? &maps_[id] : nullptr;
}

bool TextureMemory::download(GrMipMapId_t id, const void* source, const GuNccTable* ncc) {
  if (!find(id) || !source) return false;
  MipMap& map = maps_[id];
  const MipMapInfo& i = map.info;
  // Must come before the loop, which stores pointers into this vector. The count depends only on
  // the recorded codes, so a repeated download does not move the storage.
  map.texels.resize(texMipChainTexels(i.smallLod, i.largeLod, i.aspect));

  const GuNccTable* table = texFormatUsesNcc(i.format) ? ncc : nullptr;
  const uint8_t* from = static_cast<const uint8_t*>(source);
  size_t bytesPerTexel = static_cast<size_t>(texBytesPerTexel(i.format));
  SwTexture& t = map.texture;
  t.levelCount = texLevelCount(i.smallLod, i.largeLod);
  // Counts texels, not bytes, so it indexes the output directly and is scaled for the source. In a
  // 4x4 map of 2-byte texels the second level starts at texel 16 and source byte 32.
  size_t offset = 0;
  for (int level = 0; level < t.levelCount; ++level) {
    int w, h;
    texLevelSize(i.largeLod + level, i.aspect, &w, &h);
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    texDecode(i.format, from + offset * bytesPerTexel, count, map.texels.data() + offset, table,
              nullptr);
    t.levels[level].width = w;
    t.levels[level].height = h;
    t.levels[level].texels = map.texels.data() + offset;
    offset += count;
  }
  for (int level = t.levelCount; level < kSwMaxLevels; ++level) t.levels[level] = SwTextureLevel();
  // A largest level of 256 gives 1.0 and one of 64 gives 0.25.
  t.texelsPerUnit = static_cast<float>(texLodLongSide(i.largeLod)) / 256.0f;
  t.sClamp = i.sClamp == GR_TEXTURECLAMP_CLAMP;
  t.tClamp = i.tClamp == GR_TEXTURECLAMP_CLAMP;
  t.minBilinear = i.minFilter == GR_TEXTUREFILTER_BILINEAR;
  t.magBilinear = i.magFilter == GR_TEXTUREFILTER_BILINEAR;
  t.mipmapMode = i.mipmapMode;
  t.lodBias = i.lodBias;
  map.info.downloaded = true;
  return true;
}

const SwTexture* TextureMemory::texture(GrMipMapId_t id) const {
  const MipMap* map = find(id);
  return map && map->info.downloaded ? &map->texture : nullptr;
}

const TextureMemory::MipMapInfo* TextureMemory::info(GrMipMapId_t id) const {
  const MipMap* map = find(id);
  return map ? &map->info : nullptr;
}

void TextureMemory::reset() {
  // Handles start from 0 again, so an old handle may later name a different map.
  maps_.clear();
  next_ = 0;
}
