// dualbar: an LCD-style strip attached below or above Tunavo's window (or
// floating), showing an 86-bar spectrum of its own transform over a
// two-channel level strip ("Analyzer"), or the level strip alone
// ("VU-Meter"). Every frame starts from a clean copy of the skin, paints the
// lit LCD background around the bars, and reaches the window in one copy.
#include <windows.h>

#include <stdio.h>

#include "analyzer.h"
#include "resource.h"
#include "settings.h"
#include "strip.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kLibrary[] = "KYB Analyzer Library v1.1f - Flintel gui";
const char kClassName[] = "KYBAmpVis";
const char kTitle[] = "KYBVis 1.1f";
const char kCaption[] = "Shit !";
const char kConfigTitle[] = "Configure Analyzer";
const UINT_PTR kTimer = 1001;
// A host that writes this into userData always plays and wants the strip
// 26 pixels to the right.
const uintptr_t kHostTag = 0x4B594248;
// Must equal the skin's kLcdColour: in the light build the separators vanish only because the
// painted background has exactly their colour.
const COLORREF kLcd = RGB(152, 244, 193);

int configure(VisModule* module);
int init(VisModule* module);
int renderAnalyzer(VisModule* module);
int renderVu(VisModule* module);
int quit(VisModule* module);

// Both records share configure, init and quit and differ in description and render function. The
// description also goes into the settings section name, so changing it would cut the module off
// from its saved settings.
VisModule gAnalyzer = {"Analyzer", NULL, NULL, 0, 0, 25, 25, 0, 2, {}, {},
                       configure, init, renderAnalyzer, quit, 0};
VisModule gVu = {"VU-Meter", NULL, NULL, 0, 0, 25, 25, 0, 2, {}, {},
                 configure, init, renderVu, quit, 0};

// The module fetched last: 1 analyzer, 2 VU, 0 none.
int gModuleKind;

// Indexes 0 and 1 give the two modules, any other index gives NULL. The fetch also leaves the kind
// in gModuleKind, which init sets again from the record it receives.
VisModule* moduleAt(int32_t index) {
  if (index == 0) {
    gModuleKind = 1;
    return &gAnalyzer;
  }
  if (index == 1) {
    gModuleKind = 2;
    return &gVu;
  }
  gModuleKind = 0;
  return NULL;
}

VisHeader gHeader = {TUNAVO_VIS_VERSION, kLibrary, moduleAt};

// Process-wide state that outlives a run.
int gAttachMode = kDualbarAttach;
// Screen position of the floating strip. An attached strip is placed from the player's rectangle
// instead and leaves both unchanged.
int gX, gY;
int gDisplayFlags = kDualbarShowStrip | kDualbarShowSpectrum;
bool gDoubled, gPlaying;
// The player's rectangle when the strip was last placed; frameStart compares it with the current
// one to decide whether the strip must follow.
DualbarRect gStored;
DualbarTables gTables;
DualbarFastPlan gFastPlan;
bool gTablesBuilt;
// Rows of the peak markers, not of the bars themselves. drawBar moves each by one step per frame,
// so they must persist between frames.
int gBarTop[kDualbarBars];
int gLeftBarTop;
DualbarStrip gStrip;

// One run's objects, made by init and released by quit in reverse order.
VisModule* gModule;
HWND gParent, gWindow;
// gComposite holds the frame being built, gSkinCopy the untouched skin that wipes it at the start
// of the next one.
HDC gComposite, gSkinCopy;
HBITMAP gSkin, gSkinPrevious, gCopyBitmap, gCopyPrevious;
HBRUSH gLcdBrush;
HMENU gMenu;
int gWidth, gHeight;
bool gDragging;
POINT gGrab;

bool taggedHost(const VisModule* module) { return module->userData == kHostTag; }

// ---- settings

void sectionOf(const VisModule* module, char (&section)[96]) {
  // Each module gets its own section, for example "KYBVis 1.1 Analyzer"; a longer description
  // would be cut to fit the 96 bytes.
  snprintf(section, sizeof section, "KYBVis 1.1 %s", module->description);
}

