// Internal to the rasteriser: the state reduced to what the pixel loops need,
// the per-triangle setup they walk, and the pixel arithmetic shared by the
// fast paths and the general path, so both give identical pixels.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "glide2x.h"
#include "sw_texture.h"

namespace glide_raster {

constexpr int kWidth = 640, kHeight = 480;

enum class DepthKind { None, Z, W };
// Flat: one colour per state. Gouraud: the iterated colour. Decal: the texel.
// Modulate: texel x iterated (or constant) colour. Generic: anything else.
enum class ColorKind { Flat, Gouraud, Decal, Modulate, Generic };
// Point / Bilinear: level 0 with one filter. Lod: filter and level per pixel.
enum class TexKind { None, Point, Bilinear, Lod };

struct TexLevel {
  const uint32_t* texels = nullptr;
  int width = 1, height = 1;
  int widthMask = -1, heightMask = -1;  // size - 1 for powers of two, else -1
  float scaleU = 1, scaleV = 1;         // this level's texels per level-0 texel
};

struct Triangle;
struct Pipeline;

// For each row of the aux buffer and each run of kBoundRun pixels in it, a
// value no smaller than any stored there, or `stale` when it must be worked
// out again. A span whose nearest depth is no nearer than the farthest
// stored under it can only fail a less-than test, and is dropped before its
// setup: columns drawn behind columns cost a lookup instead of a span.
constexpr int kBoundRun = 32, kBoundRuns = kWidth / kBoundRun;
struct DepthBounds {
  uint16_t largest[kHeight][kBoundRuns] = {};  // the aux buffer starts zeroed
  bool stale[kHeight][kBoundRuns] = {};

  // The largest aux value in runs first..last of row y.
  uint32_t over(const uint16_t* aux, int y, int first, int last) {
    const bool* rowStale = stale[y];
    const uint16_t* rowLargest = largest[y];
    uint32_t m = 0;
    for (int i = first; i <= last; ++i) {
      if (rowStale[i]) refresh(aux, y, i);
      const uint32_t v = rowLargest[i];
      m = v > m ? v : m;
    }
    return m;
  }
  // Works out run i of row y again.
  void refresh(const uint16_t* aux, int y, int i);
  // Pixels x0..x1-1 of row y may have changed; 0 <= x0 < x1, as a span
  // clipped to the screen has (the division by a power of two is a shift).
  void touch(int y, int x0, int x1) {
    bool* rowStale = stale[y];
    for (unsigned i = unsigned(x0) / kBoundRun, e = unsigned(x1 - 1) / kBoundRun; i <= e; ++i)
      rowStale[i] = true;
  }
  // Pixels x0..x1-1 of rows y0..y1-1 now all hold `value`.
  void fill(int y0, int y1, int x0, int x1, uint16_t value);
};

typedef void (*RasterFn)(const Pipeline&, Triangle&, uint16_t* color, uint16_t* aux);

struct Pipeline {
  DepthKind depth = DepthKind::None;
  ColorKind color = ColorKind::Flat;
  TexKind tex = TexKind::None;
  RasterFn fn = nullptr;
  bool drawsNothing = false;

  int depthFunction = GR_CMP_LESS;
  bool depthWrite = false, rgbWrite = true, alphaWrite = false;

  // Which planes the triangle setup fills.
  bool needRgb = false, needAlpha = false, needZ = false, needW = false, needST = false;
  bool rgbFromConstant = false;  // Modulate by the constant colour
  bool flatShading = false;

  uint16_t flatColor = 0;
  int function = 0, factor = 0, local = 0, other = 0;
  bool invert = false;
  uint32_t constant = 0xFFFFFFFFu;
  bool texSampled = false;      // else the TMU output is texConstant
  uint32_t texConstant = 0;

  int levelCount = 0;
  TexLevel levels[kSwMaxLevels];
  bool sClamp = true, tClamp = true, minBilinear = false, magBilinear = false;
  bool mipmapped = false;
  float lodBias = 0, texelsPerUnit = 1;

  int clipX0 = 0, clipX1 = kWidth, clipY0 = 0, clipY1 = kHeight;  // screen rows
  DepthBounds* bounds = nullptr;  // of the aux buffer the loops draw into
};

// value(i, j) at the centre of pixel column i, row j.
struct Plane {
  double base = 0, gx = 0, gy = 0;
  double at(int i, int j) const { return base + gx * i + gy * j; }
};

// floor(N_j / m) for N_j growing by 16*dx per row, stepped without dividing.
struct EdgeWalk {
  int64_t q, r, dq, dr, m;
  // Without a branch: whether the remainder wraps follows the edge's slope
  // from row to row, which a predictor cannot learn.
  void step() {
    r += dr;
    const int64_t wraps = int64_t(r >= m);
    q += dq + wraps;
    r -= m & -wraps;
  }
};

struct Triangle {
  int j0, j1;                        // rows, inclusive
  int upperCount, lowerCount;
  EdgeWalk upper[2], lower[2];       // right bounds (x < q + 1), left bounds (x >= -q)
  Plane r, g, b, a, z, w, s, t;      // s, t: sow, tow in level-0 texels
};

// Chooses the loop for the pipeline's kinds.
RasterFn selectRasterFn(DepthKind depth, ColorKind color, TexKind tex);

// ---- pixel arithmetic ---------------------------------------------------

struct Rgba {
  int r, g, b, a;
};

inline Rgba unpack(uint32_t argb) {
  return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24)};
}

