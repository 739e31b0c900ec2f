/*
 * Checks the BMP reader and the texture builder on files made in memory. makeBmp turns a BmpLayout
 * into bytes, readBmp turns those bytes into a BmpPicture or a status, and buildTexture resamples
 * a picture into RGBA texels. The colours to expect are worked out from the layout, not from what
 * the reader returned, so both sides must agree independently. Damaged input starts as a sound
 * file with bytes then changed or cut off, which ties the expected status to the change. Each test
 * builds its own files, so none depends on another having run.
 */
#include "bmp_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "bmp_builder.h"
#include "texture.h"

using glcoil::BmpPicture;
using glcoil::BmpStatus;
using glcoil::readBmp;
using glcoil_test::BmpLayout;
using glcoil_test::makeBmp;
using glcoil_test::Rgb;

namespace {

// Builds the trace label for a failing layout. Only departures from the plain form add a word, so
// a bare "5x3x24" means bottom-up rows, the newer info header, a file header and no gap.
std::string describe(const BmpLayout& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + "x" + std::to_string(s.bits) +
         (s.topDown ? " top-down" : "") + (s.coreHeader ? " old header" : "") +
         (s.fileHeader ? "" : " bare") + (s.gap ? " gap" : "");
}

// ---- every supported form reads back pixel for pixel ----

std::vector<BmpLayout> supportedForms() {
  // Gives 6 depths x 2 widths x 5 variants = 60 layouts. One object is reused for the variants,
  // and each flag is put back before the next is set, so every variant differs from the plain form
  // in one respect only.
  std::vector<BmpLayout> forms;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    // Odd widths exercise the row ends: at 1 and 4 bits the last byte is only partly used, and at
    // every depth but 32 the row needs padding to a multiple of 4. 13 pixels of 24 bits take 39
    // bytes and 1 of padding.
    for (int width : {5, 13}) {
      BmpLayout s;
      s.bits = bits;
      s.width = width;
      forms.push_back(s);
      s.topDown = true;
      forms.push_back(s);
      s.topDown = false;
      s.fileHeader = false;
      forms.push_back(s);
      s.fileHeader = true;
      s.coreHeader = true;
      forms.push_back(s);
      s.coreHeader = false;
      s.gap = 6;  // the file header's offset, not the palette's end, says where pixels start
      forms.push_back(s);
    }
  }
  return forms;
}

TEST(BmpReader, ReadsEverySupportedFormPixelForPixel) {
  for (const BmpLayout& layout : supportedForms()) {
    SCOPED_TRACE(describe(layout));
    const std::vector<uint8_t> file = makeBmp(layout);
    BmpPicture picture;
    // A refusal ends the whole test here, since the pixel loop below needs a picture that was
    // read.
    ASSERT_EQ(readBmp(file.data(), file.size(), &picture), BmpStatus::Ok);
    EXPECT_EQ(picture.width, layout.width);
    EXPECT_EQ(picture.height, layout.height);
    EXPECT_EQ(picture.topDown, layout.topDown);
    for (int y = 0; y < layout.height; ++y) {
      for (int x = 0; x < layout.width; ++x) {
        const glcoil::BmpColour got = glcoil::bmpPixel(picture, x, y);
        const Rgb want = glcoil_test::expectedPixel(layout, x, y);
        EXPECT_TRUE((Rgb{got.red, got.green, got.blue} == want))
            << "pixel " << x << "," << y << " got " << int(got.red) << "," << int(got.green)
            << "," << int(got.blue) << " expected " << int(want.r) << "," << int(want.g) << ","
            << int(want.b);
      }
    }
  }
}

// ---- damaged files are refused, each for its reason ----

void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) { glcoil_test::put32(b, at, v); }
void set16(std::vector<uint8_t>& b, size_t at, uint32_t v) { glcoil_test::put16(b, at, v); }

// One way to spoil a file: the layout is built soundly, then damage edits the bytes in place and
// may also shorten them.
struct Damage {
  const char* name;
  BmpLayout layout;
  // A plain function pointer, so the lambdas in the table must capture nothing; sizes they need
  // come from the vector itself.
  void (*damage)(std::vector<uint8_t>&);
  // Names the check that must refuse the file. An 8-bit file cut at 54 + 100 bytes keeps 25 of its
  // 256 palette entries and is Truncated, while one that loses only pixel bytes is PixelsOutside.
  BmpStatus expected;
};

// Fields not set here keep BmpLayout's defaults. At 24 bits the default 5 x 3 gives three rows of
// 16 bytes, 48 bytes of pixels in all.
BmpLayout depth(int bits, int width = 5, int height = 3) {
  BmpLayout s;
  s.bits = bits;
  s.width = width;
  s.height = height;
  return s;
}

