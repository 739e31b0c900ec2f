// The row walker and the pixel loops, one instantiation per combination of
// depth kind, colour kind and texture kind, so the loop for the common
// states carries no per-pixel decisions beyond the depth test and the masks.
// Textures are sampled a run at a time into a small buffer first, by loops
// that know only the filter and the addressing; Gouraud spans whose colours
// need no clamping go eight pixels at a time where SSE2 is there.
#include "pipeline.h"

namespace glide_raster {
namespace {

// The texture coordinate planes along one span: sow and tow (scaled to
// level-0 texels) and oow; their quotient is the perspective-correct texel.
// The quotient at the end of one run is the start of the next.
struct TexSpan {
  double s, t, w, ds, dt, dw, dsdy, dtdy, dwdy;
  double u, v, inv;  // at the next run's first pixel
  int k;             // that pixel
  void start(const Triangle& tri, int x, int y) {
    s = tri.s.at(x, y);
    t = tri.t.at(x, y);
    w = tri.w.at(x, y);
    ds = tri.s.gx;
    dt = tri.t.gx;
    dw = tri.w.gx;
    dsdy = tri.s.gy;
    dtdy = tri.t.gy;
    dwdy = tri.w.gy;
    k = 0;
    inv = 1.0 / w;
    u = s * inv;
    v = t * inv;
  }
};

// The longest run (a power of two, at most kTexRun) over which stepping
// linearly strays less than 1/8 of a pixel's footprint from the exact
// quotient. Over a run of L pixels the stray is about L^2 / 4 times
// |d oow/dx| / oow, largest where oow is smallest along the span.
inline int runLength(const TexSpan& ts, int n) {
  const double w0 = fabs(ts.w), w1 = fabs(ts.w + ts.dw * n);
  const double smallest = w0 < w1 ? w0 : w1;
  const double change = fabs(ts.dw);
  int length = kTexRun;
  while (length > 1 && double(length * length) * change > 0.5 * smallest) length >>= 1;
  return length;
}

// A texel coordinate in 16.16 fixed point. NaN and anything beyond a
// billion texels end at that limit, as they always did.
inline int64_t texelFixed(double c) {
  c = c < 1e9 ? c : 1e9;
  c = c > -1e9 ? c : -1e9;
  return llrint(c * 65536.0);
}

struct RunCoords {
  int64_t x, y, dx, dy;
};

// Power-of-two maps that wrap both ways step in 32 bits: the texel index is
// taken modulo the size, and the size divides 2^32.
template <bool kBilinear>
void sampleWrapped(const TexLevel& lv, const RunCoords& c, int n, uint32_t* out) {
  uint32_t x = uint32_t(c.x), y = uint32_t(c.y);
  const uint32_t dx = uint32_t(c.dx), dy = uint32_t(c.dy);
  const uint32_t wm = uint32_t(lv.widthMask), hm = uint32_t(lv.heightMask);
  const uint32_t* texels = lv.texels;
  const uint32_t width = uint32_t(lv.width);
  for (int k = 0; k < n; ++k, x += dx, y += dy) {
    const uint32_t i0 = (x >> 16) & wm, j0 = (y >> 16) & hm;
    if constexpr (kBilinear) {
      const uint32_t i1 = (i0 + 1) & wm, j1 = (j0 + 1) & hm;
      const uint32_t* rowA = texels + j0 * width;
      const uint32_t* rowB = texels + j1 * width;
      out[k] = bilerpRows(rowA, rowB, i0, i1, (x >> 8) & 255, (y >> 8) & 255);
    } else {
      out[k] = texels[j0 * width + i0];
    }
  }
}

template <bool kBilinear>
void sampleAddressed(const Pipeline& p, const TexLevel& lv, const RunCoords& c, int n, uint32_t* out) {
  int64_t x = c.x, y = c.y;
  for (int k = 0; k < n; ++k, x += c.dx, y += c.dy) {
    const int i = int(x >> 16), j = int(y >> 16);
    if constexpr (kBilinear) {
      const int ia = texelIndex(i, lv.width, lv.widthMask, p.sClamp);
      const int ib = texelIndex(i + 1, lv.width, lv.widthMask, p.sClamp);
      const uint32_t* rowA = lv.texels + texelIndex(j, lv.height, lv.heightMask, p.tClamp) * lv.width;
      const uint32_t* rowB = lv.texels + texelIndex(j + 1, lv.height, lv.heightMask, p.tClamp) * lv.width;
      out[k] = bilerpRows(rowA, rowB, uint32_t(ia), uint32_t(ib), uint32_t(x >> 8) & 255, uint32_t(y >> 8) & 255);
    } else {
      out[k] = lv.texels[texelIndex(j, lv.height, lv.heightMask, p.tClamp) * lv.width +
                         texelIndex(i, lv.width, lv.widthMask, p.sClamp)];
    }
  }
}

// 1/n for the run lengths.
struct Reciprocals {
  double of[kTexRun + 1];
  constexpr Reciprocals() : of() {
    for (int n = 1; n <= kTexRun; ++n) of[n] = 1.0 / n;
  }
};
constexpr Reciprocals kReciprocal;

// The texels of the span's next n pixels (n <= kTexRun).
template <TexKind T>
void sampleRun(const Pipeline& p, TexSpan& ts, int n, uint32_t* out) {
  const double u0 = ts.u, v0 = ts.v, inv0 = ts.inv;
  ts.k += n;
  ts.inv = 1.0 / (ts.w + ts.dw * ts.k);
  ts.u = (ts.s + ts.ds * ts.k) * ts.inv;
  ts.v = (ts.t + ts.dt * ts.k) * ts.inv;
  int level = 0;
  bool bilinear = T == TexKind::Bilinear;
  if constexpr (T == TexKind::Lod) {
    // d(S/W) = (dS - u dW) / W.
    const float lod = lodOf(p, float((ts.ds - u0 * ts.dw) * inv0), float((ts.dt - v0 * ts.dw) * inv0),
                            float((ts.dsdy - u0 * ts.dwdy) * inv0), float((ts.dtdy - v0 * ts.dwdy) * inv0));
    level = levelOf(p, lod);
    bilinear = lod > 0 ? p.minBilinear : p.magBilinear;
  }
  const TexLevel& lv = p.levels[level];
  // Bilinear weights are measured from texel centres.
  const double half = bilinear ? 0.5 : 0.0;
  RunCoords c;
  c.x = texelFixed(u0 * lv.scaleU - half);
  c.y = texelFixed(v0 * lv.scaleV - half);
  c.dx = llrint(double(texelFixed(ts.u * lv.scaleU - half) - c.x) * kReciprocal.of[n]);
  c.dy = llrint(double(texelFixed(ts.v * lv.scaleV - half) - c.y) * kReciprocal.of[n]);
  const bool wrapped = !p.sClamp && !p.tClamp && lv.widthMask >= 0 && lv.heightMask >= 0;
  if (wrapped) {
    if (bilinear) sampleWrapped<true>(lv, c, n, out);
    else sampleWrapped<false>(lv, c, n, out);
  } else {
    if (bilinear) sampleAddressed<true>(p, lv, c, n, out);
    else sampleAddressed<false>(p, lv, c, n, out);
  }
}

void sampleRunAny(const Pipeline& p, TexSpan& ts, int n, uint32_t* out) {
  switch (p.tex) {
    case TexKind::Point: sampleRun<TexKind::Point>(p, ts, n, out); break;
    case TexKind::Bilinear: sampleRun<TexKind::Bilinear>(p, ts, n, out); break;
    case TexKind::Lod: sampleRun<TexKind::Lod>(p, ts, n, out); break;
    default:
      for (int k = 0; k < n; ++k) out[k] = p.texConstant;
      break;
  }
}

// True when start + k * step stays in 0 .. 2^31 - 1 for k < n: every colour
// then lies in 0..255 without clamping.
inline bool colorInRange(uint32_t start, uint32_t step, int n) {
  const int64_t a = int32_t(start), e = a + int64_t(int32_t(step)) * (n - 1);
  return a >= 0 && e >= 0 && e <= 0x7FFFFFFF;
}

// to565(colorOf(r), colorOf(g), colorOf(b)) for colours in range.
inline uint32_t pack565(uint32_t r, uint32_t g, uint32_t b) {
  return ((r >> 15) & 0xF800u) | ((g >> 20) & 0x07E0u) | (b >> 26);
}

#if defined(__SSE2__)
// What the wide loop needs that stays the same for every span of a triangle.
struct WideSteps {
  __m128i r, g, b, z;          // 0, 1, 2 and 3 steps
  __m128i r4, g4, b4, z4;      // four steps
  __m128 dw;
  __m128i lessOk, equalOk, greaterOk;
  bool depthWrite;
};

inline WideSteps wideSteps(const Pipeline& p, uint32_t dr, uint32_t dg, uint32_t db, uint32_t dz,
                           float dw) {
  auto ramp = [](uint32_t d) { return _mm_set_epi32(int(3 * d), int(2 * d), int(d), 0); };
  WideSteps s;
  s.r = ramp(dr);
  s.g = ramp(dg);
  s.b = ramp(db);
  s.z = ramp(dz);
  s.r4 = _mm_set1_epi32(int(4 * dr));
  s.g4 = _mm_set1_epi32(int(4 * dg));
  s.b4 = _mm_set1_epi32(int(4 * db));
  s.z4 = _mm_set1_epi32(int(4 * dz));
  s.dw = _mm_set1_ps(dw);
  const int f = p.depthFunction;
  s.lessOk = _mm_set1_epi16(short((f & 1) ? -1 : 0));
  s.equalOk = _mm_set1_epi16(short((f & 2) ? -1 : 0));
  s.greaterOk = _mm_set1_epi16(short((f & 4) ? -1 : 0));
  s.depthWrite = p.depthWrite;
  return s;
}

// The pixels of a Gouraud span whose colours are in range, eight at a
// time; the same pixels and depth values as the scalar loop. The last,
// partial group is done too when `tailFits` (its eight pixels lie inside the
// buffers), writing back what it read outside the span; else it is left.
// Returns how many pixels were drawn. kLess: the compare is GR_CMP_LESS,
// by far the most common, which needs one comparison instead of three.
template <DepthKind D, bool kLess>
int gouraudSpanWide(const WideSteps& s, int n, bool tailFits, uint32_t r, uint32_t g, uint32_t b,
                    uint32_t z, float w, uint16_t* cp, uint16_t* ap) {
  __m128i r0 = _mm_add_epi32(_mm_set1_epi32(int(r)), s.r);
  __m128i g0 = _mm_add_epi32(_mm_set1_epi32(int(g)), s.g);
  __m128i b0 = _mm_add_epi32(_mm_set1_epi32(int(b)), s.b);
  __m128i z0 = _mm_add_epi32(_mm_set1_epi32(int(z)), s.z);
  const __m128i dr4 = s.r4, dg4 = s.g4, db4 = s.b4, dz4 = s.z4;
  const __m128 w0 = _mm_set1_ps(w), dwv = s.dw, four = _mm_set1_ps(4.0f);
  __m128 k0 = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
  const __m128i redMask = _mm_set1_epi32(0xF800), greenMask = _mm_set1_epi32(0x07E0);
  const __m128i bias32 = _mm_set1_epi32(32768), bias16 = _mm_set1_epi16(short(0x8000));
  const __m128i lessOk = s.lessOk, equalOk = s.equalOk, greaterOk = s.greaterOk;
  const bool depthWrite = s.depthWrite;
  // 32-bit lanes of 0..65535 (or beyond, saturated) to eight biased 16-bit ones.
  auto packBiased = [&](__m128i lo, __m128i hi) {
    return _mm_packs_epi32(_mm_sub_epi32(lo, bias32), _mm_sub_epi32(hi, bias32));
  };
  auto colors = [&](__m128i rv, __m128i gv, __m128i bv) {
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(rv, 15), redMask),
                                     _mm_and_si128(_mm_srli_epi32(gv, 20), greenMask)),
                        _mm_srli_epi32(bv, 26));
  };
  const int wide = tailFits ? n : n & ~7;
  const __m128i lanes = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
  for (int k = 0; k < wide; k += 8) {
    const __m128i inSpan = _mm_cmplt_epi16(lanes, _mm_set1_epi16(short(n - k < 8 ? n - k : 8)));
    const __m128i r1 = _mm_add_epi32(r0, dr4), g1 = _mm_add_epi32(g0, dg4), b1 = _mm_add_epi32(b0, db4);
    const __m128i pixels = _mm_xor_si128(packBiased(colors(r0, g0, b0), colors(r1, g1, b1)), bias16);
    __m128i* cq = reinterpret_cast<__m128i*>(cp + k);
    if constexpr (D == DepthKind::None) {
      const __m128i old = _mm_loadu_si128(cq);
      _mm_storeu_si128(cq, _mm_or_si128(_mm_and_si128(inSpan, pixels), _mm_andnot_si128(inSpan, old)));
    } else {
      __m128i code;  // biased: 0x0000 .. 0xFFFF as -32768 .. 32767
      if constexpr (D == DepthKind::Z) {
        const __m128i z1 = _mm_add_epi32(z0, dz4);
        code = packBiased(_mm_srai_epi32(z0, 15), _mm_srai_epi32(z1, 15));
        z0 = _mm_add_epi32(z1, dz4);
      } else {
        const __m128 k1 = _mm_add_ps(k0, four);
        const __m128i top = _mm_set1_epi32(0x7EFFF);
        const __m128i c0 = _mm_sub_epi32(top, _mm_srai_epi32(_mm_castps_si128(_mm_add_ps(w0, _mm_mul_ps(k0, dwv))), 11));
        const __m128i c1 = _mm_sub_epi32(top, _mm_srai_epi32(_mm_castps_si128(_mm_add_ps(w0, _mm_mul_ps(k1, dwv))), 11));
        code = packBiased(c0, c1);
        k0 = _mm_add_ps(k1, four);
      }
      __m128i* aq = reinterpret_cast<__m128i*>(ap + k);
      const __m128i stored = _mm_loadu_si128(aq);
      const __m128i storedBiased = _mm_xor_si128(stored, bias16);
      __m128i pass;
      if constexpr (kLess) {
        pass = _mm_and_si128(inSpan, _mm_cmplt_epi16(code, storedBiased));
      } else {
        pass = _mm_and_si128(
            inSpan, _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(code, storedBiased), lessOk),
                                              _mm_and_si128(_mm_cmpeq_epi16(code, storedBiased), equalOk)),
                                 _mm_and_si128(_mm_cmpgt_epi16(code, storedBiased), greaterOk)));
      }
      if (depthWrite)
        _mm_storeu_si128(aq, _mm_or_si128(_mm_and_si128(pass, _mm_xor_si128(code, bias16)),
                                          _mm_andnot_si128(pass, stored)));
      const __m128i old = _mm_loadu_si128(cq);
      _mm_storeu_si128(cq, _mm_or_si128(_mm_and_si128(pass, pixels), _mm_andnot_si128(pass, old)));
    }
    r0 = _mm_add_epi32(r1, dr4);
    g0 = _mm_add_epi32(g1, dg4);
    b0 = _mm_add_epi32(b1, db4);
  }
  return wide;
}
#endif

