// The pictures keep the places and colours that the run-time drawing relies
// on: cells that an unlit segment repaints exactly, the strip's field, the
// cabinet's openings under the largest discs, and Glow's outlines.
#include "pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "image_files.h"

namespace art {
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
}  // namespace art

namespace {

using art::IndexedImage;
using art::Rgb;
using namespace cones;

const Rgb kBlackRgb{0, 0, 0};

TEST(ConesPictures, SizesOfEveryResource) {
  struct Case { PictureId id; int width, height; } cases[] = {
      {kDigitalTall, 51, 116}, {kAnalogTall, 51, 116}, {kStrip, 51, 14},
      {kSegmentGreen, 34, 10}, {kSegmentRed, 34, 10},  {kSegmentYellow, 34, 10},
      {kSegmentUnlit, 34, 10}, {kCabinet, 51, 116},    {kGlowLeft, 51, 116},
      {kGlowRight, 51, 116},
  };
  EXPECT_EQ(allPictures().size(), std::size(cases));
  for (const Case& c : cases) {
    IndexedImage image = makePicture(c.id);
    EXPECT_EQ(image.width(), c.width) << "picture " << c.id;
    EXPECT_EQ(image.height(), c.height) << "picture " << c.id;
    // What the resource compiler reads: an 8-bit BMP with its palette.
    std::vector<std::uint8_t> bmp = art::encodeBmp8(image);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[28], 8) << "bits per pixel of picture " << c.id;
  }
  EXPECT_THROW(makePicture(PictureId(102)), std::invalid_argument);
}

