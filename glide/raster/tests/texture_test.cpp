// Texture lookups at texels worked out by hand: point, bilinear, wrap,
// clamp, perspective, mipmap levels and the min/mag choice.
#include <vector>

#include "raster_test_support.h"

using namespace raster_test;

namespace {

// 4x4 texels: red 40 + 50 i across, green 40 + 50 j down.
struct Grid4 {
  uint32_t texels[16];
  SwTexture texture;
  explicit Grid4(bool clamp = true, bool bilinear = false) {
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) texels[j * 4 + i] = 0xFF000000u | uint32_t(40 + 50 * i) << 16 | uint32_t(40 + 50 * j) << 8;
    texture.levelCount = 1;
    texture.levels[0] = {4, 4, texels};
    texture.texelsPerUnit = 4.0f / 256;  // the long side spans 0..256
    texture.sClamp = texture.tClamp = clamp;
    texture.minBilinear = texture.magBilinear = bilinear;
  }
};

uint16_t texel565(int i, int j) { return rgb565(40 + 50 * i, 40 + 50 * j, 0); }

// A screen rectangle textured from (s0, t0) to (s1, t1) (units of the
// 256-texel map), with 1/w at its left and right edges.
void texturedQuad(SwRasterizer& r, float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                  float t1, float oowLeft = 1, float oowRight = 1, float red = 255, float green = 255) {
  GrVertex v[4] = {vtx(x0, y0, red, green), vtx(x1, y0, red, green), vtx(x1, y1, red, green),
                   vtx(x0, y1, red, green)};
  const float s[4] = {s0, s1, s1, s0}, t[4] = {t0, t0, t1, t1};
  const float oow[4] = {oowLeft, oowRight, oowRight, oowLeft};
  for (int i = 0; i < 4; ++i) {
    v[i].oow = oow[i];
    v[i].tmuvtx[0].sow = s[i] * oow[i];
    v[i].tmuvtx[0].tow = t[i] * oow[i];
    v[i].tmuvtx[0].oow = 1;  // not used: texturing divides by the main oow
  }
  r.drawFan(4, v);
}

std::unique_ptr<SwRasterizer> decal(const SwTexture* texture) {
  auto r = cleared();
  r->setTexture(texture);
  r->setTextureCombine(GR_TEXTURECOMBINE_DECAL);
  r->setColorCombinePreset(GR_COLORCOMBINE_DECAL_TEXTURE);
  return r;
}

struct TexelProbe {
  int x, y, i, j;
};

void expectTexels(const SwRasterizer& r, const std::vector<TexelProbe>& probes, const char* what) {
  for (const TexelProbe& p : probes)
    EXPECT_EQ(at(r, p.x, p.y), texel565(p.i, p.j))
        << what << ": pixel (" << p.x << "," << p.y << ") should show texel (" << p.i << "," << p.j << ")";
}

TEST(Point, SixteenPixelsPerTexel) {
  Grid4 g;
  auto r = decal(&g.texture);
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 256, 256);  // u = x / 16
  expectTexels(*r, {{0, 0, 0, 0}, {15, 15, 0, 0}, {16, 0, 1, 0}, {63, 40, 3, 2}, {33, 50, 2, 3}}, "point");
}

TEST(Point, NonSquareMapUsesTheLongSide) {
  // 8x2 texels; s spans 0..256 over 8 texels, t spans 0..64 over 2.
  uint32_t texels[16];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 8; ++i) texels[j * 8 + i] = 0xFF000000u | uint32_t(20 * i) << 16 | uint32_t(100 * j) << 8;
  SwTexture t;
  t.levelCount = 1;
  t.levels[0] = {8, 2, texels};
  t.texelsPerUnit = 8.0f / 256;
  auto r = decal(&t);
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 256, 64);  // u = x / 8, v = y / 32
  EXPECT_EQ(at(*r, 45, 10), rgb565(100, 0, 0)) << "texel (5, 0)";
  EXPECT_EQ(at(*r, 20, 40), rgb565(40, 100, 0)) << "texel (2, 1)";
}

