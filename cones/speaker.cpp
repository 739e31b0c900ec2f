#include "speaker.h"

#include <stdio.h>

#include "resource.h"
#include "settings.h"
#include "vis_window.h"

const char kConesLibrary[] = "Vexil Speakers v1.0";

namespace {

// A sheet on another thread may be slow to answer at quit (a colour chooser
// open over it); messages sent there give up after this long rather than
// hang the visualisation thread.
const UINT kSheetCloseTimeoutMs = 5000;

Speaker* speakerOfWindow(HWND window) { return speakerOf(visModuleOf(window)); }

LRESULT onCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  visAttachModule(window, static_cast<VisModule*>(create->lpCreateParams));
  return DefWindowProcA(window, WM_NCCREATE, wParam, lParam);
}

LRESULT onDestroy(HWND window) {
  if (Speaker* s = speakerOfWindow(window)) s->windowDestroyed(window);
  return 0;
}

LRESULT onPaint(HWND window, WPARAM wParam, LPARAM lParam) {
  if (Speaker* s = speakerOfWindow(window)) s->paintWindow(window);
  return DefWindowProcA(window, WM_PAINT, wParam, lParam);
}

LRESULT onKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Speaker* s = speakerOfWindow(window)) s->forwardKey(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT onCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  bool ours = id == IDM_EXIT_PLUGIN || id == IDM_PROPERTIES || id == IDM_ABOUT;
  Speaker* s = speakerOfWindow(window);
  if (!ours || !s) return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
  s->menuCommand(window, id);
  return 0;
}

LRESULT onLeftButton(HWND window, WPARAM wParam, LPARAM lParam) {
  if (Speaker* s = speakerOfWindow(window)) s->leftClick();
  return DefWindowProcA(window, WM_LBUTTONDOWN, wParam, lParam);
}

LRESULT onRightButton(HWND window, LPARAM lParam) {
  if (Speaker* s = speakerOfWindow(window)) s->showMenu(window, lParam);
  return 0;
}

LRESULT CALLBACK sideWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return onCreate(window, wParam, lParam);
    case WM_DESTROY:
      return onDestroy(window);
    case WM_PAINT:
      return onPaint(window, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
      return onKey(window, message, wParam, lParam);
    case WM_COMMAND:
      return onCommand(window, wParam, lParam);
    case WM_LBUTTONDOWN:
      return onLeftButton(window, wParam, lParam);
    case WM_RBUTTONDOWN:
      return onRightButton(window, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void moveTo(HWND window, const SpeakerRect& r) {
  if (window) MoveWindow(window, r.left, r.top, r.width(), r.height(), TRUE);
}

}  // namespace

Speaker::Speaker(const SpeakerTraits& traits, const SpeakerEntries& entries)
    : traits_(traits), record_(), entries_(entries) {
  // The record as Tunavo sees it before its first call.
  record_.description = traits.description;
  record_.latencyMs = 15;
  record_.delayMs = 15;
  record_.spectrumChannels = 2;
  record_.waveformChannels = 0;
  record_.configure = entries.configure;
  record_.init = entries.init;
  record_.render = entries.render;
  record_.quit = entries.quit;
  InitializeCriticalSection(&lock_);
}

Speaker::~Speaker() { DeleteCriticalSection(&lock_); }

// ---- settings

int Speaker::readInt(const char* key, int fallback) {
  return settingsReadInt(record_.dllInstance, traits_.description, key, fallback);
}

void Speaker::writeInt(const char* key, int value) {
  settingsWriteInt(record_.dllInstance, traits_.description, key, value);
}

void Speaker::readSettings() {
  int fallOff = settingInRange(readInt("FallOff", traits_.fallOffDefault), kFallOffMin,
                               kFallOffMax, traits_.fallOffDefault);
  int amplitude = settingInRange(readInt("Amplitude", kAmplitudeDefault), kAmplitudeMin,
                                 kAmplitudeMax, kAmplitudeDefault);
  int log = readInt("Log", kLogDefault);
  {
    Lock lock(this);
    fallOff_ = fallOff;
    amplitude_ = amplitude;
    log_ = log;
  }
  readOwnSettings();
}

void Speaker::writeSettings() {
  writeInt("FallOff", fallOff());
  writeSettingsAfterFallOff();
  writeInt("Amplitude", amplitude());
  // Written back as held: a file's 7 stays 7 until a method is clicked.
  writeInt("Log", log());
  writeSettingsAfterLog();
}

int Speaker::fallOff() {
  Lock lock(this);
  return fallOff_;
}

int Speaker::amplitude() {
  Lock lock(this);
  return amplitude_;
}

int Speaker::log() {
  Lock lock(this);
  return log_;
}

void Speaker::setMeter(int fallOff, int amplitude) {
  Lock lock(this);
  fallOff_ = fallOff;
  amplitude_ = amplitude;
}

void Speaker::setLog(int log) {
  Lock lock(this);
  log_ = log;
}

// ---- init and quit

SideGeometry Speaker::measureHost() const {
  RECT r = {};
  GetWindowRect(host_, &r);
  return sideGeometry(SpeakerRect{r.left, r.top, r.right, r.bottom}, traits_.shape);
}

bool Speaker::openWindows() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = sideWindowProcedure;
  windowClass.hInstance = record_.dllInstance;
  windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  windowClass.lpszClassName = traits_.description;
  // A class of that name already there is not ours to unregister later.
  classRegistered_ = RegisterClassA(&windowClass) != 0;
  if (!classRegistered_) return false;
  SideGeometry g = measureHost();
  {
    Lock lock(this);
    geometry_ = g;
  }
  // Hidden owned pop-ups: above Tunavo's window and hidden with it. The
  // record travels in the creation data so that every message finds it.
  HWND left = CreateWindowExA(0, traits_.description, NULL, WS_POPUP, g.left.left, g.left.top,
                              g.width, g.height, host_, NULL, record_.dllInstance, &record_);
  HWND right = left ? CreateWindowExA(0, traits_.description, NULL, WS_POPUP, g.right.left,
                                      g.right.top, g.width, g.height, host_, NULL,
                                      record_.dllInstance, &record_)
                    : NULL;
  Lock lock(this);
  left_ = left;
  right_ = right;
  return left && right;
}

