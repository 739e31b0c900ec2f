/*
 * Turns recorded Glide state and vertices into calls of a raster loop that writes the back and aux
 * buffers. Setters whose state shapes the loop only store it and set dirty_; the next triangle
 * folds it all into the shared Pipeline, which fixes the loop to run and the attributes it needs.
 * The clip rectangle lives in the same Pipeline but is refreshed at once, so a clear needs no
 * earlier draw. A triangle is snapped, culled, flipped, turned into integer edge walks and
 * floating-point attribute planes, and passed to the loop; clipped triangles and fans end up on
 * that same path.
 */
#include "rasterizer.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "pipeline.h"

using namespace glide_raster;

namespace {

const int kPixels = SwRasterizer::kWidth * SwRasterizer::kHeight;

// C++ division truncates toward zero, so a negative inexact quotient is lowered by one:
// floorDiv(-1, 16) starts with q = 0 and returns -1. Coordinates left of or above the screen
// depend on this.
int64_t floorDiv(int64_t n, int64_t d) {  // d > 0
  int64_t q = n / d;
  if ((n % d) != 0 && n < 0) --q;
  return q;
}

// Negating twice turns the floor into a ceiling: 17 / 16 becomes -floorDiv(-17, 16) = -(-2) = 2.
int64_t ceilDiv(int64_t n, int64_t d) { return -floorDiv(-n, d); }

// The board's signed 12.4 coordinate: 1/16 pixel, rounded to nearest (ties
// to even), wrapping every 4096 pixels.
int32_t toSubpixel(float v) {
  double t = double(v) * 16.0;
  // Written as a negated range test so that NaN also enters the branch. llrint needs a value that
  // fits its result; dropping multiples of 65536 first leaves the low 16 bits as they were.
  if (!(t > -1e15 && t < 1e15)) {
    if (!isfinite(t)) return 0;
    t = fmod(t, 65536.0);
  }
  // Keeps the low 16 bits and reads them as signed: 2048.0 gives 32768, which becomes -32768, or
  // pixel -2048.
  return int16_t(uint16_t(uint64_t(llrint(t))));
}

float clampf(float v, float lo, float hi) {
  v = v > lo ? v : lo;  // NaN becomes lo
  return v < hi ? v : hi;
}

// The sign the board culls by, on the snapped coordinates in the order given.
int64_t signedArea(const int32_t x[3], const int32_t y[3]) {
  // Twice the area, in 1/256 square pixels. (0,0), (16,0), (0,16) gives (-16)(-16) - 16 * 0 = 256,
  // so with y pointing down a positive sign means clockwise. Differences can reach 65535, hence
  // the 64-bit products.
  return int64_t(x[0] - x[1]) * (y[1] - y[2]) - int64_t(x[1] - x[2]) * (y[0] - y[1]);
}

bool culled(int mode, int64_t area) {
  // Goes before the mode tests: collinear or coincident vertices are dropped even with culling
  // disabled, since the plane setup divides by this area.
  if (area == 0) return true;
  if (mode == GR_CULL_NEGATIVE) return area < 0;
  if (mode == GR_CULL_POSITIVE) return area > 0;
  return false;
}

// Plain screen-space interpolation suits the texture coordinates too, because sow, tow and oow are
// already divided by w. t = 0 returns a exactly, while t = 1 may miss b by a rounding error, so
// the order of the end points matters.
GrVertex lerpVertex(const GrVertex& a, const GrVertex& b, float t) {
  auto mix = [t](float p, float q) { return p + (q - p) * t; };
  GrVertex v;
  v.x = mix(a.x, b.x);
  v.y = mix(a.y, b.y);
  v.z = mix(a.z, b.z);
  v.r = mix(a.r, b.r);
  v.g = mix(a.g, b.g);
  v.b = mix(a.b, b.b);
  v.ooz = mix(a.ooz, b.ooz);
  v.a = mix(a.a, b.a);
  v.oow = mix(a.oow, b.oow);
  for (int i = 0; i < 2; ++i) {
    v.tmuvtx[i].sow = mix(a.tmuvtx[i].sow, b.tmuvtx[i].sow);
    v.tmuvtx[i].tow = mix(a.tmuvtx[i].tow, b.tmuvtx[i].tow);
    v.tmuvtx[i].oow = mix(a.tmuvtx[i].oow, b.tmuvtx[i].oow);
  }
  return v;
}

// Rounds to 1/16 pixel with ties going up: 1.03125 * 16 + 0.5 = 17, giving 1.0625. The result is a
// whole number of sixteenths, so toSubpixel has nothing left to round.
float snap16(float v) { return float(floor(double(v) * 16.0 + 0.5) / 16.0); }

// One Sutherland-Hodgman pass against the line coord = bound. The crossing
// is always interpolated from the inside vertex, so two triangles sharing a
// crossing edge get the same new vertex.
int clipPass(const GrVertex* in, int n, GrVertex* out, bool alongX, float bound, bool keepBelow) {
  auto coord = [alongX](const GrVertex& v) { return alongX ? v.x : v.y; };
  // A vertex exactly on the line counts as inside for either direction, so touching the bound
  // creates no crossing.
  auto inside = [&](const GrVertex& v) { return keepBelow ? coord(v) <= bound : coord(v) >= bound; };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    // For i = 0 the index wraps to the last vertex, which closes the polygon. With n = 0 the loop
    // never runs and the pass returns 0.
    const GrVertex& prev = in[(i + n - 1) % n];
    const GrVertex& cur = in[i];
    const bool prevIn = inside(prev), curIn = inside(cur);
    if (prevIn != curIn) {
      const GrVertex& from = prevIn ? prev : cur;
      const GrVertex& to = prevIn ? cur : prev;
      // One end is inside and the other is not, so their coordinates differ and the divisor is not
      // zero.
      GrVertex v = lerpVertex(from, to, (bound - coord(from)) / (coord(to) - coord(from)));
      if (alongX) {
        // Stored as the bound itself, because the interpolated value could land slightly beside
        // it.
        v.x = bound;
        v.y = snap16(v.y);
      } else {
        v.y = bound;
        v.x = snap16(v.x);
      }
      // The crossing lies on the edge leading into cur, so it has to be emitted before cur for the
      // output to keep the input's winding.
      out[m++] = v;
    }
    if (curIn) out[m++] = cur;
  }
  return m;
}

}  // namespace

