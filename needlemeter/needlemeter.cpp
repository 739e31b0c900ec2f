// needlemeter: two needle meters over an amplifier picture, set into
// Tunavo's main window as a child window over its small display. The 100 ms
// timer keeps the meters on Tunavo's face when its size changes and lets the
// needles sink when renders stop. The Set Needle window runs on a thread of
// its own; it and render share the tuning through atomics, and quit ends
// that thread before it returns, so the library may be unloaded right after.
#include <windows.h>
#include <commctrl.h>
#include <process.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "meter.h"
#include "resource.h"
#include "settings.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kClassName[] = "Dalmar";
const char kCaption[] = "blah";
const char kSection[] = "Volume am-Meter";
const UINT_PTR kTimerId = 1;
const UINT kTimerMs = 100;
// Asks the Set Needle window, from another thread, to show itself again.
const UINT kRestoreSetNeedle = WM_APP + 1;
// Asks the meter window to take a skin chosen on another thread.
const UINT kTakeSkin = WM_APP + 2;
// Tests set this to a hexadecimal language id (such as 0404) to see the
// Chinese resources on any system. Nothing else reads it, the DLL exports
// nothing for it, and its name is one that no user sets by chance.
const char kLanguageOverride[] = "TUNAVO_NEEDLEMETER_TEST_LANGID";

int configure(VisModule* module);
int init(VisModule* module);
int render(VisModule* module);
int quit(VisModule* module);

VisModule gModule = {
    "Volume am-Meter",
    NULL, NULL, 0, 0,
    25, 25,   // latency, delay
    2, 0,     // spectrum rows, waveform rows
    {}, {},
    configure, init, render, quit,
    0,
};

VisModule* moduleAt(int32_t index) { return index == 0 ? &gModule : NULL; }

VisHeader gHeader = {TUNAVO_VIS_VERSION, "Dalmark Volume Ammeter v2.2", moduleAt};

// Settings, kept from one run to the next. The Set Needle thread writes the
// tuning while render reads it, so each is an atomic of its own.
std::atomic<int32_t> gSkinId{needle::kDefaultSkin};
std::atomic<int32_t> gFallStep{needle::kDefaultFallStep};
std::atomic<int32_t> gFullScale{needle::kDefaultFullScale};
std::atomic<int32_t> gAutoRange{0};
std::atomic<HINSTANCE> gInstance{NULL};

// One run's objects, created by init and released by quit in reverse order.
struct Run {
  HWND player = NULL;
  HWND meter = NULL;
  RECT playerClient = {};
  needle::Geometry geometry;
  HDC backBuffer = NULL;
  HBITMAP backBitmap = NULL, backPrevious = NULL;
  HGDIOBJ penPrevious = NULL;
  HDC skinDc = NULL;
  HBITMAP skinBitmap = NULL, skinPrevious = NULL;
  needle::MeterState meters;
};
Run gRun;

// The Set Needle thread. `open` is true while it runs; quit sets
// `closeRequested` before it looks for the dialog, and the dialog checks it
// after it made itself known, so one of the two always ends the dialog.
struct SetNeedle {
  HANDLE thread = NULL;                 // visualisation thread only
  std::atomic<HWND> dialog{NULL};
  std::atomic<bool> open{false};
  std::atomic<bool> closeRequested{false};
  double sensitivity = 0;               // Set Needle thread only
  bool refreshing = false;              // Set Needle thread only
};
SetNeedle gSetNeedle;

POINT gNeedlePoints[6];
const DWORD kNeedleCounts[2] = {3, 3};

// ---- settings and language ----

void readSettings(HINSTANCE instance) {
  needle::Settings s = needle::settingsFromStored(
      settingsReadInt(instance, kSection, "Bitmap ID", gSkinId),
      settingsReadInt(instance, kSection, "nDelay", gFallStep),
      settingsReadInt(instance, kSection, "nVULimit", gFullScale),
      settingsReadInt(instance, kSection, "AutoSet", gAutoRange));
  gSkinId = s.skinId;
  gFallStep = s.fallStep;
  gFullScale = s.fullScale;
  gAutoRange = s.autoRange ? 1 : 0;
}

void writeSettings(HINSTANCE instance) {
  settingsWriteInt(instance, kSection, "Bitmap ID", gSkinId);
  settingsWriteInt(instance, kSection, "nDelay", gFallStep);
  settingsWriteInt(instance, kSection, "nVULimit", gFullScale);
  settingsWriteInt(instance, kSection, "AutoSet", gAutoRange);
}

