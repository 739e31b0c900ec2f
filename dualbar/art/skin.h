// dualbar's skins: a dark grey panel holding an LCD whose unlit segments are
// dark slots. The plug-in paints everything that is not a bar in the LCD's
// light colour, so the slots it leaves show as bars. The two builds differ
// only in the separators and frame lines: light (they vanish into the lit
// LCD) or dark (a visible grid).
#pragma once

#include "indexed_image.h"

namespace dualbar {

enum SkinLayout { kAnalyzerSkin, kVuSkin };  // 275 x 46 and 275 x 17
enum SkinLines { kLightLines, kDarkLines };

// Palette entries the skins use.
enum : std::uint8_t { kPanel = 1, kPanelLight, kPanelShadow, kSlot, kLcdLight, kLineDark };

extern const art::Rgb kLcdColour;  // (152, 244, 193), the plug-in's lcdBrush
extern const art::Rgb kSlotColour;

art::IndexedImage makeSkin(SkinLayout layout, SkinLines lines);

}  // namespace dualbar
