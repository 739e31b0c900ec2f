/*
 * Turns UTF-8 strings into one coverage bitmap with stb_truetype, placed relative to the pen
 * origin, and then either measures its ink or blends it into an indexed picture. Measuring and
 * drawing share the same rendering step, so for equal text and height the box matches the pixels.
 * To align a label, measure it, turn the extent into a pen position with the two placement
 * functions, then draw there.
 */
#include "text.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#ifndef TUNAVO_DEJAVU_DIR
// Must stay a string literal, since the paths below are joined to it at compile time.
#define TUNAVO_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace art {

std::string dejaVuSansPath() { return TUNAVO_DEJAVU_DIR "/DejaVuSans.ttf"; }
std::string dejaVuSansBoldPath() { return TUNAVO_DEJAVU_DIR "/DejaVuSans-Bold.ttf"; }

int penXFor(const TextExtent& e, int anchorX, Align align) {
  switch (align) {
    case Align::Left: return anchorX - e.inkLeft;
    case Align::Right: return anchorX - e.inkRight;
    case Align::Centre: break;
  }
  // Floor division keeps the rounding direction the same on both sides of 0.
  int twice = e.inkLeft + e.inkRight;
  // Plain division would round towards zero: -9 gives -5 here, not -4, while 9 gives 4.
  int half = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
  return anchorX - half;
}

int baselineForCentre(const TextExtent& e, int centreY) {
  int twice = e.inkTop + e.inkBottom;
  // Text above the baseline has a negative sum: ink from -9 to 0 gives -5, so the baseline lands 5
  // below centreY.
  int half = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
  return centreY - half;
}

namespace {

std::vector<char32_t> decodeUtf8(const std::string& s) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // Counts the continuation bytes the lead byte announces; -1 marks a byte that cannot start a
    // character.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The sign test must come first, as extra is then added to an unsigned index. A sequence cut
    // off by the end of the string gives one replacement per byte.
    if (extra < 0 || i + extra >= s.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: E2 82 AC starts as 2, becomes 0x82 and ends as
    // 0x20AC.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cont = static_cast<unsigned char>(s[i + k]);
      if ((cont & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms and surrogates are as bad as a stray byte.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacement);
      // Skips only the lead byte, so in C3 41 the letter A after the bad byte still comes out.
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

// Coverage of a whole string, 0..255, placed relative to the pen origin.
struct Coverage {
  // The offset of the bitmap's first pixel from the pen origin, and its size; all zero when
  // nothing has ink.
  int left = 0, top = 0, w = 0, h = 0;
  int advance = 0;
  std::vector<std::uint8_t> alpha;
  std::uint8_t at(int x, int y) const { return alpha[static_cast<size_t>(y) * w + x]; }
};

}  // namespace

struct Font::Impl {
  std::vector<unsigned char> data;
  // Points into data, which must therefore not change or be freed once the font is initialised.
  stbtt_fontinfo info{};

  // Works in two passes: the first lays out the glyphs and joins their boxes, the second
  // rasterises each into a bitmap of that size.
  Coverage render(const std::string& text, double pixelHeight) const {
    // Written as a negation so that NaN is refused too.
    if (!(pixelHeight > 0)) throw std::invalid_argument("Font: pixel height must be positive");
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelHeight));
    const std::vector<char32_t> chars = decodeUtf8(text);

    struct Placed { int glyph; int ix; float shift; int x0, y0, x1, y1; };
    std::vector<Placed> placed;
    double pen = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (size_t n = 0; n < chars.size(); ++n) {
      int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(chars[n]));
      // Splits the pen into a whole pixel and a fraction: 7.6 becomes 7 and a shift of 0.6.
      // Spacing thus isn't rounded glyph by glyph.
      Placed p{glyph, static_cast<int>(std::floor(pen)), 0, 0, 0, 0, 0};
      p.shift = static_cast<float>(pen - p.ix);
      stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, p.shift, 0, &p.x0, &p.y0, &p.x1, &p.y1);
      // A space has no box and is not placed, but still moves the pen below.
      if (p.x1 > p.x0 && p.y1 > p.y0) {
        int l = p.ix + p.x0, r = p.ix + p.x1;
        // The first inked glyph sets the box; starting from zero would stretch it to the pen
        // origin.
        if (!any) { left = l; right = r; top = p.y0; bottom = p.y1; any = true; }
        left = std::min(left, l); right = std::max(right, r);
        top = std::min(top, p.y0); bottom = std::max(bottom, p.y1);
        placed.push_back(p);
      }
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
      pen += advance * scale;
      if (n + 1 < chars.size()) {
        int next = stbtt_FindGlyphIndex(&info, static_cast<int>(chars[n + 1]));
        pen += stbtt_GetGlyphKernAdvance(&info, glyph, next) * scale;
      }
    }

    Coverage c;
    c.advance = static_cast<int>(std::lround(pen));
    if (!any) return c;
    c.left = left; c.top = top; c.w = right - left; c.h = bottom - top;
    c.alpha.assign(static_cast<size_t>(c.w) * c.h, 0);
    std::vector<unsigned char> glyphBits;
    for (const Placed& p : placed) {
      int gw = p.x1 - p.x0, gh = p.y1 - p.y0;
      glyphBits.assign(static_cast<size_t>(gw) * gh, 0);
      // Scale and shift must equal those of the box call above, or the glyph would not fit its gw
      // by gh buffer.
      stbtt_MakeGlyphBitmapSubpixel(&info, glyphBits.data(), gw, gh, gw, scale, scale, p.shift, 0, p.glyph);
      // Adding, not taking the larger, because glyphs that touch share
      // edge pixels that each cover only in part.
      for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
          size_t at = static_cast<size_t>(p.y0 + y - c.top) * c.w + (p.ix + p.x0 + x - c.left);
          // Capped because 200 + 100 would otherwise wrap to 44.
          c.alpha[at] = static_cast<std::uint8_t>(std::min(255, c.alpha[at] + glyphBits[static_cast<size_t>(y) * gw + x]));
        }
      }
    }
    return c;
  }
};

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read font " + path);
  impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  int offset = stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
  if (impl_->data.size() < 12 || offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data.data(), offset)) {
    throw std::runtime_error("cannot parse font " + path);
  }
}