// One zeroed block holds the front, back and aux buffers in that order. storage_ is declared ahead
// of the three pointers, so it already exists when they are set from it.
SwRasterizer::SwRasterizer()
    : storage_(size_t(kPixels) * 3, 0),
      front_(storage_.data()),
      back_(storage_.data() + kPixels),
      aux_(storage_.data() + 2 * kPixels),
      pipeline_(new Pipeline),
      bounds_(new DepthBounds) {
  // The pipeline only borrows this pointer; bounds_ keeps ownership, and the link is set once for
  // the object's lifetime.
  pipeline_->bounds = bounds_.get();
  resetState();
}

// Defined here and not in the header because unique_ptr needs the complete Pipeline and
// DepthBounds types to delete them.
SwRasterizer::~SwRasterizer() = default;

void SwRasterizer::resetState() {
  origin_ = GR_ORIGIN_UPPER_LEFT;
  cullMode_ = GR_CULL_DISABLE;
  depthMode_ = GR_DEPTHBUFFER_DISABLE;
  depthFunction_ = GR_CMP_LESS;
  depthMask_ = false;
  rgbMask_ = true;
  alphaMask_ = false;
  ccFunction_ = GR_COMBINE_FUNCTION_SCALE_OTHER;
  ccFactor_ = GR_COMBINE_FACTOR_ONE;
  ccLocal_ = GR_COMBINE_LOCAL_ITERATED;
  ccOther_ = GR_COMBINE_OTHER_ITERATED;
  ccInvert_ = false;
  flatShading_ = false;
  textureCombine_ = GR_TEXTURECOMBINE_ZERO;
  constant_ = 0xFFFFFFFFu;
  texture_ = nullptr;
  clipMinX_ = 0;
  clipMinY_ = 0;
  clipMaxX_ = kWidth;
  clipMaxY_ = kHeight;
  // Has to follow the origin and window assignments above, from which it computes the rows.
  // Neither the pixels nor the front and back roles are touched.
  updateClipRect();
  dirty_ = true;
}

void SwRasterizer::setOrigin(int origin) {
  // Any value other than lower left counts as upper left. dirty_ stays as it is because
  // updatePipeline does not read the origin; only the clip rows depend on it here.
  origin_ = origin == GR_ORIGIN_LOWER_LEFT ? GR_ORIGIN_LOWER_LEFT : GR_ORIGIN_UPPER_LEFT;
  updateClipRect();
}

// Needs no dirty_: the draw methods read the mode directly. A value that is neither negative nor
// positive culls zero-area triangles only.
void SwRasterizer::setCullMode(int mode) { cullMode_ = mode; }

void SwRasterizer::setDepthBufferMode(int mode) {
  depthMode_ = mode;
  dirty_ = true;
}

void SwRasterizer::setDepthFunction(int function) {
  // Masking keeps the stored function within 0..7, so 9 would act as 1.
  depthFunction_ = function & 7;
  dirty_ = true;
}

void SwRasterizer::setDepthMask(bool enable) {
  depthMask_ = enable;
  dirty_ = true;
}