struct WrapCase {
  bool sClamp, tClamp;
  int x, y, i, j;
};

// u = v = -4 + 0.1875 (x + 0.5): pixel 5 -> -2.97, 22 -> 0.22, 30 -> 1.72,
// 60 -> 7.34.
const WrapCase kWrap[] = {
    {false, false, 5, 5, 1, 1},   // floor -3 wraps to 1
    {true, true, 5, 5, 0, 0},
    {true, false, 5, 5, 0, 1},
    {false, true, 60, 5, 3, 0},   // 7 wraps to 3
    {false, false, 60, 60, 3, 3},
    {true, true, 30, 60, 1, 3},
    {false, false, 22, 30, 0, 1},
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, EachAxisWrapsOrClamps) {
  const WrapCase& k = GetParam();
  Grid4 g;
  g.texture.sClamp = k.sClamp;
  g.texture.tClamp = k.tClamp;
  auto r = decal(&g.texture);
  texturedQuad(*r, 0, 0, 64, 64, -256, -256, 512, 512);
  expectTexels(*r, {{k.x, k.y, k.i, k.j}}, k.sClamp ? "s clamp" : "s wrap");
}

INSTANTIATE_TEST_SUITE_P(Table, WrapTest, ::testing::ValuesIn(kWrap));

struct BilinearCase {
  bool clamp;
  int x, y;
  int r, g;
};

// u = (x + 0.5) / 16; the blend runs between texel centres with 8-bit weights:
// pixel 16 -> u 1.03125 -> texels 0 and 1 at 136/256; row 8 -> 8/256.
const BilinearCase kBilinear[] = {
    {true, 16, 8, 66, 41},     // (40*120 + 90*136) / 256, (40*248 + 90*8) / 256
    {true, 0, 0, 40, 40},      // before the first centre: clamped to texel 0
    {false, 0, 0, 110, 110},   // wrapped: texel 3 and 0, (190*120 + 40*136) / 256
    {true, 40, 40, 141, 141},  // u 2.53125: texels 2, 3 at 8/256 -> (140*248 + 190*8) / 256
};

class BilinearTest : public ::testing::TestWithParam<BilinearCase> {};

TEST_P(BilinearTest, BlendsTheFourNearestTexels) {
  const BilinearCase& k = GetParam();
  Grid4 g(k.clamp, true);
  auto r = decal(&g.texture);
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 256, 256);
  EXPECT_EQ(at(*r, k.x, k.y), rgb565(k.r, k.g, 0))
      << "pixel (" << k.x << "," << k.y << ") " << (k.clamp ? "clamp" : "wrap") << " want rgb(" << k.r << ","
      << k.g << ",0)";
}

INSTANTIATE_TEST_SUITE_P(Table, BilinearTest, ::testing::ValuesIn(kBilinear));

// w = 1 on the left, 3 on the right; s = 0..256 (4 texels), t = 160 (row 2).
// At x + 0.5 = 64 L: oow = 1 - 2L/3, sow = 256 L / 3, u = sow / oow / 64.
struct PerspectiveCase {
  int x, i;  // affine would give floor(4 L)
};

const PerspectiveCase kPerspective[] = {
    {10, 0},  // L 0.164: u 0.246
    {32, 1},  // L 0.508: u 1.024 (affine 2.03)
    {48, 2},  // L 0.758: u 2.042 (affine 3.03)
    {60, 3},  // L 0.945: u 3.408
};

class PerspectiveTest : public ::testing::TestWithParam<PerspectiveCase> {};

