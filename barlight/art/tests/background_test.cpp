/*
 * Checks the generated picture pixel by pixel against the layout functions of its header, and pins
 * those functions to literal coordinates so that a changed constant shows up. The tests read one
 * shared picture. panelShade serves as the reference for bare surface: the gap test demands an
 * exact match with it, while the label tests look for pixels much lighter than it. Only the last
 * test renders a second picture, to compare the encoded bytes.
 */
#include "background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "image_files.h"

namespace {

using art::IndexedImage;
using art::Rect;
using barlight::cellRect;

// Rendering takes a moment under the sanitizers; every test looks at the
// same picture.
const IndexedImage& picture() {
  // A local static is rendered at the first call. If that render throws, say for a missing font,
  // the next call tries again, so later tests report the same error instead of reading a half-made
  // picture.
  static const IndexedImage image = barlight::makeBarlightBackground();
  return image;
}

TEST(BarlightBackground, SizeAndFixedPaletteEntries) {
  const IndexedImage& p = picture();
  EXPECT_EQ(p.width(), 675);
  EXPECT_EQ(p.height(), 350);
  EXPECT_EQ(p.palette()[0], (art::Rgb{0, 0, 0}));
  EXPECT_EQ(p.palette()[1], (art::Rgb{0, 66, 16}));
  // The file a resource compiler sees: 8 bits with all 256 entries.
  const std::vector<std::uint8_t> bmp = art::encodeBmp8(p);
  // File header, info header, 256 palette entries of 4 bytes, then the pixels. BMP rows are padded
  // to a multiple of four bytes, so 675 becomes 676.
  EXPECT_EQ(bmp.size(), 14u + 40 + 1024 + 676 * 350);
  EXPECT_EQ(bmp[28], 8);
  // The low two bytes of the header's little-endian count of colours used. The shift binds tighter
  // than the bitwise or.
  EXPECT_EQ(bmp[46] | bmp[47] << 8, 256);
}

TEST(BarlightBackground, LayoutMatchesThePainter) {
  // The four corner cells and one inside: column 7, row 12 lies at 43 + 31 * 7 = 260 and 267 - 12
  // * 12 = 123.
  struct Case { int i, k, x, y; };
  for (Case c : {Case{0, 0, 43, 267}, Case{19, 0, 632, 267}, Case{0, 19, 43, 39}, Case{19, 19, 632, 39},
                 Case{7, 12, 260, 123}}) {
    const Rect cell = cellRect(c.i, c.k);
    EXPECT_EQ(cell.x, c.x);
    EXPECT_EQ(cell.y, c.y);
    EXPECT_EQ(cell.w, 24);
    EXPECT_EQ(cell.h, 8);
    const Rect lit = barlight::litRect(c.i, c.k);
    // The same numbers as in barSegmentRect, which shares no constants with the picture's header.
    // Change one side and the other has to follow.
    EXPECT_EQ(lit.x, 44 + 31 * c.i);
    EXPECT_EQ(lit.y, 268 - 12 * c.k);
    EXPECT_EQ(lit.right(), cell.right());
    EXPECT_EQ(lit.bottom(), cell.bottom());
  }
  const Rect grid = barlight::gridBounds();
  EXPECT_EQ(grid.x, 43);
  EXPECT_EQ(grid.y, 39);
  // The last column starts at 43 + 31 * 19 = 632 and is 24 wide; right and bottom are exclusive.
  EXPECT_EQ(grid.right(), 656);
  EXPECT_EQ(grid.bottom(), 275);
}

TEST(BarlightBackground, EveryCellIsUnlitGreenWithoutGreenAroundIt) {
  const IndexedImage& p = picture();
  for (int i = 0; i < barlight::kColumns; ++i) {
    for (int k = 0; k < barlight::kRows; ++k) {
      const Rect cell = cellRect(i, k);
      for (int y = cell.y; y < cell.bottom(); ++y)
        for (int x = cell.x; x < cell.right(); ++x)
          ASSERT_EQ(p.at(x, y), barlight::kUnlitCellEntry) << "cell " << i << "," << k << " at " << x << "," << y;
      // The column right of the cell and the row above it belong to the gaps.
      for (int y = cell.y; y < cell.bottom(); ++y)
        ASSERT_NE(p.at(cell.right(), y), barlight::kUnlitCellEntry) << "right of cell " << i << "," << k;
      for (int x = cell.x; x < cell.right(); ++x)
        ASSERT_NE(p.at(x, cell.y - 1), barlight::kUnlitCellEntry) << "above cell " << i << "," << k;
    }
  }
}

TEST(BarlightBackground, GridBoxHoldsOnlyCellsAndBarePanel) {
  const IndexedImage& p = picture();
  const Rect grid = barlight::gridBounds();
  for (int y = grid.y; y < grid.bottom(); ++y) {
    for (int x = grid.x; x < grid.right(); ++x) {
      const int i = (x - grid.x) / barlight::kColumnPitch;
      // Rows count upwards from the lowest cell line, y = 274, so a gap belongs to the cell below
      // it: y = 263 gives 11 / 12 = 0, and y = 262, the bottom line of row 1, gives 1.
      const int k = (barlight::kBottomRowTop + barlight::kCellHeight - 1 - y) / barlight::kRowPitch;
      const bool inCell = cellRect(i, k).contains(x, y);
      const std::uint8_t want = inCell ? barlight::kUnlitCellEntry : barlight::panelShade(x, y);
      ASSERT_EQ(p.at(x, y), want) << x << "," << y << (inCell ? " (cell)" : " (gap)");
    }
  }
}

TEST(BarlightBackground, UnlitCellGreenAppearsNowhereElse) {
  const IndexedImage& p = picture();
  int green = 0;
  for (std::uint8_t v : p.pixels()) green += v == barlight::kUnlitCellEntry;
  // 20 * 20 * 24 * 8 = 76800 pixels. As the cells themselves account for that many, one stray
  // green pixel elsewhere breaks the equality.
  EXPECT_EQ(green, barlight::kColumns * barlight::kRows * barlight::kCellWidth * barlight::kCellHeight);
}

TEST(BarlightBackground, LampIsAnUnlitDarkRedSquare) {
  const IndexedImage& p = picture();
  const Rect lamp = barlight::lampRect();
  EXPECT_EQ(lamp.x, 565);
  EXPECT_EQ(lamp.y, 303);
  EXPECT_EQ(lamp.right(), 572);
  EXPECT_EQ(lamp.bottom(), 310);
  for (int y = lamp.y; y < lamp.bottom(); ++y)
    for (int x = lamp.x; x < lamp.right(); ++x) ASSERT_EQ(p.at(x, y), barlight::kUnlitLampEntry) << x << "," << y;
  // Only the square itself: what the painter covers must match what it
  // uncovers when the lamp goes out.
  for (int y = lamp.y - 1; y <= lamp.bottom(); ++y) {
    EXPECT_NE(p.at(lamp.x - 1, y), barlight::kUnlitLampEntry);
    EXPECT_NE(p.at(lamp.right(), y), barlight::kUnlitLampEntry);
  }
  const art::Rgb c = p.palette()[barlight::kUnlitLampEntry];
  EXPECT_GT(c.r, 2 * c.g) << "red";
  EXPECT_GT(c.r, 2 * c.b) << "red";
  EXPECT_LT(c.r, 160) << "dark, so the lit lamp stands out";
}

TEST(BarlightBackground, LabelsListedForTheirRowsAndColumns) {
  struct Row { int k; const char* text; };
  for (Row r : {Row{19, "10 db"}, Row{16, "5 db"}, Row{12, "0 db"}, Row{8, "-5 db"}, Row{4, "-10 db"},
                Row{0, "-15 db"}, Row{1, ""}, Row{18, ""}, Row{20, ""}, Row{-1, ""}}) {
    EXPECT_EQ(std::string(barlight::levelLabel(r.k)), r.text) << "row " << r.k;
  }
  // Columns 20 and -2 are even, so only the range check keeps them from indexing outside the label
  // table.
  struct Column { int i; const char* text; };
  for (Column c : {Column{0, "3 Hz"}, Column{2, "6 Hz"}, Column{8, "100 Hz"}, Column{14, "1.5 kHz"},
                   Column{16, "4.0 kHz"}, Column{18, "10 kHz"}, Column{1, ""}, Column{19, ""},
                   Column{20, ""}, Column{-2, ""}}) {
    EXPECT_EQ(std::string(barlight::frequencyLabel(c.i)), c.text) << "column " << c.i;
  }
}

// Labels are told apart from the bare panel by their ink: light pixels well
// above the panel's own shading.
bool isLightInk(const IndexedImage& p, int x, int y) {
  // Greys have equal channels, so red alone is enough. The drop shadow is darker than the panel
  // and the cells have no red, so neither counts as ink.
  return p.colourAt(x, y).r > p.palette()[barlight::panelShade(x, y)].r + 60;
}

TEST(BarlightBackground, LabelsSitBesideTheirRowsAndUnderTheirColumns) {
  const IndexedImage& p = picture();
  // Level labels: right-aligned just left of the grid, centred on their row.
  for (int k = 0; k < barlight::kRows; ++k) {
    const Rect cell = cellRect(0, k);
    // Extreme start values let the first ink pixel replace them; right stays -1 when there is
    // none.
    Rect ink{1 << 30, 1 << 30, 0, 0};
    int right = -1, bottom = -1;
    // Two pixels more on each side make a band of 12 lines, exactly one row pitch, so the bands of
    // neighbouring rows never overlap.
    for (int y = cell.y - 2; y < cell.bottom() + 2; ++y) {
      // Starts at 6 to stay clear of the five bezel rings, whose light edges would pass for ink.
      for (int x = 6; x < barlight::kGridLeft; ++x) {
        if (!isLightInk(p, x, y)) continue;
        ink.x = std::min(ink.x, x);
        ink.y = std::min(ink.y, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
    }
    if (!*barlight::levelLabel(k)) {
      EXPECT_EQ(right, -1) << "ink beside unlabelled row " << k;
      continue;
    }
    ASSERT_GE(right, 0) << "no label beside row " << k;
    EXPECT_GE(right, barlight::kGridLeft - 8) << "label too far from the grid, row " << k;
    // Compares sums of edges, which are doubled centres, so a difference of 2 means one pixel.
    EXPECT_LE(std::abs((ink.y + bottom) - (cell.y + cell.bottom())), 2) << "label off centre, row " << k;
  }
  // Frequency labels: ink centred under every second column, in the band
  // just below the grid.
  const int top = barlight::gridBounds().bottom(), bottom = top + 14;
  for (int i = 0; i < barlight::kColumns; i += 2) {
    const Rect cell = cellRect(i, 0);
    int left = 1 << 30, right = -1;
    for (int y = top; y < bottom; ++y) {
      for (int x = cell.x - 20; x < cell.right() + 20; ++x) {
        if (isLightInk(p, x, y)) { left = std::min(left, x); right = std::max(right, x); }
      }
    }
    ASSERT_GE(right, 0) << "no label under column " << i;
    // Here right is the last ink pixel itself, so the 1 turns it into an exclusive edge like the
    // cell's.
    EXPECT_LE(std::abs((left + right + 1) - (cell.x + cell.right())), 2) << "label off centre under column " << i;
  }
}

TEST(BarlightBackground, BassWordJustRightOfTheLamp) {
  const IndexedImage& p = picture();
  const Rect lamp = barlight::lampRect();
  int ink = 0;
  for (int y = lamp.y - 3; y < lamp.bottom() + 3; ++y)
    for (int x = lamp.right() + 2; x < lamp.right() + 40; ++x) ink += isLightInk(p, x, y);
  EXPECT_GT(ink, 15);
}

TEST(BarlightBackground, SameBytesEveryTime) {
  EXPECT_EQ(art::encodeBmp8(barlight::makeBarlightBackground()), art::encodeBmp8(picture()));
}

}  // namespace
