// Our glide2x.dll through the very calls a plug-in makes (fill rate, small
// triangles, a block-spectrum frame), and beside it a software peer on the
// same machine in the same run: Mesa's llvmpipe through OpenGL 1.1, limited
// to one rasteriser thread, drawing the same Gouraud, depth-tested
// triangles into a 640 x 480 window. Absolute rates swing from machine to
// machine; the ratios do not. One figure per line, "name: value unit".
//
// LP_NUM_THREADS=1 must be in the Unix environment that Wine starts this
// program with (./run bench puts it there): llvmpipe reads it when the GL
// driver loads, and Wine gives a process's Unix side the environment it was
// started with, whatever the Windows side sets later. The peer prints the
// value it was started with. It runs in a child process, so that the GL
// driver and its threads are not there while our layer is measured.
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glide2x.h"
#include "shaded_vertex.h"

namespace {

const char kPeerFlag[] = "--gl-peer";
const int kWidth = 640, kHeight = 480;
const int kFillFrames = 30, kFillLayers = 8;
const int kSmallTriangles = 300000, kDistinctSmall = 4096;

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

double processCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

// The same scenes for both renderers: a layer's depth w, the small
// triangles' corners and depths.
float layerDepth(int layer) { return 100.0f - layer * 10.0f; }

struct SmallTriangle {
  float x, y, w;
};
SmallTriangle smallTriangle(int i) {
  return {float((i * 37) % 630), float((i * 91) % 470), 1.0f + (i % 97)};
}
const float kSmallColours[3][3] = {{255, 128, 0}, {0, 128, 255}, {128, 255, 128}};
const float kSmallCorners[3][2] = {{0, 0}, {6, 0}, {0, 6}};
const float kFillCorners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
const float kFillColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// ---- our glide2x.dll

void useGouraudWithWBuffer() {
  guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
  grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  grDepthBufferFunction(GR_CMP_LESS);
  grDepthMask(TRUE);
}

// Full-screen quads from far to near, so that every pixel passes and writes.
double glideFillMpixels() {
  double drawing = 0;
  for (int frame = 0; frame < kFillFrames; ++frame) {
    grBufferClear(0, 0, 0xFFFF);
    double start = now();
    for (int layer = 0; layer < kFillLayers; ++layer) {
      GrVertex v[4];
      for (int k = 0; k < 4; ++k)
        v[k] = shadedVertex(kFillCorners[k][0], kFillCorners[k][1], layerDepth(layer), kFillColours[k][0],
                            kFillColours[k][1], kFillColours[k][2]);
      grDrawTriangle(&v[0], &v[1], &v[2]);
      grDrawTriangle(&v[0], &v[2], &v[3]);
    }
    drawing += now() - start;
  }
  return double(kFillFrames) * kFillLayers * kWidth * kHeight / drawing / 1e6;
}

// Right triangles with 6-pixel legs (18 pixels each) all over the screen.
double glideSmallTrianglesPerSecond() {
  std::vector<GrVertex> vertices;
  vertices.reserve(3 * kDistinctSmall);
  for (int i = 0; i < kDistinctSmall; ++i) {
    const SmallTriangle t = smallTriangle(i);
    for (int k = 0; k < 3; ++k)
      vertices.push_back(shadedVertex(t.x + kSmallCorners[k][0], t.y + kSmallCorners[k][1], t.w,
                                      kSmallColours[k][0], kSmallColours[k][1], kSmallColours[k][2]));
  }
  grBufferClear(0, 0, 0xFFFF);
  double start = now();
  for (int i = 0; i < kSmallTriangles; ++i) {
    const GrVertex* v = &vertices[3 * (i % kDistinctSmall)];
    grDrawTriangle(v, v + 1, v + 2);
  }
  return kSmallTriangles / (now() - start);
}

// A field of 40 x 25 blocks, two triangles each, depth-tested, with the clear
// and the swap that shows it: what one frame of a block spectrum costs.
double glideBlockFrameFps(int* triangles) {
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

// ---- the OpenGL peer

struct GlVertex {
  float x, y, z;
  uint8_t r, g, b, a;
};

// Depth from w as the board's W-buffer orders it: nearer is smaller.
GlVertex glVertexOf(float x, float y, float w, const float colour[3]) {
  return {x, y, w / 128.0f, uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), 255};
}

void drawArray(const std::vector<GlVertex>& v, int first, int count) {
  glVertexPointer(3, GL_FLOAT, sizeof(GlVertex), &v[0].x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), &v[0].r);
  glDrawArrays(GL_TRIANGLES, first, count);
}

double glFillMpixels(HDC dc) {
  std::vector<GlVertex> v;
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int layer = 0; layer < kFillLayers; ++layer)
    for (int k : order)
      v.push_back(glVertexOf(kFillCorners[k][0], kFillCorners[k][1], layerDepth(layer), kFillColours[k]));
  double drawing = 0;
  for (int frame = 0; frame < kFillFrames; ++frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    double start = now();
    drawArray(v, 0, int(v.size()));
    glFinish();
    drawing += now() - start;
    SwapBuffers(dc);
  }
  return double(kFillFrames) * kFillLayers * kWidth * kHeight / drawing / 1e6;
}