// Decided anew for every dialog, menu and help page.
bool useChinese() {
  char text[16];
  DWORD length = GetEnvironmentVariableA(kLanguageOverride, text, sizeof text);
  const char* override = length > 0 && length < sizeof text ? text : NULL;
  return needle::isChinese(needle::decidingLanguage(GetSystemDefaultLangID(), override));
}

LPCSTR localised(int englishId) {
  return MAKEINTRESOURCEA(englishId + (useChinese() ? needle::kChineseIdOffset : 0));
}

// Dialogs open through the wide call: their templates hold Unicode texts,
// which the narrow call would squeeze through the system's code page and
// lose wherever that is not Big5.
LPCWSTR localisedDialog(int englishId) {
  return MAKEINTRESOURCEW(englishId + (useChinese() ? needle::kChineseIdOffset : 0));
}

// ---- drawing ----

void releaseBackBuffer() {
  if (!gRun.backBuffer) return;
  SelectObject(gRun.backBuffer, gRun.penPrevious);
  SelectObject(gRun.backBuffer, gRun.backPrevious);
  DeleteDC(gRun.backBuffer);
  DeleteObject(gRun.backBitmap);
  gRun.backBuffer = NULL;
  gRun.backBitmap = gRun.backPrevious = NULL;
  gRun.penPrevious = NULL;
}

void selectNeedlePen() {
  int pen = needle::skinStyle(gSkinId).whiteNeedle ? WHITE_PEN : BLACK_PEN;
  SelectObject(gRun.backBuffer, GetStockObject(pen));
}

// A back buffer of the meter's size, compatible with Tunavo's window.
void createBackBuffer() {
  HDC playerDc = GetDC(gRun.player);
  gRun.backBuffer = CreateCompatibleDC(playerDc);
  gRun.backBitmap = CreateCompatibleBitmap(playerDc, gRun.geometry.width, gRun.geometry.height);
  ReleaseDC(gRun.player, playerDc);
  gRun.backPrevious = (HBITMAP)SelectObject(gRun.backBuffer, gRun.backBitmap);
  gRun.penPrevious = SelectObject(gRun.backBuffer, GetStockObject(BLACK_PEN));
  selectNeedlePen();
}

void releaseSkin() {
  if (!gRun.skinDc) return;
  SelectObject(gRun.skinDc, gRun.skinPrevious);
  if (gRun.skinBitmap) DeleteObject(gRun.skinBitmap);
  gRun.skinBitmap = gRun.skinPrevious = NULL;
}

void loadSkin(HINSTANCE instance) {
  releaseSkin();
  // An unknown id draws as the default skin rather than as nothing.
  gRun.skinBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(needle::skinStyle(gSkinId).id));
  gRun.skinPrevious = (HBITMAP)SelectObject(gRun.skinDc, gRun.skinBitmap);
}

void recomputeGeometry() {
  gRun.geometry = needle::meterGeometry(gRun.playerClient.right - gRun.playerClient.left, gSkinId);
}

void putNeedle(int index, const needle::Needle& n) {
  for (int p = 0; p < 3; ++p) gNeedlePoints[3 * index + p] = {n.points[p].x, n.points[p].y};
}

// Skin and both needles into the back buffer, from the current levels.
void drawMeters() {
  const needle::Geometry& g = gRun.geometry;
  StretchBlt(gRun.backBuffer, 0, 0, g.width, g.height, gRun.skinDc, 0, 0, needle::kSourceWidth,
             needle::kSourceHeight, SRCCOPY);
  int fullScale = gFullScale;
  putNeedle(0, needle::needleFor(g, true, gRun.meters.level[0], fullScale));
  putNeedle(1, needle::needleFor(g, false, gRun.meters.level[1], fullScale));
  PolyPolyline(gRun.backBuffer, gNeedlePoints, kNeedleCounts, 2);
}

void copyToWindow(HDC target) {
  BitBlt(target, 0, 0, gRun.geometry.width, gRun.geometry.height, gRun.backBuffer, 0, 0, SRCCOPY);
}

void showMeters() {
  drawMeters();
  HDC dc = GetDC(gRun.meter);
  copyToWindow(dc);
  ReleaseDC(gRun.meter, dc);
}