// True when no pixel of a W-buffered span can pass a less-than (or equal)
// test, judged by the aux buffer's bounds; else, when the span may write
// depth, its runs are marked for working out again. A pixel's oow,
// w0 + k * dw, moves one way along the span, so its nearest is at one of the
// ends. A code at or past `limit` comes from an oow below a threshold (or a
// negative one), so the test needs no code of its own. The margin covers an
// end worked out here in another precision than the pixel loops use (x87).
inline bool wSpanHidden(const Pipeline& p, float w0, float dw, int n, int y, int x0, int x1,
                        const uint16_t* aux) {
  DepthBounds& bounds = *p.bounds;
  // x0 >= 0: the span lies inside the clip window.
  const int first = int(unsigned(x0) / kBoundRun), last = int(unsigned(x1 - 1) / kBoundRun);
  const int f = p.depthFunction;
  if (f == GR_CMP_LESS || f == GR_CMP_LEQUAL) {
    const uint32_t limit = bounds.over(aux, y, first, last) + (f == GR_CMP_LEQUAL ? 3 : 2);
    if (limit <= 0xFFFF) {
      // code(oow) >= limit  <=>  bits(oow) >> 11 <= 0x7EFFF - limit, for oow >= 0.
      const int32_t bits = int32_t((0x7EFFFu - limit + 1) << 11);
      float threshold;
      memcpy(&threshold, &bits, sizeof threshold);
      const float w1 = w0 + float(n - 1) * dw;
      if (w0 < threshold && w1 < threshold) return true;  // false for NaN
    }
  }
  if (p.depthWrite) bounds.touch(y, x0, x1);
  return false;
}

