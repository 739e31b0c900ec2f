/*
 * Turns Tunavo's window rectangle into the strip's size and place, client clicks into display
 * flags, and waveform samples into the level strip's spans. The functions keep nothing themselves:
 * the level strip's state lives in the caller's DualbarStrip, which needs a reset before its first
 * frame and is then stepped by both channels.
 */
#include "strip.h"

void dualbarSize(int moduleKind, bool doubled, int* width, int* height) {
  int scale = doubled ? 2 : 1;
  *width = 275 * scale;
  *height = (moduleKind == 2 ? 17 : 46) * scale;
}

DualbarRect dualbarAttachedRect(const DualbarRect& player, int moduleKind, int attachMode,
                                bool taggedHost) {
  int width, height;
  dualbarSize(moduleKind, player.right - player.left > 400, &width, &height);
  int left = player.left + (taggedHost ? kDualbarHostShift : 0);
  int top = (attachMode & kDualbarAbove) ? player.top - height : player.bottom;
  return DualbarRect{left, top, left + width, top + height};
}

bool dualbarNeedsPlacing(const DualbarRect& stored, const DualbarRect& player) {
  bool wasDoubled = stored.right - stored.left > 400;
  bool isDoubled = player.right - player.left > 400;
  return stored.left != player.left || stored.top != player.top ||
         stored.bottom != player.bottom || wasDoubled != isDoubled;
}

int dualbarDoubleClick(int flags, int moduleKind, bool doubled, int x, int y) {
  // A click at (200, 20) on a doubled strip becomes (100, 10) and toggles the spectrum flag.
  if (doubled) {
    x /= 2;
    y /= 2;
  }
  bool inStripColumns = (x > 7 && x < 136) || (x > 139 && x < 268);
  if (moduleKind == 2) {
    if (inStripColumns && y > 4 && y < 10) flags ^= kDualbarShowStrip;
    return flags;
  }
  if (x > 14 && x < 268 && y > 4 && y < 29) flags ^= kDualbarShowSpectrum;
  else if (inStripColumns && y > 33 && y < 39) flags ^= kDualbarShowStrip;
  return flags;
}

void dualbarStripReset(DualbarStrip* strip) {
  *strip = DualbarStrip{0, 1, {0, 0, 0, 0}, 0};
}

void dualbarStripNextFrame(DualbarStrip* strip) { strip->frame = strip->frame % 3 + 1; }

void dualbarStripChannel(const DualbarTables& tables, DualbarStrip* s, int channel,
                         const int8_t samples[kDualbarBands], DualbarRows spans[2]) {
  int sum = 0;
  for (int i = 0; i < 256; ++i) sum += samples[i] < 0 ? -samples[i] : samples[i];
  // A sample of -128 counts as 128, so full scale gives index 128 at most.
  int raw = tables.level[sum / 256];
  if (raw > s->peak) s->peak = raw;
  else s->peak -= 1;
  if (s->peak < 2) s->peak = 2;
  // A frame outside 1..3 falls back to slot 1, so slot 0 never takes a level.
  s->history[s->frame < 1 || s->frame > 3 ? 1 : s->frame] = raw;
  s->level = (s->history[1] + s->history[2] + s->history[3]) / 3;
  if (channel == 0) {
    // With peak 49 and level 20, columns 7..85 and 88..114 are light; 86..87 stay dark as the
    // marker and 115..134 as the bar.
    spans[0] = DualbarRows{7, 134 - s->peak};
    spans[1] = DualbarRows{137 - s->peak, 134 - s->level};
  } else {
    spans[0] = DualbarRows{140 + s->peak, 267};
    spans[1] = DualbarRows{140 + s->level, 137 + s->peak};
  }
}
