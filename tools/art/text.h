// Anti-aliased TrueType text drawn into indexed pictures.
#pragma once

#include <memory>
#include <string>

#include "indexed_image.h"

namespace art {

// Paths of the DejaVu fonts the pictures use (Debian's fonts-dejavu-core).
std::string dejaVuSansPath();
std::string dejaVuSansBoldPath();

// Where a string's ink falls, in pixels relative to the pen origin: the left
// end of the baseline. Right and bottom are exclusive; y grows downwards, so
// inkTop is negative for text above the baseline. An empty or blank string
// has an empty ink box (inkLeft == inkRight).
struct TextExtent {
  int advance = 0;  // where the pen ends up, rounded to whole pixels
  int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
  int inkWidth() const { return inkRight - inkLeft; }
  int inkHeight() const { return inkBottom - inkTop; }
  bool empty() const { return inkRight <= inkLeft || inkBottom <= inkTop; }
  // The ink box for a pen origin at (x, baseline).
  Rect inkAt(int x, int baseline) const {
    return {x + inkLeft, baseline + inkTop, inkWidth(), inkHeight()};
  }
};

enum class Align { Left, Centre, Right };

// Pen x that puts the ink's left edge at anchorX (Left), its centre at
// anchorX (Centre, half pixels rounded left) or its exclusive right edge at
// anchorX (Right): the ink, not the advance, so labels line up on what shows.
int penXFor(const TextExtent& e, int anchorX, Align align);
// Baseline that centres the ink vertically on centreY (half pixels rounded up).
int baselineForCentre(const TextExtent& e, int centreY);

// One TrueType font file, ready to draw at any pixel height (the height from
// the font's ascender to its descender).
class Font {
 public:
  // Throws std::runtime_error when the file cannot be read or parsed.
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // UTF-8 text; an invalid byte stands for U+FFFD. Measuring renders the
  // coverage that drawing would use, so the box is exact, not estimated.
  TextExtent measure(const std::string& text, double pixelHeight) const;

  // Blends `colour` into the picture by each pixel's coverage and stores the
  // entry of `range` nearest to the blend of `colour` and that pixel's
  // current colour. Pixels without coverage are left alone.
  void draw(IndexedImage& image, int x, int baseline, const std::string& text,
            double pixelHeight, Rgb colour, PaletteRange range = {}) const;


 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace art