// A position from the file that no screen shows would leave a strip that
// cannot be reached; it is pulled back onto the desktop.
void keepOnScreen(int* x, int* y, int width, int height) {
  // The virtual screen spans all monitors, and its left or top is negative when a monitor sits
  // left of or above the primary one.
  int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // Right and bottom are limited first, so that left and top win if the strip is larger than the
  // desktop. On a desktop of x 0..1919 a 275-pixel strip at 3000 moves to 1645, and one at -500
  // moves to 0.
  if (*x > right - width) *x = right - width;
  if (*y > bottom - height) *y = bottom - height;
  if (*x < left) *x = left;
  if (*y < top) *y = top;
}

void readSettings(const VisModule* module) {
  char section[96];
  sectionOf(module, section);
  gAttachMode = settingsReadInt(module->dllInstance, section, "Mode", gAttachMode) & 0xff;
  if (!(gAttachMode & kDualbarAttach)) {
    gX = settingsReadInt(module->dllInstance, section, "X", gX);
    gY = settingsReadInt(module->dllInstance, section, "Y", gY);
  }
}

void writeSettings(const VisModule* module) {
  char section[96];
  sectionOf(module, section);
  settingsWriteInt(module->dllInstance, section, "Mode", gAttachMode);
  settingsWriteInt(module->dllInstance, section, "X", gX);
  settingsWriteInt(module->dllInstance, section, "Y", gY);
}

// ---- drawing

void lightRect(int left, int top, int right, int bottom) {  // inclusive
  // The paint rules report an empty span as first > last, so this test is what lets callers pass
  // spans on unchecked. FillRect leaves out the right and bottom edges, hence the + 1 below.
  if (left > right || top > bottom) return;
  RECT r = {left, top, right + 1, bottom + 1};
  FillRect(gComposite, &r, gLcdBrush);
}

DualbarRect playerRect() {
  RECT r;
  GetWindowRect(gParent, &r);
  return DualbarRect{r.left, r.top, r.right, r.bottom};
}

void frameStart(VisModule* module) {
  dualbarStripNextFrame(&gStrip);
  if (IsWindow(gParent)) {
    DualbarRect player = playerRect();
    // Rechecked every frame because the player can change size while the strip runs: a width of
    // 275 gives the normal strip, 550 the doubled one.
    gDoubled = player.right - player.left > 400;
    dualbarSize(gModuleKind, gDoubled, &gWidth, &gHeight);
    if ((gAttachMode & kDualbarAttach) && dualbarNeedsPlacing(gStored, player)) {
      DualbarRect place = dualbarAttachedRect(player, gModuleKind, gAttachMode, taggedHost(module));
      MoveWindow(gWindow, place.left, place.top, gWidth, gHeight, TRUE);
      // Stored only after the move, so later frames compare against the position the strip was
      // really placed for.
      gStored = player;
    }
  }
  // Wipes the previous frame's paint. The drawing steps only ever add light, so without this copy
  // a bar could shrink but never grow.
  BitBlt(gComposite, 0, 0, gWidth, gHeight, gSkinCopy, 0, 0, SRCCOPY);
}

void present() {
  HDC dc = GetDC(gWindow);
  if (gDoubled) {
    // The frame is always composed at skin size; gWidth and gHeight are window pixels, so a
    // 550-pixel window reads 275 pixels of it.
    StretchBlt(dc, 0, 0, gWidth, gHeight, gComposite, 0, 0, gWidth / 2, gHeight / 2, SRCCOPY);
  } else {
    BitBlt(dc, 0, 0, gWidth, gHeight, gComposite, 0, 0, SRCCOPY);
  }
  ReleaseDC(gWindow, dc);
}

void drawLevelStrip(const VisModule* module) {
  // Top row of the six-row strip, as makeSkin lays it out. The rectangles below stop at x 135 and
  // resume at 139 to spare the centre mark.
  int top = gModuleKind == 2 ? 5 : 34;
  if (!(gDisplayFlags & kDualbarShowStrip)) {
    lightRect(7, top, 135, top + 5);
    lightRect(139, top, 267, top + 5);
    return;
  }
  for (int channel = 0; channel < 2; ++channel) {
    DualbarRows spans[2];
    dualbarStripChannel(gTables, &gStrip, channel, module->waveformData[channel], spans);
    for (const DualbarRows& s : spans) lightRect(s.first, top, s.last, top + 5);
  }
}

