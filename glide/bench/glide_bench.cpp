// Our glide2x.dll against the board it replaces, through the very calls a
// plug-in makes: fill rate, small-triangle rate and a block-spectrum frame.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "glide2x.h"
#include "shaded_vertex.h"

namespace {

double now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / frequency.QuadPart;
}

void useGouraudWithWBuffer() {
  guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
  grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  grDepthBufferFunction(GR_CMP_LESS);
  grDepthMask(TRUE);
}

// Full-screen quads from far to near, so that every pixel passes and writes.
double fillRateMpixels() {
  const int kFrames = 30, kLayers = 8;
  double drawing = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    grBufferClear(0, 0, 0xFFFF);
    double start = now();
    for (int layer = 0; layer < kLayers; ++layer) {
      float w = 100.0f - layer * 10.0f;
      GrVertex a = shadedVertex(0, 0, w, 255, 0, 0), b = shadedVertex(640, 0, w, 0, 255, 0),
               c = shadedVertex(640, 480, w, 0, 0, 255), d = shadedVertex(0, 480, w, 255, 255, 255);
      grDrawTriangle(&a, &b, &c);
      grDrawTriangle(&a, &c, &d);
    }
    drawing += now() - start;
  }
  return double(kFrames) * kLayers * 640 * 480 / drawing / 1e6;
}

// Right triangles with 6-pixel legs (18 pixels each) all over the screen.
double smallTrianglesPerSecond() {
  const int kTriangles = 300000;
  std::vector<GrVertex> vertices;
  vertices.reserve(3 * 4096);
  for (int i = 0; i < 4096; ++i) {
    float x = float((i * 37) % 630), y = float((i * 91) % 470), w = 1.0f + (i % 97);
    vertices.push_back(shadedVertex(x, y, w, 255, 128, 0));
    vertices.push_back(shadedVertex(x + 6, y, w, 0, 128, 255));
    vertices.push_back(shadedVertex(x, y + 6, w, 128, 255, 128));
  }
  grBufferClear(0, 0, 0xFFFF);
  double start = now();
  for (int i = 0; i < kTriangles; ++i) {
    const GrVertex* v = &vertices[3 * (i % 4096)];
    grDrawTriangle(v, v + 1, v + 2);
  }
  return kTriangles / (now() - start);
}

// A field of 40 x 25 blocks, two triangles each, depth-tested, with the clear
// and the swap that shows it: what one frame of a block spectrum costs.
double blockFrameFps(int* triangles) {
  const int kFrames = 120, kColumns = 40, kRows = 25;
  std::vector<GrVertex> quads;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      float x = 8.0f + column * 15.6f, y = 20.0f + row * 17.6f;
      float w = 2.0f + row + (column % 7);
      float level = float((row * 13 + column * 7) % 255);
      quads.push_back(shadedVertex(x, y, w, level, 255 - level, 80));
      quads.push_back(shadedVertex(x + 14, y + 2, w, level, 200, 40));
      quads.push_back(shadedVertex(x + 14, y + 16, w + 1, 30, level, 255));
      quads.push_back(shadedVertex(x, y + 14, w + 1, 60, 90, level));
    }
  }
  *triangles = kColumns * kRows * 2;
  double start = now();
  for (int frame = 0; frame < kFrames; ++frame) {
    grBufferClear(0x00101020, 0, 0xFFFF);
    for (size_t q = 0; q < quads.size(); q += 4) {
      grDrawTriangle(&quads[q], &quads[q + 1], &quads[q + 2]);
      grDrawTriangle(&quads[q], &quads[q + 2], &quads[q + 3]);
    }
    grBufferSwap(1);
  }
  return kFrames / (now() - start);
}

}  // namespace

int main() {
  grGlideInit();
  if (!grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                    GR_ORIGIN_UPPER_LEFT, 2, 1)) {
    fprintf(stderr, "glide_bench: grSstWinOpen failed\n");
    return 1;
  }
  useGouraudWithWBuffer();
  double fill = fillRateMpixels();
  double small = smallTrianglesPerSecond();
  int triangles = 0;
  double fps = blockFrameFps(&triangles);
  grGlideShutdown();

  printf("glide2x.dll (software, one core)   ours            Voodoo Graphics   goal\n");
  printf("fill, Gouraud + W-buffer           %6.1f Mpixel/s  50 Mpixel/s       >= 100\n", fill);
  printf("small triangles (18 pixels)        %6.2f M/s       about 1 M/s       >= 2\n",
         small / 1e6);
  printf("%d-triangle 640x480 frame        %6.0f fps       -                 \n", triangles, fps);
  return 0;
}
