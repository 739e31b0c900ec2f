/*
 * Exercises TextureMemory as a bump allocator for mipmaps and as the decoder that turns downloaded
 * texels into 32-bit ARGB levels. A test describes a map as a Request, passes it through the
 * allocate helper and gets a handle, which then leads to info() for the recorded placement,
 * download() for supplying texels and texture() for the decoded result. The order matters:
 * texture() gives null until a download for that handle has succeeded, and reset() makes earlier
 * handles unknown again. Tests build their own TextureMemory objects, so handles and addresses
 * start at 0 in each one.
 */
#include "texture_memory.h"

#include <gtest/gtest.h>
#include <string.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kMB = 1024 * 1024;

// The defaults form a request that allocation accepts: a square RGB 565 chain from 8x8 down to 1x1
// on TMU 0. A test therefore changes just the fields it is about, and a refusal can be put down to
// those fields.
struct Request {
  GrTextureFormat_t format = GR_TEXFMT_RGB_565;
  GrLOD_t smallLod = GR_LOD_1, largeLod = GR_LOD_8;
  GrAspectRatio_t aspect = GR_ASPECT_1x1;
  GrChipID_t tmu = GR_TMU0;
  GrMipMapMode_t mipmap = GR_MIPMAP_NEAREST;
  GrTextureClampMode_t sClamp = GR_TEXTURECLAMP_CLAMP, tClamp = GR_TEXTURECLAMP_CLAMP;
  GrTextureFilterMode_t minFilter = GR_TEXTUREFILTER_BILINEAR;
  GrTextureFilterMode_t magFilter = GR_TEXTUREFILTER_BILINEAR;
  float lodBias = 0.0f;
};

// Fixes the arguments that the tests using it do not vary: the mask for both odd and even levels,
// a width and height of 0, and trilinear 0. The sizes expected below still come out right with the
// zero width and height, so they must follow from the LODs, aspect and format.
GrMipMapId_t allocate(TextureMemory& memory, const Request& r) {
  return memory.allocate(r.tmu, GR_MIPMAPLEVELMASK_BOTH, 0, 0, r.format, r.mipmap, r.smallLod,
                         r.largeLod, r.aspect, r.sClamp, r.tClamp, r.minFilter, r.magFilter,
                         r.lodBias, 0);
}

// Setting both LODs to the same value gives a map of exactly one level, which keeps the expected
// byte count easy to work out.
Request single(GrTextureFormat_t format, GrLOD_t lod, GrAspectRatio_t aspect = GR_ASPECT_1x1) {
  Request r;
  r.format = format;
  r.smallLod = r.largeLod = lod;
  r.aspect = aspect;
  return r;
}

Request chain(GrTextureFormat_t format, GrLOD_t smallLod, GrLOD_t largeLod,
              GrAspectRatio_t aspect = GR_ASPECT_1x1) {
  // Starts as a single level at the large end and then moves the small end down, so the chain runs
  // from largeLod to smallLod inclusive.
  Request r = single(format, largeLod, aspect);
  r.smallLod = smallLod;
  return r;
}

const Request kTiny = single(GR_TEXFMT_RGB_332, GR_LOD_1);          // 1 byte, 8 with rounding
const Request kBig = single(GR_TEXFMT_RGB_565, GR_LOD_256);         // 128 KiB

