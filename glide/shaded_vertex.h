// A Gouraud-shaded screen vertex at depth w, for programs that call the
// Glide API: both depth values are filled, so Z and W buffering both work.
#pragma once

#include "glide2x.h"

inline GrVertex shadedVertex(float x, float y, float w, float r, float g, float b) {
  GrVertex v = {};
  v.x = x;
  v.y = y;
  v.r = r;
  v.g = g;
  v.b = b;
  v.a = 255;
  v.oow = 1.0f / w;
  v.ooz = 65535.0f / w;
  return v;
}