bool Speaker::installHook() {
  // The hook watches only the thread that owns Tunavo's window, where its
  // moves arrive: a hook on every thread of the desktop would load this
  // library into every other program too. A host that is no window has no
  // such thread (and 0 would mean the whole desktop).
  DWORD thread = IsWindow(host_) ? GetWindowThreadProcessId(host_, NULL) : 0;
  if (thread == 0) return false;
  hook_ = SetWindowsHookExA(WH_CALLWNDPROC, entries_.hook, record_.dllInstance, thread);
  return hook_ != NULL;
}

void Speaker::showWindows() {
  ShowWindow(left_, SW_SHOWNORMAL);
  ShowWindow(right_, SW_SHOWNORMAL);
  SetForegroundWindow(host_);
}

int Speaker::failInit(const char* message) {
  // Tunavo calls no quit after a failed init: leave nothing behind, so the
  // next init starts from nothing.
  endRun();
  MessageBoxA(record_.parentWindow, message, kConesLibrary, MB_OK | MB_ICONWARNING);
  return 1;
}

int Speaker::init(VisModule* r) {
  (void)r;  // always this module's own record
  readSettings();
  {
    Lock lock(this);
    host_ = record_.parentWindow;
    for (float& p : previous_) p = 0.0f;
  }
  if (!openWindows()) return failInit(traits_.windowsError);
  shapeWindows();
  if (traits_.showBeforeHook) showWindows();
  if (!installHook()) return failInit(traits_.hookError);
  bool drawing;
  {
    Lock lock(this);
    drawing = setUp();
    drawReady_ = drawing;
  }
  if (!drawing) return failInit(traits_.displayError);
  if (!traits_.showBeforeHook) showWindows();
  running_ = 1;
  return 0;
}

void Speaker::removeHook() {
  HHOOK hook = hook_.exchange(NULL);
  if (hook) UnhookWindowsHookEx(hook);
}

void Speaker::destroyWindows() {
  HWND left, right;
  {
    Lock lock(this);
    left = left_;
    right = right_;
  }
  // Each one's WM_DESTROY forgets it; one may be gone after "Exit Plugin".
  if (left) DestroyWindow(left);
  if (right) DestroyWindow(right);
}

int Speaker::endRun() {
  removeHook();
  {
    // A hook call already under way finds no host and does nothing.
    Lock lock(this);
    host_ = NULL;
    drawReady_ = false;
    release();
  }
  destroyWindows();
  int unregistered = classRegistered_ ? UnregisterClassA(traits_.description, record_.dllInstance) : 0;
  classRegistered_ = false;
  return unregistered;
}

int Speaker::quit(VisModule* r) {
  (void)r;
  closeSheet();
  running_ = 0;
  writeSettings();
  // The class's unregistration answers for quit; Tunavo reads nothing in it.
  return endRun();
}

// ---- render and the hook

int Speaker::render(VisModule* r) {
  Lock lock(this);
  if (drawReady_) drawFrame(*r);
  return 0;
}

LRESULT Speaker::hookMessage(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    bool moved = sent->message == WM_MOVE || sent->message == WM_SIZE;
    bool ours;
    {
      Lock lock(this);
      ours = moved && host_ != NULL && sent->hwnd == host_;
    }
    if (ours) followed();
  }
  return CallNextHookEx(hook_, code, wParam, lParam);
}

