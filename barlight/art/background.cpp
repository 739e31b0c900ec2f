#include "background.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "text.h"

namespace barlight {

namespace {

using art::Align;
using art::IndexedImage;
using art::Rect;
using art::Rgb;

constexpr art::PaletteRange kGreys{kFirstGrey, kGreyCount};

std::uint8_t grey(double level) {
  level = std::clamp(level, 0.0, 255.0);
  return static_cast<std::uint8_t>(kFirstGrey + std::lround(level * (kGreyCount - 1) / 255.0));
}

// A fixed hash instead of a random generator, so every build of the picture
// is byte-identical.
double hashUnit(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0xFFFFFF) * 2.0 - 1.0;  // -1 .. 1
}

double panelLevel(int x, int y) {
  // Lit from above: a gentle fall from top to bottom, a touch darker at the
  // far left and right.
  double t = y / double(kPictureHeight - 1);
  double u = (x - kPictureWidth / 2.0) / (kPictureWidth / 2.0);
  double level = 60.0 - 13.0 * t - 4.0 * u * u;
  // Brushed grain: each row its own slight offset, plus long streaks that
  // wander along the row.
  constexpr int kStreak = 23;
  int cell = x / kStreak;
  double f = (x % kStreak) / double(kStreak);
  f = f * f * (3 - 2 * f);
  double streak = hashUnit(y, cell) * (1 - f) + hashUnit(y, cell + 1) * f;
  return level + 1.1 * hashUnit(y, 0xABCDu) + 1.3 * streak;
}

void drawText(IndexedImage& image, const art::Font& font, const std::string& text, double px, int x, int baseline,
              double level) {
  font.draw(image, x, baseline, text, px, image.palette()[grey(level)], kGreys);
}

// Silk-screened lettering with a faint drop shadow, the way the paint sits
// proud of the anodised surface.
void drawLabel(IndexedImage& image, const art::Font& font, const std::string& text, double px, int x, int baseline,
               double level = 188) {
  drawText(image, font, text, px, x + 1, baseline + 1, 14);
  drawText(image, font, text, px, x, baseline, level);
}

// Coverage of a disc of radius r centred at (cx, cy) over pixel (x, y).
double discCoverage(double cx, double cy, double r, int x, int y) {
  double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
  return std::clamp(r + 0.5 - d, 0.0, 1.0);
}

// A slotted panel screw; the slots point different ways, as on a unit that
// has been assembled by hand.
void drawScrew(IndexedImage& image, double cx, double cy, double angle) {
  const double r = 5.0;
  const double sx = std::cos(angle), sy = std::sin(angle);
  for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y) {
    for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      Rgb under = image.colourAt(x, y);
      // Countersink: a dark ring just outside the head.
      double sink = discCoverage(cx, cy, r + 1.0, x, y);
      Rgb c = art::mix(under, image.palette()[grey(22)], sink * 0.8);
      double head = discCoverage(cx, cy, r, x, y);
      if (head > 0) {
        double light = -(dx + dy) / (r * 1.4142);  // 1 at the top-left
        double level = 128 + 62 * light;
        double across = std::fabs(dx * sy - dy * sx);  // distance from the slot's axis
        double slot = std::clamp(1.2 - across, 0.0, 1.0);
        level = level * (1 - slot) + 34 * slot;
        c = art::mix(c, image.palette()[grey(level)], head);
      }
      image.set(x, y, art::nearestIndex(image.palette(), c, kGreys));
    }
  }
}

// An engraved rule: a dark cut with its lit lower lip.
void drawGroove(IndexedImage& image, int x0, int x1, int y) {
  for (int x = x0; x <= x1; ++x) {
    image.set(x, y, grey(panelLevel(x, y) - 26));
    image.set(x, y + 1, grey(panelLevel(x, y + 1) + 26));
  }
}

void drawLamp(IndexedImage& image, const art::Font& font) {
  const Rect lamp = lampRect();
  // Bezel: a recess around the rim, shadowed top-left, lit bottom-right.
  Rect bezel{lamp.x - 2, lamp.y - 2, lamp.w + 4, lamp.h + 4};
  image.bevelFrame(bezel, 1, grey(26), grey(104));
  image.bevelFrame(Rect{lamp.x - 1, lamp.y - 1, lamp.w + 2, lamp.h + 2}, 1, kLampRimEntry, kLampRimEntry);
  image.fillRect(lamp, kUnlitLampEntry);

  const art::TextExtent e = font.measure("Bass", 10);
  drawLabel(image, font, "Bass", 10, art::penXFor(e, bezel.right() + 4, Align::Left),
            art::baselineForCentre(e, lamp.y + lamp.h / 2), 188);
}

}  // namespace