void SwRasterizer::setColorMask(bool rgb, bool alpha) {
  rgbMask_ = rgb;
  alphaMask_ = alpha;
  dirty_ = true;
}

void SwRasterizer::setColorCombine(int function, int factor, int local, int other, bool invert) {
  ccFunction_ = function;
  ccFactor_ = factor;
  ccLocal_ = local;
  ccOther_ = other;
  ccInvert_ = invert;
  // A combine set directly ends flat shading, which is why the preset method assigns its own flag
  // after calling this one.
  flatShading_ = false;
  dirty_ = true;
}

void SwRasterizer::setColorCombinePreset(int guFunction) {
  enum { kIter = GR_COMBINE_LOCAL_ITERATED, kConst = GR_COMBINE_LOCAL_CONSTANT };
  enum { kOtherIter = GR_COMBINE_OTHER_ITERATED, kTex = GR_COMBINE_OTHER_TEXTURE,
         kOtherConst = GR_COMBINE_OTHER_CONSTANT };
  bool flat = false;
  switch (guFunction) {
    case 0x0: setColorCombine(GR_COMBINE_FUNCTION_ZERO, GR_COMBINE_FACTOR_ZERO, kIter, kOtherIter, false); break;
    case 0x1: setColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, kConst, kOtherConst, false); break;
    // Differs from 0x2 only in the flat flag; 0x7 and 0x6 are paired in the same way.
    case 0x3: flat = true; [[fallthrough]];
    case 0x2: setColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, kIter, kOtherConst, false); break;
    case 0x4: setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, kIter, kTex, false); break;
    case 0x5: setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, kConst, kTex, false); break;
    case 0x7: flat = true; [[fallthrough]];
    case 0x6: setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, kIter, kTex, false); break;
    case 0x8:  // texture x iterated + iterated alpha
      setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA, GR_COMBINE_FACTOR_LOCAL, kIter, kTex, false);
      break;
    case 0x9:  // texture x iterated alpha
      setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL_ALPHA, kIter, kTex, false);
      break;
    case 0xA:  // texture x iterated alpha + iterated
      setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_LOCAL_ALPHA, kIter, kTex, false);
      break;
    case 0xB:  // texture + iterated
      setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_ONE, kIter, kTex, false);
      break;
    case 0xC:  // texture - iterated
      setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL, GR_COMBINE_FACTOR_ONE, kIter, kTex, false);
      break;
    case 0xD:  // iterated + texture alpha x (constant - iterated)
      setColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL, GR_COMBINE_FACTOR_TEXTURE_ALPHA, kIter,
                      kOtherConst, false);
      break;
    case 0x10: setColorCombine(GR_COMBINE_FUNCTION_ZERO, GR_COMBINE_FACTOR_ZERO, kIter, kOtherIter, true); break;
    // Returns before the assignment below, so an unknown code leaves the flat flag as well as the
    // combine unchanged.
    default: return;
  }
  flatShading_ = flat;
}

void SwRasterizer::setTextureCombine(int function) {
  textureCombine_ = function;
  dirty_ = true;
}

void SwRasterizer::setConstantColor(uint32_t argb) {
  constant_ = argb;
  dirty_ = true;
}

void SwRasterizer::setTexture(const SwTexture* texture) {
  texture_ = texture;
  dirty_ = true;
}

void SwRasterizer::setClipWindow(int minX, int minY, int maxX, int maxY) {
  // The minimum is limited first and the maximum is then held at or above it, so a reversed window
  // becomes empty, never negative: 700..50 ends as 640..640. The int() casts make temporaries, as
  // std::min takes references and a static constexpr member bound to one needs a separate
  // definition before C++17.
  clipMinX_ = std::max(0, std::min(minX, int(kWidth)));
  clipMaxX_ = std::max(clipMinX_, std::min(maxX, int(kWidth)));
  clipMinY_ = std::max(0, std::min(minY, int(kHeight)));
  clipMaxY_ = std::max(clipMinY_, std::min(maxY, int(kHeight)));
  updateClipRect();
}

void SwRasterizer::updateClipRect() {
  Pipeline& p = *pipeline_;
  p.clipX0 = clipMinX_;
  p.clipX1 = clipMaxX_;
  if (origin_ == GR_ORIGIN_LOWER_LEFT) {
    // Flipping swaps the two ends and keeps the range half-open: caller rows 0..100 become buffer
    // rows 380..480.
    p.clipY0 = kHeight - clipMaxY_;
    p.clipY1 = kHeight - clipMinY_;
  } else {
    p.clipY0 = clipMinY_;
    p.clipY1 = clipMaxY_;
  }
}