void takeSkin(int skinId) {
  HINSTANCE instance = gInstance;
  gSkinId = skinId;
  releaseBackBuffer();
  recomputeGeometry();
  createBackBuffer();
  writeSettings(instance);
  loadSkin(instance);
  InvalidateRect(gRun.meter, NULL, FALSE);
}

// ---- the Set Needle window (its own thread) ----

void placeSetNeedle(HWND dialog) {
  RECT player;
  GetWindowRect(gRun.player, &player);
  SetWindowPos(dialog, HWND_TOPMOST, player.left + 83, player.top, 0, 0,
               SWP_NOSIZE | SWP_SHOWWINDOW);
}

void refreshSetNeedle(HWND dialog) {
  gSetNeedle.refreshing = true;  // our own writes must not read back as typing
  int sensitivity = static_cast<int>(gSetNeedle.sensitivity);
  int fullScale = gFullScale;
  SendDlgItemMessageA(dialog, IDC_SENSITIVITY_SLIDER, TBM_SETRANGE, TRUE,
                      MAKELPARAM(needle::kMinSensitivity, needle::kMaxSensitivity));
  SendDlgItemMessageA(dialog, IDC_SENSITIVITY_SLIDER, TBM_SETPOS, TRUE, sensitivity);
  SendDlgItemMessageA(dialog, IDC_FULL_SCALE_SLIDER, TBM_SETRANGE, TRUE,
                      MAKELPARAM(needle::kSliderFullScaleMin, needle::kSliderFullScaleMax));
  SendDlgItemMessageA(dialog, IDC_FULL_SCALE_SLIDER, TBM_SETPOS, TRUE, fullScale);
  SetDlgItemInt(dialog, IDC_SENSITIVITY_EDIT, sensitivity, TRUE);
  SetDlgItemInt(dialog, IDC_FULL_SCALE_EDIT, fullScale, TRUE);
  gSetNeedle.refreshing = false;
}

void enableTuningControls(HWND dialog) {
  static const int kTuning[] = {IDC_PRESET_LOW,       IDC_PRESET_HIGH,       IDC_PRESET_MIDDLE,
                                IDC_SENSITIVITY_SLIDER, IDC_FULL_SCALE_SLIDER, IDC_SENSITIVITY_EDIT,
                                IDC_FULL_SCALE_EDIT};
  BOOL manual = gAutoRange == 0;
  for (int id : kTuning) EnableWindow(GetDlgItem(dialog, id), manual);
}

BOOL onSetNeedleInit(HWND dialog) {
  gSetNeedle.dialog = dialog;
  if (gSetNeedle.closeRequested) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  placeSetNeedle(dialog);
  gSetNeedle.sensitivity = needle::sensitivityOf(gFullScale, gFallStep);
  refreshSetNeedle(dialog);
  CheckDlgButton(dialog, IDC_AUTO, gAutoRange ? BST_CHECKED : BST_UNCHECKED);
  enableTuningControls(dialog);
  return TRUE;
}

void takePreset(HWND dialog, needle::Preset preset) {
  needle::Tuning t = needle::applyPreset(preset, gAutoRange != 0);
  gFullScale = t.fullScale;
  gFallStep = t.fallStep;
  gSetNeedle.sensitivity = needle::sensitivityOf(t.fullScale, t.fallStep);
  refreshSetNeedle(dialog);
}

void takeSensitivity(int value) {
  gSetNeedle.sensitivity = value;
  gFallStep = needle::fallStepFor(gFullScale, value);
}

void takeFullScale(int value) {
  gFullScale = value;
  gFallStep = needle::fallStepFor(value, gSetNeedle.sensitivity);
}

// Typing: a value in range is taken and moves the slider; one out of range
// is not taken at all, so it cannot turn a later slider move into a fall
// step of 0 or of thousands.
void onSetNeedleEdit(HWND dialog, int id) {
  if (gSetNeedle.refreshing) return;
  BOOL number = FALSE;
  int value = (int)GetDlgItemInt(dialog, id, &number, TRUE);
  if (!number) return;
  if (id == IDC_SENSITIVITY_EDIT && needle::sensitivityAccepted(value)) {
    takeSensitivity(value);
    SendDlgItemMessageA(dialog, IDC_SENSITIVITY_SLIDER, TBM_SETPOS, TRUE, value);
  } else if (id == IDC_FULL_SCALE_EDIT && needle::fullScaleAccepted(value)) {
    takeFullScale(value);
    SendDlgItemMessageA(dialog, IDC_FULL_SCALE_SLIDER, TBM_SETPOS, TRUE, value);
  }
}

