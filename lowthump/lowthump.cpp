// lowthump: two full-screen bass meters. Both take DirectDraw's exclusive
// 640 x 480 x 8 mode with one back buffer, draw with GDI on the back
// buffer's drawing context and show each frame by flipping.
#include <windows.h>

#include <stdio.h>

#include "bass.h"
#include "ddraw_screen.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kLibrary[] = "Vexil FullScreen BASS Meters v1.01";

int configure(VisModule* module);
int initMeter(VisModule* module);
int initPulsar(VisModule* module);
int renderMeter(VisModule* module);
int renderPulsar(VisModule* module);
int quit(VisModule* module);

// A module record together with the screen it is built for. The records
// are made by these objects' constructors when the library is loaded.
struct BassModule {
  VisModule record;
  BassScreen screen;
  BassModule(const char* description, BassScreen screenFor, VisModuleFn init, VisModuleFn render)
      : record{description, NULL, NULL, 0, 0, 30, 30, 2, 0, {}, {},
               configure, init, render, quit, 0},
        screen(screenFor) {}
};

const BassScreen kScreen = {kDdrawWidth, kDdrawHeight, kDdrawBits};
BassModule gMeter("Bass Meter", kScreen, initMeter, renderMeter);
BassModule gPulsar("Bass Pulsar", kScreen, initPulsar, renderPulsar);

VisModule* moduleAt(int32_t index) {
  return index == 0 ? &gMeter.record : index == 1 ? &gPulsar.record : NULL;
}

VisHeader gHeader = {TUNAVO_VIS_VERSION, kLibrary, moduleAt};

const BassScreen& screenOf(const VisModule* module) {
  return module == &gPulsar.record ? gPulsar.screen : gMeter.screen;
}

// The meter's lit counts as last drawn; kept from run to run.
int gDrawn[2];

// One run's objects, made by init and released by quit in reverse order.
HWND gWindow;
DdrawScreen gScreen;

// ---- drawing

COLORREF colorref(BassRgb c) { return RGB(c.red, c.green, c.blue); }

// A pen and brush of one colour selected into a context for as long as it lives.
class Paint {
 public:
  Paint(HDC dc, BassRgb colour) : dc_(dc) {
    pen_ = CreatePen(PS_SOLID, 1, colorref(colour));
    brush_ = CreateSolidBrush(colorref(colour));
    oldPen_ = SelectObject(dc, pen_);
    oldBrush_ = SelectObject(dc, brush_);
  }
  ~Paint() {
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    DeleteObject(brush_);
    DeleteObject(pen_);
  }
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_, oldBrush_;
};

