/*
 * Tests the BMP encoders, the drawing and palette primitives, and text measuring and drawing. The
 * BMP tests decode the bytes at fixed offsets and compare them with the source picture, over a
 * list of sizes. The text tests compare what Font::measure predicts with the pixels that
 * Font::draw changes, or with the requested anchor. Most pictures use a 256-step grey ramp, on
 * which an index equals its grey level.
 */
#include "image_files.h"
#include "indexed_image.h"
#include "text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using art::Align;
using art::IndexedImage;
using art::Rect;
using art::Rgb;

std::uint32_t le16(const std::vector<std::uint8_t>& b, size_t at) {
  // Vector's at() throws past the end, so a truncated file fails the test instead of reading stray
  // memory.
  return b.at(at) | (b.at(at + 1) << 8);
}
std::uint32_t le32(const std::vector<std::uint8_t>& b, size_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}

// ---- BMP ----

struct BmpSize {
  int w, h;
};

// Both tests below run once for every size in the list that follows them.
class BmpRoundTrip : public ::testing::TestWithParam<BmpSize> {};

TEST_P(BmpRoundTrip, HeadersPaletteRowsAndPaddingReadBack) {
  const int w = GetParam().w, h = GetParam().h;
  IndexedImage image(w, h);
  for (int i = 0; i < 256; ++i) {
    // The channels differ in nearly every entry, so swapped channels show: entry 40 is 40, 215,
    // 24, the last being 280 wrapped to a byte.
    image.palette()[i] = Rgb{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)};
  }
  // Every pixel distinct from its neighbours and from the row above, so a
  // swapped axis or a top-down row order shows.
  auto value = [](int x, int y) { return std::uint8_t((x * 3 + y * 101 + 1) & 0xFF); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.set(x, y, value(x, y));

  const std::vector<std::uint8_t> b = art::encodeBmp8(image);
  // Worked out here again rather than taken from the encoder, so an error in its rounding shows as
  // a wrong size.
  const std::uint32_t stride = (w + 3) / 4 * 4;
  ASSERT_EQ(stride % 4, 0u);
  ASSERT_GE(stride, std::uint32_t(w));
  const std::uint32_t offset = 14 + 40 + 256 * 4;

  // An assertion that stops the test, because the unchecked b[...] reads below rely on this size.
  ASSERT_EQ(b.size(), offset + stride * h);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(b, 2), b.size());
  EXPECT_EQ(le32(b, 6), 0u);
  EXPECT_EQ(le32(b, 10), offset);
  EXPECT_EQ(le32(b, 14), 40u);
  EXPECT_EQ(le32(b, 18), std::uint32_t(w));
  EXPECT_EQ(le32(b, 22), std::uint32_t(h));  // positive height: bottom-up
  EXPECT_EQ(le16(b, 26), 1u);                // planes
  EXPECT_EQ(le16(b, 28), 8u);                // bits per pixel
  EXPECT_EQ(le32(b, 30), 0u);                // BI_RGB
  EXPECT_EQ(le32(b, 34), stride * h);
  EXPECT_EQ(le32(b, 46), 256u);              // colours used
  EXPECT_EQ(le32(b, 50), 0u);

  for (int i = 0; i < 256; ++i) {
    // The palette starts at 54, after the 14-byte and 40-byte headers.
    const size_t q = 54 + 4 * i;
    const Rgb c = image.palette()[i];
    ASSERT_EQ(b[q], c.b) << "entry " << i;
    ASSERT_EQ(b[q + 1], c.g) << "entry " << i;
    ASSERT_EQ(b[q + 2], c.r) << "entry " << i;
    ASSERT_EQ(b[q + 3], 0) << "entry " << i;
  }

  for (int fileRow = 0; fileRow < h; ++fileRow) {
    // The first row in the file is the bottom row of the picture: with h = 3, file row 0 holds y =
    // 2.
    const int y = h - 1 - fileRow;
    const size_t row = offset + size_t(fileRow) * stride;
    for (int x = 0; x < w; ++x) ASSERT_EQ(b[row + x], value(x, y)) << x << "," << y;
    for (std::uint32_t pad = w; pad < stride; ++pad) ASSERT_EQ(b[row + pad], 0) << "padding of row " << y;
  }
}