TEST(TextureMemory, HandlesCountUpAndSizesRoundToEightBytes) {
  struct Step {
    Request request;
    uint32_t bytes, address;
  };
  // Each address is the sum of the rounded sizes before it: 0, 8, 16, 40, 128, 174896. The 1x2
  // chain holds 4x8 + 2x4 + 1x2 + 1x1 = 43 texels, so 86 bytes round up to 88. Rounding applies
  // once to the whole map and not to each level; otherwise the 16+4+1 chain would take 32 bytes
  // instead of 24.
  const Step steps[] = {
      {kTiny, 8, 0},
      {single(GR_TEXFMT_RGB_565, GR_LOD_2), 8, 8},                             // 2x2x2
      {chain(GR_TEXFMT_RGB_332, GR_LOD_1, GR_LOD_4), 24, 16},                  // 16+4+1
      {chain(GR_TEXFMT_ALPHA_INTENSITY_88, GR_LOD_1, GR_LOD_8, GR_ASPECT_1x2), 88, 40},  // 43x2
      {chain(GR_TEXFMT_RGB_565, GR_LOD_1, GR_LOD_256), 174768, 128},           // 174762
      {single(GR_TEXFMT_INTENSITY_8, GR_LOD_8, GR_ASPECT_8x1), 8, 174896},
  };
  TextureMemory memory;
  for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
    GrMipMapId_t id = allocate(memory, steps[k].request);
    ASSERT_EQ(id, k) << "step " << k;
    const TextureMemory::MipMapInfo* info = memory.info(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->bytes, steps[k].bytes) << "step " << k;
    EXPECT_EQ(info->address, steps[k].address) << "step " << k;
  }
  // The last map starts at 174896 and takes 8 bytes, so the total counts rounded sizes and not raw
  // texel bytes.
  EXPECT_EQ(memory.bytesUsed(), 174904u);
  EXPECT_EQ(memory.mipMapCount(), 6u);
}

// The tiny first map shifts the following ones by 8 bytes, so that the sixteenth big map would
// cross the boundary. It would start at 8 + 15 * 131072 = 1966088 and end at 2097160, while 2 MB
// is 2097152.
TEST(TextureMemory, NoMapStraddlesATwoMegabyteBoundary) {
  TextureMemory memory(4 * kMB);
  ASSERT_EQ(allocate(memory, kTiny), 0u);
  for (uint32_t k = 0; k < 15; ++k) {
    GrMipMapId_t id = allocate(memory, kBig);
    ASSERT_EQ(id, k + 1);
    EXPECT_EQ(memory.info(id)->address, 8 + k * 131072) << "map " << id;
  }
  // 8 + 16 * 128 KiB would end 8 bytes past 2 MB: the map moves up to 2 MB.
  GrMipMapId_t moved = allocate(memory, kBig);
  ASSERT_EQ(moved, 16u);
  EXPECT_EQ(memory.info(moved)->address, 2 * kMB);
  // The move leaves a gap of 131064 bytes below 2 MB. This map would fit there, yet it must land
  // right after the moved one: allocation goes on from the highest end and does not go back to
  // fill gaps.
  GrMipMapId_t after = allocate(memory, kTiny);
  EXPECT_EQ(memory.info(after)->address, 2 * kMB + 131072);
}

// Without the 8-byte shift, map 15 ends at 16 * 131072 = 2097152, exactly on the boundary, and map
// 16 starts there. A straddle check that counts the end address as part of the map would wrongly
// move map 15.
TEST(TextureMemory, AMapEndingOnTheBoundaryStaysPut) {
  TextureMemory memory(4 * kMB);
  for (uint32_t k = 0; k < 17; ++k) {
    GrMipMapId_t id = allocate(memory, kBig);
    ASSERT_EQ(id, k);
    EXPECT_EQ(memory.info(id)->address, k * 131072) << "map " << id;
  }
}

