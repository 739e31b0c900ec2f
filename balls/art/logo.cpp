#include "logo.h"

namespace balls {

art::IndexedImage makeLogo() {
  art::IndexedImage image(kLogoWidth, kLogoHeight, 0);
  art::Palette& palette = image.palette();
  palette[0] = {0, 0, 0};
  art::setRamp(palette, 1, 8, {10, 10, 24}, {40, 40, 80});   // the floor, far to near
  // Bottom to top, each bar runs from the foot's (R,G,B)-corner colour to
  // the top's: the same turn of the colour cycle, one bar a quarter behind.
  art::setRamp(palette, kLogoLeftRamp, kLogoRampSize, {200, 180, 30}, {200, 20, 170});
  art::setRamp(palette, kLogoRightRamp, kLogoRampSize, {30, 170, 200}, {20, 60, 220});

  const int floorTop = 64;
  for (int y = floorTop; y < kLogoHeight; ++y) {
    int shade = 1 + (y - floorTop) * 8 / (kLogoHeight - floorTop);
    image.fillRect({0, y, kLogoWidth, 1}, (std::uint8_t)shade);
  }
  for (const art::Rect& bar : {kLogoLeftBar, kLogoRightBar}) {
    const int ramp = bar.x == kLogoLeftBar.x ? kLogoLeftRamp : kLogoRightRamp;
    for (int y = bar.y; y < bar.bottom(); ++y) {
      int step = (bar.bottom() - 1 - y) * (kLogoRampSize - 1) / (bar.h - 1);
      image.fillRect({bar.x, y, bar.w, 1}, (std::uint8_t)(ramp + step));
    }
    // A lighter right-hand side gives the box its depth.
    image.line(bar.right() - 1, bar.y, bar.right() - 1, bar.bottom() - 1,
               (std::uint8_t)(ramp + kLogoRampSize - 1));
  }
  return image;
}

}  // namespace balls
