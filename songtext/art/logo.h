// The configuration dialog's logo: 180 x 50 pixels, the plug-in's name in
// large bright Chinese characters above its English name in green, on black.
// Platform-free; drawn by the native build.
#pragma once

#include "indexed_image.h"

namespace songtext {

enum { kLogoWidth = 180, kLogoHeight = 50 };
// Palette entries: black, the bright glyph colour, then a green ramp for the
// anti-aliased English name.
enum { kLogoBlack = 0, kLogoBright = 1, kLogoFirstGreen = 16, kLogoGreenCount = 64 };

art::IndexedImage drawLogo();

}  // namespace songtext
