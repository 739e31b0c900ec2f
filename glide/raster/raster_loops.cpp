// The row walker and the pixel loops, one instantiation per combination of
// depth kind, colour kind and texture kind, so the loop for the common
// states carries no per-pixel decisions beyond the depth test and the masks.
#include "pipeline.h"

namespace glide_raster {
namespace {

// Texture coordinates along a span: sow and tow (scaled to level-0 texels)
// and oow step linearly; their quotient is the perspective-correct texel.
struct TexIter {
  float s, t, w, ds, dt, dw;
  float dsdy, dtdy, dwdy;
  void start(const Triangle& tri, int x, int y) {
    s = float(tri.s.at(x, y));
    t = float(tri.t.at(x, y));
    w = float(tri.w.at(x, y));
    ds = float(tri.s.gx);
    dt = float(tri.t.gx);
    dw = float(tri.w.gx);
    dsdy = float(tri.s.gy);
    dtdy = float(tri.t.gy);
    dwdy = float(tri.w.gy);
  }
  void step() {
    s += ds;
    t += dt;
    w += dw;
  }
};

template <TexKind T>
inline uint32_t fetch(const Pipeline& p, const TexIter& it) {
  const float invW = 1.0f / it.w;
  const float u = it.s * invW, v = it.t * invW;
  if constexpr (T == TexKind::Point) {
    return samplePoint(p, p.levels[0], u, v);
  } else if constexpr (T == TexKind::Bilinear) {
    return sampleBilinear(p, p.levels[0], u, v);
  } else {
    // d(S/W) = (dS - u dW) / W.
    return sampleByLod(p, u, v, (it.ds - u * it.dw) * invW, (it.dt - v * it.dw) * invW,
                       (it.dsdy - u * it.dwdy) * invW, (it.dtdy - v * it.dwdy) * invW);
  }
}

inline uint32_t fetchAny(const Pipeline& p, const TexIter& it) {
  switch (p.tex) {
    case TexKind::Point: return fetch<TexKind::Point>(p, it);
    case TexKind::Bilinear: return fetch<TexKind::Bilinear>(p, it);
    case TexKind::Lod: return fetch<TexKind::Lod>(p, it);
    default: return p.texConstant;
  }
}

template <DepthKind D, ColorKind C, TexKind T>
void span(const Pipeline& p, const Triangle& tri, int y, int x0, int x1, uint16_t* color,
          uint16_t* aux) {
  constexpr bool kIterRgb = C == ColorKind::Gouraud || C == ColorKind::Modulate || C == ColorKind::Generic;
  constexpr bool kTexture = C == ColorKind::Decal || C == ColorKind::Modulate || C == ColorKind::Generic;
  const int n = x1 - x0;
  uint16_t* cp = color + y * kWidth + x0;
  uint16_t* ap = aux + y * kWidth + x0;

  uint32_t r = 0, g = 0, b = 0, a = 0, dr = 0, dg = 0, db = 0, da = 0;
  if (kIterRgb && (C != ColorKind::Generic || p.needRgb)) {
    r = fixedStart(tri.r.at(x0, y), kColorOne, kColorBias);
    g = fixedStart(tri.g.at(x0, y), kColorOne, kColorBias);
    b = fixedStart(tri.b.at(x0, y), kColorOne, kColorBias);
    dr = fixedStep(tri.r.gx, kColorOne);
    dg = fixedStep(tri.g.gx, kColorOne);
    db = fixedStep(tri.b.gx, kColorOne);
  }
  if (C == ColorKind::Generic && p.needAlpha) {
    a = fixedStart(tri.a.at(x0, y), kColorOne, kColorBias);
    da = fixedStep(tri.a.gx, kColorOne);
  }
  uint32_t z = 0, dz = 0;
  if (D == DepthKind::Z) {
    z = fixedStart(tri.z.at(x0, y), kDepthOne, kDepthBias);
    dz = fixedStep(tri.z.gx, kDepthOne);
  }
  float w = 0, dw = 0;
  if (D == DepthKind::W) {
    w = float(tri.w.at(x0, y));
    dw = float(tri.w.gx);
  }
  TexIter tex{};
  const bool sampling = kTexture && (C != ColorKind::Generic || p.texSampled);
  if (sampling) tex.start(tri, x0, y);

  const int depthFunction = p.depthFunction;
  const bool depthWrite = p.depthWrite, rgbWrite = p.rgbWrite;

  for (int k = 0; k < n; ++k) {
    bool pass = true;
    if constexpr (D == DepthKind::Z) {
      const uint32_t code = zDepthCode(z);
      pass = depthPasses(depthFunction, code, ap[k]);
      if (pass && depthWrite) ap[k] = uint16_t(code);
    } else if constexpr (D == DepthKind::W) {
      const uint32_t code = wDepthCode(w);
      pass = depthPasses(depthFunction, code, ap[k]);
      if (pass && depthWrite) ap[k] = uint16_t(code);
    }
    if (pass) {
      if constexpr (C == ColorKind::Flat) {
        if (rgbWrite) cp[k] = p.flatColor;
      } else if constexpr (C == ColorKind::Gouraud) {
        if (rgbWrite) cp[k] = to565(colorOf(r), colorOf(g), colorOf(b));
      } else if constexpr (C == ColorKind::Decal) {
        if (rgbWrite) cp[k] = argbTo565(fetch<T>(p, tex));
      } else if constexpr (C == ColorKind::Modulate) {
        if (rgbWrite) {
          const uint32_t t = fetch<T>(p, tex);
          cp[k] = to565(scaleBy(int((t >> 16) & 0xFF), colorOf(r)),
                        scaleBy(int((t >> 8) & 0xFF), colorOf(g)),
                        scaleBy(int(t & 0xFF), colorOf(b)));
        }
      } else {
        const Rgba iterated = {colorOf(r), colorOf(g), colorOf(b), colorOf(a)};
        const Rgba texel = unpack(sampling ? fetchAny(p, tex) : p.texConstant);
        if (rgbWrite) {
          const Rgba out = combine(p, iterated, texel);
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
    if constexpr (D == DepthKind::W) w += dw;
    if constexpr (kTexture) tex.step();
  }
}

template <DepthKind D, ColorKind C, TexKind T>
void walk(const Pipeline& p, Triangle& tri, uint16_t* color, uint16_t* aux) {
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
    if (xl < xr) span<D, C, T>(p, tri, y, int(xl), int(xr), color, aux);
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

RasterFn selectRasterFn(DepthKind depth, ColorKind color, TexKind tex) {
  switch (depth) {
    case DepthKind::Z: return selectForDepth<DepthKind::Z>(color, tex);
    case DepthKind::W: return selectForDepth<DepthKind::W>(color, tex);
    default: return selectForDepth<DepthKind::None>(color, tex);
  }
}

}  // namespace glide_raster