void SwRasterizer::updatePipeline() {
  Pipeline& p = *pipeline_;
  dirty_ = false;

  p.depth = (depthMode_ == GR_DEPTHBUFFER_ZBUFFER || depthMode_ == GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS)
                ? DepthKind::Z
            : (depthMode_ == GR_DEPTHBUFFER_WBUFFER || depthMode_ == GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS)
                ? DepthKind::W
                : DepthKind::None;
  p.depthFunction = depthFunction_;
  p.depthWrite = p.depth != DepthKind::None && depthMask_;
  p.rgbWrite = rgbMask_;
  // Alpha and depth share the aux buffer, so alpha is written only without depth. This must be
  // settled before depth is dropped just below; otherwise an always-passing, non-writing depth
  // mode would let alpha overwrite the stored depths.
  p.alphaWrite = alphaMask_ && p.depth == DepthKind::None;
  // A test that always passes and writes nothing is no test: the loops
  // without depth draw the same pixels.
  if (p.depth != DepthKind::None && p.depthFunction == GR_CMP_ALWAYS && !p.depthWrite)
    p.depth = DepthKind::None;
  p.function = ccFunction_;
  p.factor = ccFactor_;
  p.local = ccLocal_;
  p.other = ccOther_;
  p.invert = ccInvert_;
  p.constant = constant_;
  p.flatShading = flatShading_;

  // The TMU's output.
  const SwTexture* t = texture_;
  // Counts the usable levels from level 0 up to the first one without texels or with an empty
  // size; later levels are ignored. A texture whose level 0 is unusable acts like no texture.
  int levels = 0;
  if (t) {
    while (levels < t->levelCount && levels < kSwMaxLevels && t->levels[levels].texels &&
           t->levels[levels].width > 0 && t->levels[levels].height > 0)
      ++levels;
  }
  // Provisional: at this point it says whether the TMU would deliver texels at all. The end of the
  // method narrows it to whether the chosen loop samples.
  p.texSampled = false;
  p.texConstant = 0;
  switch (textureCombine_) {
    case GR_TEXTURECOMBINE_ONE: p.texConstant = 0xFFFFFFFFu; break;
    case GR_TEXTURECOMBINE_DECAL:
    case GR_TEXTURECOMBINE_ADD:
    case 6: case 7: case 8: case 9:  // detail, detail other, trilinear odd and even
      p.texSampled = levels > 0;
      break;
    default: break;  // zero, other, multiply, subtract: other is 0
  }

  // What the combine reads.
  const int fn = p.function;
  // These flags record which inputs can affect the result, so that unread ones cost no setup. The
  // range tests rely on the numeric order of the GR_COMBINE_FUNCTION values.
  const bool readsOther = fn >= GR_COMBINE_FUNCTION_SCALE_OTHER &&
                          fn <= GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA;
  const bool readsFactor = readsOther || fn == GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL ||
                           fn == GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA;
  bool localRgb = fn == GR_COMBINE_FUNCTION_LOCAL || fn == GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL ||
                  (fn >= GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL && fn <= GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL) ||
                  fn == GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA;
  bool localAlpha = fn == GR_COMBINE_FUNCTION_LOCAL_ALPHA || fn == GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA ||
                    fn == GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA ||
                    fn == GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA;
  bool otherRgb = readsOther, otherAlpha = false, texelAlpha = false;
  if (readsFactor) {
    switch (p.factor) {
      case GR_COMBINE_FACTOR_LOCAL: case GR_COMBINE_FACTOR_ONE_MINUS_LOCAL: localRgb = true; break;
      case GR_COMBINE_FACTOR_LOCAL_ALPHA: case GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA: localAlpha = true; break;
      case GR_COMBINE_FACTOR_OTHER_ALPHA: case GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA: otherAlpha = true; break;
      case GR_COMBINE_FACTOR_TEXTURE_ALPHA: case GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA: texelAlpha = true; break;
      default: break;
    }
  }
  const bool localIter = p.local == GR_COMBINE_LOCAL_ITERATED;
  const bool otherIter = p.other == GR_COMBINE_OTHER_ITERATED;
  const bool otherTex = p.other == GR_COMBINE_OTHER_TEXTURE;
  const bool iterRgb = (localIter && localRgb) || (otherIter && otherRgb);
  const bool iterAlpha = (localIter && localAlpha) || (otherIter && otherAlpha);
  // A texture-alpha factor reads the texel even when the other source is not the texture, as in
  // preset 0xD.
  const bool readsTexel = (otherTex && (otherRgb || otherAlpha)) || texelAlpha;
  const bool sampling = readsTexel && p.texSampled;

  // Depth has already been reduced to None if it could neither reject nor store, so the first
  // clause also catches an always-passing test with all writes off.
  p.drawsNothing = (!p.rgbWrite && !p.alphaWrite && p.depth == DepthKind::None) ||
                   (p.depth != DepthKind::None && p.depthFunction == GR_CMP_NEVER);
  p.rgbFromConstant = false;
  p.needRgb = p.needAlpha = false;
  if (p.alphaWrite) {
    // Writing alpha forces the generic loop whatever the combine is, and the iterated alpha is
    // needed even if the colour does not use it.
    p.color = ColorKind::Generic;
    p.needRgb = iterRgb;
    p.needAlpha = true;
  } else if (!p.rgbWrite || (!iterRgb && !iterAlpha && !sampling)) {
    // Nothing read varies across the triangle, or RGB is not written at all, so the combine runs
    // once here. The zero passed for the iterated colour cannot show in a written pixel.
    p.color = ColorKind::Flat;
    const Rgba none = {0, 0, 0, 0};
    const Rgba c = combine(p, none, unpack(p.texConstant));
    p.flatColor = to565(c.r, c.g, c.b);
  } else if (!p.invert && ((fn == GR_COMBINE_FUNCTION_LOCAL && localIter) ||
                           (fn == GR_COMBINE_FUNCTION_SCALE_OTHER && p.factor == GR_COMBINE_FACTOR_ONE && otherIter))) {
    // Both accepted combines reduce to the iterated colour unchanged. Flat shading comes this way
    // too, with planes of zero slope.
    p.color = ColorKind::Gouraud;
    p.needRgb = true;
  } else if (!p.invert && fn == GR_COMBINE_FUNCTION_SCALE_OTHER && otherTex && sampling &&
             p.factor == GR_COMBINE_FACTOR_ONE) {
    p.color = ColorKind::Decal;
  } else if (!p.invert && fn == GR_COMBINE_FUNCTION_SCALE_OTHER && otherTex && sampling &&
             p.factor == GR_COMBINE_FACTOR_LOCAL &&
             (localIter || p.local == GR_COMBINE_LOCAL_CONSTANT)) {
    p.color = ColorKind::Modulate;
    p.needRgb = true;
    // A constant local colour is fed through the same r, g and b planes with zero slope, so texel
    // x iterated and texel x constant share one kind.
    p.rgbFromConstant = !localIter;
  } else {
    p.color = ColorKind::Generic;
    p.needRgb = iterRgb;
    p.needAlpha = iterAlpha;
  }

  // With RGB writes off the kind is Flat although the combine may name the texture, so the kind
  // has to be checked along with sampling.
  const bool usesTexture =
      sampling && (p.color == ColorKind::Decal || p.color == ColorKind::Modulate || p.color == ColorKind::Generic);
  p.tex = TexKind::None;
  p.levelCount = 0;
  if (usesTexture) {
    p.levelCount = levels;
    for (int i = 0; i < levels; ++i) {
      const SwTextureLevel& src = t->levels[i];
      TexLevel& dst = p.levels[i];
      dst.texels = src.texels;
      dst.width = src.width;
      dst.height = src.height;
      // A power of two has no bit in common with itself minus one: 64 & 63 is 0, giving mask 63.
      // 48 & 47 is 32, so 48 gets -1, which marks a size that cannot wrap by masking.
      dst.widthMask = (src.width & (src.width - 1)) == 0 ? src.width - 1 : -1;
      dst.heightMask = (src.height & (src.height - 1)) == 0 ? src.height - 1 : -1;
      // Size relative to level 0: a 16-wide level under a 64-wide one gets 0.25.
      dst.scaleU = float(src.width) / float(t->levels[0].width);
      dst.scaleV = float(src.height) / float(t->levels[0].height);
    }
    p.sClamp = t->sClamp;
    p.tClamp = t->tClamp;
    p.minBilinear = t->minBilinear;
    p.magBilinear = t->magBilinear;
    p.mipmapped = t->mipmapMode != GR_MIPMAP_DISABLE && levels > 1;
    p.lodBias = t->lodBias;
    p.texelsPerUnit = t->texelsPerUnit;
    // The LOD matters only if it can change the level or the filter. With a single level and equal
    // filters the cheaper fixed kinds do.
    if (p.mipmapped || p.minBilinear != p.magBilinear)
      p.tex = TexKind::Lod;
    else
      p.tex = p.magBilinear ? TexKind::Bilinear : TexKind::Point;
  }
  p.texSampled = usesTexture;
  p.needZ = p.depth == DepthKind::Z;
  // Texturing needs oow even without a W buffer, because sow and tow must be divided by it.
  p.needW = p.depth == DepthKind::W || usesTexture;
  p.needST = usesTexture;
  // Comes last, as it depends on the final depth, colour and texture kinds.
  p.fn = selectRasterFn(p.depth, p.color, p.tex);
}

