// barlight's background picture (bitmap resource 145): a hardware graphic
// equaliser front panel around the 20 x 20 grid of unlit cells that the
// plug-in lights at run time. The layout constants are the contract with
// the run-time painter: it paints lit cells and the bass lamp at these
// places and relies on the picture for everything else.
#pragma once

#include <cstdint>

#include "indexed_image.h"

namespace barlight {

constexpr int kPictureWidth = 675;
constexpr int kPictureHeight = 350;

constexpr int kColumns = 20;  // bands, 0 = lowest frequency, at the left
constexpr int kRows = 20;     // levels, 0 = lowest, at the bottom
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 8;
constexpr int kColumnPitch = 31;
constexpr int kRowPitch = 12;
constexpr int kGridLeft = 43;
constexpr int kBottomRowTop = 267;

// Palette entries with a meaning outside the picture.
constexpr std::uint8_t kBlackEntry = 0;
constexpr std::uint8_t kUnlitCellEntry = 1;  // (0, 66, 16)
constexpr std::uint8_t kUnlitLampEntry = 2;
constexpr std::uint8_t kLampRimEntry = 3;
// Greys from black to white; text is anti-aliased within these only, so a
// blend can never turn into a cell or lamp colour.
constexpr int kFirstGrey = 16;
constexpr int kGreyCount = 240;

// The unlit cell of column i, row k as the picture holds it.
constexpr art::Rect cellRect(int column, int row) {
  return {kGridLeft + kColumnPitch * column, kBottomRowTop - kRowPitch * row, kCellWidth, kCellHeight};
}

// The part of a cell that the plug-in paints when it is lit: all but the
// cell's left column and top row, which stay dark green as a shadow line.
constexpr art::Rect litRect(int column, int row) {
  return {cellRect(column, row).x + 1, cellRect(column, row).y + 1, kCellWidth - 1, kCellHeight - 1};
}

// The smallest rectangle around all cells.
constexpr art::Rect gridBounds() {
  return {cellRect(0, kRows - 1).x, cellRect(0, kRows - 1).y,
          cellRect(kColumns - 1, 0).right() - cellRect(0, kRows - 1).x,
          cellRect(kColumns - 1, 0).bottom() - cellRect(0, kRows - 1).y};
}

// The bass lamp, painted red at run time when the bass is strong.
constexpr art::Rect lampRect() { return {565, 303, 7, 7}; }

// The palette entry of the bare panel surface at (x, y): its shading and
// brushed grain, before anything is drawn on it. Gaps between cells show it.
std::uint8_t panelShade(int x, int y);

// The level written beside row k and the frequency under column i; empty
// where that row or column carries no label.
const char* levelLabel(int row);
const char* frequencyLabel(int column);

// The whole picture with its palette. Throws std::runtime_error when a font
// is missing.
art::IndexedImage makeBarlightBackground();

}  // namespace barlight