// Offsets in a file with both headers: 14 + 4 width, 14 + 8 height,
// 14 + 14 bit count, 14 + 16 compression, 14 + 32 colours used.
const Damage kDamages[] = {
    {"two bytes", depth(24), [](std::vector<uint8_t>& b) { b.resize(2); }, BmpStatus::Truncated},
    {"file header only", depth(24), [](std::vector<uint8_t>& b) { b.resize(14); },
     BmpStatus::Truncated},
    {"info header cut", depth(24), [](std::vector<uint8_t>& b) { b.resize(30); },
     BmpStatus::Truncated},
    {"palette cut", depth(8), [](std::vector<uint8_t>& b) { b.resize(54 + 100); },
     BmpStatus::Truncated},
    {"pixels cut", depth(24), [](std::vector<uint8_t>& b) { b.resize(b.size() - 20); },
     BmpStatus::PixelsOutside},
    // 5 pixels of 24 bits: 15 bytes and one of padding, which is missing.
    {"last row's padding missing", depth(24), [](std::vector<uint8_t>& b) { b.pop_back(); },
     BmpStatus::PixelsOutside},
    {"pixel offset past the end", depth(24),
     [](std::vector<uint8_t>& b) { set32(b, 10, uint32_t(b.size()) + 1); },
     BmpStatus::PixelsOutside},
    {"pixel offset near 4 GB", depth(24), [](std::vector<uint8_t>& b) { set32(b, 10, 0xfffffff0u); },
     BmpStatus::PixelsOutside},
    {"zero width", depth(24), [](std::vector<uint8_t>& b) { set32(b, 18, 0); }, BmpStatus::BadSize},
    {"zero height", depth(24), [](std::vector<uint8_t>& b) { set32(b, 22, 0); }, BmpStatus::BadSize},
    {"negative width", depth(24), [](std::vector<uint8_t>& b) { set32(b, 18, uint32_t(-5)); },
     BmpStatus::BadSize},
    {"most negative height", depth(24), [](std::vector<uint8_t>& b) { set32(b, 22, 0x80000000u); },
     BmpStatus::BadSize},
    {"huge width", depth(24), [](std::vector<uint8_t>& b) { set32(b, 18, 0x7fffffffu); },
     BmpStatus::BadSize},
    // Each side allowed, but width x height x 4 would overflow 32 bits.
    {"product past 32 bits", depth(32),
     [](std::vector<uint8_t>& b) { set32(b, 18, 65536); set32(b, 22, 65536); },
     BmpStatus::PixelsOutside},
    {"2 bits per pixel", depth(24), [](std::vector<uint8_t>& b) { set16(b, 28, 2); },
     BmpStatus::Unsupported},
    {"0 bits per pixel", depth(24), [](std::vector<uint8_t>& b) { set16(b, 28, 0); },
     BmpStatus::Unsupported},
    {"64 bits per pixel", depth(24), [](std::vector<uint8_t>& b) { set16(b, 28, 64); },
     BmpStatus::Unsupported},
    {"run-length 8", depth(8), [](std::vector<uint8_t>& b) { set32(b, 30, 1); },
     BmpStatus::Unsupported},
    {"bit fields", depth(32), [](std::vector<uint8_t>& b) { set32(b, 30, 3); },
     BmpStatus::Unsupported},
    {"257 colours at 8 bits", depth(8), [](std::vector<uint8_t>& b) { set32(b, 46, 257); },
     BmpStatus::BadPalette},
    {"17 colours at 4 bits", depth(4), [](std::vector<uint8_t>& b) { set32(b, 46, 17); },
     BmpStatus::BadPalette},
    {"4 billion colours", depth(8), [](std::vector<uint8_t>& b) { set32(b, 46, 0xffffffffu); },
     BmpStatus::BadPalette},
    {"a 1000-colour palette at 24 bits", depth(24), [](std::vector<uint8_t>& b) { set32(b, 46, 1000); },
     BmpStatus::BadPalette},
    {"header size 0", depth(24), [](std::vector<uint8_t>& b) { set32(b, 14, 0); },
     BmpStatus::BadHeaderSize},
    {"version 4 header", depth(24), [](std::vector<uint8_t>& b) { set32(b, 14, 108); },
     BmpStatus::BadHeaderSize},
    {"header size 4 GB", depth(24), [](std::vector<uint8_t>& b) { set32(b, 14, 0xffffffffu); },
     BmpStatus::BadHeaderSize},
};

TEST(BmpReader, RefusesDamagedFilesForTheirReason) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> file = makeBmp(d.layout);
    d.damage(file);
    // An exact-size copy, so that ASan sees any read past the end.
    std::vector<uint8_t> exact(file);
    // Shortening a vector with resize keeps its old block, so a read past the new end of the first
    // vector could still land in allocated memory.
    exact.shrink_to_fit();
    BmpPicture picture;
    const BmpStatus got = readBmp(exact.data(), exact.size(), &picture);
    EXPECT_EQ(got, d.expected) << "got \"" << glcoil::bmpStatusText(got) << "\"";
    // Whichever check refuses the file, pixels must stay null, so a caller cannot take a half-read
    // picture for a usable one.
    EXPECT_EQ(picture.pixels, nullptr);
  }
  BmpPicture picture;
  // No data at all gets the same answer as a file that is too short, and the size has to be looked
  // at before the pointer is followed.
  EXPECT_EQ(readBmp(nullptr, 0, &picture), BmpStatus::Truncated);
}