void SwRasterizer::drawTriangle(const GrVertex& a, const GrVertex& b, const GrVertex& c) {
  if (dirty_) updatePipeline();
  const Pipeline& p = *pipeline_;
  if (p.drawsNothing) return;

  const GrVertex* v[3] = {&a, &b, &c};
  int32_t x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = toSubpixel(v[i]->x);
    y[i] = toSubpixel(v[i]->y);
  }
  int64_t area = signedArea(x, y);
  if (culled(cullMode_, area)) return;
  if (origin_ == GR_ORIGIN_LOWER_LEFT) {
    // Mirrors y about the screen height: 10 pixels is 160, which becomes 7680 - 160 = 7520, or 470
    // pixels. Mirroring reverses the winding, so the area changes sign without being recomputed.
    for (int i = 0; i < 3; ++i) y[i] = kHeight * 16 - y[i];
    area = -area;
  }
  // Edges walk v0 -> v1 -> v2 with the interior on their positive side.
  if (area < 0) {
    // Vertex pointers and snapped coordinates must be swapped together, or attributes would belong
    // to the wrong corners. Vertex 0 keeps its place.
    std::swap(v[1], v[2]);
    std::swap(x[1], x[2]);
    std::swap(y[1], y[2]);
  }

  const int32_t minX = std::min({x[0], x[1], x[2]}), maxX = std::max({x[0], x[1], x[2]});
  const int32_t minY = std::min({y[0], y[1], y[2]}), maxY = std::max({y[0], y[1], y[2]});
  // Column i has its centre at 16i + 8, so the first centre at or after minX is ceil((minX - 8) /
  // 16): for minX = 24 that is column 1, centred exactly on 24.
  if (floorDiv(maxX - 8, 16) < p.clipX0 || ceilDiv(minX - 8, 16) >= p.clipX1) return;
  Triangle tri;
  tri.j0 = int(std::max<int64_t>(ceilDiv(minY - 8, 16), p.clipY0));
  tri.j1 = int(std::min<int64_t>(floorDiv(maxY - 8, 16), p.clipY1 - 1));

  // A pixel centre on an edge belongs to the triangle on a top or a left edge
  // (dy < 0, or dy == 0 with dx > 0 in this orientation) and to the other
  // triangle otherwise; `bias` makes the inequality strict for the latter.
  for (int i = 0; i < 3; ++i) {
    const int k = i == 2 ? 0 : i + 1;
    const int32_t dx = x[k] - x[i], dy = y[k] - y[i];
    // A horizontal edge puts no limit on columns, so it only narrows the row range; sloped edges
    // are handled in the next loop.
    if (dy != 0) continue;
    // At y = 24, the centre of row 1, a top edge gives j0 = ceil(16 / 16) = 1 and keeps the row,
    // while a bottom edge gives j1 = floor(15 / 16) = 0 and leaves it to the triangle below.
    const int bias = dx > 0 ? 0 : 1;
    if (dx > 0)
      tri.j0 = int(std::max<int64_t>(tri.j0, ceilDiv(int64_t(y[i]) - 8 + bias, 16)));
    else
      tri.j1 = int(std::min<int64_t>(tri.j1, floorDiv(int64_t(y[i]) - 8 - bias, 16)));
  }
  // Catches triangles that fall between two rows of centres as well as a window with no rows.
  if (tri.j0 > tri.j1) return;
  tri.upperCount = tri.lowerCount = 0;
  // Runs after all row limits are known, because each walk starts at the final j0. The three dy
  // sum to zero and the area is not zero, so each list ends up with one or two edges.
  for (int i = 0; i < 3; ++i) {
    const int k = i == 2 ? 0 : i + 1;
    const int64_t dx = x[k] - x[i], dy = y[k] - y[i];
    if (dy == 0) continue;
    const int bias = dy < 0 ? 0 : 1;
    // E(i, j) = dx * (16j + 8 - y) - dy * (16i + 8 - x) >= bias, i.e.
    // floor(N_j / m) bounds the column: N_j = E at column 0 - bias, m = 16|dy|.
    const int64_t ady = dy < 0 ? -dy : dy;
    EdgeWalk e;
    e.m = 16 * ady;
    const int64_t n = dx * (16 * int64_t(tri.j0) + 8 - y[i]) + dy * (int64_t(x[i]) - 8) - bias;
    // With dy > 0 the last column is q. With dy < 0 the first column is ceil(-N / m), which equals
    // -q, so both kinds can store a floor.
    e.q = floorDiv(n, e.m);
    e.r = n - e.q * e.m;
    // One row down adds 16 * dx to N. dx = -5 with |dy| = 2 gives dq = -3 and dr = 16 against m =
    // 32. Since r and dr both lie in 0..m-1, a row step carries at most once, and integers leave
    // no drift.
    e.dq = floorDiv(dx, ady);
    e.dr = 16 * (dx - e.dq * ady);
    if (dy > 0)
      tri.upper[tri.upperCount++] = e;
    else
      tri.lower[tri.lowerCount++] = e;
  }

  // Attribute planes, in pixels.
  const double x0 = x[0] / 16.0, y0 = y[0] / 16.0;
  const double dx1 = x[1] / 16.0 - x0, dy1 = y[1] / 16.0 - y0;
  const double dx2 = x[2] / 16.0 - x0, dy2 = y[2] / 16.0 - y0;
  // The determinant is the snapped area in pixels, which the culling test has shown to be nonzero.
  const double inv = 1.0 / (dx1 * dy2 - dx2 * dy1);
  // Solves f = base + gx * i + gy * j through the three vertices, with base taken at the centre of
  // pixel (0, 0). For f0 = 10 at x0 = 2.5, gx = 4 and gy = 0, base is 10 - 4 * 2 = 2, and column 2
  // gives 10 again.
  auto plane = [&](Plane& pl, double f0, double f1, double f2) {
    const double d1 = f1 - f0, d2 = f2 - f0;
    pl.gx = (d1 * dy2 - d2 * dy1) * inv;
    pl.gy = (d2 * dx1 - d1 * dx2) * inv;
    pl.base = f0 - pl.gx * (x0 - 0.5) - pl.gy * (y0 - 0.5);
  };
  auto constantPlane = [](Plane& pl, double f) {
    pl.gx = pl.gy = 0;
    pl.base = f;
  };
  auto color = [](float f) { return double(clampf(f, 0.0f, 255.0f)); };
  if (p.needRgb) {
    // The constant colour takes precedence over flat shading. The flat colour is read from a, the
    // caller's first vertex.
    if (p.rgbFromConstant || p.flatShading) {
      const Rgba k = unpack(p.constant);
      constantPlane(tri.r, p.rgbFromConstant ? k.r : color(a.r));
      constantPlane(tri.g, p.rgbFromConstant ? k.g : color(a.g));
      constantPlane(tri.b, p.rgbFromConstant ? k.b : color(a.b));
    } else {
      plane(tri.r, color(v[0]->r), color(v[1]->r), color(v[2]->r));
      plane(tri.g, color(v[0]->g), color(v[1]->g), color(v[2]->g));
      plane(tri.b, color(v[0]->b), color(v[1]->b), color(v[2]->b));
    }
  }
  if (p.needAlpha) {
    if (p.flatShading)
      constantPlane(tri.a, color(a.a));
    else
      plane(tri.a, color(v[0]->a), color(v[1]->a), color(v[2]->a));
  }
  if (p.needZ) {
    // Limited to the range of a 16-bit aux word before the plane is built; NaN becomes 0.
    auto z = [](float f) { return double(clampf(f, 0.0f, 65535.0f)); };
    plane(tri.z, z(v[0]->ooz), z(v[1]->ooz), z(v[2]->ooz));
  }
  if (p.needW) plane(tri.w, v[0]->oow, v[1]->oow, v[2]->oow);
  if (p.needST) {
    // Scales sow and tow so that, once divided by oow, they count texels. Only the first TMU's
    // coordinates are used.
    const double k = p.texelsPerUnit;
    plane(tri.s, v[0]->tmuvtx[0].sow * k, v[1]->tmuvtx[0].sow * k, v[2]->tmuvtx[0].sow * k);
    plane(tri.t, v[0]->tmuvtx[0].tow * k, v[1]->tmuvtx[0].tow * k, v[2]->tmuvtx[0].tow * k);
  }
  p.fn(p, tri, back_, aux_);
}

