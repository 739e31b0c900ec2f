/*
 * Draws the pictures as palette-indexed images in code. makePicture() chooses a builder by id; the
 * builder creates an image, loads the shared palette and writes Entry numbers as pixels. The two
 * meter panels start from one common frame, and the four segment pictures share one builder that
 * adds its own two colours to the palette. allPictures() lists the ids for a caller that wants the
 * whole set.
 */
#include "pictures.h"

#include <cmath>
#include <stdexcept>

namespace cones {

namespace {

using art::IndexedImage;
using art::Rect;
using art::Rgb;

// Palette entries shared by the pictures; each picture sets those it uses.
enum Entry : std::uint8_t {
  kBlack = 0,
  kFrameLight,
  kFrameMid,
  kFrameDark,
  kPanel,
  kUnlitDot,
  // setPalette() leaves this entry and kSegmentDot alone; segment() fills them with the colours of
  // the picture being made.
  kSegmentBase,
  kSegmentDot,
  kStripField,
  kStripLight,
  kStripShadow,
  kCabinetGrey,
  kCabinetLight,
  kCabinetDark,
  kSurround,
  kOutline,
};

void setPalette(IndexedImage& image) {
  art::Palette& p = image.palette();
  p[kBlack] = {0, 0, 0};
  p[kFrameLight] = {176, 176, 176};
  p[kFrameMid] = {120, 120, 120};
  p[kFrameDark] = {48, 48, 48};
  p[kPanel] = {22, 22, 26};
  p[kUnlitDot] = {63, 63, 63};
  p[kStripField] = kStripFieldColour;
  p[kStripLight] = {168, 168, 168};
  p[kStripShadow] = {28, 28, 28};
  p[kCabinetGrey] = kCabinetColour;
  p[kCabinetLight] = {112, 112, 112};
  p[kCabinetDark] = {32, 32, 32};
  p[kSurround] = {40, 40, 40};
  p[kOutline] = kGlowOutlineColour;
}

// The unlit dot pattern in `area`, in phase with the segment pictures.
void dottedCell(IndexedImage& image, Rect area) {
  for (int y = 0; y < area.h; ++y) {
    for (int x = 0; x < area.w; ++x) {
      // The pattern is asked for with coordinates relative to the cell, not the image, so its dots
      // coincide with those of a segment picture laid on the cell's corner.
      image.set(area.x + x, area.y + y, segmentDot(x, y) ? kUnlitDot : kBlack);
    }
  }
}

// A recess one pixel wide around a cell: shadow above and left, light below
// and right, as if the cell were sunk into the panel.
void recess(IndexedImage& image, Rect area) {
  image.line(area.x - 1, area.y - 1, area.right(), area.y - 1, kFrameDark);
  image.line(area.x - 1, area.y - 1, area.x - 1, area.bottom(), kFrameDark);
  // Drawn after the shadow, so the bottom-left corner turns light, while the right-hand line
  // starts one pixel lower and leaves the top-right corner dark.
  image.line(area.x - 1, area.bottom(), area.right(), area.bottom(), kFrameMid);
  image.line(area.right(), area.y, area.right(), area.bottom(), kFrameMid);
}

IndexedImage meterPanel() {
  IndexedImage image(51, 116, kPanel);
  setPalette(image);
  image.bevelFrame({0, 0, 51, 116}, 2, kFrameLight, kFrameDark);
  // Sits directly inside the two-pixel bevel: 2 + 47 = 49 and 2 + 112 = 114, each two short of the
  // picture's 51 and 116.
  image.bevelFrame({2, 2, 47, 112}, 1, kFrameMid, kFrameMid);
  return image;
}

IndexedImage digitalTall() {
  IndexedImage image = meterPanel();
  for (int k = 0; k < 7; ++k) {
    recess(image, digitalCell(k));
    dottedCell(image, digitalCell(k));
  }
  return image;
}

IndexedImage analogTall() {
  IndexedImage image = meterPanel();
  recess(image, analogBar());
  dottedCell(image, analogBar());
  return image;
}

IndexedImage strip() {
  IndexedImage image(51, 14, kBlack);
  setPalette(image);
  image.fillRect(stripField(), kStripField);
  // The lines follow the fill so that they stay visible where they cross the field: light on row
  // and column 1, shadow on row and column 2.
  image.line(1, 1, 49, 1, kStripLight);
  image.line(1, 1, 1, 12, kStripLight);
  image.line(2, 2, 49, 2, kStripShadow);
  image.line(2, 2, 2, 12, kStripShadow);
  return image;
}

IndexedImage segment(PictureId id) {
  IndexedImage image(kSegmentWidth, kSegmentHeight, kSegmentBase);
  setPalette(image);
  // Throws for an id that is not a segment.
  SegmentColours colours = segmentColours(id);
  image.palette()[kSegmentBase] = colours.base;
  image.palette()[kSegmentDot] = colours.dot;
  for (int y = 0; y < kSegmentHeight; ++y) {
    for (int x = 0; x < kSegmentWidth; ++x) {
      if (segmentDot(x, y)) image.set(x, y, kSegmentDot);
    }
  }
  return image;
}

double distance(double x, double y, const Opening& o) { return std::hypot(x - o.x, y - o.y); }

// A speaker opening: the black hole, and a darker surround ring on the
// cabinet just outside it, clear of the rows the strip shows.
void opening(IndexedImage& image, const Opening& o) {
  // The box reaches past the ring's outer radius of o.radius + 1; pixels beyond the ring are
  // tested but keep the cabinet colour.
  for (int y = o.y - o.radius - 3; y <= o.y + o.radius + 3; ++y) {
    for (int x = o.x - o.radius - 3; x <= o.x + o.radius + 3; ++x) {
      // Measures from pixel centres, which makes the circle symmetric about the corner point (o.x,
      // o.y). With radius 10, on row o.y, the pixel at o.x + 9 is 9.51 away and black, o.x + 10 is
      // 10.51 away and surround, and o.x + 11 is left alone.
      double d = distance(x + 0.5, y + 0.5, o);
      if (d <= o.radius) image.set(x, y, kBlack);
      else if (d <= o.radius + 1) image.set(x, y, kSurround);
    }
  }
}

IndexedImage cabinet() {
  IndexedImage image(51, 116, kCabinetGrey);
  setPalette(image);
  image.bevelFrame({0, 0, 51, 116}, 2, kCabinetLight, kCabinetDark);
  opening(image, kTweeterOpening);
  opening(image, kWooferOpening);
  return image;
}

// Where (x, y) lies against the ellipse of the window shape: the ellipse's
// box is twice the picture's width, centred on the flat side.
double ellipseMeasure(double x, double y, double centreX, double a, double b) {
  double dx = (x - centreX) / a, dy = (y - b) / b;
  return dx * dx + dy * dy;
}

IndexedImage glow(bool flatOnRight) {
  const int w = 51, h = 116;
  IndexedImage image(w, h, kBlack);
  setPalette(image);
  // Puts the centre on the picture's right or left edge, so half of the ellipse falls inside the
  // picture and the other half is cut off.
  double centreX = flatOnRight ? w : 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double outer = ellipseMeasure(x + 0.5, y + 0.5, centreX, w, h / 2.0);
      double inner = ellipseMeasure(x + 0.5, y + 0.5, centreX, w - 2, h / 2.0 - 2);
      // The cut side has no curve of its own, so its column is outlined separately to close the
      // shape. Pixels that meet neither condition stay black.
      bool flatEdge = flatOnRight ? x == w - 1 : x == 0;
      if (outer <= 1.0 && (inner > 1.0 || flatEdge)) image.set(x, y, kOutline);
    }
  }
  return image;
}

}  // namespace

