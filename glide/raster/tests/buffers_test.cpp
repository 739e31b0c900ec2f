// The buffers: clear under each mask combination and the clip window, swap,
// and readRegion's layout and refusals.
#include <string.h>

#include <vector>

#include "raster_test_support.h"

using namespace raster_test;

namespace {

// Checks what clearing, swapping and reading back do to the front, back and aux buffers, plus the
// 565-to-32-bit conversion. The tests build a rasterizer with cleared(), set masks, origin or clip
// window, act, then compare pixels through at() or the bytes that readRegion copies out. The clear
// tests first lay down known old values, so that a skipped write shows as plainly as a wrong one.
// Masks and windows persist between calls, so setup order matters.
const uint16_t kOldColour = rgb565(8, 8, 8), kOldAux = 0x2222;
const uint16_t kNewColour = rgb565(0x33, 0x66, 0x99);

// Back buffer kOldColour, aux kOldAux everywhere.
void prefill(SwRasterizer& r) {
  // The aux buffer is filled through the depth argument, so depth mode and depth mask must both be
  // on here. This state stays behind: ClearTest replaces it, while ClearClipTest relies on it to
  // have its own clear write colour and depth.
  r.setColorMask(true, false);
  r.setDepthBufferMode(GR_DEPTHBUFFER_ZBUFFER);
  r.setDepthMask(true);
  r.clear(0xFF080808u, 0, kOldAux);
}

// One aux buffer holds either depth or alpha. With depth off, the alpha mask decides whether 0x5A
// lands there and the depth mask is irrelevant. With depth on, the depth mask decides about
// 0xABCD, and clearing that mask does not let alpha through instead.
struct ClearCase {
  bool rgb, alpha;
  int depthMode;
  bool depthMask;
  bool colourWritten;
  uint16_t aux;
};

// clear(0xFF336699, alpha 0x5A, depth 0xABCD)
const ClearCase kClear[] = {
    {true, false, GR_DEPTHBUFFER_DISABLE, true, true, kOldAux},
    {false, true, GR_DEPTHBUFFER_DISABLE, false, false, 0x5A},
    {true, true, GR_DEPTHBUFFER_DISABLE, true, true, 0x5A},
    {true, false, GR_DEPTHBUFFER_ZBUFFER, true, true, 0xABCD},
    {false, false, GR_DEPTHBUFFER_WBUFFER, true, false, 0xABCD},
    {true, true, GR_DEPTHBUFFER_WBUFFER, true, true, 0xABCD},  // alpha ignored with depth on
    {true, true, GR_DEPTHBUFFER_ZBUFFER, false, true, kOldAux},
    {false, false, GR_DEPTHBUFFER_DISABLE, true, false, kOldAux},
};

class ClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearTest, WritesWhatTheMasksAllow) {
  const ClearCase& k = GetParam();
  auto r = cleared();
  prefill(*r);
  r->setColorMask(k.rgb, k.alpha);
  r->setDepthBufferMode(k.depthMode);
  r->setDepthMask(k.depthMask);
  r->clear(0xFF336699u, 0x5A, 0xABCD);
  // The samples are the first pixel, one in the middle and the last: 320 * 241 = 77120 gives (320,
  // 120), and 640 * 480 - 1 gives (639, 479).
  for (int p : {0, 320 * 241, 640 * 480 - 1}) {
    const int x = p % 640, y = p / 640;
    EXPECT_EQ(at(*r, x, y), k.colourWritten ? kNewColour : kOldColour)
        << "rgb " << k.rgb << " alpha " << k.alpha << " depth " << k.depthMode << " mask " << k.depthMask;
    EXPECT_EQ(at(*r, x, y, GR_BUFFER_AUXBUFFER), k.aux)
        << "rgb " << k.rgb << " alpha " << k.alpha << " depth " << k.depthMode << " mask " << k.depthMask;
  }
  EXPECT_EQ(at(*r, 7, 7, GR_BUFFER_FRONTBUFFER), 0) << "the front buffer is never cleared";
}

