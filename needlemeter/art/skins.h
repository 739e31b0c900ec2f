// needlemeter's pictures: the three amplifier meter panels (bitmap
// resources 100, 101 and 102) and the needle icon (icon resource 105).
//
// Each panel holds two meter faces side by side, left face labelled L and
// right face labelled R, around the pivots that the plug-in draws its
// needles from: (20, 22) and (60, 22) in the 81 x 22 part it shows. The
// palettes hold no pure black and no pure white, so the needles (black, or
// white on the dark panel) never look like the art under them.
#pragma once

#include <cstdint>
#include <vector>

#include "indexed_image.h"

namespace needleart {

constexpr int kPanelHeight = 22;
constexpr int kShownWidth = 81;          // what the plug-in stretches onto its window
constexpr int kPivotLeftX = 20;          // meter B
constexpr int kPivotRightX = 60;         // meter A
constexpr int kScaleRadius = 17;         // the scale arc, just inside the needle's reach

// Faces within the shown part; right and bottom exclusive.
constexpr art::Rect kLeftFace{1, 1, 39, 21};
constexpr art::Rect kRightFace{41, 1, 39, 21};

// The picture of skin 100, 101 or 102 at its own size (82, 81, 81 wide).
// Throws std::invalid_argument for another id, std::runtime_error when a
// font is missing.
art::IndexedImage makeSkin(int skinId);

// The icon picture, 32 x 32; palette entry 0 is the transparent colour.
art::IndexedImage makeIcon();
constexpr std::uint8_t kIconTransparent = 0;

// An .ico file with the one 8-bit 32 x 32 image: entry 0 pixels are
// transparent through the AND mask.
std::vector<std::uint8_t> encodeIco8(const art::IndexedImage& image, std::uint8_t transparent);

}  // namespace needleart
