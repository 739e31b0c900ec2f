// gridbox: three modules on one Glide start-up. "Vivuve Vade Duv" draws a
// textured room seen from inside with a cube tumbling in it whose depth the
// bass stretches; "Oscilliscope" hangs the two waveforms on the room's back
// wall; "VU Meter" draws two level bars in its small desktop window. The
// arithmetic is in box.h, the texture files' contents in textures.h.
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "box.h"
#include "glide2x.h"
#include "textures.h"
#include "three_df.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kClassName[] = "ZorbVis";
const char kCaption[] = "blah";

enum { kScopeModule, kBoxModule, kVuModule, kModules };

int configure(VisModule* module);
int init(VisModule* module);
int render(VisModule* module);
int quit(VisModule* module);

VisModule gModules[kModules] = {
    {"Oscilliscope", NULL, NULL, 0, 0, 25, 25, 0, 2, {}, {}, configure, init, render, quit, 0},
    {"Vivuve Vade Duv", NULL, NULL, 0, 0, 25, 25, 2, 0, {}, {}, configure, init, render, quit, 0},
    {"VU Meter", NULL, NULL, 0, 0, 25, 25, 0, 2, {}, {}, configure, init, render, quit, 0},
};

VisModule* moduleAt(int32_t index) {
  return index >= 0 && index < kModules ? &gModules[index] : NULL;
}

VisHeader gHeader = {TUNAVO_VIS_VERSION, "zorbat's Vivuve Vade Duv", moduleAt};

// Kept while the library stays loaded: gridbox has no settings file.
int gX = 50, gY = 50;

// One run's objects, created by init and released by releaseRun in reverse.
HWND gWindow;
HDC gSurface;
HBITMAP gSurfaceBitmap, gPreviousBitmap;
bool gGlideOpen;        // from grGlideInit until grGlideShutdown
bool gReleasing;        // our own DestroyWindow: not the user asking to stop
GrMipMapId_t gTextures[kBoxTextures];

// Drawing state; the room is laid out once per init.
DegreeTables gTables;
GrVertex gRoom[kRoomQuads][4];
GrVertex gFace[4];
GrVertex gScopeBars[2][kScopeColumns][4];
float gBassLevel;
int gSpinAngle;

int moduleIndex(const VisModule* module) { return (int)(module - gModules); }

SIZE windowSize(const VisModule* module) {
  if (moduleIndex(module) == kVuModule) return SIZE{256, 32};
  return SIZE{288, 256};
}

// ---------------------------------------------------------------- Glide

void shutGlide() {
  if (!gGlideOpen) return;
  grGlideShutdown();
  gGlideOpen = false;
  for (GrMipMapId_t& texture : gTextures) texture = GR_NULL_MIPMAP_HANDLE;
}

bool fail(const VisModule* module, const std::string& text) {
  MessageBoxA(module->parentWindow, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
  return false;
}

// A board, opened 640 x 480 with the lower-left origin. Without one the
// module cannot show anything, so init says so and fails.
bool openGlide(const VisModule* module, GrHwConfiguration* hardware) {
  grGlideInit();
  gGlideOpen = true;
  if (!grSstQueryHardware(hardware) || hardware->num_sst < 1) {
    printf("ERROR: no Voodoo Graphics!\n");
    fflush(stdout);
    return fail(module, "ERROR: no Voodoo Graphics!");
  }
  grSstSelect(0);
  if (!grSstWinOpen(0,                        // no window: the active one
                    GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA,
                    GR_ORIGIN_LOWER_LEFT,
                    2,                        // colour buffers
                    1)) {                     // aux buffer
    return fail(module, "The Voodoo Graphics board cannot open its 640 x 480 screen.");
  }
  grColorMask(1, 1);
  grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                 GR_COMBINE_OTHER_CONSTANT, 0);
  grDepthBufferMode(GR_DEPTHBUFFER_ZBUFFER);
  // The picture comes from the drawing order (room, then cube) and culling.
  // Glide's defaults (LESS, no depth writes) against a buffer that holds
  // whatever the clear left would reject it all, so the test always passes
  // and writes nothing.
  grDepthBufferFunction(GR_CMP_ALWAYS);
  grDepthMask(0);
  return true;
}

// The whole file, when it exists and is no larger than any valid .3df file.
bool readWholeFile(const char* name, std::vector<uint8_t>* bytes) {
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= (LONGLONG)k3dfMaxFileBytes;
  if (ok) {
    bytes->resize((size_t)size.QuadPart);
    DWORD got = 0;
    ok = bytes->empty() ||
         (ReadFile(file, bytes->data(), (DWORD)bytes->size(), &got, NULL) && got == bytes->size());
  }
  CloseHandle(file);
  return ok;
}

std::string fileProblem(const char* name, const std::string& reason) {
  return std::string("Cannot load the texture file \"") + name + "\": " + reason + ".";
}

