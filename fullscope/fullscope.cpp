// fullscope: five modules that take over the screen in DirectDraw's exclusive
// 640 x 480 x 8 mode and write palette indices straight into the primary
// surface, changing only what differs from the last frame. They share one
// window, one palette made of two gradients, one falloff speed, the retrace
// option and a title line with the playing track and time.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <stdio.h>

#include "ddraw_screen.h"
#include "drawing.h"
#include "palette.h"
#include "resource.h"
#include "settings.h"
#include "title_line.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kLibrary[] = "Kestrane Fullscreen Visualization Library v1.0";
const char kClassName[] = "VurozEzu";
const char kCaption[] = "blah";
const UINT_PTR kTitleTimer = 0;
const UINT kTitlePeriodMs = 1000;

int configure(VisModule* module);
int init(VisModule* module);
int quit(VisModule* module);
template <int kModule>
int render(VisModule* module);

#define FULLSCOPE_MODULE(index, description, spectrumRows, waveformRows)          \
  {description, NULL, NULL, 0, 0, 16, 3, spectrumRows, waveformRows, {}, {},      \
   configure, init, render<index>, quit, 0}

VisModule gModules[kScopeModules] = {
    FULLSCOPE_MODULE(0, "Spectrum Analyser + VoicePrint", 2, 0),
    FULLSCOPE_MODULE(1, "Oscilliscope + VU meter", 2, 2),
    FULLSCOPE_MODULE(2, "Oscilliscope + Spectrum Analyser", 2, 2),
    FULLSCOPE_MODULE(3, "Big Spectrum Analyser", 2, 0),
    FULLSCOPE_MODULE(4, "Big Oscilliscope", 0, 2),
};

VisModule* moduleAt(int32_t index) {
  return index >= 0 && index < kScopeModules ? &gModules[index] : NULL;
}

VisHeader gHeader = {TUNAVO_VIS_VERSION, kLibrary, moduleAt};

// Settings; the dialog changes them, init and configure read them again.
ScopeColors gColors = scopeDefaultColors();
int gFalloff = 8;
int gRetrace = 1;
// The colour chooser's custom colours, kept while the library is loaded.
COLORREF gCustomColors[16];

// Each module's drawing memory, zero at load and never reset by init.
ScopeState gStates[kScopeModules];

// One run's objects, made by init and released by quit in reverse order.
HWND gWindow;
DdrawScreen gScreen;
HDC gTitle;
HBITMAP gTitleBitmap, gTitlePreviousBitmap;
HGDIOBJ gTitlePreviousBrush;
int gTitleHeight;
bool gCursorHidden;

// ---- settings

// Calls fn(key, component) for each of the 30 colour settings.
template <typename Fn>
void forEachColorKey(Fn fn) {
  for (int g = 0; g < kScopeGradients; ++g) {
    for (int s = 0; s < kScopeStops; ++s) {
      for (int c = 0; c < 3; ++c) {
        char key[32];
        snprintf(key, sizeof key, "Colors_%d_%d_%d", g, s, c);
        fn(key, gColors.stops[g][s][c]);
      }
    }
  }
}

void readSettings(HINSTANCE library) {
  forEachColorKey([library](const char* key, int& component) {
    component = settingsReadInt(library, kLibrary, key, component);
  });
  scopeClampColors(&gColors);
  gFalloff = settingsReadInt(library, kLibrary, "Falloff", gFalloff);
  gRetrace = settingsReadInt(library, kLibrary, "Retrace", gRetrace);
}

void writeSettings(HINSTANCE library) {
  forEachColorKey([library](const char* key, int& component) {
    settingsWriteInt(library, kLibrary, key, component);
  });
  settingsWriteInt(library, kLibrary, "Falloff", gFalloff);
  settingsWriteInt(library, kLibrary, "Retrace", gRetrace);
}

// ---- the cursor, hidden while our window has the focus

// Counted once each way, so that focus changes and quit cannot leave the
// system's display count off balance (and the cursor hidden after a run).
void hideCursor() {
  if (gCursorHidden) return;
  ShowCursor(FALSE);
  gCursorHidden = true;
}

void showCursor() {
  if (!gCursorHidden) return;
  ShowCursor(TRUE);
  gCursorHidden = false;
}

// ---- title line

