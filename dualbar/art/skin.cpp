#include "skin.h"

namespace dualbar {

const art::Rgb kLcdColour = {152, 244, 193};
const art::Rgb kSlotColour = {30, 48, 40};

namespace {

// A level strip: both channel halves dark, the centre mark in line colour,
// frame lines above and below.
void drawLevelStrip(art::IndexedImage& image, int top, std::uint8_t line) {
  image.fillRect({6, top - 1, 263, 1}, line);
  image.fillRect({6, top + 6, 263, 1}, line);
  image.fillRect({6, top, 1, 6}, line);
  image.fillRect({268, top, 1, 6}, line);
  image.fillRect({7, top, 129, 6}, kSlot);    // x 7..135
  image.fillRect({136, top, 3, 6}, line);     // the centre mark
  image.fillRect({139, top, 129, 6}, kSlot);  // x 139..267
}

void drawSpectrum(art::IndexedImage& image, std::uint8_t line) {
  image.fillRect({6, 4, 263, 1}, line);   // frame line at the top
  image.fillRect({6, 5, 1, 25}, line);    // left frame
  image.fillRect({7, 5, 3, 25}, kSlot);   // the narrow left bar, x 7..9
  for (int j = 0; j < 86; ++j) {
    image.fillRect({10 + 3 * j, 5, 1, 25}, line);  // separator
    image.fillRect({11 + 3 * j, 5, 2, 25}, kSlot);
  }
  image.fillRect({268, 5, 1, 25}, line);  // the last separator closes the frame
}

}  // namespace

art::IndexedImage makeSkin(SkinLayout layout, SkinLines lines) {
  art::IndexedImage image(275, layout == kVuSkin ? 17 : 46, kPanel);
  art::Palette& p = image.palette();
  p[kPanel] = {64, 64, 68};
  p[kPanelLight] = {112, 112, 118};
  p[kPanelShadow] = {24, 24, 26};
  p[kSlot] = kSlotColour;
  p[kLcdLight] = kLcdColour;
  p[kLineDark] = {16, 26, 22};
  image.bevelFrame({0, 0, 275, image.height()}, 1, kPanelLight, kPanelShadow);
  std::uint8_t line = lines == kLightLines ? kLcdLight : kLineDark;
  if (layout == kVuSkin) {
    drawLevelStrip(image, 5, line);
  } else {
    drawSpectrum(image, line);
    drawLevelStrip(image, 34, line);
  }
  return image;
}

}  // namespace dualbar