INSTANTIATE_TEST_SUITE_P(Table, ClearTest, ::testing::ValuesIn(kClear));

struct ClearClipCase {
  int origin;
  // The end is exclusive. With a lower-left origin the window flips as 480 - 40 = 440 to 480 - 20
  // = 460.
  int rows0, rows1;  // screen rows of the user window rows 20..40
};

const ClearClipCase kClearClip[] = {{GR_ORIGIN_UPPER_LEFT, 20, 40}, {GR_ORIGIN_LOWER_LEFT, 440, 460}};

class ClearClipTest : public ::testing::TestWithParam<ClearClipCase> {};

TEST_P(ClearClipTest, FillsOnlyTheClipWindow) {
  const ClearClipCase& k = GetParam();
  auto r = cleared();
  // This must run before the window is narrowed; otherwise pixels outside it would lack the old
  // values and be counted as changed.
  prefill(*r);
  r->setOrigin(k.origin);
  r->setClipWindow(10, 20, 30, 40);
  r->clear(0xFF336699u, 0, 0xABCD);
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in = x >= 10 && x < 30 && y >= k.rows0 && y < k.rows1;
      const bool changed = at(*r, x, y) != kOldColour || at(*r, x, y, GR_BUFFER_AUXBUFFER) != kOldAux;
      // A pixel inside must have both buffers rewritten to count, while outside a change in either
      // one is an error.
      const bool both = at(*r, x, y) == kNewColour && at(*r, x, y, GR_BUFFER_AUXBUFFER) == 0xABCD;
      (in ? inside : outside) += in ? both : changed;
    }
  EXPECT_EQ(inside, 20 * 20) << "origin " << k.origin;
  EXPECT_EQ(outside, 0) << "origin " << k.origin;
}

INSTANTIATE_TEST_SUITE_P(Table, ClearClipTest, ::testing::ValuesIn(kClearClip));

TEST(Swap, ExchangesFrontAndBackWithoutCopying) {
  auto r = cleared();
  const uint16_t* front = r->buffer(GR_BUFFER_FRONTBUFFER);
  const uint16_t* back = r->buffer(GR_BUFFER_BACKBUFFER);
  r->clear(0xFFFF0000u, 0, 0);
  r->swap();
  // Comparing addresses shows that the buffers trade roles and no pixels are copied.
  EXPECT_EQ(r->buffer(GR_BUFFER_FRONTBUFFER), back);
  EXPECT_EQ(r->buffer(GR_BUFFER_BACKBUFFER), front);
  EXPECT_EQ(at(*r, 5, 5, GR_BUFFER_FRONTBUFFER), rgb565(255, 0, 0));
  // The new back buffer still holds the zeros it had as the front buffer, since swapping does not
  // clear it.
  EXPECT_EQ(at(*r, 5, 5, GR_BUFFER_BACKBUFFER), 0);
  // Drawing goes to the new back buffer only.
  r->drawTriangle(vtx(0, 0, 0, 0, 255), vtx(16, 0, 0, 0, 255), vtx(0, 16, 0, 0, 255));
  EXPECT_EQ(at(*r, 2, 2, GR_BUFFER_BACKBUFFER), rgb565(0, 0, 255));
  EXPECT_EQ(at(*r, 2, 2, GR_BUFFER_FRONTBUFFER), rgb565(255, 0, 0));
  r->swap();
  EXPECT_EQ(r->buffer(GR_BUFFER_FRONTBUFFER), front);
  EXPECT_EQ(at(*r, 2, 2, GR_BUFFER_FRONTBUFFER), rgb565(0, 0, 255));
}

TEST(Buffers, AuxDepthAndAlphaNameTheSameBuffer) {
  auto r = cleared();
  EXPECT_EQ(r->buffer(GR_BUFFER_DEPTHBUFFER), r->buffer(GR_BUFFER_AUXBUFFER));
  EXPECT_EQ(r->buffer(GR_BUFFER_ALPHABUFFER), r->buffer(GR_BUFFER_AUXBUFFER));
  EXPECT_EQ(r->buffer(GR_BUFFER_TRIPLEBUFFER), nullptr);
  EXPECT_EQ(r->buffer(-1), nullptr);
}

