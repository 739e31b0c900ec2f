// balls: "Brontide (OpenGL) v0.1" with one module, "Rectangles": two square
// bars, one per channel, grow with their channel's level, spin about their
// own vertical axes in opposite senses and cycle their corner colours, in a
// resizable OpenGL window. The arithmetic lives in level_bars.h; this file is
// the Win32 and OpenGL shell around it.
#include <windows.h>
#include <commctrl.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <stdio.h>

#include "level_bars.h"
#include "resource.h"
#include "settings.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kClassName[] = "Brontide";
const char kCaption[] = "Error";
const double kFieldOfView = 45.0, kNear = 3.0, kFar = 7.0;
const float kBarDepth = -5.0f, kBarSpacing = 1.5f;

int configure(VisModule* module);
int init(VisModule* module);
int render(VisModule* module);
int quit(VisModule* module);

VisModule gModule = {
    "Rectangles",
    NULL, NULL, 0, 0,
    20, 20,   // latency, delay
    2, 2,     // spectrum rows, waveform rows
    {}, {},
    configure, init, render, quit,
    0,
};

VisModule* moduleAt(int32_t index) { return index == 0 ? &gModule : NULL; }

VisHeader gHeader = {TUNAVO_VIS_VERSION, "Brontide (OpenGL) v0.1", moduleAt};

// Kept from one run to the next while the library stays loaded.
balls::Settings gSettings;
balls::Meter gMeter;
float gSpin;
balls::ColourCycle gSpinColours, gStillColours;

// One run's state. The window's DC and the GL context are made in WM_CREATE
// and given back in WM_DESTROY, whoever ends the window.
float gFallStep;
HWND gWindow;
HDC gDc;
HGLRC gContext;
// False until CreateWindowEx has returned: a window that WM_CREATE refused
// never ran, so its destruction must not ask Tunavo to stop.
bool gWindowMade;

// ---- settings ----

const char* const kKeys[8] = {"screen_x", "screen_y", "screen_w", "screen_h",
                              "vistype", "fallspeed", "scales", "scalew"};

int* settingSlots(balls::Settings& s, int key) {
  int* slots[8] = {&s.x, &s.y, &s.w, &s.h, &s.vistype, &s.fallspeed, &s.scales, &s.scalew};
  return slots[key];
}

void readSettings(const VisModule* module) {
  for (int k = 0; k < 8; ++k) {
    int* slot = settingSlots(gSettings, k);
    *slot = settingsReadInt(module->dllInstance, module->description, kKeys[k], *slot);
  }
  balls::sanitiseScales(gSettings);
}

// Returns what the last write returned.
BOOL writeSettings(const VisModule* module) {
  char path[kSettingsPathSize];
  settingsPath(module->dllInstance, path);
  BOOL written = FALSE;
  for (int k = 0; k < 8; ++k) {
    char text[16];
    snprintf(text, sizeof text, "%d", *settingSlots(gSettings, k));
    written = path[0] && WritePrivateProfileStringA(module->description, kKeys[k], text, path);
  }
  return written;
}

// ---- drawing ----

void setProjection(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfView, balls::aspectOf(width, height), kNear, kFar);
  glMatrixMode(GL_MODELVIEW);
}

void drawBar(float level, const balls::ColourCycle& colours) {
  balls::BarVertex corners[balls::kBarVertices];
  balls::barQuads(level, colours.value[0], colours.value[1], colours.value[2], corners);
  glBegin(GL_QUADS);
  for (const balls::BarVertex& v : corners) {
    glColor3f(v.r, v.g, v.b);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
}

// One bar stood upright at `x` (rotated so its length axis points up), turned
// about that axis by `turn` degrees.
void drawStandingBar(float x, float turn, float level, const balls::ColourCycle& colours) {
  glPushMatrix();
  glTranslatef(x, 0.0f, kBarDepth);
  glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
  if (turn != 0.0f) glRotatef(turn, 1.0f, 0.0f, 0.0f);
  drawBar(level, colours);
  glPopMatrix();
}

// The picture that render shows: the right bar turned by the spin angle, the
// left one a quarter turn apart in the opposite sense.
void drawSpinningScene() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawStandingBar(kBarSpacing, gSpin, gMeter.shown[1], gSpinColours);
  drawStandingBar(-kBarSpacing, 90.0f - gSpin, gMeter.shown[0], gSpinColours);
  glFinish();
  SwapBuffers(gDc);
  gSpin = balls::spinAdvance(gSpin);
  gSpinColours.advance();
}