// The per-pixel steps along a row, the same for every span of a triangle.
struct Steps {
  uint32_t r = 0, g = 0, b = 0, a = 0, z = 0;
  float w = 0;
#if defined(__SSE2__)
  WideSteps wide;
#endif
};

template <DepthKind D, ColorKind C, TexKind T>
void span(const Pipeline& p, const Triangle& tri, const Steps& steps, int y, int x0, int x1,
          uint16_t* color, uint16_t* aux) {
  constexpr bool kIterRgb = C == ColorKind::Gouraud || C == ColorKind::Modulate || C == ColorKind::Generic;
  constexpr bool kTexture = C == ColorKind::Decal || C == ColorKind::Modulate || C == ColorKind::Generic;
  const int n = x1 - x0;
  uint16_t* cp = color + y * kWidth + x0;
  uint16_t* ap = aux + y * kWidth + x0;

  const uint32_t dr = steps.r, dg = steps.g, db = steps.b, da = steps.a, dz = steps.z;
  const float dw = steps.w;
  // Each pixel's oow from the span's start, not by repeated adding, so that
  // any grouping of the pixels gives the same depth.
  float w0 = 0;
  if constexpr (D == DepthKind::W) {
    w0 = float(tri.w.at(x0, y));
    if (p.bounds && wSpanHidden(p, w0, dw, n, y, x0, x1, aux)) return;
  } else if (p.bounds && (p.depthWrite || p.alphaWrite)) {
    p.bounds->touch(y, x0, x1);
  }
  uint32_t r = 0, g = 0, b = 0, a = 0;
  if (kIterRgb && (C != ColorKind::Generic || p.needRgb)) {
    r = fixedStart(tri.r.at(x0, y), kColorOne, kColorBias);
    g = fixedStart(tri.g.at(x0, y), kColorOne, kColorBias);
    b = fixedStart(tri.b.at(x0, y), kColorOne, kColorBias);
  }
  if (C == ColorKind::Generic && p.needAlpha) a = fixedStart(tri.a.at(x0, y), kColorOne, kColorBias);
  uint32_t z = 0;
  if (D == DepthKind::Z) z = fixedStart(tri.z.at(x0, y), kDepthOne, kDepthBias);

  int k = 0;
  if constexpr (C == ColorKind::Gouraud) {
    const bool inRange = colorInRange(r, dr, n) && colorInRange(g, dg, n) && colorInRange(b, db, n);
#if defined(__SSE2__)
    // The colour and aux buffers are whole screens; only the last row's
    // tail could reach past one.
    const bool tailFits = y < kHeight - 1 || x1 + 8 <= kWidth;
    if (inRange && (n >= 8 || tailFits)) {
      k = p.depthFunction == GR_CMP_LESS
              ? gouraudSpanWide<D, true>(steps.wide, n, tailFits, r, g, b, z, w0, cp, ap)
              : gouraudSpanWide<D, false>(steps.wide, n, tailFits, r, g, b, z, w0, cp, ap);
      r += uint32_t(k) * dr;
      g += uint32_t(k) * dg;
      b += uint32_t(k) * db;
      z += uint32_t(k) * dz;
    }
#endif
    if (inRange && D == DepthKind::None) {
      for (; k < n; ++k, r += dr, g += dg, b += db) cp[k] = uint16_t(pack565(r, g, b));
      return;
    }
  }

  TexSpan tex{};
  const bool sampling = kTexture && (C != ColorKind::Generic || p.texSampled);
  if (sampling) tex.start(tri, x0, y);
  uint32_t texels[kTexRun];
  const int depthFunction = p.depthFunction;
  const bool depthWrite = p.depthWrite, rgbWrite = p.rgbWrite;

  const int run = sampling ? runLength(tex, n) : n;
  while (k < n) {
    const int runEnd = n - k > run ? k + run : n;
    if (sampling) {
      if constexpr (C == ColorKind::Generic) sampleRunAny(p, tex, runEnd - k, texels);
      else sampleRun<T>(p, tex, runEnd - k, texels);
    }
    const uint32_t* texel = texels - k;
    for (; k < runEnd; ++k) {
      bool pass = true;
      if constexpr (D == DepthKind::Z) {
        const uint32_t code = zDepthCode(z);
        pass = depthPasses(depthFunction, code, ap[k]);
        if (pass && depthWrite) ap[k] = uint16_t(code);
      } else if constexpr (D == DepthKind::W) {
        const uint32_t code = wDepthCode(w0 + float(k) * dw);
        pass = depthPasses(depthFunction, code, ap[k]);
        if (pass && depthWrite) ap[k] = uint16_t(code);
      }
      if (pass) {
        if constexpr (C == ColorKind::Flat) {
          if (rgbWrite) cp[k] = p.flatColor;
        } else if constexpr (C == ColorKind::Gouraud) {
          cp[k] = to565(colorOf(r), colorOf(g), colorOf(b));
        } else if constexpr (C == ColorKind::Decal) {
          cp[k] = argbTo565(texel[k]);
        } else if constexpr (C == ColorKind::Modulate) {
          const uint32_t t = texel[k];
          cp[k] = to565(scaleBy(int((t >> 16) & 0xFF), colorOf(r)),
                        scaleBy(int((t >> 8) & 0xFF), colorOf(g)),
                        scaleBy(int(t & 0xFF), colorOf(b)));
        } else {
          const Rgba iterated = {colorOf(r), colorOf(g), colorOf(b), colorOf(a)};
          const Rgba texelRgba = unpack(sampling ? texel[k] : p.texConstant);
          if (rgbWrite) {
            const Rgba out = combine(p, iterated, texelRgba);
            cp[k] = to565(out.r, out.g, out.b);
          }
          if (p.alphaWrite) ap[k] = uint16_t(iterated.a);
        }
      }
      if constexpr (kIterRgb) {
        r += dr;
        g += dg;
        b += db;
      }
      if constexpr (C == ColorKind::Generic) a += da;
      if constexpr (D == DepthKind::Z) z += dz;
    }
  }
}