void drawBar(int left, int right, int* peak, int target) {
  // The marker moves before painting. With peak 10 and target 20 it sinks to 11, and rows 5..15
  // and 17..24 are lit, leaving row 16 as marker and 25..29 as bar. With peak 23 it jumps to 20,
  // and the second span, 26..24, is empty.
  dualbarPeakStep(peak, target);
  DualbarRows rows[2];
  dualbarBarPaint(*peak, target, rows);
  for (const DualbarRows& r : rows) lightRect(left, r.first, right, r.last);
}

void drawSpectrum(const VisModule* module) {
  if (!(gDisplayFlags & kDualbarShowSpectrum)) {
    lightRect(14, 5, 267, 29);  // bar 0 stays dark
    lightRect(7, 5, 9, 29);
    return;
  }
  float magnitudes[kDualbarBars] = {}, lowest = 0;
  // When nothing plays the magnitudes stay 0. Each of the 86 bars then gets target 24, one row,
  // since barLevel[1] = 200 is the first entry above 0, and the markers sink towards it frame by
  // frame.
  if (gPlaying) dualbarBarMagnitudesFast(gFastPlan, module->waveformData, magnitudes, &lowest);
  for (int j = 0; j < kDualbarBars; ++j) {
    drawBar(11 + 3 * j, 12 + 3 * j, &gBarTop[j], dualbarBarTarget(gTables, magnitudes[j]));
  }
  drawBar(7, 9, &gLeftBarTop, dualbarLeftBarTarget(lowest));
}

// ---- window

void startDrag(HWND window, LPARAM lParam) {
  // The casts to short keep the sign of the coordinates. The popup has no border, so this client
  // point is also the offset from the window's corner that drag subtracts.
  gGrab = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  gDragging = true;
  SetCapture(window);
}

void drag(HWND window) {
  POINT cursor;
  GetCursorPos(&cursor);
  // With the grab at (40, 8) and the cursor at (500, 300) the window goes to (460, 292), so the
  // grabbed point stays under the cursor.
  gX = cursor.x - gGrab.x;
  gY = cursor.y - gGrab.y;
  MoveWindow(window, gX, gY, gWidth, gHeight, TRUE);
  RECT r;
  GetWindowRect(window, &r);
  ClipCursor(&r);
}

// Undoes both capture and cursor clipping. The clip is system-wide, so leaving it in place would
// hold the cursor inside the strip's last rectangle.
void endDrag() {
  gDragging = false;
  ReleaseCapture();
  ClipCursor(NULL);
}

// Moves only a floating strip, and only with the left button alone: Shift, Ctrl or a second button
// makes the comparison fail. A move not handled goes on to DefWindowProc.
void onMouseMove(HWND window, WPARAM buttons, LPARAM lParam, bool* handled) {
  *handled = gDragging && buttons == MK_LBUTTON && !(gAttachMode & kDualbarAttach);
  if (*handled) drag(window);
  (void)lParam;
}

void onDoubleClick(LPARAM lParam) {
  gDisplayFlags = dualbarDoubleClick(gDisplayFlags, gModuleKind, gDoubled, (short)LOWORD(lParam),
                                     (short)HIWORD(lParam));
}

void openMenu(HWND window, LPARAM lParam) {
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  ClientToScreen(window, &at);
  // TrackPopupMenu wants screen coordinates. Without TPM_RETURNCMD the choice comes back as
  // WM_COMMAND and reaches onCommand.
  TrackPopupMenu(gMenu, TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, window, NULL);
}

INT_PTR CALLBACK aboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_OK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

int runConfiguration(VisModule* module, HWND owner);