// Every file is checked by our own reader before Glide's loader sees it, so
// a missing, short or lying file is refused here with its reason, on any
// glide2x.dll. The memory the four need is held against the board's.
bool checkTextureFiles(const VisModule* module, const GrHwConfiguration& hardware,
                       Gu3dfInfo infos[kBoxTextures]) {
  uint32_t sizes[kBoxTextures];
  std::vector<uint8_t> bytes;
  for (int k = 0; k < kBoxTextures; ++k) {
    const char* name = kBoxTextureFiles[k];
    if (!readWholeFile(name, &bytes)) {
      return fail(module, fileProblem(name, "it is missing from the current folder, unreadable "
                                            "or too large"));
    }
    std::string reason;
    if (!read3dfHeader(bytes.data(), bytes.size(), &infos[k], NULL, &reason)) {
      return fail(module, fileProblem(name, reason));
    }
    sizes[k] = infos[k].mem_required;
  }
  int tmuRamMb = hardware.SSTs[0].sstBoard.VoodooConfig.tmuConfig[0].tmuRam;
  if (!boxTexturesFit(sizes, tmuRamMb)) {
    char text[200];
    snprintf(text, sizeof text,
             "The four texture files need %u KB of texture memory; the board has %d KB.",
             (unsigned)(boxTextureBytes(sizes) >> 10), tmuRamMb * 1024);
    return fail(module, text);
  }
  return true;
}

bool sameHeader(const Gu3dfHeader& a, const Gu3dfHeader& b) {
  return a.width == b.width && a.height == b.height && a.small_lod == b.small_lod &&
         a.large_lod == b.large_lod && a.aspect_ratio == b.aspect_ratio && a.format == b.format;
}

bool loadTexture(const VisModule* module, int k, const Gu3dfInfo& checked) {
  const char* name = kBoxTextureFiles[k];
  Gu3dfInfo info;
  ZeroMemory(&info, sizeof info);
  // A file that changed since the check is refused rather than trusted.
  if (!gu3dfGetInfo(name, &info) || !sameHeader(info.header, checked.header) ||
      info.mem_required != checked.mem_required) {
    return fail(module, fileProblem(name, "Glide reads it differently"));
  }
  std::vector<uint8_t> texels(info.mem_required);
  info.data = texels.data();
  if (!gu3dfLoad(name, &info)) return fail(module, fileProblem(name, "Glide could not load it"));
  gTextures[k] = guTexAllocateMemory(GR_TMU0, GR_MIPMAPLEVELMASK_BOTH, info.header.width,
                                     info.header.height, info.header.format,
                                     GR_MIPMAP_NEAREST_DITHER, info.header.small_lod,
                                     info.header.large_lod, info.header.aspect_ratio,
                                     GR_TEXTURECLAMP_WRAP, GR_TEXTURECLAMP_WRAP,
                                     GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR,
                                     0.0f, 0);
  if (gTextures[k] == GR_NULL_MIPMAP_HANDLE) {
    return fail(module, fileProblem(name, "the board has no texture memory left for it"));
  }
  // The board keeps its own copy: our buffer goes when this returns.
  guTexDownloadMipMap(gTextures[k], info.data, &info.table.nccTable);
  return true;
}

bool loadTextures(const VisModule* module, const GrHwConfiguration& hardware) {
  Gu3dfInfo checked[kBoxTextures];
  ZeroMemory(checked, sizeof checked);
  if (!checkTextureFiles(module, hardware, checked)) return false;
  for (int k = 0; k < kBoxTextures; ++k) {
    if (!loadTexture(module, k, checked[k])) return false;
  }
  grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
  guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
  grCullMode(GR_CULL_POSITIVE);
  return true;
}

// ---------------------------------------------------------------- frames

void drawRoom() {
  guTexSource(gTextures[kTexWalls]);
  grDrawPolygonVertexList(4, gRoom[kRoomLeftWall]);
  grDrawPolygonVertexList(4, gRoom[kRoomBackWall]);
  grDrawPolygonVertexList(4, gRoom[kRoomRightWall]);
  guTexSource(gTextures[kTexBottom]);
  grDrawPolygonVertexList(4, gRoom[kRoomBottomBand]);
  guTexSource(gTextures[kTexTop]);
  grDrawPolygonVertexList(4, gRoom[kRoomTopBand]);
}

void renderBassBox(const VisModule* module) {
  grBufferClear(0, 255, 0);
  gBassLevel = boxBassLevel(module->spectrumData, module->channelCount);
  gSpinAngle = boxAdvanceSpin(gSpinAngle);
  drawRoom();
  for (int face = 0; face < 6; ++face) {
    boxTurnFace(kBoxCubeFaces[face], gSpinAngle, gBassLevel, gTables, gFace);
    guTexSource(gTextures[kTexCube]);
    // Clipped: a loud bass projects corners thousands of pixels off the
    // screen, past where the board's 12.4 fixed-point coordinates wrap.
    for (const int* t : kBoxFaceTriangles) guDrawTriangleWithClip(&gFace[t[0]], &gFace[t[1]], &gFace[t[2]]);
  }
  grBufferSwap(1);
}