TEST_P(PerspectiveTest, DividesByTheInterpolatedOow) {
  const PerspectiveCase& k = GetParam();
  Grid4 g;
  auto r = decal(&g.texture);
  texturedQuad(*r, 0, 0, 64, 16, 0, 160, 256, 160, 1.0f, 1.0f / 3);
  expectTexels(*r, {{k.x, 8, k.i, 2}}, "perspective");
}

INSTANTIATE_TEST_SUITE_P(Table, PerspectiveTest, ::testing::ValuesIn(kPerspective));

// 8x8 down to 1x1, one colour per level.
struct Mipmapped {
  std::vector<uint32_t> data[4];
  SwTexture texture;
  Mipmapped() {
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    texture.levelCount = 4;
    for (int l = 0; l < 4; ++l) {
      const int size = 8 >> l;
      data[l].assign(size_t(size) * size, colours[l]);
      texture.levels[l] = {size, size, data[l].data()};
    }
    texture.texelsPerUnit = 8.0f / 256;
    texture.sClamp = texture.tClamp = false;
    texture.mipmapMode = GR_MIPMAP_NEAREST;
  }
};

struct LodCase {
  float texelsPerPixel, bias;
  int level;
};

const LodCase kLod[] = {
    {0.5f, 0, 0},  // magnified
    {1, 0, 0},     {1.3f, 0, 0},  // LOD 0.38 rounds down
    {1.5f, 0, 1},                 // LOD 0.58 rounds up
    {2, 0, 1},     {4, 0, 2},     {8, 0, 3},
    {64, 0, 3},                   // beyond the smallest level
    {1, 1.0f, 1},  {4, -2.0f, 0},
};

class LodTest : public ::testing::TestWithParam<LodCase> {};

TEST_P(LodTest, NearestMipmapPicksTheLevelByLod) {
  const LodCase& k = GetParam();
  Mipmapped m;
  m.texture.lodBias = k.bias;
  auto r = decal(&m.texture);
  const float span = 64 * k.texelsPerPixel * 32;  // map units across 64 pixels
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, span, span);
  const uint16_t want[4] = {rgb565(255, 0, 0), rgb565(0, 255, 0), rgb565(0, 0, 255), rgb565(255, 255, 255)};
  EXPECT_EQ(at(*r, 20, 30), want[k.level]) << k.texelsPerPixel << " texels per pixel, bias " << k.bias;
}

INSTANTIATE_TEST_SUITE_P(Table, LodTest, ::testing::ValuesIn(kLod));

TEST(Filters, MagnifiedPixelsUseTheMagFilterAndMinifiedTheMin) {
  Grid4 g(true, false);
  g.texture.magBilinear = true;
  auto r = decal(&g.texture);
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 256, 256);  // 1/16 texel per pixel
  EXPECT_EQ(at(*r, 16, 8), rgb565(66, 41, 0)) << "magnified: bilinear";
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 6144, 6144);  // 1.5 texels per pixel
  // u = 1.5 (x + 0.5): pixel 1 -> 2.25, texel 2 (bilinear would give 127).
  EXPECT_EQ(at(*r, 1, 0), texel565(2, 0)) << "minified: point";
}

TEST(Textures, NoTextureGivesBlackTexels) {
  Grid4 g;
  auto r = decal(nullptr);
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 256, 256);
  EXPECT_EQ(at(*r, 20, 20), 0);
  r->setTexture(&g.texture);
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 256, 256);
  EXPECT_EQ(at(*r, 20, 20), texel565(1, 1));
  r->setTexture(nullptr);
  texturedQuad(*r, 0, 0, 64, 64, 0, 0, 256, 256);
  EXPECT_EQ(at(*r, 20, 20), 0);
}

struct PathCase {
  int preset;
  bool bilinear, mipmapped;
};

const PathCase kPaths[] = {
    {GR_COLORCOMBINE_DECAL_TEXTURE, false, false},     {GR_COLORCOMBINE_DECAL_TEXTURE, true, false},
    {GR_COLORCOMBINE_DECAL_TEXTURE, true, true},       {GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, false, false},
    {GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, true, false}, {GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, false, true},
    {GR_COLORCOMBINE_TEXTURE_TIMES_CCRGB, true, false},
};

