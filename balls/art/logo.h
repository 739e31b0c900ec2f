// The picture in balls' configuration dialog (bitmap 107): two bars standing
// on a dark floor, each in the corner colours of the bars on screen.
#pragma once

#include "indexed_image.h"

namespace balls {

constexpr int kLogoWidth = 99, kLogoHeight = 82;
// Where the two bars stand, and their palette ramps (32 entries each).
constexpr art::Rect kLogoLeftBar{18, 22, 22, 50};
constexpr art::Rect kLogoRightBar{58, 8, 22, 64};
constexpr int kLogoLeftRamp = 16, kLogoRightRamp = 48, kLogoRampSize = 32;

art::IndexedImage makeLogo();

}  // namespace balls