// A palette shorter than the depth's: indices past it read as black, not
// as whatever follows the palette.
TEST(BmpReader, IndicesPastAShortPaletteAreBlack) {
  // One row of 8 pixels at 8 bits fills 8 bytes, so no padding is involved.
  BmpLayout layout = depth(8, 8, 1);
  std::vector<uint8_t> file = makeBmp(layout);
  set32(file, 46, 4);  // only 4 colours in use: the pixels follow at the same offset
  BmpPicture picture;
  ASSERT_EQ(readBmp(file.data(), file.size(), &picture), BmpStatus::Ok);
  EXPECT_EQ(picture.paletteCount, 4);
  for (int x = 0; x < 8; ++x) {
    const int index = glcoil_test::pictureIndex(layout, x, 0);
    const glcoil::BmpColour c = glcoil::bmpPixel(picture, x, 0);
    // Index 3 is the last with an entry. The bytes of the old fifth colour still follow it in the
    // file, so a reader that ignored the count would return that colour for index 4 instead of
    // black.
    const Rgb want = index < 4 ? glcoil_test::paletteColour(index) : Rgb{0, 0, 0};
    EXPECT_TRUE((Rgb{c.red, c.green, c.blue} == want)) << "pixel " << x << " index " << index;
  }
}

// ---- the texture ----

TEST(TextureSide, LargestPowerOfTwoNotAboveTheAverageCappedAt256) {
  // The average is rounded down before the power of two is sought: 127 x 128 averages 127 and
  // gives 64, and 2 x 1 averages 1 and gives 1. An average of 0 gives side 0, not 1.
  struct Case {
    int width, height, side;
  } cases[] = {
      {640, 480, 256}, {100, 20, 32}, {1, 1, 1},     {2, 1, 1},     {3, 3, 2},
      {4, 4, 4},       {63, 65, 64},  {127, 128, 64}, {255, 257, 256}, {256, 256, 256},
      {65536, 65536, 256}, {0, 1, 0}, {0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glcoil::textureSide(c.width, c.height), c.side) << c.width << " x " << c.height;
}

TEST(Texture, NearestPixelsBottomRowFirstAlphaOpaque) {
  // 4 x 2 picture, one colour per pixel, stretched onto 2 x 2 (average 3):
  // columns 0 and 2 are kept, both rows are kept, bottom row first.
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down file" : "bottom-up file");
    BmpLayout layout = depth(24, 4, 2);
    layout.topDown = topDown;
    const std::vector<uint8_t> file = makeBmp(layout);
    BmpPicture picture;
    ASSERT_EQ(readBmp(file.data(), file.size(), &picture), BmpStatus::Ok);
    const int side = glcoil::textureSide(picture.width, picture.height);
    // Must stop the test on failure: the buffer below holds exactly 2 x 2 texels of 4 bytes, and a
    // larger side would write past it.
    ASSERT_EQ(side, 2);
    uint8_t rgba[2 * 2 * 4];
    glcoil::buildTexture(picture, side, rgba);
    // Texel column u takes picture column u * 4 / 2.
    const int sourceX[2] = {0, 2};
    for (int v = 0; v < 2; ++v) {
      for (int u = 0; u < 2; ++u) {
        // Texels are packed without row padding, so texel (1, 1) starts at byte (1 * 2 + 1) * 4 =
        // 12.
        const uint8_t* t = rgba + (v * 2 + u) * 4;
        // The same row number is expected for both file orders: v = 0 is the bottom row even when
        // the file stores the top row first.
        const Rgb want = glcoil_test::expectedPixel(layout, sourceX[u], v);
        EXPECT_TRUE((Rgb{t[0], t[1], t[2]} == want)) << "texel " << u << "," << v;
        // A 24-bit file carries no alpha, so the builder has to supply the 255 itself.
        EXPECT_EQ(t[3], 255);
      }
    }
  }
}

TEST(Texture, SmallPictureRepeatsPixels) {
  // 3 x 5 (average 4): 4 texels across 3 columns repeat column 0; 4 texel
  // rows over 5 rows drop one. Texel (u, v) takes (u * 3 / 4, v * 5 / 4).
  const BmpLayout layout = depth(8, 3, 5);
  const std::vector<uint8_t> file = makeBmp(layout);
  BmpPicture picture;
  ASSERT_EQ(readBmp(file.data(), file.size(), &picture), BmpStatus::Ok);
  // Guards the fixed 4 x 4 buffer below.
  ASSERT_EQ(glcoil::textureSide(3, 5), 4);
  uint8_t rgba[4 * 4 * 4];
  glcoil::buildTexture(picture, 4, rgba);
  // The formula above worked out with integer division: u = 1 gives 3 / 4 = 0 and v = 3 gives 15 /
  // 4 = 3, so picture row 4 is the one dropped.
  const int column[4] = {0, 0, 1, 2}, row[4] = {0, 1, 2, 3};
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) {
      const uint8_t* t = rgba + (v * 4 + u) * 4;
      const Rgb want = glcoil_test::expectedPixel(layout, column[u], row[v]);
      EXPECT_TRUE((Rgb{t[0], t[1], t[2]} == want)) << "texel " << u << "," << v;
    }
}

}  // namespace
