// The meter pictures against what the plug-in draws over them: sizes,
// pivots where the needles start, and colours that a needle cannot be
// mistaken for.
#include "skins.h"

#include <gtest/gtest.h>

#include "image_files.h"
#include "meter.h"

namespace {

const art::IndexedImage& skin(int id) {
  static const art::IndexedImage skins[] = {needleart::makeSkin(100), needleart::makeSkin(101),
                                            needleart::makeSkin(102)};
  return skins[id - 100];
}

TEST(NeedleSkins, SizesAndEightBitFiles) {
  struct Case { int id, width; } cases[] = {{100, 82}, {101, 81}, {102, 81}};
  for (const auto& c : cases) {
    const art::IndexedImage& p = skin(c.id);
    EXPECT_EQ(p.width(), c.width) << "skin " << c.id;
    EXPECT_EQ(p.height(), 22) << "skin " << c.id;
    EXPECT_EQ(p.width(), needle::skinStyle(c.id).bitmapWidth) << "skin " << c.id;
    std::vector<std::uint8_t> bmp = art::encodeBmp8(p);
    EXPECT_EQ(bmp[28], 8) << "skin " << c.id;
  }
  EXPECT_THROW(needleart::makeSkin(103), std::invalid_argument);
}

TEST(NeedleSkins, NoColourANeedleCouldBeTakenFor) {
  for (int id : {100, 101, 102}) {
    for (int i = 0; i < 256; ++i) {
      art::Rgb c = skin(id).palette()[i];
      EXPECT_NE(c, (art::Rgb{0, 0, 0})) << "skin " << id << " entry " << i;
      EXPECT_NE(c, (art::Rgb{255, 255, 255})) << "skin " << id << " entry " << i;
    }
  }
}

TEST(NeedleSkins, PivotsWhereTheNeedlesStart) {
  needle::Geometry g = needle::meterGeometry(275, 101);
  EXPECT_EQ(g.pivotA.x, needleart::kPivotRightX);
  EXPECT_EQ(g.pivotB.x, needleart::kPivotLeftX);
  EXPECT_GE(needleart::kScaleRadius, needle::meterGeometry(275, 102).needleLength)
      << "the scale lies at the needles' tips";
  for (int id : {100, 101, 102}) {
    const art::IndexedImage& p = skin(id);
    for (int x : {needleart::kPivotLeftX, needleart::kPivotRightX}) {
      // The cap is the pivot colour (the top entry), on the bottom row.
      EXPECT_EQ(p.at(x, 21), 255) << "skin " << id << " pivot " << x;
    }
    // Both faces carry their letter: ink entries low in the face's left part.
    for (art::Rect face : {needleart::kLeftFace, needleart::kRightFace}) {
      int ink = 0;
      for (int y = face.y + 8; y < face.bottom(); ++y)
        for (int x = face.x; x < face.x + 9; ++x) ink += p.at(x, y) >= 200 && p.at(x, y) < 224;
      EXPECT_GT(ink, 3) << "skin " << id << " face at " << face.x << " has no letter";
    }
  }
}

TEST(NeedleIcon, OneEightBitImageWithMask) {
  art::IndexedImage icon = needleart::makeIcon();
  ASSERT_EQ(icon.width(), 32);
  std::vector<std::uint8_t> ico = needleart::encodeIco8(icon, needleart::kIconTransparent);
  ASSERT_EQ(ico.size(), 6u + 16 + 40 + 1024 + 32 * 32 + 4 * 32);
  EXPECT_EQ(ico[2] | ico[3] << 8, 1) << "type icon";
  EXPECT_EQ(ico[4] | ico[5] << 8, 1) << "one image";
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(ico[14] | ico[15] << 8 | ico[16] << 16, (int)ico.size() - 22) << "image size";
  EXPECT_EQ(ico[18] | ico[19] << 8, 22) << "image offset";
  EXPECT_EQ(ico[22 + 8], 64) << "height counts both masks";
  // Corner (0, 0) is transparent: its AND bit (top row is stored last) is set.
  size_t andStart = 22 + 40 + 1024 + 32 * 32;
  EXPECT_EQ(ico[andStart + 31 * 4] & 0x80, 0x80);
  // The needle's pivot (16, 27) is drawn: its bit is clear.
  EXPECT_EQ(ico[andStart + (31 - 27) * 4 + 2] & 0x80, 0);
}

}  // namespace