TEST(TextureMemory, FullMemoryRefusesWithoutUsingAHandle) {
  TextureMemory memory;   // 2 MB
  ASSERT_EQ(allocate(memory, kTiny), 0u);
  for (int k = 0; k < 15; ++k) ASSERT_NE(allocate(memory, kBig), GR_NULL_MIPMAP_HANDLE) << k;
  // 131 064 bytes are left: not enough for another 128 KiB map.
  EXPECT_EQ(allocate(memory, kBig), GR_NULL_MIPMAP_HANDLE);
  // The refused request must leave both counters as they were: no bytes charged and no handle
  // taken.
  EXPECT_EQ(memory.bytesUsed(), 8u + 15 * 131072);
  EXPECT_EQ(memory.mipMapCount(), 16u);
  // A smaller one still fits, under the next handle.
  GrMipMapId_t fits = allocate(memory, single(GR_TEXFMT_RGB_565, GR_LOD_128));
  EXPECT_EQ(fits, 16u);

  // Sixteen maps of 128 KiB fill the 2 MB with nothing over. The last one must be accepted, so the
  // capacity check has to allow an end equal to the size.
  TextureMemory exact;
  for (int k = 0; k < 16; ++k) ASSERT_NE(allocate(exact, kBig), GR_NULL_MIPMAP_HANDLE) << k;
  EXPECT_EQ(exact.bytesUsed(), 2 * kMB);
  EXPECT_EQ(allocate(exact, kTiny), GR_NULL_MIPMAP_HANDLE) << "memory is full to the byte";
}

// 1024 tiny maps use just 8192 of the 2 MB, so the refusal here can come from the handle limit
// alone and not from lack of space.
TEST(TextureMemory, At1024HandlesTheNextIsRefused) {
  TextureMemory memory;
  for (uint32_t k = 0; k < TextureMemory::kMaxMipMaps; ++k) {
    ASSERT_EQ(allocate(memory, kTiny), k);
  }
  EXPECT_EQ(allocate(memory, kTiny), GR_NULL_MIPMAP_HANDLE);
  EXPECT_EQ(memory.mipMapCount(), 1024u);
  EXPECT_EQ(memory.bytesUsed(), 8192u);
}

struct InvalidCase {
  const char* what;
  Request request;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct. It has to stay in the same namespace as InvalidCase.
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.what; }

// Applies one change to a valid request, so that each row is wrong in one respect. F is a template
// parameter so that each row can pass its own lambda.
template <typename F>
InvalidCase invalid(const char* what, F change) {
  Request r = chain(GR_TEXFMT_RGB_565, GR_LOD_1, GR_LOD_8);
  change(r);
  return InvalidCase{what, r};
}

class InvalidTest : public ::testing::TestWithParam<InvalidCase> {};

// A refusal must come before any bookkeeping: no bytes, no map count, and handle 0 still unknown.
TEST_P(InvalidTest, RefusedAndNothingUsed) {
  TextureMemory memory;
  EXPECT_EQ(allocate(memory, GetParam().request), GR_NULL_MIPMAP_HANDLE);
  EXPECT_EQ(memory.bytesUsed(), 0u);
  EXPECT_EQ(memory.mipMapCount(), 0u);
  EXPECT_EQ(memory.texture(0), nullptr);
}

// The -1 rows need a check of the lower bound as well as the upper one. In "lods reversed" both
// LOD codes are valid by themselves, with 256 as the small end and 8 as the large end, so the two
// must also be compared with each other.
INSTANTIATE_TEST_SUITE_P(
    Table, InvalidTest,
    ::testing::Values(
        invalid("tmu 1", [](Request& r) { r.tmu = GR_TMU1; }),
        invalid("tmu -1", [](Request& r) { r.tmu = -1; }),
        invalid("format 6", [](Request& r) { r.format = 6; }),
        invalid("format 7", [](Request& r) { r.format = 7; }),
        invalid("format 15", [](Request& r) { r.format = 15; }),
        invalid("format -1", [](Request& r) { r.format = -1; }),
        invalid("small lod 9", [](Request& r) { r.smallLod = 9; }),
        invalid("large lod -1", [](Request& r) { r.largeLod = -1; }),
        invalid("lods reversed", [](Request& r) { r.smallLod = GR_LOD_256; }),
        invalid("aspect 7", [](Request& r) { r.aspect = 7; }),
        invalid("aspect -1", [](Request& r) { r.aspect = -1; }),
        invalid("mipmap 3", [](Request& r) { r.mipmap = 3; }),
        invalid("s clamp 2", [](Request& r) { r.sClamp = 2; }),
        invalid("t clamp -1", [](Request& r) { r.tClamp = -1; }),
        invalid("min filter 2", [](Request& r) { r.minFilter = 2; }),
        invalid("mag filter 5", [](Request& r) { r.magFilter = 5; })));