template <DepthKind D, ColorKind C, TexKind T>
void walk(const Pipeline& p, Triangle& tri, uint16_t* color, uint16_t* aux) {
  Steps steps;
  steps.r = fixedStep(tri.r.gx, kColorOne);
  steps.g = fixedStep(tri.g.gx, kColorOne);
  steps.b = fixedStep(tri.b.gx, kColorOne);
  steps.a = fixedStep(tri.a.gx, kColorOne);
  steps.z = fixedStep(tri.z.gx, kDepthOne);
  steps.w = float(tri.w.gx);
#if defined(__SSE2__)
  if constexpr (C == ColorKind::Gouraud)
    steps.wide = wideSteps(p, steps.r, steps.g, steps.b, steps.z, steps.w);
#endif
  for (int y = tri.j0; y <= tri.j1; ++y) {
    int64_t xl = p.clipX0, xr = p.clipX1;
    for (int k = 0; k < tri.upperCount; ++k) {
      EdgeWalk& e = tri.upper[k];
      if (e.q + 1 < xr) xr = e.q + 1;
      e.step();
    }
    for (int k = 0; k < tri.lowerCount; ++k) {
      EdgeWalk& e = tri.lower[k];
      if (-e.q > xl) xl = -e.q;
      e.step();
    }
    if (xl < xr) span<D, C, T>(p, tri, steps, y, int(xl), int(xr), color, aux);
  }
}