void SwRasterizer::drawFan(int count, const GrVertex* vertices) {
  // Testing i + 1 < count makes counts below three, including negative ones, draw nothing. Each
  // piece is culled on its own.
  for (int i = 1; i + 1 < count; ++i) drawTriangle(vertices[0], vertices[i], vertices[i + 1]);
}

void SwRasterizer::drawTriangleWithClip(const GrVertex& a, const GrVertex& b, const GrVertex& c) {
  // Uses the caller's window and not the pipeline's rectangle, because these vertices have not
  // been flipped yet.
  const float xmin = float(clipMinX_), xmax = float(clipMaxX_);
  const float ymin = float(clipMinY_), ymax = float(clipMaxY_);
  auto inside = [&](const GrVertex& v) { return v.x >= xmin && v.x < xmax && v.y >= ymin && v.y < ymax; };
  if (inside(a) && inside(b) && inside(c)) {
    drawTriangle(a, b, c);
    return;
  }
  // The pieces keep the triangle's orientation, so it is culled once here,
  // on the raw coordinates: snapped ones may have wrapped.
  const double area = (double(a.x) - b.x) * (double(b.y) - c.y) - (double(b.x) - c.x) * (double(a.y) - b.y);
  if (!(area != 0) || (cullMode_ == GR_CULL_NEGATIVE && area < 0) || (cullMode_ == GR_CULL_POSITIVE && area > 0))
    return;
  // Each pass adds at most one vertex.
  GrVertex bufA[8], bufB[8];
  bufA[0] = a;
  bufA[1] = b;
  bufA[2] = c;
  int n = 3;
  n = clipPass(bufA, n, bufB, true, xmax, true);   // right
  n = clipPass(bufB, n, bufA, false, ymax, true);  // bottom
  n = clipPass(bufA, n, bufB, true, xmin, false);  // left
  // The passes alternate between the buffers, so after an even number of them the result is back
  // in bufA. Adding or removing a pass changes which buffer must be drawn.
  n = clipPass(bufB, n, bufA, false, ymin, false); // top
  if (n >= 3) drawFan(n, bufA);
}