// Uses the same chain as invalid() starts from. If that chain were refused, the rows above would
// pass whatever their changes did.
TEST(TextureMemory, TheBaselineOfTheInvalidCasesIsValid) {
  TextureMemory memory;
  EXPECT_EQ(allocate(memory, chain(GR_TEXFMT_RGB_565, GR_LOD_1, GR_LOD_8)), 0u);
}

TEST(TextureMemory, DownloadDecodesEveryLevel) {
  TextureMemory memory;
  // 8x4, 4x2, 2x1, 1x1: one colour per level.
  GrMipMapId_t id = allocate(memory, chain(GR_TEXFMT_RGB_565, GR_LOD_1, GR_LOD_8, GR_ASPECT_2x1));
  ASSERT_EQ(id, 0u);
  const int sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
  // Pure red, green, blue and white in 5-6-5 bits. Full fields must widen to 0xFF, and alpha,
  // which the format lacks, must come out opaque. A different colour per level exposes a wrong
  // level offset at once.
  const uint16_t raw[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  const uint32_t argb[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  // Levels follow one another from largest to smallest without padding. The source holds 43 texels
  // or 86 bytes, while the allocation is rounded to 88, so download must read by texel count and
  // not by the rounded size.
  std::vector<uint16_t> source;
  for (int level = 0; level < 4; ++level) {
    source.insert(source.end(), size_t(sizes[level][0] * sizes[level][1]), raw[level]);
  }
  ASSERT_EQ(source.size(), 43u);

  ASSERT_TRUE(memory.download(id, source.data(), nullptr));
  const SwTexture* t = memory.texture(id);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->levelCount, 4);
  for (int level = 0; level < 4; ++level) {
    const SwTextureLevel& l = t->levels[level];
    EXPECT_EQ(l.width, sizes[level][0]) << "level " << level;
    EXPECT_EQ(l.height, sizes[level][1]) << "level " << level;
    ASSERT_NE(l.texels, nullptr) << "level " << level;
    for (int k = 0; k < l.width * l.height; ++k) {
      ASSERT_EQ(l.texels[k], argb[level]) << "level " << level << " texel " << k << std::hex
                                          << ": got 0x" << l.texels[k] << ", expected 0x"
                                          << argb[level];
    }
  }
  // Levels past levelCount stay null, so a reader can tell that they were not filled.
  for (int level = 4; level < kSwMaxLevels; ++level) {
    EXPECT_EQ(t->levels[level].texels, nullptr) << "level " << level;
  }
  // The scale is the long side of the largest level over 256, here 8 / 256 = 0.03125.
  EXPECT_FLOAT_EQ(t->texelsPerUnit, 8.0f / 256.0f);
  EXPECT_TRUE(memory.info(id)->downloaded);
}

struct StateCase {
  Request request;
  float texelsPerUnit;
  bool sClamp, tClamp, minBilinear, magBilinear;
  int mipmapMode;
  float lodBias;
};

class StateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateTest, TextureCarriesTheAllocationState) {
  const StateCase& c = GetParam();
  TextureMemory memory;
  GrMipMapId_t id = allocate(memory, c.request);
  ASSERT_NE(id, GR_NULL_MIPMAP_HANDLE);
  // The recorded size is rounded up, so it covers at least the texels that download reads. Their
  // values do not matter, since the test looks at state alone.
  std::vector<uint8_t> source(memory.info(id)->bytes, 0);
  ASSERT_TRUE(memory.download(id, source.data(), nullptr));
  const SwTexture* t = memory.texture(id);
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->texelsPerUnit, c.texelsPerUnit);
  EXPECT_EQ(t->sClamp, c.sClamp);
  EXPECT_EQ(t->tClamp, c.tClamp);
  EXPECT_EQ(t->minBilinear, c.minBilinear);
  EXPECT_EQ(t->magBilinear, c.magBilinear);
  EXPECT_EQ(t->mipmapMode, c.mipmapMode);
  EXPECT_FLOAT_EQ(t->lodBias, c.lodBias);
}