void onCommand(HWND window, int id) {
  if (id == IDM_ABOUT) {
    DialogBoxParamA(gModule->dllInstance, "ABOUT", window, aboutProcedure, 0);
  } else if (id == IDM_CONFIG) {
    runConfiguration(gModule, window);
  } else if (id == IDM_CLOSE) {
    // Runs while the window procedure is still active. quit clears gModule, so the host's own
    // later quit returns at once.
    quit(gModule);
  }
}

void onPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // gComposite is NULL before the drawing objects exist and after their release. BeginPaint and
  // EndPaint still run then, because otherwise Windows would keep sending WM_PAINT.
  if (gComposite) BitBlt(dc, 0, 0, gWidth, gHeight, gComposite, 0, 0, SRCCOPY);
  EndPaint(window, &paint);
}

// Tunavo calls render only while it plays; the timer keeps the display
// moving (bars falling back) when it does not.
void onTimer() {
  if (gDragging || !gModule) return;
  if (taggedHost(gModule)) {
    gPlaying = true;
    return;
  }
  gPlaying = SendMessageA(gParent, WM_USER, 0, 104) == 1;
  // While playing, the host's own render calls drive the display; rendering here too would make
  // the markers sink twice as often.
  if (!gPlaying) gModule->render(gModule);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  switch (message) {
    case WM_LBUTTONDOWN:
      startDrag(window, lParam);
      return 0;
    case WM_MOUSEMOVE:
      onMouseMove(window, wParam, lParam, &handled);
      if (handled) return 0;
      break;
    case WM_LBUTTONUP:
      if (gDragging) endDrag();
      return 0;
    case WM_LBUTTONDBLCLK:
      onDoubleClick(lParam);
      return 0;
    case WM_RBUTTONDOWN:
      openMenu(window, lParam);
      return 0;
    case WM_COMMAND:
      onCommand(window, LOWORD(wParam));
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      visForwardKey(window, message, wParam, lParam);
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_TIMER:
      onTimer();
      return 0;
    // Returning 0 skips the default erase; present covers the whole window anyway. For WM_CREATE,
    // 0 lets the creation go on.
    case WM_ERASEBKGND:
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- configuration

struct ConfigState {
  // A working copy of gAttachMode on runConfiguration's stack. The dialog is modal, so the pointer
  // outlives it, and cancelling just drops the copy.
  int mode;
};

void showAttachChoices(HWND dialog, int mode) {
  BOOL attached = (mode & kDualbarAttach) != 0;
  EnableWindow(GetDlgItem(dialog, IDC_AT_TOP), attached);
  EnableWindow(GetDlgItem(dialog, IDC_AT_BOTTOM), attached);
}

void initConfig(HWND dialog, ConfigState* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)state);
  CheckDlgButton(dialog, IDC_ATTACH, (state->mode & kDualbarAttach) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, (state->mode & kDualbarAbove) ? IDC_AT_TOP : IDC_AT_BOTTOM, BST_CHECKED);
  CheckDlgButton(dialog, IDC_ON_TOP, (state->mode & kDualbarOnTop) ? BST_CHECKED : BST_UNCHECKED);
  showAttachChoices(dialog, state->mode);
}

void onConfigCommand(HWND dialog, int id) {
  ConfigState* state = (ConfigState*)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (id) {
    case IDC_ATTACH:
      // A toggle, which stays in step with the check box because initConfig set the box from the
      // same bit.
      state->mode ^= kDualbarAttach;
      showAttachChoices(dialog, state->mode);
      break;
    case IDC_AT_TOP:
      state->mode |= kDualbarAbove;
      break;
    case IDC_AT_BOTTOM:
      state->mode &= ~kDualbarAbove;
      break;
    case IDC_ON_TOP:
      state->mode ^= kDualbarOnTop;
      break;
    case IDC_OK:
      EndDialog(dialog, 1);
      break;
    case IDC_CANCEL:
    case IDCANCEL:
      EndDialog(dialog, 0);
      break;
  }
}

