/*
 * Checks the drawn pictures by palette ramp rather than by exact colour: a probe point is scaled
 * to a pixel, and that pixel's index must fall in the ramp of the shape expected there. The same
 * probes serve both icon sizes and the About picture, so moving a shape in the drawing code means
 * moving its probe here. The remaining tests cover the icon file's header and that drawing is
 * repeatable.
 */
#include "pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "image_files.h"

namespace {

using namespace swapster_art;

// Half-open: the red ramp starts at 1 and has 48 entries, so 48 is red and 49 already grey.
bool inRamp(std::uint8_t index, int first, int count) { return index >= first && index < first + count; }

std::string where(int x, int y, std::uint8_t index) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ") holds entry " + std::to_string(index);
}

struct Probe {
  double u, v;  // in the unit square of the emblem
  const char* what;
  int first, count;
};

// Points on the can's label, its ribbon and both arrows.
const Probe kProbes[] = {
    {0.42, 0.40, "red label", kFirstRed, kRedCount},
    {0.42, 0.60, "white ribbon", kFirstGrey, kGreyCount},
    {0.50, 0.13, "upper arrow", kFirstGreen, kGreenCount},
    {0.50, 0.92, "lower arrow", kFirstGreen, kGreenCount},
};

class Icon : public ::testing::TestWithParam<int> {};

TEST_P(Icon, CanAndArrowsOnAClearGround) {
  const int size = GetParam();
  const art::IconImage icon = makeIcon(size);
  // Fatal on a mismatch, because the pixel and mask lookups below index by this size.
  ASSERT_EQ(icon.image.width(), size);
  ASSERT_EQ(icon.image.height(), size);
  EXPECT_EQ(icon.image.palette()[0], (art::Rgb{0, 0, 0}));
  auto clear = [&](int x, int y) { return bool(icon.transparent[size_t(y) * size + x]); };
  for (int c : {0, size - 1}) {
    EXPECT_TRUE(clear(c, 0) && clear(c, size - 1) && clear(0, c) && clear(size - 1, c)) << "corner " << c;
  }
  int opaque = 0;
  for (bool t : icon.transparent) opaque += !t;
  // At size 16 this asks for more than 64 and fewer than 192 opaque pixels, which catches an empty
  // or a filled square without fixing the outline.
  EXPECT_GT(opaque, size * size / 4);
  EXPECT_LT(opaque, size * size * 3 / 4);
  for (const Probe& p : kProbes) {
    // Truncation picks the pixel that contains the point: at size 16 the red label's (0.42, 0.40)
    // becomes pixel (6, 6).
    const int x = int(p.u * size), y = int(p.v * size);
    EXPECT_FALSE(clear(x, y)) << p.what << " at " << where(x, y, 0) << " is clear";
    const std::uint8_t index = icon.image.at(x, y);
    EXPECT_TRUE(inRamp(index, p.first, p.count)) << p.what << ": " << where(x, y, index);
  }
  // Clear pixels carry entry 0, opaque ones never do.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      EXPECT_EQ(icon.image.at(x, y) == 0, clear(x, y)) << where(x, y, icon.image.at(x, y));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, ::testing::Values(16, 32));

TEST(Icon, FileHoldsBothSizes) {
  const std::vector<std::uint8_t> file = art::encodeIco8({makeIcon(32), makeIcon(16)});
  // An icon file starts with a 6-byte header, whose byte 4 is the low byte of the image count,
  // then has one 16-byte entry per image that begins with its width. The second width is therefore
  // at 6 + 16.
  ASSERT_GT(file.size(), 6u + 32);
  EXPECT_EQ(file[4], 2);
  EXPECT_EQ(file[6], 32);
  EXPECT_EQ(file[6 + 16], 16);
}

TEST(AboutPicture, EmblemOnALitTileInABevel) {
  const art::IndexedImage p = makeAboutPicture();
  ASSERT_EQ(p.width(), kAboutSize);
  ASSERT_EQ(p.height(), kAboutSize);
  // The 0.92 is what two insets of 0.04 leave. For u = 0.42 this gives 0.4264 of 64, so column 27.
  for (const Probe& probe : kProbes) {
    // The emblem sits 4% in from every side.
    const int x = int((0.04 + probe.u * 0.92) * kAboutSize), y = int((0.04 + probe.v * 0.92) * kAboutSize);
    EXPECT_TRUE(inRamp(p.at(x, y), probe.first, probe.count)) << probe.what << ": " << where(x, y, p.at(x, y));
  }
  // The tile: blue, lighter at the upper left than at the lower right.
  const art::Rgb upper = p.colourAt(3, 3), lower = p.colourAt(kAboutSize - 4, kAboutSize - 4);
  // Three pixels in from the corner is past the one-pixel bevel and still outside the emblem, so
  // the bare tile shows.
  EXPECT_TRUE(inRamp(p.at(3, 3), kFirstBlue, kBlueCount)) << where(3, 3, p.at(3, 3));
  EXPECT_TRUE(inRamp(p.at(kAboutSize - 4, kAboutSize - 4), kFirstBlue, kBlueCount));
  EXPECT_GT(upper.b + upper.g, lower.b + lower.g);
  // A raised bevel: the top edge lighter than the bottom edge.
  const art::Rgb top = p.colourAt(kAboutSize / 2, 0), bottom = p.colourAt(kAboutSize / 2, kAboutSize - 1);
  // The limits are looser than the bevel's own colours, which sum to 670 and 54, since each is
  // first matched to the nearest palette entry.
  EXPECT_GT(top.r + top.g + top.b, 3 * 180);
  EXPECT_LT(bottom.r + bottom.g + bottom.b, 3 * 40);
}

TEST(Pictures, SameEveryBuild) {
  // Compares two drawings from the same run, not a stored picture, so a deliberate redesign passes
  // while a result that varies between calls fails.
  EXPECT_EQ(makeAboutPicture().pixels(), makeAboutPicture().pixels());
  EXPECT_EQ(makeIcon(32).image.pixels(), makeIcon(32).image.pixels());
  EXPECT_EQ(makeIcon(32).transparent, makeIcon(32).transparent);
}

}  // namespace