template <DepthKind D>
RasterFn selectForDepth(ColorKind color, TexKind tex) {
  switch (color) {
    case ColorKind::Flat: return walk<D, ColorKind::Flat, TexKind::None>;
    case ColorKind::Gouraud: return walk<D, ColorKind::Gouraud, TexKind::None>;
    case ColorKind::Decal:
      if (tex == TexKind::Point) return walk<D, ColorKind::Decal, TexKind::Point>;
      if (tex == TexKind::Bilinear) return walk<D, ColorKind::Decal, TexKind::Bilinear>;
      return walk<D, ColorKind::Decal, TexKind::Lod>;
    case ColorKind::Modulate:
      if (tex == TexKind::Point) return walk<D, ColorKind::Modulate, TexKind::Point>;
      if (tex == TexKind::Bilinear) return walk<D, ColorKind::Modulate, TexKind::Bilinear>;
      return walk<D, ColorKind::Modulate, TexKind::Lod>;
    default: return walk<D, ColorKind::Generic, TexKind::None>;
  }
}

}  // namespace

void DepthBounds::refresh(const uint16_t* aux, int y, int i) {
  const uint16_t* run = aux + y * kWidth + i * kBoundRun;
#if defined(__SSE2__)
  // Signed maxima of values biased by 0x8000 order them as unsigned.
  const __m128i bias = _mm_set1_epi16(short(0x8000));
  auto at = [&](int k) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run + k)), bias);
  };
  __m128i v = at(0);
  for (int k = 8; k < kBoundRun; k += 8) v = _mm_max_epi16(v, at(k));
  v = _mm_max_epi16(v, _mm_srli_si128(v, 8));
  v = _mm_max_epi16(v, _mm_srli_si128(v, 4));
  v = _mm_max_epi16(v, _mm_srli_si128(v, 2));
  largest[y][i] = uint16_t(_mm_cvtsi128_si32(v) ^ 0x8000);