void SwRasterizer::clear(uint32_t argb, uint8_t alpha, uint16_t depth) {
  // Only the clip rectangle is taken from the pipeline. Its masks and depth kind may be out of
  // date while dirty_ is set, so the raw state is read below.
  const Pipeline& p = *pipeline_;
  const bool depthOn = depthMode_ != GR_DEPTHBUFFER_DISABLE;
  const bool color = rgbMask_;
  const bool aux = depthOn ? depthMask_ : alphaMask_;
  const uint16_t auxValue = depthOn ? depth : alpha;
  const uint16_t pixel = argbTo565(argb);
  const int w = p.clipX1 - p.clipX0;
  if (w <= 0) return;
  // Whole rows are one block; values whose two bytes agree (black, white,
  // the farthest depth) fill bytewise.
  auto fill = [&](uint16_t* buffer, uint16_t value) {
    const size_t rows = size_t(p.clipY1 - p.clipY0);
    uint16_t* first = buffer + size_t(p.clipY0) * kWidth + p.clipX0;
    // A full-width clear of 100 rows is a single run of 64000 words; a narrower one takes one run
    // per row so that pixels beside the window survive.
    const size_t run = w == kWidth ? rows * kWidth : size_t(w);
    const size_t count = w == kWidth ? 1 : rows;
    for (size_t i = 0; i < count; ++i) {
      uint16_t* at = first + i * kWidth;
      if ((value >> 8) == (value & 0xFF)) memset(at, value & 0xFF, run * 2);
      else std::fill_n(at, run, value);
    }
  };
  // Has to come before the first call of fill, so that neither the buffers nor the bounds are
  // given an empty row range.
  if (p.clipY1 <= p.clipY0) return;
  if (color) fill(back_, pixel);
  if (aux) {
    fill(aux_, auxValue);
    // Covers the same rectangle and value as the aux fill, for alpha as well as depth, to keep the
    // bounds in step with aux_.
    bounds_->fill(p.clipY0, p.clipY1, p.clipX0, p.clipX1, auxValue);
  }
}