// Defined here because unique_ptr can delete Impl only where that type is complete.
Font::~Font() = default;

TextExtent Font::measure(const std::string& text, double pixelHeight) const {
  Coverage c = impl_->render(text, pixelHeight);
  TextExtent e;
  e.advance = c.advance;
  // The bounds start inside out, so r stays -1 when no pixel has coverage and only the advance is
  // returned.
  int l = c.w, t = c.h, r = -1, b = -1;
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      if (c.at(x, y)) { l = std::min(l, x); r = std::max(r, x); t = std::min(t, y); b = std::max(b, y); }
    }
  }
  if (r < 0) return e;
  // The + 1 makes the edge exclusive: inked columns 2 to 5 with left = 1 give 3 and 7.
  e.inkLeft = c.left + l; e.inkRight = c.left + r + 1;
  e.inkTop = c.top + t; e.inkBottom = c.top + b + 1;
  return e;
}

void Font::draw(IndexedImage& image, int x, int baseline, const std::string& text,
                double pixelHeight, Rgb colour, PaletteRange range) const {
  Coverage c = impl_->render(text, pixelHeight);
  for (int y = 0; y < c.h; ++y) {
    for (int xx = 0; xx < c.w; ++xx) {
      int a = c.at(xx, y);
      int px = x + c.left + xx, py = baseline + c.top + y;
      // Text hanging over the picture's edge is clipped pixel by pixel.
      if (a == 0 || !image.inside(px, py)) continue;
      Rgb blend = mix(image.colourAt(px, py), colour, a / 255.0);
      image.set(px, py, nearestIndex(image.palette(), blend, range));
    }
  }
}

}  // namespace art