TEST_P(BmpRoundTrip, TrueColourRowsReadBackAsBgrTriples) {
  const int w = GetParam().w, h = GetParam().h;
  IndexedImage image(w, h);
  for (int i = 0; i < 256; ++i) {
    image.palette()[i] = Rgb{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)};
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.set(x, y, std::uint8_t((x * 5 + y * 31 + 2) & 0xFF));

  const std::vector<std::uint8_t> b = art::encodeBmp24(image);
  // The padding differs from the 8-bit case: width 3 is 9 bytes and needs three more, where one
  // byte a pixel needs one.
  const std::uint32_t stride = (w * 3 + 3) / 4 * 4;
  const std::uint32_t offset = 14 + 40;
  ASSERT_EQ(b.size(), offset + stride * h);
  EXPECT_EQ(le32(b, 2), b.size());
  EXPECT_EQ(le32(b, 10), offset) << "no palette";
  EXPECT_EQ(le16(b, 28), 24u);
  EXPECT_EQ(le32(b, 34), stride * h);
  EXPECT_EQ(le32(b, 46), 0u) << "colours used";
  for (int fileRow = 0; fileRow < h; ++fileRow) {
    const int y = h - 1 - fileRow;
    const size_t row = offset + size_t(fileRow) * stride;
    for (int x = 0; x < w; ++x) {
      // The expected colour is looked up through the palette, since the file holds colours and no
      // indices.
      const Rgb c = image.palette()[image.at(x, y)];
      ASSERT_EQ(b[row + 3 * x], c.b) << x << "," << y;
      ASSERT_EQ(b[row + 3 * x + 1], c.g) << x << "," << y;
      ASSERT_EQ(b[row + 3 * x + 2], c.r) << x << "," << y;
    }
    for (std::uint32_t pad = w * 3; pad < stride; ++pad) {
      ASSERT_EQ(b[row + pad], 0) << "padding of row " << y;
    }
  }
}

// The widths give every padding from 0 to 3 bytes in both formats. 257 and 675 also need more than
// one byte in the header's width field.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpRoundTrip,
                         ::testing::Values(BmpSize{5, 3}, BmpSize{1, 1}, BmpSize{2, 2}, BmpSize{3, 4},
                                           BmpSize{4, 2}, BmpSize{675, 3}, BmpSize{257, 2}));

// ---- drawing primitives ----

TEST(IndexedImage, FillRectClipsToThePicture) {
  IndexedImage image(6, 4, 9);
  image.fillRect(Rect{-3, 2, 5, 10}, 7);  // covers x 0..1, y 2..3 after clipping
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(image.at(x, y), (x < 2 && y >= 2) ? 7 : 9) << x << "," << y;
}

TEST(IndexedImage, LineIncludesBothEndsAndStaysConnected) {
  struct Case { int x0, y0, x1, y1; };
  // The cases cover a shallow line and its reverse, a vertical one drawn upwards, an exact
  // diagonal and one running leftwards.
  for (Case c : {Case{1, 1, 8, 4}, Case{8, 4, 1, 1}, Case{2, 9, 2, 0}, Case{0, 0, 9, 9}, Case{9, 0, 0, 3}}) {
    IndexedImage image(10, 10, 0);
    image.line(c.x0, c.y0, c.x1, c.y1, 5);
    EXPECT_EQ(image.at(c.x0, c.y0), 5);
    EXPECT_EQ(image.at(c.x1, c.y1), 5);
    int count = 0;
    for (std::uint8_t p : image.pixels()) count += p == 5;
    int dx = std::abs(c.x1 - c.x0), dy = std::abs(c.y1 - c.y0);
    // From (1, 1) to (8, 4) this is 7 + 1 = 8 pixels. A line that moved along one axis at a time
    // would set 11.
    EXPECT_EQ(count, std::max(dx, dy) + 1) << "one pixel per step of the longer axis";
  }
}

