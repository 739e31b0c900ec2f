// The software Voodoo Graphics pixel pipeline behind our glide2x.dll: one
// 640x480 board with RGB565 front and back buffers and a 16-bit aux buffer
// (depth, or alpha while depth buffering is off). Platform-free; the DLL
// shell maps the Glide calls onto these methods and presents buffer(FRONT).
//
// Choices where the board leaves room:
// - Vertex x and y become signed 12.4 fixed point (round to nearest, ties to
//   even, reduced modulo 4096 pixels). A pixel is drawn when its centre
//   (+0.5) lies inside; a centre exactly on an edge belongs to the triangle
//   only if that edge is a top edge (horizontal, interior below) or a left
//   edge (interior to its right), so triangles sharing an edge cover every
//   pixel on it exactly once.
// - Culling uses the snapped coordinates as the caller passed them, before
//   the lower-left origin flips y; drawTriangleWithClip culls on the raw
//   ones, which cannot have wrapped.
// - Iterated colours are truncated to 8 bits, then to RGB565 by keeping the
//   top bits; the same for constants and texels. No dithering.
// - Z: the aux value is the truncated ooz (0..65535).
// - W: the aux value is a 4.12 floating code of oow with the mantissa
//   inverted: oow = 2^-(e+1) * (1.m...) gives 4096*e + (4095 - m), where m
//   is the 12 bits after the leading one. It grows with w = 1/oow: w <= 1
//   gives 0x0000, w >= 65536 gives 0xFFFF.
// - Combine: a factor f (0..255) scales as x * (f + f/128) / 256, so 255 is
//   exactly one. "Local alpha" and "other alpha" are the alphas of the
//   selected local and other sources; LOD fraction and the depth local are 0.
// - The alpha written to the aux buffer (alpha writes on, depth off) is the
//   iterated alpha, in the low byte.
// - Textures: s = sow / oow and t = tow / oow with the vertex's main oow,
//   exact at the ends of runs of up to 16 pixels along a row and stepped
//   linearly in 16.16 fixed point between them; runs shorten where oow
//   changes fast enough for that stepping to stray 1/8 of a pixel's
//   footprint. Min or mag filter and, with a mipmap mode other than
//   DISABLE, the level are chosen per run from the LOD at its first pixel:
//   log2(texels per pixel, the larger of the x and y footprints) + lodBias,
//   the log2 taken piecewise linearly; the level is the LOD rounded to
//   nearest, and a run with LOD <= 0 is magnified. Bilinear weights have
//   8 bits.
// - The clip window is in the caller's coordinates, like the vertices; with
//   the lower-left origin its rows are flipped with them.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "glide2x.h"
#include "sw_texture.h"

namespace glide_raster {
struct Pipeline;
struct DepthBounds;
}

// RGB565 pixels as 0x00RRGGBB, each channel widened by repeating its top
// bits (31 -> 255, 63 -> 255), as GDI shows a 565 bitmap.
void rgb565ToXrgb(const uint16_t* pixels, int count, uint32_t* out);

class SwRasterizer {
 public:
  static constexpr int kWidth = 640, kHeight = 480;

  // Allocates the three buffers (cleared to 0) once; drawing allocates nothing.
  SwRasterizer();
  ~SwRasterizer();
  SwRasterizer(const SwRasterizer&) = delete;
  SwRasterizer& operator=(const SwRasterizer&) = delete;

  // The state right after grSstWinOpen, with the upper-left origin and no
  // texture. Buffer contents are kept.
  void resetState();

  void setOrigin(int origin);              // GR_ORIGIN_*; lower left draws y at 480 - y
  void setCullMode(int mode);              // GR_CULL_*
  void setDepthBufferMode(int mode);       // GR_DEPTHBUFFER_*; the compare-to-bias modes act as Z / W
  void setDepthFunction(int function);     // GR_CMP_*: new value against the stored one
  void setDepthMask(bool enable);
  void setColorMask(bool rgb, bool alpha); // alpha writes count only while depth buffering is off
  void setColorCombine(int function, int factor, int local, int other, bool invert);
  // guColorCombineFunction: 0..0xD and 0x10; 3 and 7 (flat) colour the whole
  // triangle with its first vertex; 0xE and 0xF leave the combine unchanged.
  void setColorCombinePreset(int guFunction);
  // The TMU's output. With one TMU "other" is 0: ZERO, OTHER, MULTIPLY and
  // SUBTRACT give 0, ONE gives white, the rest give the texel.
  void setTextureCombine(int function);
  void setConstantColor(uint32_t argb);    // 0xAARRGGBB
  // Kept by pointer until replaced; null means none (texel 0). The record is
  // read at the first draw after any set* call, so call setTexture again
  // after changing it. Sizes other than powers of two wrap by modulo.
  void setTexture(const SwTexture* texture);
  // Pixels with minX <= x < maxX and minY <= y < maxY; limited to the screen.
  void setClipWindow(int minX, int minY, int maxX, int maxY);

  // Culled, scissored to the clip window, never clipped geometrically.
  void drawTriangle(const GrVertex& a, const GrVertex& b, const GrVertex& c);
  // drawTriangle when all three vertices lie in the clip window (raw x, y);
  // otherwise clipped against its right, bottom, left and top edges, every
  // attribute interpolated, new x and y snapped to 1/16, drawn as a fan.
  void drawTriangleWithClip(const GrVertex& a, const GrVertex& b, const GrVertex& c);
  // Triangles (0, i, i+1).
  void drawFan(int count, const GrVertex* vertices);

  // Fills the clip rectangle of the back buffer: colour with RGB writes on;
  // alpha into aux with alpha writes on and depth off; depth into aux with
  // depth buffering and the depth mask on.
  void clear(uint32_t argb, uint8_t alpha, uint16_t depth);
  void swap();  // front <-> back, no copy

  // GR_BUFFER_FRONTBUFFER, BACKBUFFER, or AUX/DEPTH/ALPHABUFFER (all the aux
  // buffer): 640x480 words, row 0 at the top. Null for any other value.
  const uint16_t* buffer(int which) const;
  // Copies raw 16-bit pixels, row 0 at the top, rows strideBytes apart.
  // False, with nothing written, for an unknown buffer, a region outside
  // 640x480, a stride shorter than a row or a null destination.
  bool readRegion(int buffer, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                  uint32_t strideBytes, void* dst) const;

 private:
  void updatePipeline();
  void updateClipRect();

  std::vector<uint16_t> storage_;
  uint16_t* front_;
  uint16_t* back_;
  uint16_t* aux_;

  int origin_;
  int cullMode_;
  int depthMode_;
  int depthFunction_;
  bool depthMask_;
  bool rgbMask_;
  bool alphaMask_;
  int ccFunction_, ccFactor_, ccLocal_, ccOther_;
  bool ccInvert_;
  bool flatShading_;
  int textureCombine_;
  uint32_t constant_;
  const SwTexture* texture_;
  int clipMinX_, clipMinY_, clipMaxX_, clipMaxY_;  // the caller's coordinates

  std::unique_ptr<glide_raster::Pipeline> pipeline_;  // derived from the above
  std::unique_ptr<glide_raster::DepthBounds> bounds_;  // of aux_
  bool dirty_;
};