Request stateRequest(GrLOD_t largeLod, GrAspectRatio_t aspect, GrTextureClampMode_t s,
                     GrTextureClampMode_t t, GrTextureFilterMode_t minFilter,
                     GrTextureFilterMode_t magFilter, GrMipMapMode_t mipmap, float bias) {
  Request r = chain(GR_TEXFMT_INTENSITY_8, GR_LOD_1, largeLod, aspect);
  r.sClamp = s;
  r.tClamp = t;
  r.minFilter = minFilter;
  r.magFilter = magFilter;
  r.mipmap = mipmap;
  r.lodBias = bias;
  return r;
}

// The rows expect clamp and bilinear codes to become true, wrap and point sampling to become
// false. The 1x8 map with a long side of 64 is 8 wide and 64 high, and gives 64 / 256 = 0.25. A
// LOD bias of NaN or infinity must reach the texture as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, StateTest,
    ::testing::Values(
        StateCase{stateRequest(GR_LOD_256, GR_ASPECT_1x1, GR_TEXTURECLAMP_WRAP,
                               GR_TEXTURECLAMP_CLAMP, GR_TEXTUREFILTER_POINT_SAMPLED,
                               GR_TEXTUREFILTER_BILINEAR, GR_MIPMAP_NEAREST, 0.5f),
                  1.0f, false, true, false, true, GR_MIPMAP_NEAREST, 0.5f},
        // The long side sets the scale whichever way the map lies.
        StateCase{stateRequest(GR_LOD_64, GR_ASPECT_1x8, GR_TEXTURECLAMP_CLAMP,
                               GR_TEXTURECLAMP_WRAP, GR_TEXTUREFILTER_BILINEAR,
                               GR_TEXTUREFILTER_POINT_SAMPLED, GR_MIPMAP_DISABLE, -1.25f),
                  0.25f, true, false, true, false, GR_MIPMAP_DISABLE, -1.25f},
        StateCase{stateRequest(GR_LOD_1, GR_ASPECT_8x1, GR_TEXTURECLAMP_WRAP,
                               GR_TEXTURECLAMP_WRAP, GR_TEXTUREFILTER_BILINEAR,
                               GR_TEXTUREFILTER_BILINEAR, GR_MIPMAP_NEAREST_DITHER, NAN),
                  1.0f / 256.0f, false, false, true, true, GR_MIPMAP_NEAREST_DITHER, 0.0f},
        StateCase{stateRequest(GR_LOD_32, GR_ASPECT_4x1, GR_TEXTURECLAMP_CLAMP,
                               GR_TEXTURECLAMP_CLAMP, GR_TEXTUREFILTER_POINT_SAMPLED,
                               GR_TEXTUREFILTER_POINT_SAMPLED, GR_MIPMAP_NEAREST, INFINITY),
                  0.125f, true, true, false, false, GR_MIPMAP_NEAREST, 0.0f}));

