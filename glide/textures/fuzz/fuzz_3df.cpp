// libFuzzer target: any bytes as a .3df file. Whatever the header reader
// accepts must load into a buffer of exactly mem_required bytes, must not
// load into one byte less, and must decode and download cleanly.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "texture_formats.h"
#include "texture_memory.h"
#include "three_df.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Gu3dfInfo info;
  memset(&info, 0, sizeof info);
  std::string error;
  if (!read3dfHeader(bytes, size, &info, nullptr, &error)) {
    if (error.empty()) abort();   // a refusal always says why
    return 0;
  }

  const Gu3dfHeader header = info.header;
  if (info.mem_required == 0 || info.mem_required > k3dfMaxFileBytes) abort();

  // One byte too few: refused, buffer untouched. Exact size: loads, so that
  // ASan sees any write past the end.
  std::vector<uint8_t> small(info.mem_required - 1, 0xEE);
  info.data = small.data();
  info.mem_required -= 1;
  if (load3df(bytes, size, &info, &error)) abort();
  for (uint8_t b : small) {
    if (b != 0xEE) abort();
  }
  info.mem_required += 1;

  std::vector<uint8_t> buffer(info.mem_required);
  info.data = buffer.data();
  if (!load3df(bytes, size, &info, &error)) abort();
  if (memcmp(&info.header, &header, sizeof header) != 0) abort();

  // Decode level by level, as the rasteriser's feeder would.
  const GrTextureFormat_t format = header.format;
  const int bytesPerTexel = texBytesPerTexel(format);
  std::vector<uint32_t> argb;
  size_t offset = 0;
  for (GrLOD_t lod = header.large_lod; lod <= header.small_lod; ++lod) {
    int w = 0, h = 0;
    if (!texLevelSize(lod, header.aspect_ratio, &w, &h)) abort();
    size_t count = size_t(w) * size_t(h);
    argb.assign(count, 0);
    if (offset + count * size_t(bytesPerTexel) > buffer.size()) abort();
    if (!texDecode(format, buffer.data() + offset, count, argb.data(), &info.table.nccTable,
                   info.table.palette)) {
      abort();
    }
    offset += count * size_t(bytesPerTexel);
  }
  if (offset != buffer.size()) abort();

  // And through the texture memory, as guTexDownloadMipMap would.
  TextureMemory memory;
  GrMipMapId_t id = memory.allocate(
      GR_TMU0, GR_MIPMAPLEVELMASK_BOTH, int(header.width), int(header.height), format,
      GR_MIPMAP_NEAREST, header.small_lod, header.large_lod, header.aspect_ratio,
      GR_TEXTURECLAMP_WRAP, GR_TEXTURECLAMP_CLAMP, GR_TEXTUREFILTER_BILINEAR,
      GR_TEXTUREFILTER_BILINEAR, 0.0f, 0);
  if (id != 0) abort();
  if (!memory.download(id, buffer.data(), &info.table.nccTable)) abort();
  const SwTexture* t = memory.texture(id);
  if (!t || t->levelCount != header.small_lod - header.large_lod + 1) abort();
  if (t->levels[0].width != int(header.width) || t->levels[0].height != int(header.height)) {
    abort();
  }
  // The smallest level, decoded both ways, must agree; the texture memory
  // has no palette, so the comparison goes without one.
  const SwTextureLevel& last = t->levels[t->levelCount - 1];
  if (size_t(last.width) * size_t(last.height) != argb.size()) abort();
  offset -= argb.size() * size_t(bytesPerTexel);
  texDecode(format, buffer.data() + offset, argb.size(), argb.data(), &info.table.nccTable,
            nullptr);
  if (memcmp(last.texels, argb.data(), argb.size() * sizeof argb[0]) != 0) abort();
  return 0;
}
