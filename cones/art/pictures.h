// cones' pictures, drawn at build time into the library's bitmap resources.
// The places and colours below are the contract with the run-time drawing:
// segments, bars and discs are copied or drawn exactly there, and a fallen
// level is repaired from these very pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "indexed_image.h"

namespace cones {

// Bitmap resource numbers.
enum PictureId {
  kDigitalTall = 101,    // 51 x 116, seven LED cells
  kAnalogTall = 109,     // 51 x 116, one tall bar cell
  kStrip = 121,          // 51 x 14, both "Digital" and "Analog"
  kSegmentGreen = 104,   // 34 x 10 lit segments, and the unlit one
  kSegmentRed = 105,
  kSegmentYellow = 106,
  kSegmentUnlit = 107,
  kCabinet = 118,        // 51 x 116, "Woofer and Tweeter"
  kGlowLeft = 127,       // 51 x 116, "Glow", flat side on the right
  kGlowRight = 128,      // the same, flat side on the left
};

constexpr int kSegmentWidth = 34, kSegmentHeight = 10;

// The lit area of "Digital"'s cell k (0 at the bottom .. 6).
constexpr art::Rect digitalCell(int k) { return {9, 96 - 14 * k, kSegmentWidth, kSegmentHeight}; }
// "Analog"'s bar area.
constexpr art::Rect analogBar() { return {9, 11, 34, 95}; }
// The strip's grey field, where LEDs and bars are drawn.
constexpr art::Rect stripField() { return {3, 3, 47, 10}; }
constexpr art::Rgb kStripFieldColour{64, 64, 64};

// The segment pictures: a base colour with a dot of the second colour on
// every second pixel of every second row, starting at the top-left pixel.
struct SegmentColours {
  art::Rgb base, dot;
};
SegmentColours segmentColours(PictureId id);
// Whether the segment picture has a dot at (x, y); cells in the tall
// pictures carry the unlit pattern with the same phase from their top-left.
constexpr bool segmentDot(int x, int y) { return x % 2 == 0 && y % 2 == 0; }

// "Woofer and Tweeter"'s cabinet: a black opening around each disc.
constexpr art::Rgb kCabinetColour{64, 64, 64};
struct Opening {
  int x, y, radius;  // a pixel is black when its centre is within radius of (x, y)
};
constexpr Opening kTweeterOpening{25, 31, 16};
constexpr Opening kWooferOpening{26, 87, 22};
constexpr int kCabinetPlainRows = 14;  // the strip layout shows only these

// "Glow": the half-ellipse outline, inside the window shape.
constexpr art::Rgb kGlowOutlineColour{128, 128, 128};

// The picture of a resource number; throws std::invalid_argument for others.
art::IndexedImage makePicture(PictureId id);
// Every picture, in resource-number order.
const std::vector<PictureId>& allPictures();

}  // namespace cones