void renderScope(const VisModule* module) {
  grBufferClear(0, 255, 0);
  drawRoom();
  boxScopeBars(module->waveformData, gScopeBars);
  guTexSource(gTextures[kTexCube]);
  for (auto& channel : gScopeBars) {
    for (auto& bar : channel) {
      if (bar[0].y != bar[3].y) grDrawPolygonVertexList(4, bar);
    }
  }
  grBufferSwap(1);
}

void drawVuRect(const VuRect& r) { Rectangle(gSurface, r.left, r.top, r.right, r.bottom); }

void renderVu(const VisModule* module) {
  drawVuRect(kVuFrame);
  for (int channel = 0; channel < 2; ++channel) {
    int width = boxVuWidth(module->waveformData[channel]);
    if (width > 0) drawVuRect(boxVuBar(channel, width));
  }
  if (!gWindow) return;
  HDC dc = GetDC(gWindow);
  BitBlt(dc, 0, 0, kVuFrame.right, kVuFrame.bottom, gSurface, 0, 0, SRCCOPY);
  ReleaseDC(gWindow, dc);
}

// ---------------------------------------------------------------- window

void onPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  if (gSurface) BitBlt(dc, 0, 0, client.right, client.bottom, gSurface, 0, 0, SRCCOPY);
  EndPaint(window, &paint);
}

void onMove(HWND window) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return;
  gX = frame.left;
  gY = frame.top;
}

void onDestroy() {
  gWindow = NULL;
  if (!gReleasing) PostQuitMessage(0);
}

// Any key or a left click ends the run: Glide goes at once, the rest at quit.
void onStopRequest() {
  PostQuitMessage(0);
  shutGlide();
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_ERASEBKGND:
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    case WM_MOVE:
      onMove(window);
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
      onStopRequest();
      return 0;
    case WM_KEYUP:
      visForwardKey(window, message, wParam, lParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---------------------------------------------------------------- lifecycle

void createSurface(SIZE size) {
  HDC screen = GetDC(gWindow);
  gSurface = CreateCompatibleDC(screen);
  gSurfaceBitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  ReleaseDC(gWindow, screen);
  gPreviousBitmap = (HBITMAP)SelectObject(gSurface, gSurfaceBitmap);
  PatBlt(gSurface, 0, 0, size.cx, size.cy, BLACKNESS);
}

// Everything init made, in reverse; safe at any point of a failed init.
void releaseRun(const VisModule* module) {
  shutGlide();
  if (gSurface) {
    SelectObject(gSurface, gPreviousBitmap);
    DeleteDC(gSurface);
  }
  if (gSurfaceBitmap) DeleteObject(gSurfaceBitmap);
  gSurface = NULL;
  gSurfaceBitmap = gPreviousBitmap = NULL;
  if (gWindow) DestroyWindow(gWindow);
  gWindow = NULL;
  UnregisterClassA(kClassName, module->dllInstance);
}

int failInit(const VisModule* module) {
  gReleasing = true;   // the window goes without asking Tunavo to stop
  releaseRun(module);
  gReleasing = false;
  return 1;
}

int configure(VisModule* module) {
  return MessageBoxA(module->parentWindow,
                     "zorbat's Vivuve Vade Duv, by the Tunavo plug-in pack authors, 1997.\n\n"
                     "This is only a demonstration module: it is not meant to be enjoyable.",
                     "Configuration", MB_OK);
}

int init(VisModule* module) {
  if (!visRegisterClass(module, kClassName, windowProcedure, kCaption)) return 1;
  SIZE size = windowSize(module);
  gWindow = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW, kClassName, module->description,
                            WS_VISIBLE | WS_SYSMENU, gX, gY, size.cx, size.cy,
                            module->parentWindow, NULL, module->dllInstance, NULL);
  if (!gWindow) {
    visReportCreateFailure(module, kCaption);
    return failInit(module);
  }
  visAttachModule(gWindow, module);
  createSurface(size);

  boxBuildDegreeTables(&gTables);

  GrHwConfiguration hardware;
  ZeroMemory(&hardware, sizeof hardware);
  if (!openGlide(module, &hardware)) return failInit(module);
  if (!loadTextures(module, hardware)) return failInit(module);

  boxBuildRoom(gRoom);
  gBassLevel = 0.0f;
  gSpinAngle = 0;
  return 0;
}

int render(VisModule* module) {
  int index = moduleIndex(module);
  if (index == kVuModule) {
    if (gSurface) renderVu(module);
    return 0;
  }
  // After a key or click shut Glide down, frames draw nothing until quit.
  if (!gGlideOpen) return 0;
  if (index == kBoxModule) renderBassBox(module);
  if (index == kScopeModule) renderScope(module);
  return 0;
}

int quit(VisModule* module) {
  releaseRun(module);
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
