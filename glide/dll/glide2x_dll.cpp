// glide2x.dll: the Glide 2.x calls over our software rasteriser. The board's
// monitor is a 640 x 480 window of our own; grBufferSwap shows the new front
// buffer there through GDI. Everything a session creates is made by
// grGlideInit / grSstWinOpen and released by grGlideShutdown.
#include <windows.h>

#include <string>
#include <vector>

#include "glide2x.h"
#include "rasterizer.h"
#include "texture_memory.h"
#include "three_df.h"

namespace {

const char kScreenClass[] = "Glide2xScreen";
const int kWidth = SwRasterizer::kWidth, kHeight = SwRasterizer::kHeight;

HINSTANCE gInstance;

// How a frame goes to GDI: a 32-bit top-down DIB. Wine hands 32-bit pixels
// to a true-colour X screen as they are, where 16-bit ones are converted
// pixel by pixel on its side; ours converts them faster.
struct PresentFormat {
  BITMAPINFOHEADER header;
  PresentFormat() : header() {
    header.biSize = sizeof header;
    header.biWidth = SwRasterizer::kWidth;
    header.biHeight = -SwRasterizer::kHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
  }
};

// One board, current from grGlideInit until grGlideShutdown.
struct Board {
  SwRasterizer raster;
  TextureMemory textures;
  GrMipMapId_t source = GR_NULL_MIPMAP_HANDLE;
  int colorFormat = GR_COLORFORMAT_ARGB;
  HWND screen = NULL;       // our stand-in for the board's monitor
  HWND application = NULL;  // the window the program named, for its keys
  PresentFormat presentFormat;
  std::vector<uint32_t> presented = std::vector<uint32_t>(size_t(kWidth) * kHeight);
};
Board* gBoard;

// A GrColor_t in the window's colour format, as 0xAARRGGBB.
uint32_t toArgb(GrColor_t color, int format) {
  uint32_t b0 = color & 0xFF, b1 = (color >> 8) & 0xFF, b2 = (color >> 16) & 0xFF,
           b3 = color >> 24;
  switch (format) {
    case GR_COLORFORMAT_ABGR: return (b3 << 24) | (b0 << 16) | (b1 << 8) | b2;
    case GR_COLORFORMAT_RGBA: return (b0 << 24) | (b3 << 16) | (b2 << 8) | b1;
    case GR_COLORFORMAT_BGRA: return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
  }
  return color;
}

void present(HDC dc) {
  const uint16_t* front = gBoard->raster.buffer(GR_BUFFER_FRONTBUFFER);
  rgb565ToXrgb(front, kWidth * kHeight, gBoard->presented.data());
  SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, gBoard->presented.data(),
                    reinterpret_cast<const BITMAPINFO*>(&gBoard->presentFormat), DIB_RGB_COLORS);
}

void onPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (gBoard) present(dc);
  EndPaint(window, &paint);
}

void forwardKey(UINT message, WPARAM wParam, LPARAM lParam) {
  if (gBoard && gBoard->application) PostMessageA(gBoard->application, message, wParam, lParam);
}

