#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace swapster_art {

namespace {

using art::Rgb;

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 8;  // per pixel side

// The scene lives in the unit square, y growing downwards.
constexpr double kCanLeft = 0.34, kCanRight = 0.66, kCanTop = 0.24, kCanBottom = 0.80;
constexpr double kCanRadiusY = 0.055;  // of the lid's and the base's ellipses
constexpr double kOutline = 0.028;
constexpr double kRingX = 0.5, kRingY = 0.52, kRingRadius = 0.39, kRingHalfWidth = 0.05;

art::Palette makePalette() {
  art::Palette p{};
  // The label's red from shadow to highlight, then on towards the pink of
  // its edge with the white ribbon.
  art::setRamp(p, kFirstRed, 36, Rgb{40, 4, 5}, Rgb{255, 30, 38});
  art::setRamp(p, kFirstRed + 36, kRedCount - 36, Rgb{255, 60, 66}, Rgb{255, 170, 170});
  art::setRamp(p, kFirstGrey, kGreyCount, Rgb{20, 20, 24}, Rgb{255, 255, 255});
  art::setRamp(p, kFirstGreen, kGreenCount, Rgb{0, 60, 10}, Rgb{150, 255, 120});
  art::setRamp(p, kFirstBlue, kBlueCount, Rgb{8, 20, 70}, Rgb{90, 170, 230});
  // The rest: a coarse cube for blends at the edges between shapes.
  int i = kFirstBlue + kBlueCount;
  for (int r = 0; r < 4 && i < 256; ++r)
    for (int g = 0; g < 4 && i < 256; ++g)
      for (int b = 0; b < 4 && i < 256; ++b) p[i++] = Rgb{std::uint8_t(r * 85), std::uint8_t(g * 85), std::uint8_t(b * 85)};
  return p;
}

Rgb scale(Rgb c, double f) {
  auto ch = [f](int v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * f), 0L, 255L)); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

bool insideEllipse(double x, double y, double cx, double cy, double rx, double ry, double grow = 0) {
  const double dx = (x - cx) / (rx + grow), dy = (y - cy) / (ry + grow);
  return dx * dx + dy * dy <= 1;
}

// The can, lit from the upper left; nullopt outside it.
std::optional<Rgb> can(double x, double y) {
  const double cx = (kCanLeft + kCanRight) / 2, rx = (kCanRight - kCanLeft) / 2;
  const bool inBody = x >= kCanLeft && x <= kCanRight && y >= kCanTop && y <= kCanBottom;
  const bool inLid = insideEllipse(x, y, cx, kCanTop, rx, kCanRadiusY);
  const bool inBase = insideEllipse(x, y, cx, kCanBottom, rx, kCanRadiusY);
  const bool nearBody = x >= kCanLeft - kOutline && x <= kCanRight + kOutline && y >= kCanTop && y <= kCanBottom;
  const bool nearLid = insideEllipse(x, y, cx, kCanTop, rx, kCanRadiusY, kOutline);
  const bool nearBase = insideEllipse(x, y, cx, kCanBottom, rx, kCanRadiusY, kOutline);
  if (!nearBody && !nearLid && !nearBase) return std::nullopt;
  const Rgb outline{28, 14, 14};
  if (!inBody && !inLid && !inBase) return outline;

  // Round shading: bright a third of the way across, dark at the right.
  const double s = std::clamp((x - cx) / rx, -1.0, 1.0);
  const double light = 0.55 + 0.45 * std::sqrt(1 - s * s) + 0.35 * std::exp(-(s + 0.4) * (s + 0.4) * 18) - 0.2 * std::max(s, 0.0);
  if (inLid && y < kCanTop + kCanRadiusY * 0.2) {
    // The lid seen from above: a pale ring round a darker well.
    const bool well = insideEllipse(x, y, cx, kCanTop, rx * 0.7, kCanRadiusY * 0.6);
    return well ? Rgb{150, 150, 160} : Rgb{225, 225, 232};
  }
  const double labelTop = kCanTop + 0.05, labelBottom = kCanBottom - 0.04;
  if (y < labelTop || y > labelBottom) return scale(Rgb{180, 180, 190}, light);
  // The label: red with a white ribbon that swings across it.
  const double wave = 0.53 + 0.07 * std::sin((x - kCanLeft) / (kCanRight - kCanLeft) * 2 * kPi);
  if (std::fabs(y - wave) < 0.045) return scale(Rgb{235, 235, 235}, light);
  return scale(Rgb{205, 22, 28}, light);
}

// Whether (x, y) is inside triangle a, b, c, and how far it is from the
// nearest edge.
bool insideTriangle(double x, double y, const double (&t)[3][2], double* edgeDistance) {
  bool negative = false, positive = false;
  double nearest = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double* a = t[i];
    const double* b = t[(i + 1) % 3];
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double cross = ex * (y - a[1]) - ey * (x - a[0]);
    (cross < 0 ? negative : positive) = true;
    nearest = std::min(nearest, std::fabs(cross) / std::hypot(ex, ey));
  }
  *edgeDistance = nearest;
  return !(negative && positive);
}