void onSetNeedleAuto(HWND dialog) {
  gAutoRange = IsDlgButtonChecked(dialog, IDC_AUTO) == BST_CHECKED ? 1 : 0;
  enableTuningControls(dialog);
}

void onSetNeedleCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_PRESET_LOW: takePreset(dialog, needle::Preset::Low); break;
    case IDC_PRESET_HIGH: takePreset(dialog, needle::Preset::High); break;
    case IDC_PRESET_MIDDLE: takePreset(dialog, needle::Preset::Middle); break;
    case IDC_AUTO: onSetNeedleAuto(dialog); break;
    case IDC_SENSITIVITY_EDIT:
    case IDC_FULL_SCALE_EDIT:
      if (code == EN_CHANGE) onSetNeedleEdit(dialog, id);
      break;
    case IDCANCEL: EndDialog(dialog, 0); break;  // Escape closes without saving
  }
}

// The position comes with the notification; those without one carry 0 and
// say nothing about where the slider is.
void onSetNeedleScroll(HWND dialog, HWND slider, WPARAM wParam) {
  int position = HIWORD(wParam);
  if (position == 0 || gSetNeedle.refreshing) return;
  gSetNeedle.refreshing = true;
  switch (GetDlgCtrlID(slider)) {
    case IDC_SENSITIVITY_SLIDER:
      takeSensitivity(position);
      SetDlgItemInt(dialog, IDC_SENSITIVITY_EDIT, position, TRUE);
      break;
    case IDC_FULL_SCALE_SLIDER:
      takeFullScale(position);
      SetDlgItemInt(dialog, IDC_FULL_SCALE_EDIT, position, TRUE);
      break;
  }
  gSetNeedle.refreshing = false;
}

void onSetNeedleClose(HWND dialog) {
  writeSettings(gInstance);
  EndDialog(dialog, 0);
}

INT_PTR CALLBACK setNeedleProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return onSetNeedleInit(dialog);
    case WM_COMMAND:
      onSetNeedleCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      onSetNeedleScroll(dialog, (HWND)lParam, wParam);
      return TRUE;
    case WM_CLOSE:
      onSetNeedleClose(dialog);
      return TRUE;
    case kRestoreSetNeedle:
      ShowWindow(dialog, SW_RESTORE);
      placeSetNeedle(dialog);
      return TRUE;
  }
  return FALSE;
}

unsigned WINAPI setNeedleThread(void* dialogId) {
  InitCommonControls();  // the trackbars' class
  if (!gSetNeedle.closeRequested) {
    DialogBoxParamW(gInstance, (LPCWSTR)dialogId, NULL, setNeedleProcedure, 0);
  }
  gSetNeedle.dialog = NULL;
  gSetNeedle.open = false;
  return 0;
}

// Waits for the thread while still answering messages sent to this thread:
// the dialog's end may send some to Tunavo's window on its way out.
void waitForThread(HANDLE thread) {
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
         WAIT_OBJECT_0 + 1) {
    MSG message;
    PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void joinSetNeedle() {
  if (!gSetNeedle.thread) return;
  waitForThread(gSetNeedle.thread);
  CloseHandle(gSetNeedle.thread);
  gSetNeedle.thread = NULL;
}

void endSetNeedle() {
  gSetNeedle.closeRequested = true;
  HWND dialog = gSetNeedle.dialog;
  if (dialog) PostMessageA(dialog, WM_CLOSE, 0, 0);
  joinSetNeedle();
  gSetNeedle.open = false;
}

void openSetNeedle() {
  if (gSetNeedle.open) {
    HWND dialog = gSetNeedle.dialog;
    if (dialog) PostMessageA(dialog, kRestoreSetNeedle, 0, 0);
    return;
  }
  joinSetNeedle();  // an earlier one has ended; take its handle back
  gSetNeedle.closeRequested = false;
  gSetNeedle.open = true;
  gSetNeedle.thread = (HANDLE)_beginthreadex(NULL, 0, setNeedleThread,
                                             (void*)localisedDialog(IDD_SET_NEEDLE), 0, NULL);
  if (!gSetNeedle.thread) gSetNeedle.open = false;
}

// ---- About, help page, menu ----

// The file version from our own version resource, as the About box shows it.
void showFileVersion(HWND dialog) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(gInstance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  char info[4096];
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0 || size > sizeof info || !GetFileVersionInfoA(path, 0, sizeof info, info)) return;
  char* text = NULL;
  UINT textLength = 0;
  if (VerQueryValueA(info, "\\StringFileInfo\\040404b0\\FileVersion", (void**)&text, &textLength) &&
      text) {
    SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, text);
  }
}