void Speaker::followed() {
  HWND left, right;
  SideGeometry g;
  {
    Lock lock(this);
    if (!host_) return;
    g = measureHost();
    geometry_ = g;
    left = left_;
    right = right_;
  }
  // Moving waits for the visualisation thread, which may want the lock.
  moveTo(left, g.left);
  moveTo(right, g.right);
  afterMove();
}

void Speaker::afterMove() {
  Lock lock(this);
  if (drawReady_) followedLocked();
}

void Speaker::followedLocked() {
  repaint(left_);
  repaint(right_);
}

// ---- the side windows

void Speaker::repaint(HWND window) {
  if (!window) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  paint(window, dc);
  ReleaseDC(window, dc);
}

void Speaker::copyPicture(HDC target, HDC source, int width, int height) const {
  if (geometry_.doubled) {
    StretchBlt(target, 0, 0, geometry_.width, geometry_.height, source, 0, 0, width, height,
               SRCCOPY);
  } else {
    BitBlt(target, 0, 0, geometry_.width, geometry_.height, source, 0, 0, SRCCOPY);
  }
}

void Speaker::copyPlanned(HDC target, HDC source, const CopyPlan& plan) const {
  if (!plan.draw) return;
  if (plan.dstWidth == plan.srcWidth && plan.dstHeight == plan.srcHeight) {
    BitBlt(target, plan.dstX, plan.dstY, plan.dstWidth, plan.dstHeight, source, plan.srcX,
           plan.srcY, SRCCOPY);
  } else {
    StretchBlt(target, plan.dstX, plan.dstY, plan.dstWidth, plan.dstHeight, source, plan.srcX,
               plan.srcY, plan.srcWidth, plan.srcHeight, SRCCOPY);
  }
}

void Speaker::windowDestroyed(HWND window) {
  {
    Lock lock(this);
    if (window == left_) left_ = NULL;
    if (window == right_) right_ = NULL;
  }
  // Only a window the user closed asks Tunavo to stop; quit and a failed
  // init destroy theirs without leaving a quit message behind.
  if (running_) PostQuitMessage(0);
}

void Speaker::paintWindow(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  {
    Lock lock(this);
    if (drawReady_ && dc) paint(window, dc);
  }
  EndPaint(window, &ps);
}

void Speaker::forwardKey(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageA(record_.parentWindow, message, wParam, lParam);
}

void Speaker::leftClick() {
  SetForegroundWindow(record_.parentWindow);
  clicked();
}

void Speaker::showMenu(HWND window, LPARAM point) {
  HMENU menu = LoadMenuA(record_.dllInstance, MAKEINTRESOURCEA(IDR_SPEAKER_MENU));
  if (!menu) return;
  POINT at = {(short)LOWORD(point), (short)HIWORD(point)};
  ClientToScreen(window, &at);
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTBUTTON, at.x, at.y, 0, window, NULL);
  DestroyMenu(menu);
}

void Speaker::showAbout() {
  char text[512];
  snprintf(text, sizeof text, "%s\n\n%s\n\nBy the Tunavo plug-in pack authors", traits_.aboutTitle,
           traits_.aboutLine);
  MessageBoxA(record_.parentWindow, text, kConesLibrary, MB_OK | MB_ICONINFORMATION);
}

void Speaker::menuCommand(HWND window, int id) {
  switch (id) {
    case IDM_EXIT_PLUGIN:
      DestroyWindow(window);
      break;
    case IDM_PROPERTIES:
      configure(&record_);
      break;
    case IDM_ABOUT:
      showAbout();
      break;
  }
}

// ---- the sheet's life

bool Speaker::pageOpened(HWND page) {
  HWND sheet = GetParent(page);
  return sheet_.exchange(sheet) != sheet;
}

void Speaker::pageClosed() {
  if (!running_) writeSettings();
  sheet_ = NULL;
}

void Speaker::closeSheetFrom(HWND page) {
  // Only a modeless sheet is ours to destroy; a modal one ends its own loop.
  HWND sheet = GetParent(page);
  if (sheetModeless_ && sheet == sheet_.load()) DestroyWindow(sheet);
}

void Speaker::closeSheet() {
  HWND sheet = sheet_;
  if (!sheetModeless_ || !IsWindow(sheet)) return;
  if (GetWindowThreadProcessId(sheet, NULL) == GetCurrentThreadId()) {
    DestroyWindow(sheet);
    return;
  }
  // A sheet opened from Tunavo's preferences lives on that thread, where
  // only its own page can destroy it.
  DWORD_PTR page = 0;
  if (SendMessageTimeoutA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_NORMAL, kSheetCloseTimeoutMs,
                          &page) && page) {
    DWORD_PTR ignored;
    SendMessageTimeoutA((HWND)page, kCloseSheetMessage, 0, 0, SMTO_NORMAL, kSheetCloseTimeoutMs,
                        &ignored);
  }
}
