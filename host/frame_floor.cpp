/*
 * Measures how long the unavoidable last step of a frame takes, one way for each kind of display:
 * a DirectDraw lock, a GDI copy, an OpenGL clear and swap, a Glide clear and swap. Each
 * measurement sets up what it needs, times the repetitions one by one with the performance counter
 * and answers their median, so a few interrupted ones hardly move it. -1 stands for a measurement
 * that could not be made.
 */
#include "frame_floor.h"

#include <GL/gl.h>

#include <ddraw.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "module_imports.h"

namespace {

const char kFloorClass[] = "TunavoFloorScreen";
const int kScreenWidth = 640, kScreenHeight = 480;

// The exclusive screen a full-screen module opens, opened the same way; each
// member is released in reverse order by the destructor.
class ExclusiveScreen {
 public:
  ~ExclusiveScreen();
  bool open(std::string* why);
  IDirectDrawSurface* primary() const { return primary_; }

 private:
  HMODULE ddraw_ = NULL;
  HWND window_ = NULL;
  IDirectDraw* draw_ = nullptr;
  IDirectDrawSurface* primary_ = nullptr;
  IDirectDrawPalette* palette_ = nullptr;
};

// True means failure, so that a caller can return at once; *why is written only then.
bool failed(HRESULT result, const char* call, std::string* why) {
  if (SUCCEEDED(result)) return false;
  char text[80];
  snprintf(text, sizeof text, "%s answered 0x%08lx", call, (unsigned long)result);
  *why = text;
  return true;
}

// May stop at any step with the later members still null. The destructor tests each, so a
// half-opened screen is undone the same way as a whole one.
bool ExclusiveScreen::open(std::string* why) {
  // Loaded here rather than imported: most runs of the host never draw full screen.
  ddraw_ = LoadLibraryA("ddraw.dll");
  auto create = ddraw_ ? reinterpret_cast<decltype(&DirectDrawCreate)>(
                             reinterpret_cast<void*>(GetProcAddress(ddraw_, "DirectDrawCreate")))
                       : nullptr;
  if (!create) return *why = "no DirectDraw", false;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = kFloorClass;
  RegisterClassA(&windowClass);
  window_ = CreateWindowExA(WS_EX_TOPMOST, kFloorClass, "floor", WS_POPUP | WS_VISIBLE, 0, 0,
                            kScreenWidth, kScreenHeight, NULL, NULL, windowClass.hInstance, NULL);
  if (!window_) return *why = "cannot create the screen's window", false;
  if (failed(create(NULL, &draw_, NULL), "DirectDrawCreate", why)) return false;
  // Exclusive mode comes before the mode change, and the change before the surface, so that the
  // primary is created at 640 x 480 with 8 bits.
  if (failed(draw_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
             "SetCooperativeLevel", why))
    return false;
  if (failed(draw_->SetDisplayMode(kScreenWidth, kScreenHeight, 8), "SetDisplayMode", why))
    return false;
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (failed(draw_->CreateSurface(&desc, &primary_, NULL), "CreateSurface", why)) return false;
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
  if (failed(draw_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette_, NULL),
             "CreatePalette", why))
    return false;
  // A palette makes the primary's frames real work: without one Wine shows black.
  return !failed(primary_->SetPalette(palette_), "SetPalette", why);
}

// The order matters: the mode is restored while DirectDraw is still held, the window goes before
// its class, which cannot be unregistered while a window uses it, and ddraw.dll goes last because
// the code of the released objects lives in it.
ExclusiveScreen::~ExclusiveScreen() {
  if (palette_) palette_->Release();
  if (primary_) primary_->Release();
  if (draw_) {
    draw_->RestoreDisplayMode();
    draw_->Release();
  }
  if (window_) DestroyWindow(window_);
  UnregisterClassA(kFloorClass, GetModuleHandleA(NULL));
  if (ddraw_) FreeLibrary(ddraw_);
}

}  // namespace

// The first match wins: a library that imports both ddraw.dll and opengl32.dll counts as
// FullScreen.
FrameKind frameKindOf(HMODULE library) {
  if (importsLibrary(library, "ddraw.dll")) return FrameKind::FullScreen;
  if (importsLibrary(library, "glide2x.dll")) return FrameKind::Glide;
  if (importsLibrary(library, "opengl32.dll")) return FrameKind::OpenGl;
  return FrameKind::Window;
}

double elapsedUs(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  return double(to.QuadPart - from.QuadPart) * 1e6 / frequency.QuadPart;
}

double medianOf(std::vector<double>& samples) {
  if (samples.empty()) return 0;
  // Sorts only as far as needed to put the middle value in place. With an even count that is the
  // upper of the two middle ones: 4, 1, 3, 2 gives 3.
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

double lockFloorUs(int repetitions, std::string* why) {
  ExclusiveScreen screen;
  if (!screen.open(why)) return -1;
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    HRESULT locked = screen.primary()->Lock(NULL, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, NULL);
    if (locked == DD_OK) screen.primary()->Unlock(NULL);
    QueryPerformanceCounter(&after);
    // Looked at only after both readings, so that building an error text is not timed.
    if (failed(locked, "Lock", why)) return -1;
    times.push_back(elapsedUs(before, after));
  }
  return medianOf(times);
}

