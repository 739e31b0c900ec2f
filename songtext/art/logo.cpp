/*
 * Builds the logo in memory as a palette-indexed image. drawLogo sets the colours, fills blocks
 * for the hand-set characters, then has the font draw the name centred below them. Drawing the
 * name reads a palette entry, so the palette must be filled first.
 */
#include "logo.h"

#include "text.h"

namespace songtext {

namespace {

// 歌詞 ("lyrics"), each on a 16 x 16 grid of its own, drawn at twice the size:
// DejaVu has no Chinese glyphs, so the characters are set here by hand.
const char* const kGlyphs[2][16] = {
    {
        "#########.#.....",
        ".###...#..#.....",
        ".#.#...#..######",
        ".###...#.#....#.",
        ".......#.#...#..",
        ".....###....#...",
        "............#...",
        "#########...#...",
        ".###...#....#...",
        ".#.#...#...#.#..",
        ".###...#...#.#..",
        ".......#..#...#.",
        ".......#..#...#.",
        ".......#.#.....#",
        ".....###.#.....#",
        "................",
    },
    {
        "..#......#######",
        "...#...........#",
        "#######........#",
        ".........#####.#",
        ".#####.........#",
        "...............#",
        ".#####...####..#",
        ".........#..#..#",
        ".........#..#..#",
        ".#####...#..#..#",
        ".#...#...####..#",
        ".#...#...#.....#",
        ".#...#.........#",
        ".#####.........#",
        ".............#.#",
        "..............##",
    },
};

const int kScale = 2;
const int kGlyphGap = 8;

}  // namespace

art::IndexedImage drawLogo() {
  art::IndexedImage logo(kLogoWidth, kLogoHeight, kLogoBlack);
  art::Palette& palette = logo.palette();
  palette[kLogoBlack] = art::Rgb{0, 0, 0};
  palette[kLogoBright] = art::Rgb{255, 236, 96};
  // The ramp takes entries 16 to 79, clear of black at 0 and bright at 1.
  art::setRamp(palette, kLogoFirstGreen, kLogoGreenCount, art::Rgb{0, 0, 0}, art::Rgb{64, 232, 64});

  const int glyphWidth = 16 * kScale;
  // Centres the pair: two 32-pixel glyphs and the gap of 8 make 72, so the first starts at (180 -
  // 72) / 2 = 54 and the second at 94.
  const int left = (kLogoWidth - (2 * glyphWidth + kGlyphGap)) / 2;
  for (int g = 0; g < 2; ++g) {
    int x0 = left + g * (glyphWidth + kGlyphGap);
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 16; ++col) {
        // Each # becomes a 2 x 2 block. The 1 added to y leaves the top pixel row clear, so the
        // glyphs span rows 1 to 32.
        if (kGlyphs[g][row][col] == '#')
          logo.fillRect({x0 + col * kScale, 1 + row * kScale, kScale, kScale}, kLogoBright);
      }
    }
  }

  art::Font font(art::dejaVuSansBoldPath());
  const char* name = "Lyrics Displayer";
  const double height = 13;
  art::TextExtent extent = font.measure(name, height);
  int x = art::penXFor(extent, kLogoWidth / 2, art::Align::Centre);
  font.draw(logo, x, 46, name, height, palette[kLogoFirstGreen + kLogoGreenCount - 1],
            {kLogoFirstGreen, kLogoGreenCount});
  return logo;
}

}  // namespace songtext