// Only the pointers trade places, so the new back buffer still holds the former front image until
// it is drawn over. aux_ is not exchanged, and depth carries over to the next frame unless
// cleared. A pointer obtained from buffer() before the swap now refers to the other role.
void SwRasterizer::swap() { std::swap(front_, back_); }

const uint16_t* SwRasterizer::buffer(int which) const {
  switch (which) {
    case GR_BUFFER_FRONTBUFFER: return front_;
    case GR_BUFFER_BACKBUFFER: return back_;
    case GR_BUFFER_AUXBUFFER:
    case GR_BUFFER_DEPTHBUFFER:
    case GR_BUFFER_ALPHABUFFER: return aux_;
    default: return nullptr;
  }
}

bool SwRasterizer::readRegion(int which, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                              uint32_t strideBytes, void* dst) const {
  const uint16_t* src = buffer(which);
  if (!src || !dst) return false;
  // Added in 64 bits, since x = 0xFFFFFFFF with w = 1 would wrap to 0 in 32 and pass. A zero width
  // or height inside the screen is accepted and copies nothing.
  if (uint64_t(x) + w > uint64_t(kWidth) || uint64_t(y) + h > uint64_t(kHeight)) return false;
  // A single row never uses the stride, so any value is accepted for it. Each pixel takes two
  // bytes.
  if (h > 1 && strideBytes < uint64_t(w) * 2) return false;
  uint8_t* out = static_cast<uint8_t*>(dst);
  // The destination advances in bytes and the source in 16-bit words, hence the different offsets.
  for (uint32_t row = 0; row < h; ++row)
    memcpy(out + size_t(row) * strideBytes, src + size_t(y + row) * kWidth + x, size_t(w) * 2);
  return true;
}