INT_PTR CALLBACK configProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initConfig(dialog, (ConfigState*)lParam);
      return TRUE;
    case WM_COMMAND:
      onConfigCommand(dialog, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

int runConfiguration(VisModule* module, HWND owner) {
  // "#32770" is the window class of standard dialogs. An already open configuration dialog is
  // brought forward instead of opening a second one.
  HWND open = FindWindowA("#32770", kConfigTitle);
  if (open) {
    SetForegroundWindow(open);
    return 0;
  }
  ConfigState state = {gAttachMode};
  INT_PTR result = DialogBoxParamA(module->dllInstance, "CONFIG", owner, configProcedure,
                                   (LPARAM)&state);
  // Cancel gives 0 and a failed dialog -1; both leave gAttachMode as it was.
  if (result != 1) return 0;
  gAttachMode = state.mode;
  // With no strip running there is no quit to come that would save the mode, so it is written now.
  if (!gWindow) {
    writeSettings(module);
    return 1;
  }
  SetWindowPos(gWindow, (gAttachMode & kDualbarOnTop) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
               0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  gStored.top = -10;  // the next frame places the strip again
  gModule->render(gModule);
  return 1;
}

int configure(VisModule* module) { return runConfiguration(module, module->parentWindow); }

// ---- lifecycle

bool makeDrawingObjects(VisModule* module) {
  HDC screen = GetDC(NULL);
  gComposite = CreateCompatibleDC(screen);
  gSkinCopy = CreateCompatibleDC(screen);
  gCopyBitmap = CreateCompatibleBitmap(screen, gWidth, gHeight);
  ReleaseDC(NULL, screen);
  gSkin = LoadBitmapA(module->dllInstance, gModuleKind == 2 ? "BITMAP_2" : "BITMAP_1");
  if (!gComposite || !gSkinCopy || !gCopyBitmap || !gSkin) return false;
  gSkinPrevious = (HBITMAP)SelectObject(gComposite, gSkin);
  gCopyPrevious = (HBITMAP)SelectObject(gSkinCopy, gCopyBitmap);
  // The clean copy must be taken before the lightRect calls below, since gComposite draws straight
  // into the loaded skin bitmap.
  BitBlt(gSkinCopy, 0, 0, gWidth, gHeight, gComposite, 0, 0, SRCCOPY);
  gLcdBrush = CreateSolidBrush(kLcd);
  // The skin image becomes the frame being drawn: all of it lit to start.
  if (gModuleKind == 2) {
    lightRect(7, 5, 135, 10);
    lightRect(139, 5, 267, 10);
  } else {
    lightRect(14, 5, 267, 29);
    lightRect(7, 5, 9, 29);
    lightRect(7, 34, 135, 39);
    lightRect(139, 34, 267, 39);
  }
  return true;
}

// Also cleans up after a partly failed makeDrawingObjects, hence the tests for NULL. The first
// bitmaps are selected back before the contexts go, because a bitmap still selected in a context
// cannot be deleted. Clearing the handles makes a second call harmless.
void releaseDrawingObjects() {
  if (gLcdBrush) DeleteObject(gLcdBrush);
  if (gSkinCopy) {
    if (gCopyPrevious) SelectObject(gSkinCopy, gCopyPrevious);
    DeleteDC(gSkinCopy);
  }
  if (gCopyBitmap) DeleteObject(gCopyBitmap);
  if (gComposite) {
    if (gSkinPrevious) SelectObject(gComposite, gSkinPrevious);
    DeleteDC(gComposite);
  }
  if (gSkin) DeleteObject(gSkin);
  gLcdBrush = NULL;
  gSkinCopy = gComposite = NULL;
  gCopyBitmap = gCopyPrevious = gSkin = gSkinPrevious = NULL;
}

void resetDrawingState() {
  if (!gTablesBuilt) {
    dualbarBuildTables(&gTables);
    // The plan is derived from the tables, so they must be built first. Neither changes
    // afterwards, and later runs reuse both.
    dualbarPlanFast(gTables, &gFastPlan);
    gTablesBuilt = true;
  }
  for (int& top : gBarTop) top = 23;
  dualbarStripReset(&gStrip);
}

HMENU buildMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, IDM_ABOUT, "About ...");
  AppendMenuA(menu, MF_STRING, IDM_CONFIG, "Config ...");
  AppendMenuA(menu, MF_STRING, IDM_CLOSE, "Close");
  return menu;
}