INT_PTR CALLBACK aboutProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      showFileVersion(dialog);
      return TRUE;
    case WM_COMMAND:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

// Only the page beside our own file goes to the shell: no name that the
// shell would look up in the current folder or on the path.
void openHelpPage(HWND owner) {
  char library[MAX_PATH];
  DWORD length = GetModuleFileNameA(gInstance, library, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::string page = needle::helpPagePath(library, useChinese(), MAX_PATH);
  if (page.empty()) return;
  ShellExecuteA(owner, "open", page.c_str(), NULL, NULL, SW_SHOWMAXIMIZED);
}

void onCommand(HWND meter, int id) {
  switch (id) {
    case ID_SET_NEEDLE: openSetNeedle(); break;
    case ID_CHANGE_MODEL: takeSkin(needle::nextSkin(gSkinId)); break;
    case ID_EXIT_PLUGIN: DestroyWindow(meter); break;
    case ID_DO_NOTHING: break;
    case ID_HELP_PAGE: openHelpPage(meter); break;
    case ID_ABOUT: DialogBoxParamW(gInstance, localisedDialog(IDD_ABOUT), meter, aboutProcedure, 0); break;
  }
}

void onRightButtonUp(HWND meter, LPARAM lParam) {
  POINT at = {(short)LOWORD(lParam) + 5, (short)HIWORD(lParam)};
  ClientToScreen(meter, &at);
  HMENU menu = LoadMenuA(gInstance, localised(IDM_METER));
  if (!menu) return;
  int command = TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y,
                               0, meter, NULL);
  DestroyMenu(menu);
  if (command) onCommand(meter, command);
}

// ---- the meter window ----

void followPlayer(const RECT& client) {
  gRun.playerClient = client;
  recomputeGeometry();
  needle::Point at = needle::meterPlaceOnTick(client.left, client.top, gRun.geometry.scale);
  MoveWindow(gRun.meter, at.x, at.y, gRun.geometry.width, gRun.geometry.height, TRUE);
  releaseBackBuffer();
  createBackBuffer();
  InvalidateRect(gRun.meter, NULL, FALSE);
}

void onTimer() {
  RECT client;
  GetClientRect(gRun.player, &client);
  if (!EqualRect(&client, &gRun.playerClient)) {
    followPlayer(client);
    return;
  }
  if (needle::idleTick(gRun.meters, gFallStep) && IsWindowVisible(gRun.meter)) showMeters();
}

void onPaint(HWND meter) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(meter, &paint);
  drawMeters();
  copyToWindow(dc);
  EndPaint(meter, &paint);
}

void onDestroy() {
  // The handle may come back for another window; nothing may draw there now.
  gRun.meter = NULL;
  PostQuitMessage(0);
}

LRESULT CALLBACK meterProcedure(HWND meter, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      visForwardKey(meter, message, wParam, lParam);
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    case WM_RBUTTONUP:
      onRightButtonUp(meter, lParam);
      return 0;
    case WM_COMMAND:
      onCommand(meter, LOWORD(wParam));
      return 0;
    case WM_TIMER:
      onTimer();
      return 0;
    case WM_PAINT:
      onPaint(meter);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case kTakeSkin:
      takeSkin((int)wParam);
      return 0;
  }
  return DefWindowProcA(meter, message, wParam, lParam);
}

// ---- the skin dialog ----

BOOL onSkinInit(HWND dialog) {
  readSettings(gInstance);
  CheckRadioButton(dialog, IDC_SKIN_RADIO_BASE + needle::kSkinBlue,
                   IDC_SKIN_RADIO_BASE + needle::kSkinCream, IDC_SKIN_RADIO_BASE + gSkinId);
  return TRUE;
}

