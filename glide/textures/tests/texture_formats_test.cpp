/*
 * Checks the texture format helpers against hand-worked tables: level sizes, the codes for sides
 * and aspects, bytes per texel, mip chain totals and the decoding of texels to 32-bit ARGB. The
 * parameterised tests run one body over many rows, and the plain tests walk whole ranges of codes,
 * including those just outside the valid ones. Refusals are checked as closely as successes, down
 * to what is left in the output variables. The expected values are written out here and not
 * computed by the helpers under test.
 */
#include "texture_formats.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

namespace {

// For a refused pair, width and height still count: they are the zeros that the call must store.
struct SizeCase {
  GrLOD_t lod;
  GrAspectRatio_t aspect;
  bool ok;
  int width, height;
};

class LevelSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LevelSizeTest, LongSideFromLodShortSideFromAspect) {
  const SizeCase& c = GetParam();
  // Neither value is a possible result, so a call that leaves an output unwritten fails in the
  // accepted and the refused rows alike.
  int w = -7, h = -7;
  EXPECT_EQ(texLevelSize(c.lod, c.aspect, &w, &h), c.ok);
  EXPECT_EQ(w, c.width) << "lod " << c.lod << " aspect " << c.aspect;
  EXPECT_EQ(h, c.height) << "lod " << c.lod << " aspect " << c.aspect;
}

// The aspect divides the long side: 256 at 8x1 gives 256x32, and 1x8 swaps the two. The refused
// rows use the codes next to the valid ranges, -1 and 9 for the LOD, -1 and 7 for the aspect.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelSizeTest,
    ::testing::Values(SizeCase{GR_LOD_256, GR_ASPECT_1x1, true, 256, 256},
                      SizeCase{GR_LOD_256, GR_ASPECT_8x1, true, 256, 32},
                      SizeCase{GR_LOD_256, GR_ASPECT_1x8, true, 32, 256},
                      SizeCase{GR_LOD_128, GR_ASPECT_2x1, true, 128, 64},
                      SizeCase{GR_LOD_64, GR_ASPECT_1x4, true, 16, 64},
                      SizeCase{GR_LOD_8, GR_ASPECT_8x1, true, 8, 1},
                      // The short side stops at 1 once the ratio outruns the long side.
                      SizeCase{GR_LOD_4, GR_ASPECT_8x1, true, 4, 1},
                      SizeCase{GR_LOD_2, GR_ASPECT_1x4, true, 1, 2},
                      SizeCase{GR_LOD_1, GR_ASPECT_1x8, true, 1, 1},
                      SizeCase{GR_LOD_1, GR_ASPECT_1x1, true, 1, 1},
                      SizeCase{-1, GR_ASPECT_1x1, false, 0, 0},
                      SizeCase{9, GR_ASPECT_1x1, false, 0, 0},
                      SizeCase{GR_LOD_16, -1, false, 0, 0},
                      SizeCase{GR_LOD_16, 7, false, 0, 0}));

TEST(TexLod, LongSidesAndTheirCodes) {
  // Indexed by LOD code, so a larger code means a smaller level. The loop checks both directions,
  // which makes the two functions inverses over all the codes.
  const int sides[kTexLodCount] = {256, 128, 64, 32, 16, 8, 4, 2, 1};
  for (GrLOD_t lod = 0; lod < kTexLodCount; ++lod) {
    EXPECT_EQ(texLodLongSide(lod), sides[lod]) << "lod " << lod;
    EXPECT_EQ(texLodForLongSide(sides[lod]), lod) << "side " << sides[lod];
  }
  // Neither rounding nor clamping is accepted: 255 and 257 are refused although 256 is valid, and
  // 512 is refused although it is a power of two.
  for (int side : {0, 3, 12, 255, 257, 512, -8}) {
    EXPECT_EQ(texLodForLongSide(side), -1) << "side " << side;
  }
  EXPECT_EQ(texLodLongSide(9), 0);
  EXPECT_EQ(texLodLongSide(-1), 0);
}