// init's clean-up after a failure, so that the next init starts from nothing.
void failInit(VisModule* module, const char* text) {
  releaseDrawingObjects();
  if (gWindow) {
    // windowProcedure would answer WM_DESTROY with PostQuitMessage and end the thread's message
    // loop over a mere failed start.
    SetWindowLongPtrA(gWindow, GWLP_WNDPROC, (LONG_PTR)DefWindowProcA);  // no quit message
    DestroyWindow(gWindow);
  }
  gWindow = NULL;
  UnregisterClassA(kClassName, module->dllInstance);
  gModule = NULL;
  if (text) MessageBoxA(module->parentWindow, text, kCaption, MB_OK);
}

// Returns 0 on success and 1 on failure. The kind comes first, as size, placement and skin depend
// on it; settings precede placement, and the window precedes the drawing objects, which take its
// size.
int init(VisModule* module) {
  // The record tells which module starts; the last one fetched need not be it.
  gModuleKind = module == &gVu ? 2 : 1;
  readSettings(module);
  gModule = module;
  gParent = module->parentWindow;
  gStored = playerRect();
  gDoubled = gStored.right - gStored.left > 400;
  dualbarSize(gModuleKind, gDoubled, &gWidth, &gHeight);
  HWND owner = NULL;
  int x = gX, y = gY;
  if (gAttachMode & kDualbarAttach) {
    owner = gParent;
    DualbarRect place = dualbarAttachedRect(gStored, gModuleKind, gAttachMode, taggedHost(module));
    x = place.left;
    y = place.top;
  } else {
    keepOnScreen(&x, &y, gWidth, gHeight);
    // The corrected position is kept, so quit saves the one actually used.
    gX = x;
    gY = y;
  }

  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = module->dllInstance;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) {
    gModule = NULL;
    MessageBoxA(module->parentWindow, "Error registering window class", kCaption, MB_OK);
    return 1;
  }
  gWindow = CreateWindowExA(0, kClassName, kTitle, WS_POPUP, x, y, gWidth, gHeight, owner, NULL,
                            module->dllInstance, NULL);
  if (!gWindow) {
    failInit(module, "Error creating window");
    return 1;
  }
  visAttachModule(gWindow, module);
  if (!makeDrawingObjects(module)) {
    failInit(module, NULL);
    return 1;
  }
  resetDrawingState();
  SetTimer(gWindow, kTimer, module->delayMs, NULL);
  if (gAttachMode & kDualbarOnTop) {
    SetWindowPos(gWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  // Shows the strip without activating it, so the player keeps the keyboard focus.
  ShowWindow(gWindow, SW_SHOWNA);
  gMenu = buildMenu();
  return 0;
}

int quit(VisModule* module) {
  if (!gModule) return 0;  // a second quit (after "Close") finds nothing left
  if (gDragging) endDrag();
  // An owned window is destroyed together with its owner, so an attached strip may already be gone
  // when the host calls quit.
  if (gWindow && IsWindow(gWindow)) KillTimer(gWindow, kTimer);
  if (gMenu) DestroyMenu(gMenu);
  gMenu = NULL;
  releaseDrawingObjects();
  if (gWindow && IsWindow(gWindow)) DestroyWindow(gWindow);
  gWindow = NULL;
  writeSettings(module);
  // Comes after DestroyWindow, since a class cannot be unregistered while one of its windows
  // exists.
  UnregisterClassA(kClassName, module->dllInstance);
  gModule = NULL;
  return 0;
}

// Shared by both render functions. After Close or a lost window it does nothing and returns 0. The
// order is fixed: restore the skin, light the background around the bars, then copy the finished
// frame to the window.
int renderFrame(VisModule* module, bool spectrum) {
  if (!gModule || !gWindow || !IsWindow(gWindow)) return 0;
  frameStart(module);
  if (spectrum) drawSpectrum(module);
  drawLevelStrip(module);
  present();
  return 0;
}

int renderAnalyzer(VisModule* module) { return renderFrame(module, true); }
int renderVu(VisModule* module) { return renderFrame(module, false); }

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
