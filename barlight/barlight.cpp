// barlight: a spectrum analyser in a 675 x 350 window styled as a hardware
// graphic equaliser. The picture (resource 145) holds the dark cells; each
// frame paints the lit ones over it in a back buffer that is never reset, so
// only the segment just above each column's lit ones needs repainting dark.
#include <windows.h>

#include "bars.h"
#include "resource.h"
#include "settings.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kClassName[] = "SimpleVis";
const char kCaption[] = "blah";
const int kWidth = 675, kHeight = 350;
const COLORREF kLitColour = RGB(0, 255, 0);
const COLORREF kUnlitColour = RGB(16, 66, 0);

int configure(VisModule* module);
int init(VisModule* module);
int render(VisModule* module);
int quit(VisModule* module);

VisModule gModule = {
    "Spectrum Analyzer",
    NULL, NULL, 0, 0,
    25, 25,   // latency, delay
    2, 0,     // spectrum rows, waveform rows
    {}, {},
    configure, init, render, quit,
    0,
};

VisModule* moduleAt(int32_t index) { return index == 0 ? &gModule : NULL; }

VisHeader gHeader = {TUNAVO_VIS_VERSION, "Spectrum Analyzer v1.05, 675x350 8bpp", moduleAt};

// Kept from one run to the next while the library stays loaded.
int gX = 50, gY = 50;

// One run's objects, created by init and released by quit in reverse order.
HWND gWindow;
HDC gBackBuffer;
HBITMAP gBackground, gPreviousBitmap;
HBRUSH gLitBrush, gUnlitBrush;
int gLevels[kBarColumns];

void readSettings(const VisModule* module) {
  gX = settingsReadInt(module->dllInstance, module->description, "Screen_x", gX);
  gY = settingsReadInt(module->dllInstance, module->description, "Screen_y", gY);
}

void writeSettings(const VisModule* module) {
  settingsWriteInt(module->dllInstance, module->description, "Screen_x", gX);
  settingsWriteInt(module->dllInstance, module->description, "Screen_y", gY);
}

void fill(HDC dc, const BarRect& r, HBRUSH brush) {
  RECT rect = {r.left, r.top, r.right, r.bottom};
  FillRect(dc, &rect, brush);
}

void copyToWindow(HDC target, int width, int height) {
  BitBlt(target, 0, 0, width, height, gBackBuffer, 0, 0, SRCCOPY);
}

void onPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  copyToWindow(dc, client.right, client.bottom);
  EndPaint(window, &paint);
}

void onDestroy() {
  // The handle may be reused by another window; later frames must not draw there.
  gWindow = NULL;
  PostQuitMessage(0);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      onDestroy();
      return 0;
    case WM_CREATE:
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      visForwardKey(window, message, wParam, lParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int configure(VisModule* module) {
  return MessageBoxA(module->parentWindow,
                     "Spectrum Analyzer v1.05 by the Tunavo plug-in pack authors (c) 1997",
                     "Configuration", MB_OK);
}

int init(VisModule* module) {
  readSettings(module);
  if (!visRegisterClass(module, kClassName, windowProcedure, kCaption)) return 1;
  gWindow = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW, kClassName, module->description,
                            WS_VISIBLE | WS_SYSMENU,  // overlapped: gets a caption and close box
                            gX, gY, kWidth, kHeight, module->parentWindow, NULL,
                            module->dllInstance, NULL);
  if (!gWindow) {
    visReportCreateFailure(module, kCaption);
    // Left registered, the class would make every later init fail.
    UnregisterClassA(kClassName, module->dllInstance);
    return 1;
  }
  visAttachModule(gWindow, module);
  visFitClientSize(gWindow, kWidth, kHeight);

  gBackBuffer = CreateCompatibleDC(NULL);
  gBackground = LoadBitmapA(module->dllInstance, MAKEINTRESOURCEA(IDB_BACKGROUND));
  gPreviousBitmap = (HBITMAP)SelectObject(gBackBuffer, gBackground);

  ShowWindow(gWindow, SW_SHOWNORMAL);
  gLitBrush = CreateSolidBrush(kLitColour);
  gUnlitBrush = CreateSolidBrush(kUnlitColour);
  for (int& level : gLevels) level = 0;
  return 0;
}

int render(VisModule* module) {
  BarFrame frame;
  barPlanFrame(module->spectrumData, gLevels, &frame);

  HBRUSH lamp = CreateSolidBrush(RGB(frame.lampRed, 0, 0));
  fill(gBackBuffer, barLampRect(), lamp);
  DeleteObject(lamp);
  for (int column = 0; column < kBarColumns; ++column) {
    for (int segment = 0; segment < frame.lit[column]; ++segment) {
      fill(gBackBuffer, barSegmentRect(column, segment), gLitBrush);
    }
    if (frame.unlit[column] >= 0) {
      fill(gBackBuffer, barSegmentRect(column, frame.unlit[column]), gUnlitBrush);
    }
  }

  if (gWindow) {
    HDC dc = GetDC(gWindow);
    copyToWindow(dc, kWidth, kHeight);
    ReleaseDC(gWindow, dc);
  }
  return 0;
}

int quit(VisModule* module) {
  // The window's last position is deliberately not kept: every later run
  // opens at (20, 20).
  gX = gY = 20;
  writeSettings(module);

  if (gUnlitBrush) DeleteObject(gUnlitBrush);
  if (gLitBrush) DeleteObject(gLitBrush);
  gLitBrush = gUnlitBrush = NULL;
  if (gBackBuffer) {
    SelectObject(gBackBuffer, gPreviousBitmap);
    DeleteDC(gBackBuffer);
  }
  if (gBackground) DeleteObject(gBackground);
  gBackBuffer = NULL;
  gBackground = gPreviousBitmap = NULL;

  if (gWindow) DestroyWindow(gWindow);
  gWindow = NULL;
  UnregisterClassA(kClassName, module->dllInstance);
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