SegmentColours segmentColours(PictureId id) {
  switch (id) {
    case kSegmentGreen: return {{0, 120, 0}, {0, 208, 0}};
    case kSegmentYellow: return {{160, 160, 0}, {252, 248, 6}};
    case kSegmentRed: return {{120, 0, 0}, {208, 0, 0}};
    case kSegmentUnlit: return {{0, 0, 0}, {63, 63, 63}};
    default: throw std::invalid_argument("not a segment picture");
  }
}

// The flat side of each glow is opposite to its name: kGlowLeft is flat on the right, kGlowRight
// on the left. An id outside the cases reaches the throw below.
IndexedImage makePicture(PictureId id) {
  switch (id) {
    case kDigitalTall: return digitalTall();
    case kAnalogTall: return analogTall();
    case kStrip: return strip();
    case kSegmentGreen:
    case kSegmentRed:
    case kSegmentYellow:
    case kSegmentUnlit: return segment(id);
    case kCabinet: return cabinet();
    case kGlowLeft: return glow(true);
    case kGlowRight: return glow(false);
  }
  throw std::invalid_argument("no such picture");
}

const std::vector<PictureId>& allPictures() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. A new id needs an entry here as well as a case in makePicture().
  static const std::vector<PictureId> ids = {kDigitalTall, kSegmentGreen, kSegmentRed,
                                             kSegmentYellow, kSegmentUnlit, kAnalogTall,
                                             kCabinet, kStrip, kGlowLeft, kGlowRight};
  return ids;
}

}  // namespace cones
