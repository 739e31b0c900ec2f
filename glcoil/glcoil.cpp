// glcoil: "OpenGL 3D Oscilliscope" and "OpenGL 3D Spectrum Analyser". Both
// modules share one window, one OpenGL context and the tile.bmp texture; the
// scenes' arithmetic lives in scenes.h, the picture reader in bmp_reader.h,
// and this file only wires them to Win32, WGL and GL.
#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <stdlib.h>

#include "bmp_reader.h"
#include "scenes.h"
#include "settings.h"
#include "texture.h"
#include "vis.h"
#include "vis_window.h"

using namespace glcoil;

namespace {

const char kClassName[] = "SimpleVis";
const char kCaption[] = "blah";
const int kWidth = 640, kHeight = 480;
const int kSpectrumModule = 1;

// ---- what one run creates: made by init, released by quit ----
HWND gWindow;
HGLRC gContext;
RECT gWindowRect;        // where the window was last seen, for the settings
bool gHaveWindowRect;

// ---- kept while the library stays loaded ----
int gRotating;                       // Space flips it, for both modules
int gAngleX, gAngleY, gAngleZ;       // the oscilloscope's, in degrees
double gTurn;                        // the spectrum's, in degrees, never wrapped
SpectrumHistory gHistory;
WaveSurface gSurface;                // cleared by every init that gets a context
int gTextureSide;
uint8_t gTexels[kMaxTextureBytes];
// Vertex scratch, static so that no frame allocates.
SceneVertex gTriangles[kWaveVertices];
SceneVertex gStrip[kStripVertices];

// ---- the texture ----

// tile.bmp by its bare name, found as the platform finds any bare file name
// (the program's folder, the current one, the system folders, the PATH).
// Returns false when it is missing, too big, unreadable or not a picture
// the reader takes.
bool loadTexture() {
  OFSTRUCT found = {};
  found.cBytes = sizeof found;
  const HFILE opened = OpenFile("tile.bmp", &found, OF_READ | OF_SHARE_DENY_WRITE);
  if (opened == HFILE_ERROR) return false;
  const HANDLE file = (HANDLE)(INT_PTR)opened;
  LARGE_INTEGER size;
  bool loaded = false;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
      size.QuadPart <= (LONGLONG)kBmpMaxFileBytes) {
    const DWORD bytes = (DWORD)size.QuadPart;
    uint8_t* data = (uint8_t*)HeapAlloc(GetProcessHeap(), 0, bytes);
    DWORD got = 0;
    BmpPicture picture;
    if (data && ReadFile(file, data, bytes, &got, NULL) && got == bytes &&
        readBmp(data, bytes, &picture) == BmpStatus::Ok) {
      gTextureSide = textureSide(picture.width, picture.height);
      buildTexture(picture, gTextureSide, gTexels);
      loaded = true;
    }
    if (data) HeapFree(GetProcessHeap(), 0, data);
  }
  CloseHandle(file);
  return loaded;
}

// ---- the window ----

bool registerWindowClass(const VisModule* module, WNDPROC procedure) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = module->dllInstance;
  windowClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassA(&windowClass)) return true;
  MessageBoxA(module->parentWindow, "Error registering window class", kCaption, MB_OK);
  return false;
}

void rememberWindowRect(HWND window) {
  if (GetWindowRect(window, &gWindowRect)) gHaveWindowRect = true;
}

LRESULT onPaint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  return 0;
}

LRESULT onDestroy(HWND window) {
  // The user closed it: quit still owes the settings its last place.
  rememberWindowRect(window);
  PostQuitMessage(0);
  return 0;
}

LRESULT onKeyDown(HWND window, WPARAM key, LPARAM flags) {
  if (key == VK_ESCAPE) {
    PostQuitMessage(0);
    return 0;
  }
  if (key == VK_SPACE) gRotating = !gRotating;
  visForwardKey(window, WM_KEYDOWN, key, flags);
  return 0;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT:
      return onPaint(window);
    case WM_DESTROY:
      return onDestroy(window);
    case WM_KEYDOWN:
      return onKeyDown(window, wParam, lParam);
    case WM_KEYUP:
      visForwardKey(window, message, wParam, lParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- OpenGL ----

// The one pixel format the scenes ask for; false when the window cannot
// have it, after telling the user.
bool setPixelFormat(HDC dc) {
  PIXELFORMATDESCRIPTOR wanted = {};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = 16;
  wanted.cDepthBits = 16;
  const int format = ChoosePixelFormat(dc, &wanted);
  if (format != 0 && SetPixelFormat(dc, format, &wanted)) return true;
  MessageBoxA(gWindow, "WM_CREATE - SetPixelFormat failed", "GLTex", MB_OK);
  return false;
}

void setUpScene(int moduleIndex) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(55.0, 4.0 / 3.0, 1.0, 1000.0);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_ALPHA_TEST);
  if (moduleIndex == kSpectrumModule) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 150.0f);
    glFogf(GL_FOG_END, 400.0f);
  }
  glEnable(GL_TEXTURE_2D);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The default texture, unnamed: it goes with the context.
  glTexImage2D(GL_TEXTURE_2D, 0, 4, gTextureSide, gTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               gTexels);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// Creates the context on the window and sets the scene up in it; false
// (no context) when the pixel format or the context cannot be had.
bool createContext(int moduleIndex) {
  HDC dc = GetDC(gWindow);
  if (!dc) return false;
  if (setPixelFormat(dc)) {
    gContext = wglCreateContext(dc);
    if (gContext && !wglMakeCurrent(dc, gContext)) {
      wglDeleteContext(gContext);
      gContext = NULL;
    }
  }
  if (gContext) setUpScene(moduleIndex);
  ReleaseDC(gWindow, dc);
  return gContext != NULL;
}