inline uint16_t to565(int r, int g, int b) {
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline uint16_t argbTo565(uint32_t argb) {
  return uint16_t(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// x * f / 255 with f = 255 exact; x may be negative (floor).
inline int scaleBy(int x, int f) { return (x * (f + (f >> 7))) >> 8; }

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

inline bool depthPasses(int function, uint32_t incoming, uint32_t stored) {
  // GR_CMP_* is a mask of less (1), equal (2) and greater (4).
  const int relation = (incoming >= stored) + (incoming > stored);
  return (function >> relation) & 1;
}

inline uint32_t wDepthCode(float oow) {
  int32_t bits;
  memcpy(&bits, &oow, sizeof bits);
  // For 0 < oow < 1 the float's exponent and top 12 mantissa bits are the
  // code's exponent and (inverted) mantissa; sign and zero end up past 0xFFFF.
  const int32_t code = 0x7EFFF - (bits >> 11);
  return code < 0 ? 0u : (code > 0xFFFF ? 0xFFFFu : uint32_t(code));
}

// Colour planes step in 8.23 fixed point, depth (ooz) in 16.15; the bias
// keeps an exact integer from falling below itself through stepping error.
constexpr double kColorOne = 8388608.0, kColorBias = 2048.0;
constexpr double kDepthOne = 32768.0, kDepthBias = 512.0;

// Float to integer conversions go through lrint: built with -fno-math-errno
// it is one instruction, where a cast costs two control-word loads on x87.
inline uint32_t toFixed(double v) {
  if (!(v > -2147483648.0)) v = -2147483648.0;
  if (!(v < 2147483647.0)) v = 2147483647.0;
  return uint32_t(int32_t(lrint(v)));
}
inline uint32_t fixedStart(double value, double one, double bias) { return toFixed(value * one + bias); }
inline uint32_t fixedStep(double gradient, double one) { return toFixed(gradient * one); }
inline int colorOf(uint32_t fixed) { return clamp255(int32_t(fixed) >> 23); }
inline uint32_t zDepthCode(uint32_t fixed) {
  const int32_t v = int32_t(fixed) >> 15;
  return v < 0 ? 0u : (v > 0xFFFF ? 0xFFFFu : uint32_t(v));
}

// The colour combine unit on one pixel's inputs. The result's alpha is 0:
// only the iterated alpha is ever written.
inline Rgba combine(const Pipeline& p, const Rgba& iterated, const Rgba& texel) {
  const Rgba constant = unpack(p.constant);
  const Rgba zero = {0, 0, 0, 0};
  const Rgba& local = p.local == GR_COMBINE_LOCAL_ITERATED   ? iterated
                      : p.local == GR_COMBINE_LOCAL_CONSTANT ? constant
                                                             : zero;
  const Rgba& other = p.other == GR_COMBINE_OTHER_ITERATED  ? iterated
                      : p.other == GR_COMBINE_OTHER_TEXTURE ? texel
                                                            : constant;
  int out[3];
  const int localC[3] = {local.r, local.g, local.b};
  const int otherC[3] = {other.r, other.g, other.b};
  for (int c = 0; c < 3; ++c) {
    int f;
    switch (p.factor) {
      case GR_COMBINE_FACTOR_LOCAL: f = localC[c]; break;
      case GR_COMBINE_FACTOR_OTHER_ALPHA: f = other.a; break;
      case GR_COMBINE_FACTOR_LOCAL_ALPHA: f = local.a; break;
      case GR_COMBINE_FACTOR_TEXTURE_ALPHA: f = texel.a; break;
      case GR_COMBINE_FACTOR_ONE: f = 255; break;
      case GR_COMBINE_FACTOR_ONE_MINUS_LOCAL: f = 255 - localC[c]; break;
      case GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA: f = 255 - other.a; break;
      case GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA: f = 255 - local.a; break;
      case GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA: f = 255 - texel.a; break;
      case GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION: f = 255; break;
      default: f = 0; break;  // zero, LOD fraction
    }
    int v;
    switch (p.function) {
      case GR_COMBINE_FUNCTION_LOCAL: v = localC[c]; break;
      case GR_COMBINE_FUNCTION_LOCAL_ALPHA: v = local.a; break;
      case GR_COMBINE_FUNCTION_SCALE_OTHER: v = scaleBy(otherC[c], f); break;
      case GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL: v = scaleBy(otherC[c], f) + localC[c]; break;
      case GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA: v = scaleBy(otherC[c], f) + local.a; break;
      case GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL: v = scaleBy(otherC[c] - localC[c], f); break;
      case GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL:
        v = scaleBy(otherC[c] - localC[c], f) + localC[c];
        break;
      case GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA:
        v = scaleBy(otherC[c] - localC[c], f) + local.a;
        break;
      case GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL: v = scaleBy(-localC[c], f) + localC[c]; break;
      case GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA:
        v = scaleBy(-localC[c], f) + local.a;
        break;
      default: v = 0; break;
    }
    v = clamp255(v);
    out[c] = p.invert ? 255 - v : v;
  }
  return {out[0], out[1], out[2], 0};
}

// ---- texture sampling ---------------------------------------------------

// Texture coordinates are exact (s/w, t/w) at the ends of runs of up to
// this many pixels along a span (shorter where the perspective is steep)
// and stepped linearly in between; the level and the filter are chosen
// once per run, from the LOD at its first pixel.
constexpr int kTexRun = 16;

inline int floorToInt(float x) {
  x = x < 1e9f ? x : 1e9f;  // also catches NaN
  x = x > -1e9f ? x : -1e9f;
  const int i = int(lrintf(x));
  return i - (x < float(i));
}

inline int texelIndex(int i, int size, int mask, bool clamp) {
  if (clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
  if (mask >= 0) return i & mask;
  const int m = i % size;
  return m < 0 ? m + size : m;
}

// (a * (256 - f) + b * f) / 256 per channel, f in 0..255.
inline uint32_t lerpTexel(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// The bilinear blend of texels a b (upper row) and c d (lower row): across
// by fu, then down by fv, each step truncated per channel.
inline uint32_t bilerpScalar(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fu, uint32_t fv) {
  return lerpTexel(lerpTexel(a, b, fu), lerpTexel(c, d, fu), fv);
}

// bilerpScalar of texels i0 and i1 of rows a (upper) and b (lower).
#if defined(__SSE2__)
// Where i1 follows i0 the two texels of a row come in one load; the four
// channels of both rows then lie in 16-bit lanes, and every weighted sum
// stays below 65536, so the lanes give bilerpScalar's bits.
inline uint32_t bilerpRows(const uint32_t* a, const uint32_t* b, uint32_t i0, uint32_t i1, uint32_t fu,
                           uint32_t fv) {
  __m128i upper, lower;
  if (i1 == i0 + 1) {
    upper = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i0));
    lower = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i0));
  } else {
    upper = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a[i0])), _mm_cvtsi32_si128(int(a[i1])));
    lower = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(b[i0])), _mm_cvtsi32_si128(int(b[i1])));
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i mixed = _mm_unpacklo_epi32(upper, lower);  // a[i0] b[i0] a[i1] b[i1]
  const __m128i left = _mm_unpacklo_epi8(mixed, zero), right = _mm_unpackhi_epi8(mixed, zero);
  const __m128i one = _mm_set1_epi16(256);
  const __m128i wu = _mm_set1_epi16(short(fu)), wv = _mm_set1_epi16(short(fv));
  const __m128i across = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(one, wu)), _mm_mullo_epi16(right, wu)), 8);
  const __m128i down = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(across, _mm_sub_epi16(one, wv)),
                    _mm_mullo_epi16(_mm_srli_si128(across, 8), wv)),
      8);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
}
#else
inline uint32_t bilerpRows(const uint32_t* a, const uint32_t* b, uint32_t i0, uint32_t i1, uint32_t fu,
                           uint32_t fv) {
  return bilerpScalar(a[i0], a[i1], b[i0], b[i1], fu, fv);
}
#endif

// log2 of a positive float, exact at powers of two, within 0.09 elsewhere.
inline float fastLog2(float x) {
  int32_t bits;
  memcpy(&bits, &x, sizeof bits);
  return float(bits) * (1.0f / 8388608.0f) - 127.0f;
}

// The LOD of a pixel from the derivatives of its level-0 texel coordinates.
inline float lodOf(const Pipeline& p, float dudx, float dvdx, float dudy, float dvdy) {
  const float rhoX = dudx * dudx + dvdx * dvdx, rhoY = dudy * dudy + dvdy * dvdy;
  return 0.5f * fastLog2(rhoX > rhoY ? rhoX : rhoY) + p.lodBias;
}

inline int levelOf(const Pipeline& p, float lod) {
  if (!p.mipmapped) return 0;
  const int level = floorToInt(lod + 0.5f);
  return level < 0 ? 0 : (level >= p.levelCount ? p.levelCount - 1 : level);
}

}  // namespace glide_raster