// The same bars unturned, in colours of their own.
void drawStillScene() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawStandingBar(kBarSpacing, 0.0f, gMeter.shown[1], gStillColours);
  drawStandingBar(-kBarSpacing, 0.0f, gMeter.shown[0], gStillColours);
  glFinish();
  SwapBuffers(gDc);
  gStillColours.advance();
}

// ---- the window ----

bool choosePixelFormat(HWND window) {
  PIXELFORMATDESCRIPTOR wanted = {};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = 16;
  wanted.cDepthBits = 16;
  wanted.iLayerType = PFD_MAIN_PLANE;
  int format = ChoosePixelFormat(gDc, &wanted);
  if (!format) {
    MessageBoxA(window, "ChoosePixelFormat failed", kCaption, MB_OK | MB_ICONERROR);
    return false;
  }
  if (!SetPixelFormat(gDc, format, &wanted)) {
    MessageBoxA(window, "SetPixelFormat failed", kCaption, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void releaseGl(HWND window) {
  if (gContext) {
    wglMakeCurrent(NULL, NULL);
    wglDeleteContext(gContext);
  }
  gContext = NULL;
  if (gDc) ReleaseDC(window, gDc);
  gDc = NULL;
}

LRESULT onCreate(HWND window) {
  gDc = GetDC(window);
  if (!choosePixelFormat(window)) {
    // Whether a WM_DESTROY follows a refused WM_CREATE is not ours to rely on.
    releaseGl(window);
    return -1;
  }
  gContext = wglCreateContext(gDc);
  wglMakeCurrent(gDc, gContext);

  RECT client;
  GetClientRect(window, &client);
  gMeter.shown[0] = gMeter.shown[1] = balls::kFullLevel;
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  setProjection(client.right, client.bottom);
  return 0;
}

void onDestroy(HWND window) {
  releaseGl(window);
  // The handle may come back for another window; later frames must not draw there.
  gWindow = NULL;
  if (gWindowMade) PostQuitMessage(0);
  gWindowMade = false;
}

void onMove(HWND window) {
  RECT outer;
  GetWindowRect(window, &outer);
  gSettings.x = outer.left;
  gSettings.y = outer.top;
}

void onSize(HWND window, int clientWidth, int clientHeight) {
  glViewport(0, 0, clientWidth, clientHeight);
  setProjection(clientWidth, clientHeight);
  RECT outer;
  GetWindowRect(window, &outer);
  gSettings.w = outer.right - outer.left;
  gSettings.h = outer.bottom - outer.top;
}

void onPaint(HWND window) {
  if (gContext) {
    drawSpinningScene();
    drawStillScene();
  }
  ValidateRect(window, NULL);
}

void onKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  switch (key) {
    case VK_ESCAPE:
      PostQuitMessage(0);
      break;
    case VK_END:
      balls::applyScaleKey(gSettings, balls::ScaleKey::End);
      break;
    case VK_HOME:
      balls::applyScaleKey(gSettings, balls::ScaleKey::Home);
      break;
  }
  // Ours or not, every key goes on to Tunavo as well.
  visForwardKey(window, WM_KEYDOWN, key, lParam);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate(window);
    case WM_DESTROY:
      onDestroy(window);
      return 0;
    case WM_MOVE:
      onMove(window);
      return 0;
    case WM_SIZE:
      if (!gContext) break;
      onSize(window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_KEYDOWN:
      onKeyDown(window, wParam, lParam);
      return 0;
    case WM_KEYUP:
      visForwardKey(window, message, wParam, lParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool registerWindowClass(const VisModule* module) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_SAVEBITS;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = module->dllInstance;
  windowClass.hIcon = LoadIconA(NULL, IDI_APPLICATION);
  windowClass.hIconSm = LoadIconA(NULL, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(NULL, IDC_CROSS);
  windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExA(&windowClass)) return true;
  MessageBoxA(module->parentWindow, "Error registering window class", kCaption, MB_OK);
  return false;
}

// Where the stored window goes: somewhere on the virtual screen, drawable.
void placeWindow() {
  balls::ScreenArea screen = {GetSystemMetrics(SM_XVIRTUALSCREEN),
                              GetSystemMetrics(SM_YVIRTUALSCREEN),
                              GetSystemMetrics(SM_CXVIRTUALSCREEN),
                              GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  balls::sanitiseWindow(gSettings, screen);
}

// ---- the dialog ----

void setDialogControls(HWND dialog) {
  CheckDlgButton(dialog, IDC_SPECTRUM, gSettings.vistype != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_WAVEFORM, gSettings.vistype == 0 ? BST_CHECKED : BST_UNCHECKED);
  struct { int id, low, high, position; } sliders[] = {
      {IDC_SCALES, 1, 5000, gSettings.scales},
      {IDC_SCALEW, 3000, 30000, gSettings.scalew},
      {IDC_FALLSPEED, 10, 700, gSettings.fallspeed},
  };
  for (auto& s : sliders) {
    SendDlgItemMessageA(dialog, s.id, TBM_SETRANGE, TRUE, MAKELPARAM(s.low, s.high));
    SendDlgItemMessageA(dialog, s.id, TBM_SETPOS, TRUE, s.position);
  }
}

int sliderPosition(HWND dialog, int id) {
  return (int)SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0);
}

void takeDialogControls(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_SPECTRUM) == BST_CHECKED) gSettings.vistype = 1;
  if (IsDlgButtonChecked(dialog, IDC_WAVEFORM) == BST_CHECKED) gSettings.vistype = 0;
  gSettings.fallspeed = sliderPosition(dialog, IDC_FALLSPEED);
  gSettings.scales = sliderPosition(dialog, IDC_SCALES);
  gSettings.scalew = sliderPosition(dialog, IDC_SCALEW);
}

void resetToDefaults(HWND dialog) {
  const balls::Settings firstRun;
  gSettings.scales = firstRun.scales;
  gSettings.scalew = firstRun.scalew;
  gSettings.fallspeed = firstRun.fallspeed;
  gSettings.vistype = firstRun.vistype;
  setDialogControls(dialog);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      setDialogControls(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          takeDialogControls(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:  // also the close box
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_RESET:
          resetToDefaults(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- the module ----

int configure(VisModule* module) {
  readSettings(module);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);  // the trackbars' class
  DialogBoxParamA(module->dllInstance, MAKEINTRESOURCEA(IDD_CONFIGURE), module->parentWindow,
                  dialogProcedure, 0);
  // Every close writes all eight, whichever button ended the dialog.
  return writeSettings(module);
}

int init(VisModule* module) {
  readSettings(module);
  gFallStep = balls::fallStep(gSettings.fallspeed);
  placeWindow();
  if (!registerWindowClass(module)) return 1;
  gWindowMade = false;
  gWindow = CreateWindowExA(WS_EX_APPWINDOW, kClassName, module->description,
                            WS_VISIBLE | WS_SYSMENU | WS_SIZEBOX,  // overlapped: gets a caption
                            gSettings.x, gSettings.y, gSettings.w, gSettings.h,
                            module->parentWindow, NULL, module->dllInstance, NULL);
  if (!gWindow) {
    MessageBoxA(module->parentWindow, "Error creating window", kCaption, MB_OK);
    // Left registered, the class would make every later init fail.
    UnregisterClassA(kClassName, module->dllInstance);
    return 1;
  }
  gWindowMade = true;
  visAttachModule(gWindow, module);
  ShowWindow(gWindow, SW_SHOWNORMAL);
  UpdateWindow(gWindow);
  return 0;
}

int render(VisModule* module) {
  balls::meterUpdate(gMeter, module->spectrumData, module->waveformData, gSettings, gFallStep);
  if (gContext) drawSpinningScene();
  return 0;
}

int quit(VisModule* module) {
  writeSettings(module);
  if (gWindow) DestroyWindow(gWindow);
  gWindow = NULL;
  UnregisterClassA(kClassName, module->dllInstance);
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