void onSkinCommand(HWND dialog, int id) {
  int chosen = 0;
  for (int skin : {needle::kSkinBlue, needle::kSkinDark, needle::kSkinCream})
    if (IsDlgButtonChecked(dialog, IDC_SKIN_RADIO_BASE + skin) == BST_CHECKED) chosen = skin;
  if (id == IDOK) EndDialog(dialog, chosen);
  if (id == IDCANCEL) EndDialog(dialog, 0);
}

INT_PTR CALLBACK skinProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onSkinInit(dialog);
    case WM_COMMAND:
      onSkinCommand(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// A skin chosen while the meters run is taken on their own thread.
void takeChosenSkin(int chosen) {
  HWND meter = gRun.meter;
  if (!meter) {
    gSkinId = chosen;
    writeSettings(gInstance);
  } else if (GetWindowThreadProcessId(meter, NULL) == GetCurrentThreadId()) {
    takeSkin(chosen);
  } else {
    PostMessageA(meter, kTakeSkin, chosen, 0);
  }
}

int configure(VisModule* module) {
  gInstance = module->dllInstance;
  INT_PTR chosen = DialogBoxParamW(module->dllInstance, localisedDialog(IDD_SKIN), GetActiveWindow(),
                                   skinProcedure, 0);
  if (needle::isKnownSkin((int)chosen) && chosen != gSkinId) takeChosenSkin((int)chosen);
  HWND meter = gRun.meter;
  if (meter && IsWindowVisible(meter)) InvalidateRect(meter, NULL, FALSE);
  return (int)chosen;
}

// ---- the module ----

int init(VisModule* module) {
  gInstance = module->dllInstance;
  gRun.player = module->parentWindow;
  GetClientRect(gRun.player, &gRun.playerClient);
  recomputeGeometry();
  if (!visRegisterClass(module, kClassName, meterProcedure, kCaption)) return 1;
  const RECT& c = gRun.playerClient;
  needle::Point at = needle::meterPlaceAtInit(c.left, c.top, c.right - c.left, c.bottom - c.top);
  gRun.meter = CreateWindowExA(0, kClassName, module->description,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, at.x, at.y,
                               gRun.geometry.width, gRun.geometry.height, gRun.player, NULL,
                               module->dllInstance, NULL);
  if (!gRun.meter) {
    visReportCreateFailure(module, kCaption);
    // Left registered, the class would make every later init fail.
    UnregisterClassA(kClassName, module->dllInstance);
    return 1;
  }
  visAttachModule(gRun.meter, module);

  readSettings(module->dllInstance);
  recomputeGeometry();
  createBackBuffer();
  HDC playerDc = GetDC(gRun.player);
  gRun.skinDc = CreateCompatibleDC(playerDc);
  ReleaseDC(gRun.player, playerDc);
  needle::startMeters(gRun.meters, gFallStep);
  loadSkin(module->dllInstance);

  if (GetThreadPriority(GetCurrentThread()) < THREAD_PRIORITY_NORMAL)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  ShowWindow(gRun.meter, SW_SHOW);
  SetWindowLongA(gRun.player, GWL_STYLE, GetWindowLongA(gRun.player, GWL_STYLE) | WS_CLIPCHILDREN);
  SetTimer(gRun.meter, kTimerId, kTimerMs, NULL);
  return 0;
}

int render(VisModule* module) {
  if (!gRun.meter || !IsWindowVisible(gRun.meter)) return 0;
  needle::Tuning tuning;
  tuning.fullScale = gFullScale;
  tuning.fallStep = gFallStep;
  tuning.autoRange = gAutoRange != 0;
  needle::renderStep(gRun.meters, module->spectrumData, tuning);
  if (tuning.autoRange) {
    gFullScale = tuning.fullScale;
    gFallStep = tuning.fallStep;
  }
  showMeters();
  return 0;
}

int quit(VisModule* module) {
  endSetNeedle();
  if (gAutoRange) writeSettings(module->dllInstance);  // the learnt range survives

  if (gRun.meter) KillTimer(gRun.meter, kTimerId);
  releaseSkin();
  if (gRun.skinDc) DeleteDC(gRun.skinDc);
  gRun.skinDc = NULL;
  releaseBackBuffer();

  if (gRun.meter) {
    // Taken out of Tunavo's window first, so that its end is not a child's end there.
    SetWindowLongA(gRun.meter, GWL_STYLE, WS_POPUP);
    DestroyWindow(gRun.meter);
  }
  gRun.meter = NULL;
  UnregisterClassA(kClassName, module->dllInstance);
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