std::uint8_t panelShade(int x, int y) { return grey(panelLevel(x, y)); }

const char* levelLabel(int row) {
  switch (row) {
    case 19: return "10 db";
    case 16: return "5 db";
    case 12: return "0 db";
    case 8: return "-5 db";
    case 4: return "-10 db";
    case 0: return "-15 db";
    default: return "";
  }
}

const char* frequencyLabel(int column) {
  static const char* const kLabels[] = {"3 Hz", "6 Hz", "16 Hz", "40 Hz", "100 Hz",
                                        "251 Hz", "631 Hz", "1.5 kHz", "4.0 kHz", "10 kHz"};
  if (column < 0 || column >= kColumns || column % 2 != 0) return "";
  return kLabels[column / 2];
}

IndexedImage makeBarlightBackground() {
  IndexedImage image(kPictureWidth, kPictureHeight, kBlackEntry);
  art::Palette& palette = image.palette();
  palette.fill(Rgb{0, 0, 0});
  palette[kUnlitCellEntry] = Rgb{0, 66, 16};
  palette[kUnlitLampEntry] = Rgb{92, 14, 10};
  palette[kLampRimEntry] = Rgb{18, 8, 8};
  art::setRamp(palette, kFirstGrey, kGreyCount, Rgb{0, 0, 0}, Rgb{255, 255, 255});

  const art::Font regular(art::dejaVuSansPath());
  const art::Font bold(art::dejaVuSansBoldPath());

  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) image.set(x, y, panelShade(x, y));

  // A brushed-aluminium bezel: raised outside, stepping down to the panel.
  const Rect all{0, 0, kPictureWidth, kPictureHeight};
  const double ringLight[] = {236, 206, 188, 170, 34};
  const double ringDark[] = {72, 112, 136, 150, 118};
  for (int t = 0; t < 5; ++t) {
    image.bevelFrame(Rect{t, t, all.w - 2 * t, all.h - 2 * t}, 1, grey(ringLight[t]), grey(ringDark[t]));
  }

  drawScrew(image, 16.5, 16.5, 0.5);
  drawScrew(image, kPictureWidth - 16.5, 16.5, 2.2);
  drawScrew(image, 16.5, kPictureHeight - 16.5, 1.3);
  drawScrew(image, kPictureWidth - 16.5, kPictureHeight - 16.5, 2.8);

  for (int i = 0; i < kColumns; ++i)
    for (int k = 0; k < kRows; ++k) image.fillRect(cellRect(i, k), kUnlitCellEntry);

  constexpr double kLabelPx = 10;
  for (int k = 0; k < kRows; ++k) {
    const char* text = levelLabel(k);
    if (!*text) continue;
    const art::TextExtent e = regular.measure(text, kLabelPx);
    const Rect cell = cellRect(0, k);
    drawLabel(image, regular, text, kLabelPx, art::penXFor(e, kGridLeft - 5, Align::Right),
              art::baselineForCentre(e, cell.y + cell.h / 2));
  }

  // One baseline for all frequencies, with the digits' tops a few pixels
  // below the bottom row.
  const int freqBaseline = gridBounds().bottom() + 4 - regular.measure("0", kLabelPx).inkTop;
  for (int i = 0; i < kColumns; ++i) {
    const char* text = frequencyLabel(i);
    if (!*text) continue;
    const art::TextExtent e = regular.measure(text, kLabelPx);
    const Rect cell = cellRect(i, 0);
    drawLabel(image, regular, text, kLabelPx, art::penXFor(e, cell.x + cell.w / 2, Align::Centre), freqBaseline);
  }

  // Rules above and below the display, as if it sat in its own section.
  drawGroove(image, 10, kPictureWidth - 11, 27);
  drawGroove(image, 10, kPictureWidth - 11, 295);

  drawLamp(image, regular);

  drawLabel(image, bold, "SPECTRUM ANALYZER", 15, 34, 317, 214);
  drawLabel(image, regular, "20-band graphic display", 10, 35, 333, 170);

  const std::string credit = "by the Tunavo plug-in pack authors, 1997";
  const art::TextExtent e = regular.measure(credit, kLabelPx);
  drawLabel(image, regular, credit, kLabelPx, art::penXFor(e, kPictureWidth - 34, Align::Right), 333, 150);
  return image;
}

}  // namespace barlight
