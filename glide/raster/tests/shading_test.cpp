// Colours: Gouraud interpolation, the colour combine unit and its presets,
// the texture combine output, flat shading and the write masks.
#include "raster_test_support.h"

using namespace raster_test;

namespace {

// Draws small triangles with a new SwRasterizer and compares single pixels with colours worked out
// by hand. A test sets the state, draws, then passes Probes to expectPixels, which reads the back
// buffer; the mask tests also read the aux buffer, where depth or alpha lands. The combine and
// preset tables share one set of inputs: constant 0x401080FF, the texel in OneTexel and the vertex
// colour in drawCombineInputs. Changing one of these makes the expected numbers in both tables
// wrong.
struct Probe {
  int x, y;
  int r, g, b;  // 8-bit, before the conversion to RGB565
};

// Both sides are compared as RGB565, so an error hidden in the dropped bits goes unnoticed: red
// 131 and 128 both become 16. EXPECT lets the remaining probes run after a mismatch.
void expectPixels(const SwRasterizer& r, const std::vector<Probe>& probes, const char* what) {
  for (const Probe& p : probes) {
    const uint16_t got = at(r, p.x, p.y), want = rgb565(p.r, p.g, p.b);
    // std::hex stays in force on the stream, so the coordinates are printed before it and std::dec
    // comes before the rgb values.
    EXPECT_EQ(got, want) << what << " at (" << p.x << "," << p.y << "): got 0x" << std::hex << got
                         << " want 0x" << want << std::dec << " = rgb(" << p.r << "," << p.g << ","
                         << p.b << ")";
  }
}

// A channel that is linear in x and y must be reproduced exactly by the interpolation, so the
// expected values need no weights: pixel (50, 8) has its centre at (50.5, 8.5), giving 202 and 34.
TEST(Gouraud, ColoursFollowThePlaneThroughTheVertices) {
  auto r = cleared();
  // r = 4x and g = 4y over the triangle, b = 200.
  r->drawTriangle(vtx(0, 0, 0, 0, 200), vtx(60, 0, 240, 0, 200), vtx(0, 60, 0, 240, 200));
  expectPixels(*r,
               {{0, 0, 2, 2, 200},        // centre (0.5, 0.5)
                {10, 20, 42, 82, 200},    // (10.5, 20.5)
                {30, 5, 122, 22, 200},
                {50, 8, 202, 34, 200},
                {3, 55, 14, 222, 200}},
               "r = 4x, g = 4y");
  // The centre is (30.5, 30.5), whose sum 61 lies just past the edge. Blue is 200 over the whole
  // triangle, so a drawn pixel could not read as 0.
  EXPECT_EQ(at(*r, 30, 30), 0) << "outside: x + y > 60";
}

// Each vertex owns one channel, so a channel is 255 times the weight of its vertex and mixed-up
// vertices would show as swapped channels. The first weight is what the others leave: 1 - 31/64 =
// 33/64, and 255 * 33/64 = 131.48.
TEST(Gouraud, BarycentricMixOfThreePrimaries) {
  auto r = cleared();
  r->drawTriangle(vtx(0, 0, 255, 0, 0), vtx(64, 0, 0, 255, 0), vtx(0, 64, 0, 0, 255));
  // At (15.5, 15.5): weights 33/64, 15.5/64, 15.5/64 -> 131.48, 61.76, 61.76.
  // At (40.5, 3.5): 20/64, 40.5/64, 3.5/64 -> 79.69, 161.37, 13.95.
  expectPixels(*r, {{15, 15, 131, 61, 61}, {40, 3, 79, 161, 13}}, "primaries");
}

// The three vertices agree, so interpolation cannot bring the values back into range. Merely cut
// to a byte, 400 would wrap to 144 and -50 to 206, instead of stopping at 255 and 0.
TEST(Gouraud, VertexColoursOutsideTheRangeAreLimited) {
  auto r = cleared();
  r->drawTriangle(vtx(0, 0, 400, -50, 255), vtx(16, 0, 400, -50, 255), vtx(0, 16, 400, -50, 255));
  expectPixels(*r, {{4, 4, 255, 0, 255}}, "clamped vertices");
}

// Inputs shared by the combine table: iterated (200, 100, 40, a 128),
// constant 0x401080FF (a 64, 16, 128, 255), texel 0x80C84020 (a 128, 200, 64, 32).
// A factor f scales x by x * (f + f/128) / 256, floored.
struct CombineCase {
  const char* name;
  int function, factor, local, other;
  bool invert;
  // Passed to setTextureCombine. With 1 the texel comes through unchanged, as the row "other
  // texture x one" shows.
  int texCombine;
  // The 8-bit result after limiting and inversion.
  int r, g, b;
};

// L_ values belong in the local column and O_ values in the other column. Both columns are plain
// int, so the compiler accepts a swapped pair without complaint.
enum { L_IT = GR_COMBINE_LOCAL_ITERATED, L_CC = GR_COMBINE_LOCAL_CONSTANT, L_Z = GR_COMBINE_LOCAL_DEPTH };
enum { O_IT = GR_COMBINE_OTHER_ITERATED, O_TX = GR_COMBINE_OTHER_TEXTURE, O_CC = GR_COMBINE_OTHER_CONSTANT };

// The factor term f + f/128 turns 255 into 256, so a full factor leaves x unchanged, while 64
// stays 64 and 200 becomes 201. Limiting to 0..255 comes after the whole sum: in "difference +
// local alpha" green is 100 - 128 + 64 = 36, where limiting the difference first would give 64.
// Inversion is 255 minus the result, so 200 becomes 55. Rows whose function takes no factor hold 0
// there.
const CombineCase kCombine[] = {
    {"zero", GR_COMBINE_FUNCTION_ZERO, GR_COMBINE_FACTOR_ONE, L_IT, O_IT, false, 1, 0, 0, 0},
    {"local iterated", GR_COMBINE_FUNCTION_LOCAL, 0, L_IT, O_CC, false, 1, 200, 100, 40},
    {"local constant", GR_COMBINE_FUNCTION_LOCAL, 0, L_CC, O_IT, false, 1, 16, 128, 255},
    {"local depth is 0, inverted", GR_COMBINE_FUNCTION_LOCAL, 0, L_Z, O_IT, true, 1, 255, 255, 255},
    {"local alpha, iterated", GR_COMBINE_FUNCTION_LOCAL_ALPHA, 0, L_IT, O_IT, false, 1, 128, 128, 128},
    {"local alpha, constant", GR_COMBINE_FUNCTION_LOCAL_ALPHA, 0, L_CC, O_IT, false, 1, 64, 64, 64},
    {"other texture x one", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, L_IT, O_TX, false, 1, 200, 64, 32},
    {"other iterated x one", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, L_CC, O_IT, false, 1, 200, 100, 40},
    // 200*201/256, 64*100/256, 32*40/256
    {"texture x iterated", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, L_IT, O_TX, false, 1, 157, 25, 5},
    // 200*16/256, 64*129/256, 32*256/256
    {"texture x constant", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, L_CC, O_TX, false, 1, 12, 32, 32},
    // constant x its alpha 64: 16*64/256, 128*64/256, 255*64/256
    {"other x other alpha", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_OTHER_ALPHA, L_IT, O_CC, false, 1, 4, 32, 63},
    // iterated x texel alpha 128 (x 129/256)
    {"other x texture alpha", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_TEXTURE_ALPHA, L_IT, O_IT, false, 1, 100, 50, 20},
    // constant x (255 - 128)
    {"other x (1 - texture alpha)", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA, L_IT, O_CC,
     false, 1, 7, 63, 126},
    // texel x (255 - 128)
    {"other x (1 - other alpha)", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA, L_IT, O_TX,
     false, 1, 99, 31, 15},
    // constant x (255 - iterated): factors 55, 155, 215
    {"other x (1 - local)", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE_MINUS_LOCAL, L_IT, O_CC, false, 1, 3, 78,
     215},
    {"LOD fraction is 0", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOD_FRACTION, L_IT, O_IT, false, 1, 0, 0, 0},
    {"1 - LOD fraction is 1", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION, L_CC, O_IT, false,
     1, 200, 100, 40},
    {"constant + iterated, limited", GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_ONE, L_IT, O_CC, false, 1,
     216, 228, 255},
    {"texture + local alpha", GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA, GR_COMBINE_FACTOR_ONE, L_IT, O_TX, false, 1,
     255, 192, 160},
    {"constant - iterated", GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL, GR_COMBINE_FACTOR_ONE, L_IT, O_CC, false, 1, 0, 28,
     215},
    // iterated + (constant - iterated) x 128/255: -184*129/256 = -92.7 -> -93
    {"blend on texture alpha", GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL, GR_COMBINE_FACTOR_TEXTURE_ALPHA, L_IT,
     O_CC, false, 1, 107, 114, 148},
    // (iterated - constant) + constant alpha 64
    {"difference + local alpha", GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA, GR_COMBINE_FACTOR_ONE, L_CC,
     O_IT, false, 1, 248, 36, 0},
    // iterated - iterated x 129/256: 200 - 101, 100 - 51, 40 - 21
    {"(1 - local alpha) x local", GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL, GR_COMBINE_FACTOR_LOCAL_ALPHA, L_IT, O_IT,
     false, 1, 99, 49, 19},
    // 64 - constant x 192/256: 64 - 12, 64 - 96, 64 - 192
    {"local alpha - scaled local", GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA,
     GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA, L_CC, O_IT, false, 1, 52, 0, 0},
    {"inverted iterated", GR_COMBINE_FUNCTION_LOCAL, 0, L_IT, O_IT, true, 1, 55, 155, 215},
    {"inverted zero is white", GR_COMBINE_FUNCTION_ZERO, 0, L_IT, O_IT, true, 1, 255, 255, 255},
    // The TMU's output with no second TMU.
    {"texture combine zero", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, L_IT, O_TX, false,
     GR_TEXTURECOMBINE_ZERO, 0, 0, 0},
    {"texture combine one", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, L_IT, O_TX, false,
     GR_TEXTURECOMBINE_ONE, 255, 255, 255},
    {"texture combine other", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, L_IT, O_TX, false,
     GR_TEXTURECOMBINE_OTHER, 0, 0, 0},
    {"texture combine add", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, L_IT, O_TX, false,
     GR_TEXTURECOMBINE_ADD, 200, 64, 32},
    {"texture combine multiply", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, L_IT, O_TX, false,
     GR_TEXTURECOMBINE_MULTIPLY, 0, 0, 0},
    // texture combine one: texel alpha 255 scales the iterated colour by one
    {"texture alpha of combine one", GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_TEXTURE_ALPHA, L_IT, O_IT, false,
     GR_TEXTURECOMBINE_ONE, 200, 100, 40},
};

// A 1x1 map, so the zero texture coordinates left by vtx find the same texel as others would. The
// level points at the member texel: a copy of this struct would still point into the original, and
// the object has to live as long as a rasteriser draws with it.
struct OneTexel {
  uint32_t texel = 0x80C84020u;
  SwTexture texture;
  OneTexel() {
    texture.levelCount = 1;
    texture.levels[0].width = texture.levels[0].height = 1;
    texture.levels[0].texels = &texel;
  }
};

// Equal colour and alpha at the three vertices keep interpolation out of the result. The tests
// probe (3, 3), well inside the 16-pixel triangle. Alpha 128 feeds the rows that use local or
// other alpha.
void drawCombineInputs(SwRasterizer& r) {
  const GrVertex a = vtx(0, 0, 200, 100, 40, 128), b = vtx(16, 0, 200, 100, 40, 128), c = vtx(0, 16, 200, 100, 40, 128);
  r.drawTriangle(a, b, c);
}

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

// Draws the case twice with the same state except for the alpha mask, so both drawing paths are
// held to one expected colour.
TEST_P(CombineTest, ComputesTheDocumentedResult) {
  const CombineCase& k = GetParam();
  // Declared before the rasterisers, so it is destroyed after them; they are given the address of
  // its texture.
  OneTexel tex;
  auto r = cleared();
  r->setConstantColor(0x401080FFu);
  r->setTexture(&tex.texture);
  r->setTextureCombine(k.texCombine);
  r->setColorCombine(k.function, k.factor, k.local, k.other, k.invert);
  drawCombineInputs(*r);
  expectPixels(*r, {{3, 3, k.r, k.g, k.b}}, k.name);
  // The general path (taken while alpha is written) gives the same colour.
  auto g = cleared();
  g->setConstantColor(0x401080FFu);
  g->setTexture(&tex.texture);
  g->setTextureCombine(k.texCombine);
  g->setColorCombine(k.function, k.factor, k.local, k.other, k.invert);
  g->setColorMask(true, true);
  drawCombineInputs(*g);
  expectPixels(*g, {{3, 3, k.r, k.g, k.b}}, k.name);
}

// Each row becomes a test of its own, numbered by its position, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, CombineTest, ::testing::ValuesIn(kCombine));

struct PresetCase {
  int preset;
  int r, g, b;  // same inputs as the combine table, texture combine decal
};

// The products equal those of the combine table, for example 157, 25, 5 for texture times
// iterated, which ties a preset to the explicit combine. The sum is 200 + 200 limited to 255, then
// 64 + 100 = 164 and 32 + 40 = 72.
const PresetCase kPresets[] = {
    {GR_COLORCOMBINE_ZERO, 0, 0, 0},
    {GR_COLORCOMBINE_CCRGB, 16, 128, 255},
    {GR_COLORCOMBINE_ITRGB, 200, 100, 40},
    {GR_COLORCOMBINE_DECAL_TEXTURE, 200, 64, 32},
    {GR_COLORCOMBINE_TEXTURE_TIMES_CCRGB, 12, 32, 32},
    {GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, 157, 25, 5},
    {0xB, 255, 164, 72},  // texture + iterated
    {0xC, 0, 0, 0},       // texture - iterated: 0, negative, negative
    {GR_COLORCOMBINE_ONE, 255, 255, 255},
};

class PresetTest : public ::testing::TestWithParam<PresetCase> {};

// One preset call replaces the five arguments of setColorCombine. The texture combine is separate
// state and is set here to let the texel through.
TEST_P(PresetTest, GivesTheCombineItStandsFor) {
  const PresetCase& k = GetParam();
  OneTexel tex;
  auto r = cleared();
  r->setConstantColor(0x401080FFu);
  r->setTexture(&tex.texture);
  r->setTextureCombine(GR_TEXTURECOMBINE_DECAL);
  r->setColorCombinePreset(k.preset);
  drawCombineInputs(*r);
  expectPixels(*r, {{3, 3, k.r, k.g, k.b}}, "preset");
}

INSTANTIATE_TEST_SUITE_P(Table, PresetTest, ::testing::ValuesIn(kPresets));

// The probes lie near different vertices, yet must all show the first one's (0, 0, 200). The
// second draw goes over the same pixels and checks that flat shading ends with the next preset:
// red at (50, 8) rises from 0 to 202.
TEST(Presets, FlatIteratedUsesTheFirstVertexColour) {
  auto r = cleared();
  r->setColorCombinePreset(3);
  r->drawTriangle(vtx(0, 0, 0, 0, 200), vtx(60, 0, 240, 0, 200), vtx(0, 60, 0, 240, 200));
  expectPixels(*r, {{0, 0, 0, 0, 200}, {50, 8, 0, 0, 200}, {3, 55, 0, 0, 200}}, "flat");
  r->setColorCombinePreset(GR_COLORCOMBINE_ITRGB);
  r->drawTriangle(vtx(0, 0, 0, 0, 200), vtx(60, 0, 240, 0, 200), vtx(0, 60, 0, 240, 200));
  expectPixels(*r, {{50, 8, 202, 34, 200}}, "Gouraud again");
}

// The constant is pure green and the vertices are (200, 100, 40), so falling back to the iterated
// colour would be noticed, as would black.
TEST(Presets, UnknownValuesLeaveTheCombineAlone) {
  auto r = cleared();
  r->setColorCombinePreset(GR_COLORCOMBINE_CCRGB);
  r->setConstantColor(0xFF00FF00u);
  r->setColorCombinePreset(0xE);
  r->setColorCombinePreset(0x42);
  drawCombineInputs(*r);
  expectPixels(*r, {{3, 3, 0, 255, 0}}, "still the constant");
}

TEST(Masks, RgbMaskOffKeepsTheColourButWritesDepth) {
  auto r = cleared();
  r->setColorMask(true, false);
  r->clear(0xFF102030u, 0, 0);
  r->setDepthBufferMode(GR_DEPTHBUFFER_ZBUFFER);
  r->setDepthFunction(GR_CMP_ALWAYS);
  r->setDepthMask(true);
  // Switched off only after the clear has laid down the colour that must survive the triangle.
  r->setColorMask(false, false);
  GrVertex a = vtx(0, 0), b = vtx(16, 0), c = vtx(0, 16);
  // Equal depths make the plane flat, so the stored value is exactly 1234, and GR_CMP_ALWAYS lets
  // it in whatever the aux buffer holds.
  a.ooz = b.ooz = c.ooz = 1234;
  r->drawTriangle(a, b, c);
  EXPECT_EQ(at(*r, 3, 3), rgb565(0x10, 0x20, 0x30)) << "colour kept";
  EXPECT_EQ(at(*r, 3, 3, GR_BUFFER_AUXBUFFER), 1234) << "depth written";
}

// The aux buffer serves either depth or alpha. The values 7, 128 and 1234 tell an untouched pixel,
// a written alpha and a written depth apart.
struct AlphaWriteCase {
  int depthMode;
  bool alphaMask;
  uint16_t aux;  // after drawing alpha 128 with ooz 1234 over aux 7
};

const AlphaWriteCase kAlphaWrites[] = {
    {GR_DEPTHBUFFER_DISABLE, true, 128},
    {GR_DEPTHBUFFER_DISABLE, false, 7},
    {GR_DEPTHBUFFER_ZBUFFER, true, 1234},  // alpha writes are ignored with depth on
    {GR_DEPTHBUFFER_ZBUFFER, false, 1234},
};

class AlphaWriteTest : public ::testing::TestWithParam<AlphaWriteCase> {};

TEST_P(AlphaWriteTest, AuxHoldsAlphaOnlyWithoutDepth) {
  const AlphaWriteCase& k = GetParam();
  auto r = cleared();
  // Colour is masked out of this clear, so the colour checked at the end must come from the
  // triangle.
  r->setColorMask(false, true);
  r->clear(0, 7, 0);  // depth off: writes alpha 7
  r->setDepthBufferMode(k.depthMode);
  r->setDepthFunction(GR_CMP_ALWAYS);
  r->setDepthMask(true);
  r->setColorMask(true, k.alphaMask);
  GrVertex a = vtx(0, 0, 200, 100, 40, 128), b = vtx(16, 0, 200, 100, 40, 128), c = vtx(0, 16, 200, 100, 40, 128);
  a.ooz = b.ooz = c.ooz = 1234;
  r->drawTriangle(a, b, c);
  EXPECT_EQ(at(*r, 3, 3, GR_BUFFER_AUXBUFFER), k.aux) << "depth mode " << k.depthMode << " alpha mask " << k.alphaMask;
  EXPECT_EQ(at(*r, 3, 3), rgb565(200, 100, 40)) << "colour still written";
}

INSTANTIATE_TEST_SUITE_P(Table, AlphaWriteTest, ::testing::ValuesIn(kAlphaWrites));

// The zero preset, the 1x1 clip window, the closed colour mask and the lower-left origin would
// each be enough to spoil pixel (10, 20), so one probe notices if such a setting outlives
// resetState.
TEST(State, ResetRestoresTheDefaults) {
  auto r = cleared();
  r->setColorCombinePreset(GR_COLORCOMBINE_ZERO);
  r->setCullMode(GR_CULL_POSITIVE);
  r->setClipWindow(0, 0, 1, 1);
  r->setColorMask(false, false);
  r->setOrigin(GR_ORIGIN_LOWER_LEFT);
  r->resetState();
  r->drawTriangle(vtx(0, 0, 0, 0, 200), vtx(60, 0, 240, 0, 200), vtx(0, 60, 0, 240, 200));
  expectPixels(*r, {{10, 20, 42, 82, 200}}, "Gouraud, upper left, not culled, full clip window");
}

}  // namespace
