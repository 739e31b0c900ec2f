// swapster's pictures: the program icon (a drink can inside two arrows that
// chase each other round it, for swapping its label) and the About picture,
// the same can and arrows, larger, on a tile of their own. Drawn from
// shapes, eight by eight samples per pixel, into one fixed palette.
#pragma once

#include <cstdint>

#include "icon_file.h"
#include "indexed_image.h"

namespace swapster_art {

constexpr int kAboutSize = 64;

// Palette ramps, so that a test can tell the can from the arrows.
constexpr int kFirstRed = 1, kRedCount = 48;       // the can's label
constexpr int kFirstGrey = 49, kGreyCount = 48;    // rims, lid, ribbon, outlines
constexpr int kFirstGreen = 97, kGreenCount = 32;  // the arrows
constexpr int kFirstBlue = 129, kBlueCount = 48;   // the About picture's tile

// A picture of size x size pixels with its mask: transparent where the can
// and the arrows cover less than half of a pixel. Entry 0 is black.
art::IconImage makeIcon(int size);

// kAboutSize pixels square, opaque.
art::IndexedImage makeAboutPicture();

}  // namespace swapster_art
