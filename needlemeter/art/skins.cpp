#include "skins.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "text.h"

namespace needleart {

namespace {

using art::IndexedImage;
using art::Rect;
using art::Rgb;

constexpr double kPi = 3.14159265358979323846;

// Each skin's look, in the entries its palette ramps between.
struct Look {
  Rgb panel, panelEdge, face, faceEdge, scaleFrom, scaleTo, ink, pivot;
  bool barScale;  // coloured bars instead of a thin arc
};

Look lookOf(int skinId) {
  switch (skinId) {
    case 100:  // blue-lit faces behind black glass
      return {{24, 26, 34}, {58, 62, 78}, {40, 150, 215}, {18, 70, 130},
              {225, 240, 250}, {225, 240, 250}, {235, 245, 252}, {30, 32, 40}, false};
    case 101:  // dark panel, yellow-to-red bars, grey pivots
      return {{34, 30, 28}, {70, 64, 58}, {22, 20, 20}, {60, 56, 52},
              {240, 220, 40}, {225, 40, 24}, {180, 176, 168}, {140, 140, 144}, true};
    case 102:  // cream faces, yellow and red scales
      return {{92, 74, 52}, {150, 126, 94}, {242, 230, 196}, {190, 170, 130},
              {214, 170, 20}, {200, 30, 20}, {70, 54, 40}, {110, 96, 80}, false};
  }
  throw std::invalid_argument("no skin " + std::to_string(skinId));
}

// Palette: 0-63 a ramp panel -> edge, 64-127 face -> face edge, 128-191 the
// scale ramp, 192-223 face -> ink, 224-255 face -> pivot. None of the ends
// is pure black or white, and ramps between them stay inside.
void fillPalette(art::Palette& p, const Look& l) {
  art::setRamp(p, 0, 64, l.panel, l.panelEdge);
  art::setRamp(p, 64, 64, l.face, l.faceEdge);
  art::setRamp(p, 128, 64, l.scaleFrom, l.scaleTo);
  art::setRamp(p, 192, 32, l.face, l.ink);
  art::setRamp(p, 224, 32, l.face, l.pivot);
}

void drawFace(IndexedImage& image, const Look& look, Rect face, int pivotX, const char* label,
              const art::Font& font) {
  // The face: a rounded window, lighter towards its centre like a lit dial.
  for (int y = face.y; y < face.bottom(); ++y) {
    for (int x = face.x; x < face.right(); ++x) {
      bool corner = (x == face.x || x == face.right() - 1) && (y == face.y);
      if (corner) continue;
      double dx = (x - pivotX) / 20.0, dy = (kPanelHeight - y) / 22.0;
      double edge = std::min(1.0, std::sqrt(dx * dx + dy * dy) * 0.75);
      image.set(x, y, static_cast<std::uint8_t>(64 + std::lround(edge * 40)));
    }
  }
  // The scale: 20 to 160 degrees around the pivot, as the needle sweeps.
  for (int step = 0; step <= 140; ++step) {
    double degrees = 160 - step;
    double a = degrees * kPi / 180;
    std::uint8_t colour = static_cast<std::uint8_t>(128 + step * 63 / 140);
    int inner = look.barScale ? kScaleRadius - 3 : kScaleRadius;
    for (int r = inner; r <= kScaleRadius; ++r) {
      int x = pivotX + static_cast<int>(std::lround(r * std::cos(a)));
      int y = kPanelHeight - static_cast<int>(std::lround(r * std::sin(a)));
      if (face.contains(x, y)) image.set(x, y, colour);
    }
  }
  // Ticks every 35 degrees, one pixel inside the arc.
  for (int tick = 0; tick <= 4; ++tick) {
    double a = (160 - 35 * tick) * kPi / 180;
    int x = pivotX + static_cast<int>(std::lround((kScaleRadius - 2) * std::cos(a)));
    int y = kPanelHeight - static_cast<int>(std::lround((kScaleRadius - 2) * std::sin(a)));
    if (face.contains(x, y)) image.set(x, y, 128 + tick * 63 / 4);
  }
  // The channel letter, small, low beside the pivot.
  art::PaletteRange inkRange{192, 32};
  font.draw(image, face.x + 2, face.bottom() - 2, label, 8.0, image.palette()[223], inkRange);
  // The pivot cap.
  for (int dx = -2; dx <= 2; ++dx) image.set(pivotX + dx, kPanelHeight - 1, 255);
  for (int dx = -1; dx <= 1; ++dx) image.set(pivotX + dx, kPanelHeight - 2, 255);
}

}  // namespace

art::IndexedImage makeSkin(int skinId) {
  const Look look = lookOf(skinId);
  const int width = skinId == 100 ? 82 : 81;
  IndexedImage image(width, kPanelHeight, 0);
  fillPalette(image.palette(), look);
  // Panel with a raised edge.
  image.fillRect({0, 0, width, kPanelHeight}, 8);
  image.bevelFrame({0, 0, width, kPanelHeight}, 1, 63, 0);
  const art::Font font(art::dejaVuSansBoldPath());
  drawFace(image, look, kLeftFace, kPivotLeftX, "L", font);
  drawFace(image, look, kRightFace, kPivotRightX, "R", font);
  return image;
}

art::IndexedImage makeIcon() {
  IndexedImage image(32, 32, kIconTransparent);
  art::Palette& p = image.palette();
  p[0] = {255, 0, 255};  // never shown: masked
  art::setRamp(p, 1, 32, {20, 24, 40}, {60, 150, 220});   // dial
  p[40] = {240, 220, 40};
  p[41] = {225, 40, 24};
  p[42] = {250, 250, 250};
  p[43] = {60, 60, 64};
  // A round-topped dial with its scale and one needle.
  for (int y = 2; y < 30; ++y)
    for (int x = 2; x < 30; ++x) {
      double dx = x - 15.5, dy = y - 27.0;
      double r = std::sqrt(dx * dx + dy * dy);
      if (r < 25 && y < 30) image.set(x, y, static_cast<std::uint8_t>(1 + std::min(31.0, r * 1.3)));
    }
  for (int step = 0; step <= 140; ++step) {
    double a = (160 - step) * kPi / 180;
    for (int r = 19; r <= 21; ++r)
      image.set(16 + static_cast<int>(std::lround(r * std::cos(a))),
                27 - static_cast<int>(std::lround(r * std::sin(a))), step < 100 ? 40 : 41);
  }
  image.line(16, 27, 25, 11, 42);
  image.fillRect({14, 26, 5, 3}, 43);
  return image;
}

std::vector<std::uint8_t> encodeIco8(const art::IndexedImage& image, std::uint8_t transparent) {
  const int w = image.width(), h = image.height();
  const int xorRow = (w + 3) / 4 * 4;
  const int andRow = ((w + 31) / 32) * 4;
  const std::uint32_t imageSize = 40 + 1024 + xorRow * h + andRow * h;
  std::vector<std::uint8_t> out;
  auto u16 = [&](unsigned v) { out.push_back(v & 0xff); out.push_back((v >> 8) & 0xff); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
  // ICONDIR, then the one ICONDIRENTRY.
  u16(0); u16(1); u16(1);
  out.push_back(static_cast<std::uint8_t>(w)); out.push_back(static_cast<std::uint8_t>(h));
  out.push_back(0); out.push_back(0);  // 256 colours, reserved
  u16(1); u16(8); u32(imageSize); u32(6 + 16);
  // BITMAPINFOHEADER: an icon's height counts the XOR and the AND rows.
  u32(40); u32(w); u32(2 * h); u16(1); u16(8); u32(0); u32(0); u32(0); u32(0); u32(256); u32(0);
  for (const art::Rgb& c : image.palette()) {
    out.push_back(c.b); out.push_back(c.g); out.push_back(c.r); out.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < xorRow; ++x) out.push_back(x < w ? image.at(x, y) : 0);
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int byte = 0; byte < andRow; ++byte) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        int x = byte * 8 + bit;
        if (x < w && image.at(x, y) == transparent) bits |= 0x80 >> bit;
      }
      out.push_back(bits);
    }
  }
  return out;
}

}  // namespace needleart
