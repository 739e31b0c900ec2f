/*
 * Builds skins through makeSkin and checks single pixels with colourAt, so that the art keeps
 * matching the coordinates the drawing code fills. One test samples both layouts at the corners
 * and borders of the slots; the other compares the light and dark builds pixel by pixel. Skins are
 * built afresh in each test, so the tests share no state.
 */
#include "skin.h"

#include <gtest/gtest.h>

namespace {

using dualbar::makeSkin;

struct Probe {
  int x, y;
  bool slot;  // a dark LCD slot the plug-in leaves or paints
};

TEST(DualbarSkin, SlotsSitWhereThePluginPaints) {
  art::IndexedImage analyzer = makeSkin(dualbar::kAnalyzerSkin, dualbar::kLightLines);
  ASSERT_EQ(analyzer.width(), 275);
  ASSERT_EQ(analyzer.height(), 46);
  // Bar j covers x 11 + 3j and 12 + 3j, so bar 85 lies at 266 and 267, and x 268 is already the
  // closing frame line.
  const Probe probes[] = {
      {11, 5, true},  {12, 29, true},  {266, 17, true}, {267, 5, true},   // bars 0 and 85
      {7, 5, true},   {9, 29, true},                                       // the narrow left bar
      {10, 10, false}, {13, 10, false}, {268, 10, false},                  // separators
      {11, 4, false}, {11, 30, false},                                     // above and below
      {7, 34, true},  {135, 39, true}, {139, 34, true}, {267, 39, true},  // level strip
      {136, 36, false}, {138, 36, false}, {7, 33, false}, {7, 40, false},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(analyzer.colourAt(p.x, p.y) == dualbar::kSlotColour, p.slot)
        << "analyzer skin at (" << p.x << ", " << p.y << ")";
  }
  art::IndexedImage vu = makeSkin(dualbar::kVuSkin, dualbar::kLightLines);
  ASSERT_EQ(vu.height(), 17);
  // Here the strip starts at row 5: slots fill rows 5..10, with frame lines on 4 and 11.
  const Probe vuProbes[] = {{7, 5, true}, {135, 10, true}, {139, 5, true}, {267, 10, true},
                            {137, 7, false}, {50, 4, false}, {50, 11, false}};
  for (const Probe& p : vuProbes) {
    EXPECT_EQ(vu.colourAt(p.x, p.y) == dualbar::kSlotColour, p.slot)
        << "VU skin at (" << p.x << ", " << p.y << ")";
  }
}

TEST(DualbarSkin, BuildsDifferOnlyInTheLines) {
  for (auto layout : {dualbar::kAnalyzerSkin, dualbar::kVuSkin}) {
    art::IndexedImage light = makeSkin(layout, dualbar::kLightLines);
    art::IndexedImage dark = makeSkin(layout, dualbar::kDarkLines);
    int differing = 0;
    for (int y = 0; y < light.height(); ++y) {
      for (int x = 0; x < light.width(); ++x) {
        if (light.colourAt(x, y) == dark.colourAt(x, y)) continue;
        ++differing;
        EXPECT_EQ(light.colourAt(x, y), dualbar::kLcdColour) << "at " << x << "," << y;
      }
    }
    // Without this, two identical builds would pass, since the loop would find no pixel to check.
    EXPECT_GT(differing, 0);
  }
  // In the light build a separator is the LCD's own colour.
  EXPECT_EQ(makeSkin(dualbar::kAnalyzerSkin, dualbar::kLightLines).colourAt(13, 10),
            dualbar::kLcdColour);
  EXPECT_NE(makeSkin(dualbar::kAnalyzerSkin, dualbar::kDarkLines).colourAt(13, 10),
            dualbar::kLcdColour);
}

}  // namespace