void fillRect(HDC dc, const BassRect& r, BassRgb colour) {
  Paint paint(dc, colour);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void fillPolygon(HDC dc, const BassPoint (&points)[6], BassRgb colour) {
  POINT corners[6];
  for (int i = 0; i < 6; ++i) corners[i] = POINT{points[i].x, points[i].y};
  Paint paint(dc, colour);
  Polygon(dc, corners, 6);
}

void drawPanel(HDC dc, const BassScreen& s) {
  fillRect(dc, BassRect{0, 0, s.width, s.height}, kBassPanel);
  for (int channel = 0; channel < 2; ++channel) {
    for (int segment = 1; segment <= kBassSegments; ++segment) {
      fillRect(dc, bassSegmentRect(channel, segment, s), kBassUnlit);
      BassPoint bevel[6];
      bassShadowBevel(channel, segment, s, bevel);
      fillPolygon(dc, bevel, kBassShadow);
      bassLightBevel(channel, segment, s, bevel);
      fillPolygon(dc, bevel, kBassLight);
    }
  }
}

void drawSegments(HDC dc, const BassScreen& s, const int lit[2]) {
  for (int channel = 0; channel < 2; ++channel) {
    for (int segment = 1; segment <= kBassSegments; ++segment) {
      fillRect(dc, bassSegmentRect(channel, segment, s),
               segment <= lit[channel] ? bassLitColor(segment) : kBassUnlit);
    }
  }
}

void drawPulsar(HDC dc, const BassScreen& s, int radius) {
  if (radius <= 0) return;  // silence shows the cleared screen only
  Paint paint(dc, bassPulsarColor(radius, s));
  Ellipse(dc, s.width / 2 - radius, s.height / 2 - radius, s.width / 2 + radius,
          s.height / 2 + radius);
}

// Draws through a surface's context; a surface without one is skipped.
template <typename Draw>
void drawOn(IDirectDrawSurface* surface, Draw draw) {
  HDC dc;
  if (surface->GetDC(&dc) != DD_OK) return;
  draw(dc);
  surface->ReleaseDC(dc);
}

void clear(IDirectDrawSurface* surface) {
  DDBLTFX fx = {};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0;
  surface->Blt(NULL, NULL, NULL, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

void drawMeterPanels(const BassScreen& s) {
  drawOn(gScreen.back, [&](HDC dc) { drawPanel(dc, s); });
  drawOn(gScreen.primary, [&](HDC dc) { drawPanel(dc, s); });
}

// A lost chain (another program took the display) is restored before a
// frame; false while it cannot be, and the frame is skipped. Restored
// surfaces come back empty, so the meter draws its panels again.
bool surfacesReady(const VisModule* module) {
  if (!gScreen.primary) return false;
  if (gScreen.primary->IsLost() != DDERR_SURFACELOST) return true;
  if (gScreen.primary->Restore() != DD_OK) return false;
  clear(gScreen.primary);
  clear(gScreen.back);
  if (module == &gMeter.record) {
    drawMeterPanels(gMeter.screen);
    gDrawn[0] = gDrawn[1] = -1;
  }
  return true;
}

void flip() {
  if (gScreen.primary->Flip(NULL, DDFLIP_WAIT) == DDERR_SURFACELOST) gScreen.primary->Restore();
}

// ---- window

void onDestroy(HWND window) {
  // init's own clean-up detaches the record first: that end is not the user's.
  if (visModuleOf(window)) PostQuitMessage(0);
}

void onKey(HWND window, UINT message, WPARAM key, LPARAM lParam) {
  if (message == WM_KEYDOWN && key == VK_ESCAPE) {
    DestroyWindow(window);
    return;
  }
  visForwardKey(window, message, key, lParam);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      onDestroy(window);
      return 0;
    case WM_KEYDOWN:
      onKey(window, message, wParam, lParam);
      if (wParam == VK_ESCAPE) return 0;
      break;  // the key went to Tunavo; the default processing follows
    case WM_KEYUP:
      onKey(window, message, wParam, lParam);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- lifecycle

int configure(VisModule* module) {
  return MessageBoxA(module->parentWindow,
                     "No Configuration at this time!\n\n"
                     "Vexil FullScreen BASS Meters v1.01\n\n"
                     "Questions and feedback go to the Tunavo plug-in pack authors "
                     "through the pack's issue tracker.\n\n"
                     "Thanks to everyone who helped tune the meter algorithm.",
                     module->description, MB_OK | MB_ICONINFORMATION);
}

// Everything a run made, in reverse order; also init's clean-up after a
// failure, so that the next init starts from nothing.
void endRun(VisModule* module) {
  ddrawScreenClose(&gScreen, gWindow);
  if (gWindow && IsWindow(gWindow)) DestroyWindow(gWindow);
  gWindow = NULL;
  UnregisterClassA(kLibrary, module->dllInstance);
}

void failInit(VisModule* module, const char* text) {
  if (gWindow) visAttachModule(gWindow, NULL);
  endRun(module);
  MessageBoxA(module->parentWindow, text, kLibrary, MB_OK | MB_ICONWARNING);
}

// The palette is ours, not the display's: an 8-bit screen shows only what
// its palette holds, so the palette holds every colour the modules draw.
bool attachPalette(const BassScreen& s) {
  BassRgb colours[256];
  bassBuildPalette(s, colours);
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i) {
    entries[i] = PALETTEENTRY{colours[i].red, colours[i].green, colours[i].blue, 0};
  }
  return ddrawScreenSetPalette(&gScreen, entries);
}

bool openScreen(VisModule* module) {
  const BassScreen& s = screenOf(module);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = module->dllInstance;
  windowClass.lpszClassName = kLibrary;
  if (RegisterClassA(&windowClass)) {
    gWindow = CreateWindowExA(0, kLibrary, module->description, WS_POPUP, 0, 0, 500, 500,
                              module->parentWindow, NULL, module->dllInstance, NULL);
  }
  if (!gWindow) {
    failInit(module, "Error creating window");
    return false;
  }
  visAttachModule(gWindow, module);
  ShowWindow(gWindow, SW_SHOWNORMAL);
  if (!ddrawScreenOpen(&gScreen, gWindow, true) || !attachPalette(s)) {
    char text[128];
    snprintf(text, sizeof text, "Error initializing Direct Draw in Full Screen %dx%d %dbit color mode.",
             s.width, s.height, s.depth);
    failInit(module, text);
    return false;
  }
  clear(gScreen.primary);
  clear(gScreen.back);
  SetCursor(NULL);
  return true;
}

int initMeter(VisModule* module) {
  if (!openScreen(module)) return 1;
  drawMeterPanels(gMeter.screen);
  return 0;
}

int initPulsar(VisModule* module) { return openScreen(module) ? 0 : 1; }

int renderMeter(VisModule* module) {
  int lit[2];
  for (int c = 0; c < 2; ++c) lit[c] = bassLitSegments(bassMeasure(module->spectrumData[c]));
  if (!surfacesReady(module)) return 0;
  if (lit[0] == gDrawn[0] && lit[1] == gDrawn[1]) return 0;
  drawOn(gScreen.back, [&](HDC dc) { drawSegments(dc, gMeter.screen, lit); });
  flip();
  gDrawn[0] = lit[0];
  gDrawn[1] = lit[1];
  return 0;
}

int renderPulsar(VisModule* module) {
  float left = bassMeasure(module->spectrumData[0]);
  float right = bassMeasure(module->spectrumData[1]);
  int radius = bassPulsarRadius(left, right, gPulsar.screen);
  if (!surfacesReady(module)) return 0;
  clear(gScreen.back);
  drawOn(gScreen.back, [&](HDC dc) { drawPulsar(dc, gPulsar.screen, radius); });
  flip();
  return 0;
}

int quit(VisModule* module) {
  endRun(module);
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