TEST(ReadRegion, CopiesRowsAtTheGivenStride) {
  auto r = cleared();
  r->clear(0xFF101010u, 0, 0);
  r->setClipWindow(10, 20, 13, 22);
  r->clear(0xFFF0F0F0u, 0, 0);
  const uint16_t a = rgb565(0x10, 0x10, 0x10), b = rgb565(0xF0, 0xF0, 0xF0);
  // 5 x 4 pixels from (9, 19), 16-byte rows: 10 bytes of pixels, 6 of padding.
  std::vector<uint8_t> out(16 * 4, 0xEE);
  // The region starts one pixel left of and above the 3 x 2 window and ends one beyond it, so it
  // has a border of the older colour on all sides. The clip window is still set, which shows that
  // it limits clearing but not reading.
  ASSERT_TRUE(r->readRegion(GR_BUFFER_BACKBUFFER, 9, 19, 5, 4, 16, out.data()));
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      uint16_t got;
      // The output is a byte array, so pixels are copied out rather than read through a cast
      // pointer. Pixel (10, 20) is row 1, column 1, at byte 16 + 2 = 18.
      memcpy(&got, &out[size_t(row) * 16 + size_t(col) * 2], 2);
      const int x = 9 + col, y = 19 + row;
      const uint16_t want = (x >= 10 && x < 13 && y >= 20 && y < 22) ? b : a;
      EXPECT_EQ(got, want) << "pixel (" << x << "," << y << ")";
    }
    for (int pad = 10; pad < 16; ++pad) EXPECT_EQ(out[size_t(row) * 16 + pad], 0xEE) << "padding of row " << row;
  }
}

TEST(ReadRegion, RowZeroIsTheTopWhateverTheOrigin) {
  auto r = cleared();
  r->setOrigin(GR_ORIGIN_LOWER_LEFT);
  r->drawTriangle(vtx(0, 0, 255, 0, 0), vtx(8, 0, 255, 0, 0), vtx(0, 8, 255, 0, 0));  // user rows 0..7
  // Both start at values the checks would reject, so a read that succeeds without writing still
  // fails the test.
  uint16_t top = 1, bottom = 0;
  ASSERT_TRUE(r->readRegion(GR_BUFFER_BACKBUFFER, 1, 0, 1, 1, 2, &top));
  ASSERT_TRUE(r->readRegion(GR_BUFFER_BACKBUFFER, 1, 479, 1, 1, 2, &bottom));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, rgb565(255, 0, 0));
}

TEST(ReadRegion, ReadsTheAuxBuffer) {
  auto r = cleared();
  r->setDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  r->setDepthMask(true);
  r->clear(0, 0, 0xBEEF);
  for (int which : {GR_BUFFER_AUXBUFFER, GR_BUFFER_DEPTHBUFFER, GR_BUFFER_ALPHABUFFER}) {
    uint16_t v[2] = {0, 0};
    ASSERT_TRUE(r->readRegion(which, 638, 479, 2, 1, 4, v)) << "buffer " << which;
    EXPECT_EQ(v[0], 0xBEEF) << "buffer " << which;
    EXPECT_EQ(v[1], 0xBEEF) << "buffer " << which;
  }
}

struct RegionCase {
  int buffer;
  // These are unsigned 32-bit, so a bound check on the plain sum could be fooled: 0xFFFFFFFF + 2
  // wraps to 1, and 0xFFFFFFF0 + 0x20 wraps to 16, both well inside the screen.
  uint32_t x, y, w, h, stride;
  bool ok;
};

