/*
 * Converts twips to pixels and lays a client area out from the top down: the frame first, the
 * combo box inside it, then two equal buttons sized from what the frame leaves over.
 */
#include "main_layout.h"

#include <algorithm>

namespace swapster {

namespace {
constexpr int kMargin = 6;
constexpr int kFrameHeight = 42;
constexpr int kFieldHeight = 21;  // a combo box's edit field in the 8-point dialog font
constexpr int kListRowHeight = 16;
constexpr int kGap = 3;
constexpr int kMaxButtonHeight = 23;
}  // namespace

// Adding half the divisor rounds to nearest for non-negative input: 4110 twips at 120 dpi is
// 342.5, giving 343.
int twipsToPixels(int twips, int dotsPerInch) { return (twips * dotsPerInch + 720) / 1440; }

Box mainWindowBox(int dotsPerInchX, int dotsPerInchY) {
  return {twipsToPixels(1110, dotsPerInchX), twipsToPixels(1830, dotsPerInchY),
          twipsToPixels(4110, dotsPerInchX), twipsToPixels(1680, dotsPerInchY)};
}

MainLayout layoutMain(int clientWidth, int clientHeight) {
  MainLayout l;
  l.frame = {kMargin, 0, std::max(clientWidth - 2 * kMargin, 0), kFrameHeight};
  // The frame's caption takes its top 14 pixels.
  l.choices = {l.frame.x + 8, l.frame.y + 14, std::max(l.frame.w - 16, 0), kFieldHeight};
  l.choicesDrop = kFieldHeight + 4 * kListRowHeight + 2;

  const int top = l.frame.bottom() + kGap;
  // A client height of 68 gives 68 - 45 - 3 = 20, while 96 would give 48 and is capped at 23.
  const int height = std::clamp(clientHeight - top - kGap, 0, kMaxButtonHeight);
  const int width = std::max((l.frame.w - 2 * kMargin) / 2, 0);
  l.apply = {kMargin, top, width, height};
  l.quit = {l.frame.right() - width, top, width, height};
  return l;
}

}  // namespace swapster
