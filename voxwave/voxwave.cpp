// voxwave: five full-screen modules drawn through Glide on a Voodoo Graphics
// board (or our glide2x.dll). A small desktop window only holds the focus
// and takes the messages; the pictures go to the board's 640 x 480 screen.
#include <windows.h>

#include "glide2x.h"
#include "glide_screen.h"
#include "scene.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kLibrary[] = "Marlo's 3Dfx plugins for Tunavo";
const char kClass[] = "Rook's Whack-ass 3dfx crap";
const char kCaption[] = "blah";
const char kCredits[] =
    "Tunavo 3Dfx plugin v0.02b (c) 1997\n"
    "by the Tunavo plug-in pack authors\n\n"
    "Thanks for downloading it!\n\n"
    "Built on the Tunavo visualisation plug-in frame.";

int configure(VisModule* module);
int init(VisModule* module);
int render(VisModule* module);
int quit(VisModule* module);

#define VOX_MODULE(description, delay, spectrum, waveform) \
  {description, NULL, NULL, 0, 0, 0, delay, spectrum, waveform, {}, {}, configure, init, render, quit, 0}

VisModule gModules[5] = {
    VOX_MODULE("3D Wave Oscilloscope - 2 Slopes (High Perf, No Timing)", 0, 0, 2),
    VOX_MODULE("3D Wave Oscilloscope - 2 Slopes (No Lighting, Timed)", 3, 0, 2),
    VOX_MODULE("3D Wave Oscilloscope - 2 Slopes (Lighting, Timed)", 1, 0, 2),
    VOX_MODULE("3D Block-Rotating Spectrum Analyser (Hi Perf)", 1, 2, 0),
    VOX_MODULE("3D Block-Rotating Spectrum Analyser (No Dynamic)", 1, 2, 0),
};

VisModule* moduleAt(int32_t index) {
  return index >= 0 && index < 5 ? &gModules[index] : NULL;
}

VisHeader gHeader = {TUNAVO_VIS_VERSION, kLibrary, moduleAt};

// Lives as long as the library: the block levels and turning angles carry
// over from one run to the next; init sets up everything else again.
VoxScene gScene;

// One run's window, made by init and destroyed by quit.
HWND gWindow;

int moduleIndex(const VisModule* module) { return int(module - gModules); }

// ---- the window: it only holds the focus

// Ends the run at once: Glide goes now, Tunavo is asked to stop the module.
void endRun() {
  glideScreenClose();
  PostQuitMessage(0);
}

void onPaint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

// A window torn down by a failed init belongs to no run and ends none.
void onRunEnding(HWND window) {
  if (visModuleOf(window)) endRun();
}

void onKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_ESCAPE)
    endRun();
  else
    visForwardKey(window, message, wParam, lParam);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_DESTROY:
    case WM_KILLFOCUS:
    case WM_LBUTTONDOWN:
      onRunEnding(window);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      onKey(window, message, wParam, lParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Glide

// Untextured Gouraud shading into a W-buffer cleared to its farthest value.
void setUpPipeline() {
  grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                 GR_COMBINE_OTHER_CONSTANT, FALSE);
  grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  grDepthBufferFunction(GR_CMP_LESS);
  grDepthMask(TRUE);
  grBufferClear(0, 0, 0xFFFF);
}

void drawTriangle(const GrVertex& a, const GrVertex& b, const GrVertex& c) {
  guDrawTriangleWithClip(&a, &b, &c);
}

// Undoes what init made so far, without ending a run, then tells the user.
void failInit(VisModule* module, const char* text) {
  visAttachModule(gWindow, NULL);
  DestroyWindow(gWindow);
  gWindow = NULL;
  UnregisterClassA(kClass, module->dllInstance);
  MessageBoxA(module->parentWindow, text, kCaption, MB_OK);
}

// ---- the module functions

int configure(VisModule* module) {
  return MessageBoxA(module->parentWindow, kCredits, "Configuration", MB_OK);
}

int init(VisModule* module) {
  if (!visRegisterClass(module, kClass, windowProcedure, kCaption)) return 1;
  int width = 288, height = 256;
  if (moduleIndex(module) == kWaveLitFolded) width = 256, height = 32;
  gWindow = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW, kClass, module->description,
                            WS_VISIBLE | WS_SYSMENU, 100, 100, width, height,
                            module->parentWindow,  // owner
                            NULL, module->dllInstance, NULL);
  if (!gWindow) {
    visReportCreateFailure(module, kCaption);
    UnregisterClassA(kClass, module->dllInstance);
    return 1;
  }
  visAttachModule(gWindow, module);
  visFitClientSize(gWindow, width, height);
  ShowWindow(gWindow, SW_SHOWNORMAL);

  const char* failure = glideScreenOpen(GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 0);
  if (failure) {
    failInit(module, failure);
    return 1;
  }
  setUpPipeline();
  setUpScene(&gScene);
  return 0;
}

int render(VisModule* module) {
  // After the window procedure ended the run, no Glide call until quit.
  if (!glideScreenIsOpen()) return 0;
  grBufferClear(0, 0, 0xFFFF);
  sceneFrame(&gScene, moduleIndex(module), module->spectrumData, module->waveformData,
             drawTriangle);
  grBufferSwap(1);
  return 0;
}

int quit(VisModule* module) {
  if (gWindow) DestroyWindow(gWindow);  // its destruction shuts Glide down
  gWindow = NULL;
  glideScreenClose();
  UnregisterClassA(kClass, module->dllInstance);
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