TEST(TexAspect, CodesOfTheSevenRatios) {
  // The position in this array is the expected code, from 8:1 at 0 through square at 3 to 1:8 at
  // 6.
  const int pairs[7][2] = {{8, 1}, {4, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}};
  for (int a = 0; a < 7; ++a) EXPECT_EQ(texAspectFor(pairs[a][0], pairs[a][1]), a) << "code " << a;
  // Pairs must be in lowest terms: 2:2 and 4:2 are refused even though they reduce to the valid
  // 1:1 and 2:1.
  const int refused[][2] = {{2, 2}, {16, 1}, {1, 16}, {3, 1}, {0, 1}, {1, 0}, {0, 0}, {4, 2}};
  for (const auto& p : refused) {
    EXPECT_EQ(texAspectFor(p[0], p[1]), -1) << p[0] << " x " << p[1];
  }
}

TEST(TexFormat, BytesPerTexelOfEveryCode) {
  // Code: -1, 0 .. 15, 16
  const int expected[] = {0, 1, 1, 1, 1, 1, 1, 0, 0, 2, 2, 2, 2, 2, 2, 2, 0, 0};
  // The table starts at code -1, hence the + 1. Codes 6, 7 and 15 are gaps inside the range and
  // give 0 just like the codes outside it.
  for (int code = -1; code <= 16; ++code) {
    EXPECT_EQ(texBytesPerTexel(code), expected[code + 1]) << "format " << code;
  }
  for (int code = -1; code <= 16; ++code) {
    // Comparing with a condition also requires false for the gaps and for the codes outside the
    // range, not just true for the two that match.
    EXPECT_EQ(texFormatUsesNcc(code), code == 1 || code == 9) << "format " << code;
    EXPECT_EQ(texFormatUsesPalette(code), code == 5 || code == 14) << "format " << code;
  }
}

struct ChainCase {
  GrTextureFormat_t format;
  GrLOD_t smallLod, largeLod;
  GrAspectRatio_t aspect;
  int levels;
  uint32_t texels, bytes;
};

class MipChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(MipChainTest, SumsEveryLevel) {
  // The three functions reject different things. With aspect 7 the level count is still 4 but
  // texels and bytes are 0; with format 7 the count is 4 and the texels 64 + 16 + 4 + 1 = 85, and
  // only the bytes drop to 0.
  const ChainCase& c = GetParam();
  EXPECT_EQ(texLevelCount(c.smallLod, c.largeLod), c.levels);
  EXPECT_EQ(texMipChainTexels(c.smallLod, c.largeLod, c.aspect), c.texels);
  EXPECT_EQ(texMipChainBytes(c.format, c.smallLod, c.largeLod, c.aspect), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MipChainTest,
    ::testing::Values(
        // 256x256 down to 1x1: (4^9 - 1) / 3 texels.
        ChainCase{GR_TEXFMT_RGB_565, GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, 9, 87381, 174762},
        ChainCase{GR_TEXFMT_P_8, GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, 9, 87381, 87381},
        // 256x32 + 128x16 + 64x8 + 32x4 + 16x2 + 8x1 + 4x1 + 2x1 + 1x1
        ChainCase{GR_TEXFMT_ARGB_4444, GR_LOD_1, GR_LOD_256, GR_ASPECT_8x1, 9, 10927, 21854},
        // 16x64 + 8x32 + 4x16 + 2x8 + 1x4: the width stops at 1
        ChainCase{GR_TEXFMT_INTENSITY_8, GR_LOD_4, GR_LOD_64, GR_ASPECT_1x4, 5, 1364, 1364},
        ChainCase{GR_TEXFMT_AP_88, GR_LOD_8, GR_LOD_8, GR_ASPECT_1x2, 1, 32, 64},
        ChainCase{GR_TEXFMT_RGB_332, GR_LOD_1, GR_LOD_1, GR_ASPECT_8x1, 1, 1, 1},
        // The small LOD has the larger code; the other way round is no chain.
        ChainCase{GR_TEXFMT_RGB_565, GR_LOD_256, GR_LOD_1, GR_ASPECT_1x1, 0, 0, 0},
        ChainCase{GR_TEXFMT_RGB_565, 9, GR_LOD_1, GR_ASPECT_1x1, 0, 0, 0},
        ChainCase{GR_TEXFMT_RGB_565, GR_LOD_1, -1, GR_ASPECT_1x1, 0, 0, 0},
        ChainCase{GR_TEXFMT_RGB_565, GR_LOD_1, GR_LOD_8, 7, 4, 0, 0},
        ChainCase{7, GR_LOD_1, GR_LOD_8, GR_ASPECT_1x1, 4, 85, 0}));

// Texels in host order; 1-byte formats use the low byte.
struct DecodeCase {
  const char* what;
  GrTextureFormat_t format;
  uint16_t texel;
  // Laid out as 0xAARRGGBB; formats without alpha of their own expect 0xFF on top.
  uint32_t expected;
  bool withTable;   // the test NCC table or palette; otherwise none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. It prints the row's name instead of a dump of its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

GuNccTable testNcc() {
  GuNccTable t;
  memset(&t, 0, sizeof t);
  t.yRGB[5] = 100;
  t.yRGB[15] = 250;
  // Each triple is red, green, blue. The values of i3 reach both ends of the signed nine-bit
  // range, -256 and 255, to drive the sums past 0 and 255.
  const FxI16 i2[3] = {50, -20, 200}, i3[3] = {-255, -256, 255};
  const FxI16 q1[3] = {10, 10, -100}, q3[3] = {255, 255, 255};
  memcpy(t.iRGB[2], i2, sizeof i2);
  memcpy(t.iRGB[3], i3, sizeof i3);
  memcpy(t.qRGB[1], q1, sizeof q1);
  memcpy(t.qRGB[3], q3, sizeof q3);
  return t;
}

std::vector<uint32_t> testPalette() {
  // The filler colour differs from the entry the palette rows look up, so a wrong index gives a
  // wrong colour.
  std::vector<uint32_t> p(256, 0x00010203u);
  p[7] = 0xAB123456u;   // the top byte is not part of the colour
  p[0xC8] = 0x00C0FFEEu;
  return p;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, KnownTexel) {
  const DecodeCase& c = GetParam();
  GuNccTable ncc = testNcc();
  std::vector<uint32_t> palette = testPalette();
  uint8_t raw[2];
  // The two-byte copy keeps host order, which is what the decoder reads. For one-byte formats the
  // cast picks the low byte on any host, where copying the first byte would pick the high one on a
  // big-endian machine.
  if (texBytesPerTexel(c.format) == 2) {
    memcpy(raw, &c.texel, 2);
  } else {
    raw[0] = static_cast<uint8_t>(c.texel);
  }
  uint32_t got = 0xDEADBEEF;
  // Both tables go in together whatever the format, so a decoder that consults the wrong one is
  // caught too. A failure ends the test here, since got would then mean nothing.
  ASSERT_TRUE(texDecode(c.format, raw, 1, &got, c.withTable ? &ncc : nullptr,
                        c.withTable ? palette.data() : nullptr));
  EXPECT_EQ(got, c.expected) << std::hex << "got 0x" << got << ", expected 0x" << c.expected;
}

// Narrow channels widen by repeating their bits, so full scale reaches 0xFF: 0x49 in rgb332 is red
// 010, green 010, blue 01, giving 0x49, 0x49 and 0x55. In 0xC3E1 as argb1555 the single alpha bit
// becomes 0xFF, red 16 becomes 0x84 and blue 1 becomes 0x08.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeTest,
    ::testing::Values(
        DecodeCase{"rgb332 red", GR_TEXFMT_RGB_332, 0xE0, 0xFFFF0000, false},
        DecodeCase{"rgb332 green", GR_TEXFMT_RGB_332, 0x1C, 0xFF00FF00, false},
        DecodeCase{"rgb332 blue", GR_TEXFMT_RGB_332, 0x03, 0xFF0000FF, false},
        DecodeCase{"rgb332 replicated", GR_TEXFMT_RGB_332, 0x49, 0xFF494955, false},
        // y 5, i 2, q 1: 100+50+10, 100-20+10, 100+200-100
        DecodeCase{"yiq sums", GR_TEXFMT_YIQ_422, 0x59, 0xFFA05AC8, true},
        // y 15, i 3, q 3: 250-255+255, 250-256+255, 250+255+255 clamped
        DecodeCase{"yiq clamps high", GR_TEXFMT_YIQ_422, 0xFF, 0xFFFAF9FF, true},
        // y 0, i 3, q 0: -255 and -256 clamp to 0
        DecodeCase{"yiq clamps low", GR_TEXFMT_YIQ_422, 0x0C, 0xFF0000FF, true},
        DecodeCase{"yiq without table shows Y", GR_TEXFMT_YIQ_422, 0x59, 0xFF555555, false},
        DecodeCase{"a8 everywhere", GR_TEXFMT_ALPHA_8, 0x5A, 0x5A5A5A5A, false},
        DecodeCase{"i8 opaque", GR_TEXFMT_INTENSITY_8, 0x5A, 0xFF5A5A5A, false},
        DecodeCase{"ai44 alpha high", GR_TEXFMT_ALPHA_INTENSITY_44, 0xA3, 0xAA333333, false},
        DecodeCase{"p8 palette", GR_TEXFMT_P_8, 7, 0xFF123456, true},
        DecodeCase{"p8 no palette", GR_TEXFMT_P_8, 0xC8, 0xFFC8C8C8, false},
        DecodeCase{"argb8332", GR_TEXFMT_ARGB_8332, 0x801C, 0x8000FF00, false},
        DecodeCase{"ayiq8422", GR_TEXFMT_AYIQ_8422, 0x7F59, 0x7FA05AC8, true},
        DecodeCase{"ayiq8422 without table", GR_TEXFMT_AYIQ_8422, 0x7FF0, 0x7FFFFFFF, false},
        DecodeCase{"rgb565 red", GR_TEXFMT_RGB_565, 0xF800, 0xFFFF0000, false},
        DecodeCase{"rgb565 green", GR_TEXFMT_RGB_565, 0x07E0, 0xFF00FF00, false},
        DecodeCase{"rgb565 blue", GR_TEXFMT_RGB_565, 0x001F, 0xFF0000FF, false},
        // 16 -> 0x84, 32 -> 0x82
        DecodeCase{"rgb565 replicated", GR_TEXFMT_RGB_565, 0x8410, 0xFF848284, false},
        DecodeCase{"argb1555 clear", GR_TEXFMT_ARGB_1555, 0x7C00, 0x00FF0000, false},
        DecodeCase{"argb1555 opaque", GR_TEXFMT_ARGB_1555, 0x83E0, 0xFF00FF00, false},
        DecodeCase{"argb1555 replicated", GR_TEXFMT_ARGB_1555, 0xC3E1, 0xFF84FF08, false},
        DecodeCase{"argb4444", GR_TEXFMT_ARGB_4444, 0x1234, 0x11223344, false},
        DecodeCase{"ai88", GR_TEXFMT_ALPHA_INTENSITY_88, 0x80C0, 0x80C0C0C0, false},
        DecodeCase{"ap88 palette", GR_TEXFMT_AP_88, 0x8007, 0x80123456, true},
        DecodeCase{"ap88 no palette", GR_TEXFMT_AP_88, 0x40C8, 0x40C8C8C8, false}));

TEST(Decode, RunOfTexelsFromAnOddAddress) {
  // 16-bit texels straight after a 1-byte offset: no aligned access assumed.
  const uint16_t texels[3] = {0xF800, 0x07E0, 0x001F};
  uint8_t buffer[1 + sizeof texels];
  memcpy(buffer + 1, texels, sizeof texels);
  // One element more than is decoded: the last must still be 4 afterwards, which shows that the
  // count is obeyed.
  uint32_t got[4] = {1, 2, 3, 4};
  ASSERT_TRUE(texDecode(GR_TEXFMT_RGB_565, buffer + 1, 3, got, nullptr, nullptr));
  const uint32_t expected[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 4};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(got[k], expected[k]) << "texel " << k << std::hex << ": got 0x" << got[k]
                                   << ", expected 0x" << expected[k];
  }
}

TEST(Decode, UnknownFormatWritesNothing) {
  const uint8_t raw[2] = {0x12, 0x34};
  // 6, 7 and 15 are unused codes within the range, 16 and -1 lie beyond its ends.
  for (GrTextureFormat_t format : {6, 7, 15, 16, -1}) {
    uint32_t got = 0x12345678;
    EXPECT_FALSE(texDecode(format, raw, 1, &got, nullptr, nullptr)) << "format " << format;
    EXPECT_EQ(got, 0x12345678u) << "format " << format;
  }
}

}  // namespace