bool openTitleStrip() {
  HDC surfaceDc;
  if (gScreen.primary->GetDC(&surfaceDc) != DD_OK) return false;
  gTitle = CreateCompatibleDC(surfaceDc);
  gScreen.primary->ReleaseDC(surfaceDc);
  if (!gTitle) return false;
  TEXTMETRICA metrics;
  GetTextMetricsA(gTitle, &metrics);
  gTitleHeight = metrics.tmHeight + metrics.tmExternalLeading;
  gTitleBitmap = CreateCompatibleBitmap(gTitle, kScopeWidth, gTitleHeight);
  if (!gTitleBitmap) return false;
  gTitlePreviousBitmap = (HBITMAP)SelectObject(gTitle, gTitleBitmap);
  gTitlePreviousBrush = SelectObject(gTitle, GetStockObject(BLACK_BRUSH));
  SetBkColor(gTitle, RGB(0, 0, 0));
  SetTextColor(gTitle, RGB(255, 255, 255));
  return true;
}

void closeTitleStrip() {
  if (gTitle) {
    if (gTitlePreviousBrush) SelectObject(gTitle, gTitlePreviousBrush);
    if (gTitlePreviousBitmap) SelectObject(gTitle, gTitlePreviousBitmap);
  }
  if (gTitleBitmap) DeleteObject(gTitleBitmap);
  if (gTitle) DeleteDC(gTitle);
  gTitle = NULL;
  gTitleBitmap = gTitlePreviousBitmap = NULL;
  gTitlePreviousBrush = NULL;
}

void updateTitleLine(HWND window) {
  VisModule* module = visModuleOf(window);
  if (!module || !gTitle || !gScreen.primary) return;
  char text[kScopeWindowTextMax + 1] = "";
  GetWindowTextA(module->parentWindow, text, sizeof text);
  LRESULT position = SendMessageA(module->parentWindow, WM_USER, 0, 105);
  char line[kScopeTitleSize];
  scopeTitleLine(text, int32_t(position), line, sizeof line);

  RECT strip = {0, 0, kScopeWidth, gTitleHeight};
  Rectangle(gTitle, 0, 0, kScopeWidth, gTitleHeight);
  DrawTextA(gTitle, line, -1, &strip, DT_SINGLELINE | DT_CENTER);
  // Between frames, so the surface is never locked here.
  HDC screen;
  if (gScreen.primary->GetDC(&screen) != DD_OK) return;
  BitBlt(screen, 0, 0, kScopeWidth, gTitleHeight, gTitle, 0, 0, SRCCOPY);
  gScreen.primary->ReleaseDC(screen);
}

// ---- window

void onDestroy(HWND window) {
  // init's own clean-up detaches the record first: that end is not the user's.
  if (visModuleOf(window)) PostQuitMessage(0);
}

void onKey(HWND window, UINT message, WPARAM key, LPARAM lParam) {
  if (key == VK_ESCAPE) {
    DestroyWindow(window);
    return;
  }
  visForwardKey(window, message, key, lParam);
}

void onPaint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      onDestroy(window);
      return 0;
    case WM_SETFOCUS:
      hideCursor();
      return 0;
    case WM_KILLFOCUS:
      showCursor();
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      onKey(window, message, wParam, lParam);
      return 0;
    case WM_TIMER:
      updateTitleLine(window);
      return 0;
    case WM_CREATE:
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- configuration dialog

int swatchId(int gradient, int stop) {
  return (gradient == 0 ? IDC_ANALYSER_SWATCH0 : IDC_VOICEPRINT_SWATCH0) + stop;
}

// The gradient and stop of a "Set..." button, or false for any other id.
bool stopOfButton(int id, int* gradient, int* stop) {
  for (int g = 0; g < kScopeGradients; ++g) {
    int first = g == 0 ? IDC_ANALYSER_SET0 : IDC_VOICEPRINT_SET0;
    if (id >= first && id < first + kScopeStops) {
      *gradient = g;
      *stop = id - first;
      return true;
    }
  }
  return false;
}

COLORREF stopColor(int gradient, int stop) {
  const int* rgb = gColors.stops[gradient][stop];
  return RGB(rgb[0], rgb[1], rgb[2]);
}

void initDialog(HWND dialog) {
  HWND slider = GetDlgItem(dialog, IDC_FALLOFF);
  SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELPARAM(1, 40));
  SendMessageA(slider, TBM_SETPOS, TRUE, gFalloff);
  CheckDlgButton(dialog, IDC_RETRACE, gRetrace ? BST_CHECKED : BST_UNCHECKED);
}

void paintSwatches(HWND dialog) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  for (int g = 0; g < kScopeGradients; ++g) {
    for (int s = 0; s < kScopeStops; ++s) {
      RECT frame;
      GetWindowRect(GetDlgItem(dialog, swatchId(g, s)), &frame);
      MapWindowPoints(NULL, dialog, (POINT*)&frame, 2);
      HBRUSH brush = CreateSolidBrush(stopColor(g, s));
      HGDIOBJ previous = SelectObject(dc, brush);
      Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
      SelectObject(dc, previous);
      DeleteObject(brush);
    }
  }
  EndPaint(dialog, &paint);
}