TEST(TextureMemory, AllocationRecordsWhatItWasGiven) {
  TextureMemory memory;
  // Calls the method directly because the helper fixes the mask, width, height and trilinear
  // arguments, and here they need telling values.
  GrMipMapId_t id = memory.allocate(GR_TMU0, GR_MIPMAPLEVELMASK_ODD, 64, 16, GR_TEXFMT_AP_88,
                                    GR_MIPMAP_NEAREST, GR_LOD_8, GR_LOD_64, GR_ASPECT_4x1,
                                    GR_TEXTURECLAMP_WRAP, GR_TEXTURECLAMP_CLAMP,
                                    GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_POINT_SAMPLED,
                                    0.75f, 1);
  const TextureMemory::MipMapInfo* i = memory.info(id);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->oddEvenMask, GR_MIPMAPLEVELMASK_ODD);
  EXPECT_EQ(i->width, 64);
  EXPECT_EQ(i->height, 16);
  EXPECT_EQ(i->format, GR_TEXFMT_AP_88);
  EXPECT_EQ(i->smallLod, GR_LOD_8);
  EXPECT_EQ(i->largeLod, GR_LOD_64);
  EXPECT_EQ(i->aspect, GR_ASPECT_4x1);
  EXPECT_EQ(i->sClamp, GR_TEXTURECLAMP_WRAP);
  EXPECT_EQ(i->tClamp, GR_TEXTURECLAMP_CLAMP);
  EXPECT_EQ(i->minFilter, GR_TEXTUREFILTER_BILINEAR);
  EXPECT_EQ(i->magFilter, GR_TEXTUREFILTER_POINT_SAMPLED);
  EXPECT_FLOAT_EQ(i->lodBias, 0.75f);
  EXPECT_EQ(i->trilinear, 1);
  // The odd/even mask does not shrink the map: one TMU keeps every level.
  // 64x16 + 32x8 + 16x4 + 8x2, two bytes each.
  EXPECT_EQ(i->bytes, 2720u);
  EXPECT_FALSE(i->downloaded);
}

TEST(TextureMemory, NccTableServesYiqOnly) {
  GuNccTable ncc;
  // Zeroing the table leaves the entries set below as the sole contributions, so an index taken
  // from the wrong bits changes the result.
  memset(&ncc, 0, sizeof ncc);
  ncc.yRGB[5] = 100;
  ncc.iRGB[2][0] = 50;
  ncc.iRGB[2][1] = -20;
  ncc.iRGB[2][2] = 200;
  ncc.qRGB[1][0] = 10;
  ncc.qRGB[1][1] = 10;
  ncc.qRGB[1][2] = -100;

  struct Case {
    GrTextureFormat_t format;
    uint16_t texel;
    bool withTable;
    uint32_t expected;
  };
  const Case cases[] = {
      {GR_TEXFMT_YIQ_422, 0x59, true, 0xFFA05AC8},
      {GR_TEXFMT_YIQ_422, 0x59, false, 0xFF555555},   // no table: Y as grey
      {GR_TEXFMT_AYIQ_8422, 0x3359, true, 0x33A05AC8},
      {GR_TEXFMT_P_8, 0x59, true, 0xFF595959},        // no palette call: index as grey
  };
  for (const Case& c : cases) {
    TextureMemory memory;
    GrMipMapId_t id = allocate(memory, single(c.format, GR_LOD_1));
    uint8_t raw[2];
    if (c.format == GR_TEXFMT_AYIQ_8422) {
      // Two-byte texels are supplied in host byte order, so the word is copied as it lies in
      // memory.
      memcpy(raw, &c.texel, 2);
    } else {
      raw[0] = static_cast<uint8_t>(c.texel);
    }
    ASSERT_TRUE(memory.download(id, raw, c.withTable ? &ncc : nullptr));
    uint32_t got = memory.texture(id)->levels[0].texels[0];
    EXPECT_EQ(got, c.expected) << "format " << c.format << std::hex << ": got 0x" << got
                               << ", expected 0x" << c.expected;
  }

  // For other formats the table pointer is not even read: one byte behind it
  // is all there is, and ASan would report a read of the table.
  std::vector<uint8_t> oneByte(1);
  const GuNccTable* notATable = reinterpret_cast<const GuNccTable*>(oneByte.data());
  for (GrTextureFormat_t format : {GR_TEXFMT_RGB_565, GR_TEXFMT_P_8, GR_TEXFMT_ARGB_4444}) {
    TextureMemory memory;
    GrMipMapId_t id = allocate(memory, single(format, GR_LOD_2));
    const uint16_t raw[4] = {0, 0, 0, 0};
    EXPECT_TRUE(memory.download(id, raw, notATable)) << "format " << format;
  }
}

