// Calls every Glide entry point once, so that the linker must import each of
// them; the build checks which names it imported. Never run.
#include "glide2x.h"

int main(int argc, char**) {
  if (argc < 100) return 0;
  GrHwConfiguration config;
  GrVertex v = {};
  Gu3dfInfo info;
  grGlideInit();
  grSstQueryHardware(&config);
  grSstSelect(0);
  grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
               GR_ORIGIN_UPPER_LEFT, 2, 1);
  grBufferClear(0, 0, 0);
  grBufferSwap(0);
  grColorCombine(0, 0, 0, 0, 0);
  grColorMask(1, 0);
  grCullMode(0);
  grDepthBufferMode(0);
  grDepthBufferFunction(0);
  grDepthMask(0);
  grDrawTriangle(&v, &v, &v);
  grDrawPolygonVertexList(3, &v);
  grTexCombineFunction(0, 0);
  guColorCombineFunction(0);
  guDrawTriangleWithClip(&v, &v, &v);
  gu3dfGetInfo("x", &info);
  gu3dfLoad("x", &info);
  GrMipMapId_t id = guTexAllocateMemory(0, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0);
  guTexDownloadMipMap(id, &v, nullptr);
  guTexSource(id);
  grLfbReadRegion(0, 0, 0, 1, 1, 2, &v);
  grGlideShutdown();
  return 1;
}