TEST(IndexedImage, BevelFrameLightTopLeftDarkBottomRight) {
  IndexedImage image(8, 6, 0);
  // The rectangle covers x 1 to 6 and y 1 to 4, since right and bottom are exclusive. The light
  // index is 2 and the dark index 3.
  image.bevelFrame(Rect{1, 1, 6, 4}, 1, 2, 3);
  struct Probe { int x, y; std::uint8_t want; };
  for (Probe p : {Probe{1, 1, 2}, Probe{4, 1, 2}, Probe{1, 3, 2},      // top, left
                  Probe{6, 1, 3}, Probe{1, 4, 3},                      // shared corners
                  Probe{3, 4, 3}, Probe{6, 3, 3}, Probe{6, 4, 3},      // bottom, right
                  Probe{3, 2, 0}, Probe{0, 0, 0}, Probe{7, 5, 0}}) {   // inside, outside
    EXPECT_EQ(image.at(p.x, p.y), p.want) << p.x << "," << p.y;
  }
}

TEST(Palette, NearestIndexStaysInItsRange) {
  art::Palette palette{};
  // Entry i becomes grey i, so the expected index can be read straight from the colour asked for.
  art::setRamp(palette, 0, 256, Rgb{0, 0, 0}, Rgb{255, 255, 255});
  EXPECT_EQ(art::nearestIndex(palette, Rgb{100, 100, 100}), 100);
  // The range covers entries 10 to 29, so the closest to grey 100 is its last entry.
  EXPECT_EQ(art::nearestIndex(palette, Rgb{100, 100, 100}, {10, 20}), 29);
  // This range ends exactly at 256, the highest end that nearestIndex accepts.
  EXPECT_EQ(art::nearestIndex(palette, Rgb{0, 0, 0}, {200, 56}), 200);
}

// ---- text ----

struct TextCase {
  const char* text;
  double pixelHeight;
  bool bold;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter, so a
// failure shows the text and size instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" at " << c.pixelHeight << (c.bold ? " px bold" : " px");
}

class TextInk : public ::testing::TestWithParam<TextCase> {
 protected:
  // Index 0 is both the fill and black, so any non-zero pixel after drawing is ink.
  static IndexedImage greyCanvas() {
    IndexedImage image(200, 60, 0);
    art::setRamp(image.palette(), 0, 256, Rgb{0, 0, 0}, Rgb{255, 255, 255});
    return image;
  }
  // Both fonts are loaded on the first call, whichever is asked for, and then shared by all cases
  // in the run.
  static const art::Font& font(bool bold) {
    static const art::Font regular(art::dejaVuSansPath());
    static const art::Font heavy(art::dejaVuSansBoldPath());
    return bold ? heavy : regular;
  }
};

// Draws each text once and checks the measured box both ways: no ink may lie outside it, and ink
// must reach each of its sides.
TEST_P(TextInk, InkFillsTheMeasuredBoxAndNothingElse) {
  const TextCase& c = GetParam();
  const art::Font& f = font(c.bold);
  const art::TextExtent e = f.measure(c.text, c.pixelHeight);
  ASSERT_FALSE(e.empty());
  EXPECT_GT(e.advance, 0);
  // y grows downwards, so ink above the baseline has a negative top.
  EXPECT_LT(e.inkTop, 0) << "text sits above its baseline";

  IndexedImage image = greyCanvas();
  // The canvas must hold the whole text from this position: ink cut off at an edge would leave a
  // side of the box untouched.
  const int x = 20, baseline = 40;
  f.draw(image, x, baseline, c.text, c.pixelHeight, Rgb{255, 255, 255});
  const Rect box = e.inkAt(x, baseline);

  // With a 256-step grey ramp every covered pixel changes, so the ink must
  // touch all four sides of a tight box.
  bool left = false, right = false, top = false, bottom = false;
  int strongest = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int xx = 0; xx < image.width(); ++xx) {
      if (image.at(xx, y) == 0) continue;
      ASSERT_TRUE(box.contains(xx, y)) << "ink at " << xx << "," << y << " outside the measured box";
      left |= xx == box.x;
      // The right edge is exclusive, so the last column that can hold ink is one less; the bottom
      // works the same way.
      right |= xx == box.right() - 1;
      top |= y == box.y;
      bottom |= y == box.bottom() - 1;
      // On this ramp the index is also the brightness, so the largest index is the strongest
      // coverage.
      strongest = std::max<int>(strongest, image.at(xx, y));
    }
  }
  EXPECT_TRUE(left && right && top && bottom) << "measured box is larger than the ink";
  // Small unhinted glyphs rarely cover a whole pixel, but a stem must still
  // show mostly in the text colour or the blend is wrong.
  EXPECT_GE(strongest, 160) << "text drawn too faintly";
}