double glSmallTrianglesPerSecond() {
  std::vector<GlVertex> v;
  for (int i = 0; i < kDistinctSmall; ++i) {
    const SmallTriangle t = smallTriangle(i);
    for (int k = 0; k < 3; ++k)
      v.push_back(glVertexOf(t.x + kSmallCorners[k][0], t.y + kSmallCorners[k][1], t.w, kSmallColours[k]));
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  double start = now();
  for (int drawn = 0; drawn < kSmallTriangles; drawn += kDistinctSmall) {
    const int count = kSmallTriangles - drawn < kDistinctSmall ? kSmallTriangles - drawn : kDistinctSmall;
    drawArray(v, 0, 3 * count);
  }
  glFinish();
  return kSmallTriangles / (now() - start);
}

LRESULT CALLBACK peerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The child: opens a 640 x 480 window with a double-buffered, depth-buffered
// context, measures, prints its figures and returns 0; 1 when it cannot.
int runGlPeer() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = peerProcedure;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = "GlideBenchPeer";
  RegisterClassA(&windowClass);
  RECT frame = {0, 0, kWidth, kHeight};
  AdjustWindowRect(&frame, WS_OVERLAPPED | WS_CAPTION, FALSE);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "llvmpipe peer", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                0, 0, frame.right - frame.left, frame.bottom - frame.top, NULL, NULL,
                                windowClass.hInstance, NULL);
  HDC dc = window ? GetDC(window) : NULL;
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 24;
  format.cDepthBits = 24;
  int index = dc ? ChoosePixelFormat(dc, &format) : 0;
  HGLRC context = index && SetPixelFormat(dc, index, &format) ? wglCreateContext(dc) : NULL;
  if (!context || !wglMakeCurrent(dc, context)) {
    fprintf(stderr, "glide_bench: no OpenGL context for the peer\n");
    if (context) wglDeleteContext(context);
    if (window) DestroyWindow(window);
    return 1;
  }
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, 0, -1);  // z from 0 (near) to 1 (far)
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_DITHER);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);

  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const double cpuStart = processCpuSeconds(), wallStart = now();
  const double fill = glFillMpixels(dc);
  const double small = glSmallTrianglesPerSecond();
  const double cpuShare = (processCpuSeconds() - cpuStart) / (now() - wallStart);
  char environment[16] = "";
  GetEnvironmentVariableA("LP_NUM_THREADS", environment, sizeof environment);

  printf("peer renderer: %s\n", renderer ? renderer : "unknown");
  printf("peer LP_NUM_THREADS: %s\n", environment[0] ? environment : "unset");
  printf("peer cpu while drawing: %.2f cores\n", cpuShare);
  printf("peer fill, Gouraud + depth: %.1f Mpixel/s\n", fill);
  printf("peer small triangles, 18 pixels: %.0f triangles/s\n", small);

  wglMakeCurrent(NULL, NULL);
  wglDeleteContext(context);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
  return 0;
}

// Runs this program again as the peer and reads its figures back from its
// output.
bool measurePeer(double* fill, double* small) {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof path);
  std::string command = std::string("\"") + path + "\" " + kPeerFlag;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  const bool started = CreateProcessA(NULL, line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
  CloseHandle(writeEnd);
  std::string output;
  if (started) {
    char chunk[512];
    DWORD got;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, NULL) && got > 0) output.append(chunk, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  fputs(output.c_str(), stdout);
  const char* f = strstr(output.c_str(), "peer fill, Gouraud + depth: ");
  const char* s = strstr(output.c_str(), "peer small triangles, 18 pixels: ");
  return f && s && sscanf(strchr(f, ':') + 1, "%lf", fill) == 1 && sscanf(strchr(s, ':') + 1, "%lf", small) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], kPeerFlag) == 0) return runGlPeer();

  grGlideInit();
  if (!grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                    GR_ORIGIN_UPPER_LEFT, 2, 1)) {
    fprintf(stderr, "glide_bench: grSstWinOpen failed\n");
    return 1;
  }
  useGouraudWithWBuffer();
  const double fill = glideFillMpixels();
  const double small = glideSmallTrianglesPerSecond();
  int triangles = 0;
  const double fps = glideBlockFrameFps(&triangles);
  grGlideShutdown();

  printf("glide2x fill, Gouraud + depth: %.1f Mpixel/s\n", fill);
  printf("glide2x small triangles, 18 pixels: %.0f triangles/s\n", small);
  printf("glide2x %d-triangle block frame: %.0f fps\n", triangles, fps);
  // The board this replaces, for scale: its published rates.
  printf("Voodoo Graphics fill: 50 Mpixel/s\n");
  printf("Voodoo Graphics small triangles: 1000000 triangles/s\n");
  printf("glide2x against Voodoo Graphics: fill %.1f x, small triangles %.1f x\n", fill / 50.0,
         small / 1e6);
  double peerFill = 0, peerSmall = 0;
  if (measurePeer(&peerFill, &peerSmall) && peerFill > 0 && peerSmall > 0) {
    printf("fill ratio, glide2x / peer: %.2f x\n", fill / peerFill);
    printf("small triangles ratio, glide2x / peer: %.2f x\n", small / peerSmall);
  } else {
    printf("peer: not measured (no OpenGL peer figures)\n");
  }
  fflush(stdout);
  return 0;
}