#else
  uint16_t top = 0;
  for (int k = 0; k < kBoundRun; ++k) top = run[k] > top ? run[k] : top;
  largest[y][i] = top;
#endif
  stale[y][i] = false;
}

void DepthBounds::fill(int y0, int y1, int x0, int x1, uint16_t value) {
  for (int y = y0; y < y1; ++y) {
    for (int i = x0 / kBoundRun, e = (x1 - 1) / kBoundRun; i <= e; ++i) {
      const bool whole = i * kBoundRun >= x0 && (i + 1) * kBoundRun <= x1;
      largest[y][i] = value;
      stale[y][i] = !whole;
    }
  }
}

RasterFn selectRasterFn(DepthKind depth, ColorKind color, TexKind tex) {
  switch (depth) {
    case DepthKind::Z: return selectForDepth<DepthKind::Z>(color, tex);
    case DepthKind::W: return selectForDepth<DepthKind::W>(color, tex);
    default: return selectForDepth<DepthKind::None>(color, tex);
  }
}

}  // namespace glide_raster

void rgb565ToXrgb(const uint16_t* pixels, int count, uint32_t* out) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), five = _mm_set1_epi32(0x1F), six = _mm_set1_epi32(0x3F);
  auto widen = [&](__m128i p) {
    const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 11), five);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 5), six);
    const __m128i b = _mm_and_si128(p, five);
    const __m128i r8 = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
    const __m128i g8 = _mm_or_si128(_mm_slli_epi32(g, 2), _mm_srli_epi32(g, 4));
    const __m128i b8 = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r8, 16), _mm_slli_epi32(g8, 8)), b8);
  };
  for (; k + 8 <= count; k += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), widen(_mm_unpacklo_epi16(p, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 4), widen(_mm_unpackhi_epi16(p, zero)));
  }
#endif
  for (; k < count; ++k) {
    const uint32_t p = pixels[k], r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    out[k] = (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
  }
}