// In the UTF-8 case each hex escape ends where it should, because neither a backslash nor the
// letter t is a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Strings, TextInk,
    ::testing::Values(TextCase{"-15 db", 11, false}, TextCase{"1.5 kHz", 10, false},
                      TextCase{"Bass", 10, false}, TextCase{"SPECTRUM ANALYZER", 15, true},
                      TextCase{"jig", 20, false},       // descender, left bearing
                      TextCase{"AVA Wo", 14, true},     // kerned pairs
                      TextCase{"\xC3\xA9t\xC3\xA9", 12, false},  // UTF-8 "été"
                      TextCase{"Il", 12, false}));

// Blank text still moves the pen although it has no ink, so emptiness must be judged by the ink
// box and not by the advance.
TEST(Text, BlankTextHasNoInkAndDrawsNothing) {
  const art::Font f(art::dejaVuSansPath());
  for (const char* s : {"", " ", "   "}) {
    const art::TextExtent e = f.measure(s, 12);
    EXPECT_TRUE(e.empty()) << '"' << s << '"';
    // The canvas is filled with 3, so a write of any other index shows.
    IndexedImage image(40, 20, 3);
    f.draw(image, 5, 15, s, 12, Rgb{255, 255, 255});
    for (std::uint8_t p : image.pixels()) ASSERT_EQ(p, 3);
  }
  EXPECT_GT(f.measure("   ", 12).advance, f.measure(" ", 12).advance);
}

TEST(Text, AlignmentPutsTheInkEdgeOnTheAnchor) {
  const art::Font f(art::dejaVuSansPath());
  struct Case { const char* text; Align align; };
  for (Case c : {Case{"-10 db", Align::Right}, Case{"-10 db", Align::Left}, Case{"-10 db", Align::Centre},
                 Case{"jump", Align::Left}, Case{"6 Hz", Align::Centre}, Case{"10 kHz", Align::Right},
                 // Blanks at either end move the advance but not the ink.
                 Case{"db  ", Align::Right}, Case{"  db", Align::Left}, Case{"  db", Align::Centre}}) {
    const art::TextExtent e = f.measure(c.text, 11);
    const int anchor = 100, centreY = 30;
    // The pen position and baseline are derived from the measured extent, and the box is then
    // computed from them; nothing is drawn.
    const Rect box = e.inkAt(art::penXFor(e, anchor, c.align), art::baselineForCentre(e, centreY));
    switch (c.align) {
      case Align::Left: EXPECT_EQ(box.x, anchor) << c.text; break;
      case Align::Right: EXPECT_EQ(box.right(), anchor) << c.text; break;
      case Align::Centre:
        // Twice the centre is compared, to stay in whole numbers. An odd width cannot be centred
        // exactly: ink from 93 to 108 sums to 201 against 200, so a difference of 1 is allowed.
        EXPECT_LE(std::abs((box.x + box.right()) - 2 * anchor), 1) << c.text;
        break;
    }
    // The vertical centring is checked for every case, whatever its horizontal alignment.
    EXPECT_LE(std::abs((box.y + box.bottom()) - 2 * centreY), 1) << c.text;
  }
}

TEST(Text, BlendsOnlyIntoTheGivenRange) {
  const art::Font f(art::dejaVuSansPath());
  IndexedImage image(80, 30, 0);
  art::setRamp(image.palette(), 0, 256, Rgb{0, 0, 0}, Rgb{255, 255, 255});
  image.fillRect(Rect{0, 0, 80, 30}, 40);
  // The range holds entries 40 to 200, so the background and the text colour are its two ends and
  // every blend between them has a match.
  f.draw(image, 4, 20, "Range", 14, Rgb{200, 200, 200}, {40, 161});
  int changed = 0;
  for (std::uint8_t p : image.pixels()) {
    ASSERT_GE(p, 40);
    ASSERT_LE(p, 200);
    changed += p != 40;
  }
  // Without this the test would also pass if nothing were drawn.
  EXPECT_GT(changed, 20);
}

TEST(Text, MissingFontFileIsReported) {
  // The constructor itself must throw, so a Font that exists has got past loading its file.
  EXPECT_THROW(art::Font("/nonexistent/font.ttf"), std::runtime_error);
}

}  // namespace