LRESULT CALLBACK screenProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // The program's own window would have the keys on a real board.
      forwardKey(message, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // The monitor cannot be closed; the program ends the session.
      return 0;
    case WM_MOUSEACTIVATE:
      // A click on the monitor leaves the focus where it is.
      return MA_NOACTIVATE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool openScreen() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = screenProcedure;
  windowClass.hInstance = gInstance;
  windowClass.lpszClassName = kScreenClass;
  windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
  if (!RegisterClassA(&windowClass)) return false;
  RECT frame = {0, 0, kWidth, kHeight};
  DWORD style = WS_OVERLAPPED | WS_CAPTION;  // no close box: see WM_CLOSE
  AdjustWindowRect(&frame, style, FALSE);
  // A board's monitor output never takes the focus from the program's window,
  // and programs end their run when that window loses it: so neither may ours,
  // neither when it appears nor when it is clicked.
  HWND screen = CreateWindowExA(WS_EX_NOACTIVATE, kScreenClass, "Glide 640x480", style, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, NULL, NULL,
                                gInstance, NULL);
  if (!screen) {
    UnregisterClassA(kScreenClass, gInstance);
    return false;
  }
  gBoard->screen = screen;
  SetWindowPos(screen, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return true;
}

void closeScreen(Board* board) {
  if (!board->screen) return;
  DestroyWindow(board->screen);
  board->screen = NULL;
  UnregisterClassA(kScreenClass, gInstance);
}

// Calls that reach USER (window creation, destruction, drawing) can run the
// program's window procedure inside them, and programs shut Glide down from
// there (on a lost focus, a click, a destroyed window). Such a shutdown is
// held until the outermost call returns, so no call goes on with a freed
// board. Calls that only draw into the buffers run no messages.
int gDepth;
bool gShutdownPending;

void shutdownNow() {
  Board* board = gBoard;
  if (!board) return;
  gBoard = nullptr;  // anything running inside the teardown finds no board
  closeScreen(board);
  delete board;
}

struct GlideEntry {
  GlideEntry() { ++gDepth; }
  ~GlideEntry() {
    if (--gDepth == 0 && gShutdownPending) {
      gShutdownPending = false;
      GlideEntry teardown;  // a shutdown asked for during this one is one shutdown
      shutdownNow();
      gShutdownPending = false;
    }
  }
  GlideEntry(const GlideEntry&) = delete;
  GlideEntry& operator=(const GlideEntry&) = delete;
};

// The file, if it exists and is no larger than any valid texture file.
bool readTextureFile(const char* path, std::vector<uint8_t>* bytes) {
  if (!path) return false;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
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

}  // namespace

extern "C" {

void GLIDE_CALL grGlideInit(void) {
  if (!gBoard) gBoard = new Board;
}

FxBool GLIDE_CALL grSstQueryHardware(GrHwConfiguration* config) {
  if (!config) return FALSE;
  ZeroMemory(config, sizeof *config);
  // One Voodoo Graphics board with 2 MB of frame buffer and one 2 MB TMU.
  config->num_sst = 1;
  config->SSTs[0].type = GR_SSTTYPE_VOODOO;
  GrVoodooConfig& voodoo = config->SSTs[0].sstBoard.VoodooConfig;
  voodoo.fbRam = 2;
  voodoo.fbiRev = 2;
  voodoo.nTexelfx = 1;
  voodoo.sliDetect = FALSE;
  voodoo.tmuConfig[0].tmuRev = 1;
  voodoo.tmuConfig[0].tmuRam = 2;
  return TRUE;
}

void GLIDE_CALL grSstSelect(int) {}

FxBool GLIDE_CALL grSstWinOpen(FxU32 window, GrScreenResolution_t resolution, GrScreenRefresh_t,
                               GrColorFormat_t format, GrOriginLocation_t origin,
                               int colorBuffers, int) {
  GlideEntry entry;
  if (!gBoard || gShutdownPending || resolution != GR_RESOLUTION_640x480 || colorBuffers >= 3 ||
      format < GR_COLORFORMAT_ARGB || format > GR_COLORFORMAT_BGRA) {
    return FALSE;
  }
  if (!gBoard->screen && !openScreen()) return FALSE;
  // Shut down while the screen opened: the session ends when this call returns.
  if (gShutdownPending) return FALSE;
  // A window handle is 32 bits wide on every Windows, so FxU32 carries it.
  gBoard->application = (HWND)(uintptr_t)window;
  gBoard->colorFormat = format;
  gBoard->raster.resetState();
  gBoard->raster.setOrigin(origin);
  gBoard->textures.reset();
  gBoard->source = GR_NULL_MIPMAP_HANDLE;
  return TRUE;
}

void GLIDE_CALL grGlideShutdown(void) {
  if (gDepth > 0) {
    gShutdownPending = true;
    return;
  }
  GlideEntry entry;
  shutdownNow();
}

void GLIDE_CALL grBufferClear(GrColor_t color, GrAlpha_t alpha, FxU16 depth) {
  if (gBoard) gBoard->raster.clear(toArgb(color, gBoard->colorFormat), alpha, depth);
}

void GLIDE_CALL grBufferSwap(int) {
  GlideEntry entry;
  if (!gBoard || gShutdownPending) return;
  gBoard->raster.swap();
  if (!gBoard->screen) return;
  HDC dc = GetDC(gBoard->screen);
  present(dc);
  ReleaseDC(gBoard->screen, dc);
}

void GLIDE_CALL grColorCombine(GrCombineFunction_t function, GrCombineFactor_t factor,
                               GrCombineLocal_t local, GrCombineOther_t other, FxBool invert) {
  if (gBoard) gBoard->raster.setColorCombine(function, factor, local, other, invert != FALSE);
}

void GLIDE_CALL grColorMask(FxBool rgb, FxBool alpha) {
  if (gBoard) gBoard->raster.setColorMask(rgb != FALSE, alpha != FALSE);
}

void GLIDE_CALL grCullMode(GrCullMode_t mode) {
  if (gBoard) gBoard->raster.setCullMode(mode);
}

void GLIDE_CALL grDepthBufferMode(GrDepthBufferMode_t mode) {
  if (gBoard) gBoard->raster.setDepthBufferMode(mode);
}

void GLIDE_CALL grDepthBufferFunction(GrCmpFnc_t function) {
  if (gBoard) gBoard->raster.setDepthFunction(function);
}

void GLIDE_CALL grDepthMask(FxBool enable) {
  if (gBoard) gBoard->raster.setDepthMask(enable != FALSE);
}

void GLIDE_CALL grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  if (gBoard && a && b && c) gBoard->raster.drawTriangle(*a, *b, *c);
}

void GLIDE_CALL grDrawPolygonVertexList(int count, const GrVertex* vertices) {
  if (gBoard && vertices && count >= 3) gBoard->raster.drawFan(count, vertices);
}

void GLIDE_CALL grTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t function) {
  if (gBoard && tmu == GR_TMU0) gBoard->raster.setTextureCombine(function);
}