const RegionCase kRegions[] = {
    {GR_BUFFER_FRONTBUFFER, 0, 0, 640, 480, 1280, true},
    {GR_BUFFER_BACKBUFFER, 639, 479, 1, 1, 2, true},
    {GR_BUFFER_BACKBUFFER, 640, 0, 0, 1, 2, true},        // empty, at the edge
    {GR_BUFFER_BACKBUFFER, 600, 0, 41, 1, 82, false},     // one column past the right
    {GR_BUFFER_BACKBUFFER, 0, 470, 1, 11, 2, false},      // one row past the bottom
    {GR_BUFFER_BACKBUFFER, 641, 0, 0, 1, 2, false},
    {GR_BUFFER_BACKBUFFER, 0xFFFFFFFFu, 0, 2, 1, 4, false},  // x + w wraps in 32 bits
    {GR_BUFFER_BACKBUFFER, 0, 0xFFFFFFF0u, 1, 0x20, 2, false},
    {GR_BUFFER_BACKBUFFER, 0, 0, 4, 2, 6, false},         // stride shorter than a row
    {GR_BUFFER_TRIPLEBUFFER, 0, 0, 1, 1, 2, false},
    {6, 0, 0, 1, 1, 2, false},
    {-1, 0, 0, 1, 1, 2, false},
};

class RegionTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionTest, RefusesWithoutWritingOrCopiesTheRegion) {
  const RegionCase& k = GetParam();
  auto r = cleared();
  // White is 0xFFFF in 565, so neither byte of a copied pixel can equal the 0xEE filler and
  // counting changed bytes is exact. The front buffer case copies zeros, which differ from it too.
  r->clear(0xFFFFFFFFu, 0, 0);
  // Room for a full frame of 614400 bytes plus 64 more, so a small overrun lands in the filler and
  // is counted.
  std::vector<uint8_t> out(640 * 480 * 2 + 64, 0xEE);
  const bool ok = r->readRegion(k.buffer, k.x, k.y, k.w, k.h, k.stride, out.data());
  EXPECT_EQ(ok, k.ok) << "buffer " << k.buffer << " at " << k.x << "," << k.y << " size " << k.w << "x" << k.h;
  size_t written = 0;
  for (uint8_t b : out) written += b != 0xEE;
  EXPECT_EQ(written, k.ok ? size_t(k.w) * k.h * 2 : 0) << "bytes changed";
}

INSTANTIATE_TEST_SUITE_P(Table, RegionTest, ::testing::ValuesIn(kRegions));

// What the screen shows of a frame: each channel widened by repeating its
// top bits, so that black stays 0 and full channels reach 255.
TEST(Present, WidensEvery565ValueAsGdiDoes) {
  std::vector<uint16_t> all(65536 + 5);  // a tail past the last group of eight
  // The values wrap after 65535, so the five tail entries are 0 to 4 again.
  for (size_t i = 0; i < all.size(); ++i) all[i] = uint16_t(i);
  std::vector<uint32_t> out(all.size() + 1, 0xDEADBEEFu);
  rgb565ToXrgb(all.data(), int(all.size()), out.data());
  int wrong = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const int r5 = all[i] >> 11, g6 = (all[i] >> 5) & 63, b5 = all[i] & 31;
    // For example, a 5-bit 16 becomes 128 | 4 = 132 and a 6-bit 32 becomes 128 | 2 = 130, while 31
    // gives 248 | 7 = 255.
    const uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
    const uint32_t expected = (r << 16) | (g << 8) | b;
    // The counter advances on mismatches alone: all of them are counted, but just the first five
    // are printed.
    if (out[i] != expected && wrong++ < 5)
      ADD_FAILURE() << "0x" << std::hex << all[i] << " gave 0x" << out[i] << ", expected 0x" << expected;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(out.back(), 0xDEADBEEFu) << "wrote past the pixels";
  EXPECT_EQ(out[0xF800], 0xFF0000u);
  EXPECT_EQ(out[0x07E0], 0x00FF00u);
  EXPECT_EQ(out[0x001F], 0x0000FFu);
}

}  // namespace