class PathTest : public ::testing::TestWithParam<PathCase> {};

// The specialised loops and the general one (taken while alpha is written)
// give the same pixels for a perspective, Gouraud-shaded, textured quad.
TEST_P(PathTest, FastAndGeneralLoopsAgree) {
  const PathCase& k = GetParam();
  Mipmapped m;
  Grid4 g(false, k.bilinear);
  const SwTexture* t = k.mipmapped ? &m.texture : &g.texture;
  if (k.mipmapped) m.texture.minBilinear = m.texture.magBilinear = k.bilinear;
  std::unique_ptr<SwRasterizer> r[2];
  for (int i = 0; i < 2; ++i) {
    r[i] = decal(t);
    r[i]->setColorCombinePreset(k.preset);
    r[i]->setConstantColor(0xFF80C040u);
    r[i]->setColorMask(true, i == 1);
    GrVertex v[3] = {vtx(5, 5, 255, 30, 90), vtx(300, 40, 20, 255, 200), vtx(60, 400, 128, 128, 10)};
    const float oow[3] = {1.0f, 0.2f, 0.5f}, s[3] = {0, 900, 100}, tt[3] = {0, 200, 1200};
    for (int j = 0; j < 3; ++j) {
      v[j].oow = oow[j];
      v[j].tmuvtx[0].sow = s[j] * oow[j];
      v[j].tmuvtx[0].tow = tt[j] * oow[j];
    }
    r[i]->drawTriangle(v[0], v[1], v[2]);
  }
  const uint16_t* a = r[0]->buffer(GR_BUFFER_BACKBUFFER);
  const uint16_t* b = r[1]->buffer(GR_BUFFER_BACKBUFFER);
  int differ = 0, drawn = 0;
  for (int i = 0; i < SwRasterizer::kWidth * SwRasterizer::kHeight; ++i) {
    differ += a[i] != b[i];
    drawn += a[i] != 0;
  }
  EXPECT_GT(drawn, 10000);
  EXPECT_EQ(differ, 0) << "preset " << k.preset << " bilinear " << k.bilinear << " mipmapped " << k.mipmapped;
}

INSTANTIATE_TEST_SUITE_P(Table, PathTest, ::testing::ValuesIn(kPaths));

TEST(Textures, ClippingCarriesTextureCoordinates) {
  Grid4 g(false, false);
  auto clipped = decal(&g.texture), scissored = decal(&g.texture);
  GrVertex v[3] = {vtx(-200, 10), vtx(300, 60), vtx(-100, 300)};
  const float oow[3] = {1.0f, 0.25f, 0.5f}, s[3] = {0, 2000, 300}, t[3] = {0, 100, 1500};
  for (int j = 0; j < 3; ++j) {
    v[j].oow = oow[j];
    v[j].tmuvtx[0].sow = s[j] * oow[j];
    v[j].tmuvtx[0].tow = t[j] * oow[j];
  }
  clipped->drawTriangleWithClip(v[0], v[1], v[2]);
  scissored->drawTriangle(v[0], v[1], v[2]);
  const uint16_t* a = clipped->buffer(GR_BUFFER_BACKBUFFER);
  const uint16_t* b = scissored->buffer(GR_BUFFER_BACKBUFFER);
  int differ = 0, drawn = 0;
  for (int i = 0; i < SwRasterizer::kWidth * SwRasterizer::kHeight; ++i) {
    differ += a[i] != b[i];
    drawn += b[i] != 0;
  }
  // Only pixels right at a texel boundary may land on the neighbour.
  EXPECT_GT(drawn, 20000);
  EXPECT_LT(differ, drawn / 200) << differ << " of " << drawn << " pixels differ";
}

}  // namespace