// Two arcs of one ring, each ending in a head, chasing each other clockwise.
std::optional<Rgb> arrows(double x, double y) {
  const double dx = x - kRingX, dy = y - kRingY;
  const double r = std::hypot(dx, dy);
  const double angle = std::atan2(dy, dx);  // clockwise on screen, 0 to the right
  const Rgb edge{0, 70, 12};
  const double arcs[2][2] = {{-2.75, -0.75}, {0.39, 2.39}};  // start, end (radians)
  for (const auto& arc : arcs) {
    // The head: a triangle across the ring at the arc's end, pointing on.
    const double e = arc[1], tip = e + 0.55;
    const double w = kRingHalfWidth * 2.3;
    const double head[3][2] = {
        {kRingX + (kRingRadius - w) * std::cos(e), kRingY + (kRingRadius - w) * std::sin(e)},
        {kRingX + (kRingRadius + w) * std::cos(e), kRingY + (kRingRadius + w) * std::sin(e)},
        {kRingX + kRingRadius * std::cos(tip), kRingY + kRingRadius * std::sin(tip)}};
    double edgeDistance = 0;
    if (insideTriangle(x, y, head, &edgeDistance)) {
      return edgeDistance < kOutline * 0.7 ? edge : Rgb{70, 200, 60};
    }
    double a = angle;
    if (a < arc[0]) a += 2 * kPi;
    if (a >= arc[0] && a <= e) {
      const double across = std::fabs(r - kRingRadius);
      if (across <= kRingHalfWidth) {
        if (across > kRingHalfWidth - kOutline * 0.7) return edge;
        // Lit on the outer side.
        return scale(Rgb{70, 200, 60}, 0.85 + 0.35 * (r - kRingRadius) / kRingHalfWidth);
      }
    }
  }
  return std::nullopt;
}

std::optional<Rgb> emblem(double x, double y) {
  if (auto c = can(x, y)) return c;
  return arrows(x, y);
}

// One pixel of a picture of `size` pixels, where the emblem fills the part
// from `inset` to 1 - `inset`: the mean colour of the covered samples, and
// the share covered.
struct PixelSample {
  Rgb colour;
  double coverage = 0;
};

PixelSample sample(int px, int py, int size, double inset) {
  double r = 0, g = 0, b = 0;
  int covered = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const double u = (px + (sx + 0.5) / kSamples) / size, v = (py + (sy + 0.5) / kSamples) / size;
      const auto c = emblem((u - inset) / (1 - 2 * inset), (v - inset) / (1 - 2 * inset));
      if (!c) continue;
      r += c->r;
      g += c->g;
      b += c->b;
      ++covered;
    }
  }
  PixelSample s;
  s.coverage = double(covered) / (kSamples * kSamples);
  if (covered) s.colour = Rgb{std::uint8_t(std::lround(r / covered)), std::uint8_t(std::lround(g / covered)),
                              std::uint8_t(std::lround(b / covered))};
  return s;
}

}  // namespace

art::IconImage makeIcon(int size) {
  art::IconImage icon{art::IndexedImage(size, size), std::vector<bool>(static_cast<size_t>(size) * size)};
  icon.image.palette() = makePalette();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const PixelSample s = sample(x, y, size, 0.0);
      const bool clear = s.coverage < 0.5;
      icon.transparent[static_cast<size_t>(y) * size + x] = clear;
      icon.image.set(x, y, clear ? 0 : art::nearestIndex(icon.image.palette(), s.colour, {1, 255}));
    }
  }
  return icon;
}

art::IndexedImage makeAboutPicture() {
  art::IndexedImage image(kAboutSize, kAboutSize);
  image.palette() = makePalette();
  const art::Palette& p = image.palette();
  for (int y = 0; y < kAboutSize; ++y) {
    for (int x = 0; x < kAboutSize; ++x) {
      // A tile lit from the upper left, its emblem blended in by coverage.
      const double t = (x + y) / double(2 * (kAboutSize - 1));
      const Rgb tile = art::mix(Rgb{90, 170, 230}, Rgb{8, 20, 70}, t);
      const PixelSample s = sample(x, y, kAboutSize, 0.04);
      image.set(x, y, art::nearestIndex(p, art::mix(tile, s.colour, s.coverage), {1, 255}));
    }
  }
  image.bevelFrame(art::Rect{0, 0, kAboutSize, kAboutSize}, 1, art::nearestIndex(p, Rgb{200, 225, 245}, {1, 255}),
                   art::nearestIndex(p, Rgb{4, 10, 40}, {1, 255}));
  return image;
}

}  // namespace swapster_art