// One call per primitive run instead of three per vertex: SceneVertex is
// laid out exactly as GL 1.1's interleaved texture, colour, position format.
void drawVertices(GLenum mode, const SceneVertex* vertices, int count) {
  glInterleavedArrays(GL_T2F_C3F_V3F, sizeof(SceneVertex), vertices);
  glDrawArrays(mode, 0, count);
}

// A frame's device context with the context current on it, or NULL when
// there is nothing to draw on (no context, or the user closed the window).
HDC beginFrame() {
  if (!gContext || !IsWindow(gWindow)) return NULL;
  HDC dc = GetDC(gWindow);
  if (dc && !wglMakeCurrent(dc, gContext)) {
    ReleaseDC(gWindow, dc);
    return NULL;
  }
  return dc;
}

void endFrame(HDC dc) {
  glFlush();
  SwapBuffers(dc);
  ReleaseDC(gWindow, dc);
}

// ---- the module functions ----

int configure(VisModule* module) {
  return MessageBoxA(module->parentWindow,
                     "Corvo's 3dfx OpenGL Plugin\nPress space to rotate objects.\n\n"
                     "By the Tunavo plug-in pack authors.\n"
                     "New versions come with the Tunavo plug-in pack.",
                     "Configuration", MB_OK);
}

int moduleIndexOf(const VisModule* module);

int init(VisModule* module) {
  if (!registerWindowClass(module, windowProc)) return 1;
  // Hidden until the scene is ready: a run without a texture or a pixel
  // format shows nothing.
  gWindow = CreateWindowExA(0, kClassName, module->description,
                            WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, kWidth, kHeight, module->parentWindow,
                            NULL, module->dllInstance, NULL);
  if (!gWindow) {
    visReportCreateFailure(module, kCaption);
    // Left registered, the class would refuse every later init.
    UnregisterClassA(kClassName, module->dllInstance);
    return 1;
  }
  gHaveWindowRect = false;
  visAttachModule(gWindow, module);
  visFitClientSize(gWindow, kWidth, kHeight);
  if (!loadTexture()) return 0;
  if (!createContext(moduleIndexOf(module))) return 0;
  clearWaveSurface(&gSurface);
  ShowWindow(gWindow, SW_SHOW);
  UpdateWindow(gWindow);
  return 0;
}

int renderOscilloscope(VisModule* module) {
  HDC dc = beginFrame();
  if (!dc) return 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  gluLookAt(0, 150, 350, 0, 0, 0, 0, 1, 0);
  if (gRotating) {
    if (rand() % 2 == 0) stepAngle(&gAngleX);
    if (rand() % 2 == 0) stepAngle(&gAngleY);
    stepAngle(&gAngleZ);
  }
  glRotated(gAngleX, 1, 0, 0);
  glRotated(gAngleY, 0, 1, 0);
  glRotated(gAngleZ, 0, 0, 1);
  updateWaveSurface(&gSurface, module->waveformData[0]);
  buildWaveTriangles(gSurface, gTriangles);
  drawVertices(GL_TRIANGLES, gTriangles, kWaveVertices);
  endFrame(dc);
  return 0;
}

int renderSpectrum(VisModule* module) {
  HDC dc = beginFrame();
  if (!dc) return 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  gluLookAt(0, 100, 250, 0, 0, 0, 0, 1, 0);
  if (gRotating) gTurn += 1.0;
  glRotated(0, 1, 0, 0);
  glRotated(gTurn, 0, 1, 0);
  glRotated(0, 0, 0, 1);
  pushSpectrumRow(&gHistory, module->spectrumData[0]);
  glNormal3d(0, 1, 0);
  for (int k = 0; k < kSpectrumStrips; ++k) {
    buildSpectrumStrip(gHistory, k, gStrip);
    drawVertices(GL_QUAD_STRIP, gStrip, kStripVertices);
  }
  endFrame(dc);
  return 0;
}

int quit(VisModule* module) {
  if (gWindow && IsWindow(gWindow)) rememberWindowRect(gWindow);
  if (gHaveWindowRect) {
    settingsWriteInt(module->dllInstance, module->description, "Screen_x", gWindowRect.left);
    settingsWriteInt(module->dllInstance, module->description, "Screen_y", gWindowRect.top);
    gHaveWindowRect = false;
  }
  if (gContext) {
    wglMakeCurrent(NULL, NULL);
    wglDeleteContext(gContext);
    gContext = NULL;
  }
  if (gWindow && IsWindow(gWindow)) DestroyWindow(gWindow);
  gWindow = NULL;
  UnregisterClassA(kClassName, module->dllInstance);
  return 0;
}

VisModule gModules[2] = {
    {"OpenGL 3D Oscilliscope", NULL, NULL, 0, 0, 10, 10, 0, 1, {}, {}, configure, init,
     renderOscilloscope, quit, 0},
    {"OpenGL 3D Spectrum Analyser", NULL, NULL, 0, 0, 10, 10, 1, 0, {}, {}, configure, init,
     renderSpectrum, quit, 0},
};

int moduleIndexOf(const VisModule* module) { return module == &gModules[1] ? 1 : 0; }

VisModule* moduleAt(int32_t index) {
  return index == 0 || index == 1 ? &gModules[index] : nullptr;
}

VisHeader gHeader = {TUNAVO_VIS_VERSION, "Corvo 3dfx OpenGL 3D Plugin v0.1", moduleAt};

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader() { return &gHeader; }