void chooseStopColor(HWND dialog, int gradient, int stop) {
  CHOOSECOLORA choice = {};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = dialog;
  choice.rgbResult = stopColor(gradient, stop);
  choice.lpCustColors = gCustomColors;
  choice.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (ChooseColorA(&choice)) {
    int* rgb = gColors.stops[gradient][stop];
    rgb[0] = GetRValue(choice.rgbResult);
    rgb[1] = GetGValue(choice.rgbResult);
    rgb[2] = GetBValue(choice.rgbResult);
  }
  InvalidateRect(dialog, NULL, FALSE);
}

void acceptDialog(HWND dialog) {
  gFalloff = (int)SendDlgItemMessageA(dialog, IDC_FALLOFF, TBM_GETPOS, 0, 0);
  gRetrace = IsDlgButtonChecked(dialog, IDC_RETRACE) == BST_CHECKED ? 1 : 0;
  EndDialog(dialog, IDOK);
}

void onDialogCommand(HWND dialog, int id) {
  int gradient, stop;
  if (id == IDOK) acceptDialog(dialog);
  else if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
  else if (stopOfButton(id, &gradient, &stop)) chooseStopColor(dialog, gradient, stop);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog);
      return TRUE;
    case WM_PAINT:
      paintSwatches(dialog);
      return TRUE;
    case WM_COMMAND:
      onDialogCommand(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

int configure(VisModule* module) {
  readSettings(module->dllInstance);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  INT_PTR result = DialogBoxParamA(module->dllInstance, MAKEINTRESOURCEA(IDD_SETUP),
                                   module->parentWindow, dialogProcedure, 0);
  if (result == IDOK) writeSettings(module->dllInstance);
  return (int)result;
}

// ---- lifecycle

bool openScreen() {
  PALETTEENTRY entries[256];
  ScopeRgb palette[256];
  scopeBuildPalette(gColors, palette);
  for (int i = 0; i < 256; ++i) {
    entries[i] = PALETTEENTRY{palette[i].red, palette[i].green, palette[i].blue, 0};
  }
  return ddrawScreenOpen(&gScreen, gWindow, false) && ddrawScreenSetPalette(&gScreen, entries) &&
         openTitleStrip();
}

// Everything a run made, in reverse order; also init's clean-up after a
// failure, so that the next init starts from nothing.
void endRun(VisModule* module) {
  closeTitleStrip();
  ddrawScreenClose(&gScreen, gWindow);
  if (gWindow && IsWindow(gWindow)) KillTimer(gWindow, kTitleTimer);
  showCursor();
  if (gWindow && IsWindow(gWindow)) DestroyWindow(gWindow);
  gWindow = NULL;
  UnregisterClassA(kClassName, module->dllInstance);
}

int init(VisModule* module) {
  readSettings(module->dllInstance);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = module->dllInstance;
  windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);  // the screen starts black
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) {
    MessageBoxA(module->parentWindow, "Error registering window class", kCaption, MB_OK);
    return 1;
  }
  gWindow = CreateWindowExA(WS_EX_APPWINDOW, kClassName, module->description,
                            WS_POPUP | WS_VISIBLE | WS_SYSMENU, 0, 0, kScopeWidth, kScopeHeight,
                            module->parentWindow, NULL, module->dllInstance, NULL);
  if (!gWindow) {
    MessageBoxA(module->parentWindow, "Error creating window", kCaption, MB_OK);
    endRun(module);
    return 1;
  }
  visAttachModule(gWindow, module);
  SetTimer(gWindow, kTitleTimer, kTitlePeriodMs, NULL);
  if (!openScreen()) {
    visAttachModule(gWindow, NULL);
    endRun(module);
    return 1;
  }
  return 0;
}

int quit(VisModule* module) {
  endRun(module);
  return 0;
}

// Waits for the blank if asked, then locks the primary; null gives the frame up.
uint8_t* beginFrame(LONG* pitch) {
  if (!gScreen.primary) return NULL;
  if (gRetrace) gScreen.draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, NULL);
  return ddrawScreenLock(gScreen.primary, pitch);
}

void endFrame() { ddrawScreenUnlock(gScreen.primary); }

template <int kModule>
int render(VisModule* module) {
  LONG pitch;
  uint8_t* pixels = beginFrame(&pitch);
  if (!pixels) return 0;
  scopeDrawFrame(kModule, &gStates[kModule], module->spectrumData, module->waveformData,
                 gFalloff, ScopeScreen{pixels, int(pitch)});
  endFrame();
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