TEST(TextureMemory, SecondDownloadReusesTheStorage) {
  TextureMemory memory;
  GrMipMapId_t id = allocate(memory, chain(GR_TEXFMT_INTENSITY_8, GR_LOD_1, GR_LOD_4));
  std::vector<uint8_t> first(21, 0x10), second(21, 0x80);
  ASSERT_TRUE(memory.download(id, first.data(), nullptr));
  const SwTexture* t = memory.texture(id);
  ASSERT_NE(t, nullptr);
  const uint32_t* level0 = t->levels[0].texels;
  const uint32_t* level2 = t->levels[2].texels;
  // Index 15 is the last texel of the 4x4 level, so the check covers the end of that level as
  // well.
  EXPECT_EQ(level0[15], 0xFF101010u);

  ASSERT_TRUE(memory.download(id, second.data(), nullptr));
  // The pointers taken before the second download must still be valid and show the new texels.
  // Code that keeps an SwTexture pointer between downloads relies on this.
  EXPECT_EQ(memory.texture(id), t);
  EXPECT_EQ(t->levels[0].texels, level0);
  EXPECT_EQ(t->levels[2].texels, level2);
  EXPECT_EQ(level0[15], 0xFF808080u);
  EXPECT_EQ(level2[0], 0xFF808080u);
}

TEST(TextureMemory, TexturesStayPutWhileMoreAreAllocated) {
  TextureMemory memory;
  GrMipMapId_t id = allocate(memory, kTiny);
  const uint8_t raw = 0xE0;
  ASSERT_TRUE(memory.download(id, &raw, nullptr));
  const SwTexture* t = memory.texture(id);
  // With the first map this makes 1001 handles, below the limit of 1024. Keeping the textures in
  // storage that moves as it grows would break the pointer taken above.
  for (int k = 0; k < 1000; ++k) ASSERT_NE(allocate(memory, kTiny), GR_NULL_MIPMAP_HANDLE);
  EXPECT_EQ(memory.texture(id), t);
  EXPECT_EQ(t->levels[0].texels[0], 0xFFFF0000u);
}

TEST(TextureMemory, NullAndUnknownIdsAreIgnored) {
  TextureMemory memory;
  GrMipMapId_t id = allocate(memory, kTiny);
  const uint8_t raw = 0;
  EXPECT_EQ(memory.texture(GR_NULL_MIPMAP_HANDLE), nullptr);
  EXPECT_EQ(memory.texture(1), nullptr);
  EXPECT_EQ(memory.texture(id), nullptr) << "allocated but never downloaded";
  EXPECT_EQ(memory.info(GR_NULL_MIPMAP_HANDLE), nullptr);
  EXPECT_EQ(memory.info(1), nullptr);
  EXPECT_FALSE(memory.download(GR_NULL_MIPMAP_HANDLE, &raw, nullptr));
  EXPECT_FALSE(memory.download(1, &raw, nullptr));
  // Handle 0 exists, so the null data alone causes this refusal, and it must not mark the map as
  // downloaded.
  EXPECT_FALSE(memory.download(id, nullptr, nullptr));
  EXPECT_EQ(memory.texture(id), nullptr) << "a refused download completed the texture";
}

TEST(TextureMemory, ResetForgetsEverything) {
  TextureMemory memory;
  const uint8_t raw = 0;
  for (int k = 0; k < 3; ++k) ASSERT_NE(allocate(memory, kTiny), GR_NULL_MIPMAP_HANDLE);
  ASSERT_TRUE(memory.download(2, &raw, nullptr));
  memory.reset();
  EXPECT_EQ(memory.texture(2), nullptr);
  EXPECT_EQ(memory.info(0), nullptr);
  EXPECT_EQ(memory.bytesUsed(), 0u);
  EXPECT_EQ(memory.mipMapCount(), 0u);
  // Both the handle and the address start again from 0, although three maps had taken 24 bytes
  // before the reset.
  GrMipMapId_t id = allocate(memory, kBig);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(memory.info(id)->address, 0u);
}

}  // namespace