double windowCopyFloorUs(HWND window, int repetitions) {
  RECT client;
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return -1;
  HDC target = GetDC(window);
  HDC memory = CreateCompatibleDC(target);
  // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would be monochrome too.
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    QueryPerformanceCounter(&after);
    times.push_back(elapsedUs(before, after));
  }
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, target);
  return medianOf(times);
}

double glSwapFloorUs(HWND window, int repetitions) {
  RECT client;
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return -1;
  HDC dc = GetDC(window);
  // A context of our own on the module's window, which has its pixel format
  // already; the module's context is put back on the same window after.
  HGLRC moduleContext = wglGetCurrentContext();
  HGLRC own = wglCreateContext(dc);
  if (!own || !wglMakeCurrent(dc, own)) {
    if (own) wglDeleteContext(own);
    ReleaseDC(window, dc);
    return -1;
  }
  glViewport(0, 0, client.right, client.bottom);
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Waits until the clear has been carried out, so its cost falls between the two readings
    // instead of staying queued.
    glFinish();
    SwapBuffers(dc);
    QueryPerformanceCounter(&after);
    times.push_back(elapsedUs(before, after));
  }
  // Takes our context out of use before it is deleted. With no earlier context both arguments are
  // null and none is left current.
  wglMakeCurrent(moduleContext ? dc : NULL, moduleContext);
  wglDeleteContext(own);
  ReleaseDC(window, dc);
  return medianOf(times);
}

namespace {

// The few Glide calls the floor makes, by the names glide2x.dll exports:
// the 3Dfx library's decorated stdcall names on i686, plain ones on x86_64.
#if defined(_WIN64)
#define FLOOR_GLIDE_EXPORT(name, bytes) name
#else
// The number is the bytes of arguments on the stack, four for each: grSstWinOpen takes seven and
// becomes "_grSstWinOpen@28", grBufferClear takes three and becomes "_grBufferClear@12".
#define FLOOR_GLIDE_EXPORT(name, bytes) "_" name "@" #bytes
#endif
typedef void(WINAPI* GlideVoidFn)(void);
typedef int(WINAPI* GlideOpenFn)(DWORD, int, int, int, int, int, int);
typedef void(WINAPI* GlideIntFn)(int);
typedef void(WINAPI* GlideClearFn)(DWORD, BYTE, WORD);
const int kGlide640x480 = 7, kGlide60Hz = 0, kGlideArgb = 0, kGlideUpperLeft = 0;
const int kGlideWBuffer = 2;

// Nothing checks Fn against the real function, so a wrong type or calling convention would break
// the call. Answers null when the name is not exported.
template <typename Fn>
Fn glideCall(HMODULE glide, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(glide, name)));
}

}  // namespace

double glideSwapFloorUs(int repetitions, std::string* why) {
  // Takes no reference, so there is nothing to free afterwards; the library must already be
  // loaded.
  HMODULE glide = GetModuleHandleA("glide2x.dll");
  if (!glide) return *why = "no glide2x.dll loaded", -1;
  auto init = glideCall<GlideVoidFn>(glide, FLOOR_GLIDE_EXPORT("grGlideInit", 0));
  auto open = glideCall<GlideOpenFn>(glide, FLOOR_GLIDE_EXPORT("grSstWinOpen", 28));
  auto shutdown = glideCall<GlideVoidFn>(glide, FLOOR_GLIDE_EXPORT("grGlideShutdown", 0));
  auto depthMode = glideCall<GlideIntFn>(glide, FLOOR_GLIDE_EXPORT("grDepthBufferMode", 4));
  auto depthMask = glideCall<GlideIntFn>(glide, FLOOR_GLIDE_EXPORT("grDepthMask", 4));
  auto clear = glideCall<GlideClearFn>(glide, FLOOR_GLIDE_EXPORT("grBufferClear", 12));
  auto swap = glideCall<GlideIntFn>(glide, FLOOR_GLIDE_EXPORT("grBufferSwap", 4));
  if (!init || !open || !shutdown || !depthMode || !depthMask || !clear || !swap)
    return *why = "glide2x.dll lacks a call the floor makes", -1;
  init();
  if (!open(0, kGlide640x480, kGlide60Hz, kGlideArgb, kGlideUpperLeft, 2, 1)) {
    shutdown();
    return *why = "grSstWinOpen failed", -1;
  }
  depthMode(kGlideWBuffer);
  // With the depth mask off, grBufferClear would leave the depth buffer alone and its cost out of
  // the figure.
  depthMask(1);
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    clear(0, 0, 0xFFFF);
    swap(1);
    QueryPerformanceCounter(&after);
    times.push_back(elapsedUs(before, after));
  }
  shutdown();
  return medianOf(times);
}