TEST(ConesPictures, SegmentsAreBaseWithDots) {
  struct Case { PictureId id; Rgb base, dot; } cases[] = {
      {kSegmentGreen, {0, 120, 0}, {0, 208, 0}},
      {kSegmentYellow, {160, 160, 0}, {252, 248, 6}},
      {kSegmentRed, {120, 0, 0}, {208, 0, 0}},
      {kSegmentUnlit, {0, 0, 0}, {63, 63, 63}},
  };
  for (const Case& c : cases) {
    IndexedImage image = makePicture(c.id);
    int wrong = 0;
    for (int y = 0; y < kSegmentHeight; ++y) {
      for (int x = 0; x < kSegmentWidth; ++x) {
        Rgb expected = segmentDot(x, y) ? c.dot : c.base;
        if (image.colourAt(x, y) != expected && ++wrong <= 3) {
          ADD_FAILURE() << "picture " << c.id << " at " << x << "," << y << ": got "
                        << image.colourAt(x, y) << ", expected " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "picture " << c.id;
  }
}

// Every pixel of `area` in `tall` equals the unlit segment picture laid on it
// from the area's top-left, so copying 107 there or restoring from the
// picture gives the same pixels.
int differencesFromUnlit(const IndexedImage& tall, art::Rect area) {
  IndexedImage unlit = makePicture(kSegmentUnlit);
  int wrong = 0;
  for (int y = 0; y < area.h; ++y) {
    for (int x = 0; x < area.w; ++x) {
      Rgb expected = unlit.colourAt(x % kSegmentWidth, y % 2);
      if (tall.colourAt(area.x + x, area.y + y) != expected) ++wrong;
    }
  }
  return wrong;
}

TEST(ConesPictures, DigitalCellsCarryTheUnlitPatternInPhase) {
  IndexedImage tall = makePicture(kDigitalTall);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(differencesFromUnlit(tall, digitalCell(k)), 0) << "cell " << k;
    // The rows between cells are panel, not cell.
    Rgb between = tall.colourAt(20, digitalCell(k).y - 2);
    EXPECT_NE(between, kBlackRgb) << "above cell " << k;
  }
}

TEST(ConesPictures, AnalogBarAreaIsOneUnlitCell) {
  IndexedImage tall = makePicture(kAnalogTall);
  EXPECT_EQ(differencesFromUnlit(tall, analogBar()), 0);
  // Both tall pictures share the frame outside the cells.
  IndexedImage digital = makePicture(kDigitalTall);
  for (int y : {0, 1, 5, 110, 115}) {
    for (int x : {0, 1, 4, 25, 46, 50}) {
      EXPECT_EQ(tall.colourAt(x, y), digital.colourAt(x, y)) << x << "," << y;
    }
  }
}

TEST(ConesPictures, StripHasItsBorderLinesAndGreyField) {
  IndexedImage s = makePicture(kStrip);
  struct Probe { int x, y; const char* what; } borders[] = {
      {0, 0, "corner"}, {0, 7, "left border"}, {50, 7, "right border"}, {25, 0, "top"},
      {25, 13, "bottom"},
  };
  for (const Probe& p : borders) EXPECT_EQ(s.colourAt(p.x, p.y), kBlackRgb) << p.what;
  Rgb light = s.colourAt(25, 1), shadow = s.colourAt(25, 2);
  EXPECT_GT(light.r, kStripFieldColour.r) << "row 1 is a light line";
  EXPECT_LT(shadow.r, kStripFieldColour.r) << "row 2 is a shadow line";
  EXPECT_EQ(s.colourAt(2, 7), shadow) << "column 2 is a shadow line";
  int wrong = 0;
  for (int y = stripField().y; y < stripField().bottom(); ++y)
    for (int x = stripField().x; x < stripField().right(); ++x)
      wrong += s.colourAt(x, y) != kStripFieldColour;
  EXPECT_EQ(wrong, 0) << "pixels of the field x 3..49, y 3..12 not (64,64,64)";
}

TEST(ConesPictures, CabinetOpeningsHoldTheLargestDiscs) {
  IndexedImage c = makePicture(kCabinet);
  EXPECT_EQ(c.colourAt(25, 7), kCabinetColour);
  // Plain cabinet across the strip's rows, inside the bevel.
  for (int y = 2; y < kCabinetPlainRows; ++y)
    for (int x = 2; x < 49; ++x)
      ASSERT_EQ(c.colourAt(x, y), kCabinetColour) << x << "," << y;
  // The discs of level 1.0 (radius 20 around (26, 87), 15 around (25, 31))
  // cover only black.
  struct Disc { int cx, cy, r; } discs[] = {{26, 87, 20}, {25, 31, 15}};
  for (const Disc& d : discs) {
    for (int y = d.cy - d.r; y < d.cy + d.r; ++y) {
      for (int x = d.cx - d.r; x < d.cx + d.r; ++x) {
        if (std::hypot(x + 0.5 - d.cx, y + 0.5 - d.cy) <= d.r) {
          ASSERT_EQ(c.colourAt(x, y), kBlackRgb) << "disc at " << d.cx << "," << d.cy
                                                 << ", pixel " << x << "," << y;
        }
      }
    }
  }
  // Just outside each opening the cabinet is not black.
  EXPECT_NE(c.colourAt(25, 31 - 19), kBlackRgb);
  EXPECT_EQ(c.colourAt(2, 87), kCabinetColour);
}

TEST(ConesPictures, GlowOutlinesMirrorEachOther) {
  IndexedImage left = makePicture(kGlowLeft), right = makePicture(kGlowRight);
  int outline = 0;
  for (int y = 0; y < 116; ++y) {
    for (int x = 0; x < 51; ++x) {
      ASSERT_EQ(left.colourAt(x, y), right.colourAt(50 - x, y)) << x << "," << y;
      Rgb c = left.colourAt(x, y);
      ASSERT_TRUE(c == kBlackRgb || c == kGlowOutlineColour) << x << "," << y << ": " << c;
      outline += c == kGlowOutlineColour;
    }
  }
  EXPECT_GT(outline, 200) << "outline pixels";
  struct Probe { int x, y; bool outline; const char* what; } probes[] = {
      {50, 58, true, "flat side, middle"}, {0, 58, true, "curve at its far point"},
      {25, 58, false, "inside"},           {2, 2, false, "outside the curve"},
      {50, 0, true, "flat side, top"},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(left.colourAt(p.x, p.y) == kGlowOutlineColour, p.outline) << p.what;
  }
}

}  // namespace