void GLIDE_CALL guColorCombineFunction(GrColorCombineFnc_t function) {
  if (gBoard) gBoard->raster.setColorCombinePreset(function);
}

void GLIDE_CALL guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  if (gBoard && a && b && c) gBoard->raster.drawTriangleWithClip(*a, *b, *c);
}

FxBool GLIDE_CALL gu3dfGetInfo(const char* file, Gu3dfInfo* info) {
  std::vector<uint8_t> bytes;
  size_t tableOffset = 0;
  std::string error;
  return info && readTextureFile(file, &bytes) &&
         read3dfHeader(bytes.data(), bytes.size(), info, &tableOffset, &error);
}

FxBool GLIDE_CALL gu3dfLoad(const char* file, Gu3dfInfo* info) {
  std::vector<uint8_t> bytes;
  std::string error;
  return info && readTextureFile(file, &bytes) &&
         load3df(bytes.data(), bytes.size(), info, &error);
}

GrMipMapId_t GLIDE_CALL guTexAllocateMemory(GrChipID_t tmu, FxU8 oddEvenMask, int width,
                                            int height, GrTextureFormat_t format,
                                            GrMipMapMode_t mipmapMode, GrLOD_t smallLod,
                                            GrLOD_t largeLod, GrAspectRatio_t aspect,
                                            GrTextureClampMode_t sClamp,
                                            GrTextureClampMode_t tClamp,
                                            GrTextureFilterMode_t minFilter,
                                            GrTextureFilterMode_t magFilter, float lodBias,
                                            FxBool trilinear) {
  if (!gBoard) return GR_NULL_MIPMAP_HANDLE;
  return gBoard->textures.allocate(tmu, oddEvenMask, width, height, format, mipmapMode,
                                   smallLod, largeLod, aspect, sClamp, tClamp, minFilter,
                                   magFilter, lodBias, trilinear);
}

void GLIDE_CALL guTexDownloadMipMap(GrMipMapId_t mipmap, const void* source,
                                    const GuNccTable* nccTable) {
  if (!gBoard || !source) return;
  gBoard->textures.download(mipmap, source, nccTable);
  // A fresh download of the current texture is sampled from now on.
  if (mipmap == gBoard->source) gBoard->raster.setTexture(gBoard->textures.texture(mipmap));
}

void GLIDE_CALL guTexSource(GrMipMapId_t mipmap) {
  if (!gBoard || mipmap == GR_NULL_MIPMAP_HANDLE) return;
  gBoard->source = mipmap;
  gBoard->raster.setTexture(gBoard->textures.texture(mipmap));
}

FxBool GLIDE_CALL grLfbReadRegion(GrBuffer_t buffer, FxU32 x, FxU32 y, FxU32 width,
                                  FxU32 height, FxU32 stride, void* destination) {
  if (!gBoard || !destination) return FALSE;
  return gBoard->raster.readRegion(buffer, x, y, width, height, stride, destination);
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gInstance = instance;
  return TRUE;
}
