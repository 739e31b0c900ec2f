// What the four cones modules share: the side windows beside Tunavo's
// window and the hook that keeps them there, the order of init and quit,
// the settings every module keeps, and the property sheet with its General
// VU Meter page. Each module is one Speaker object with its own copy of all
// of it; the subclasses add their drawing, their own settings and page.
//
// Threads: init, render and quit come on Tunavo's visualisation thread,
// which owns the side windows. The hook runs on the thread that owns
// Tunavo's window, and a property sheet on whichever thread opened it. The
// drawing state (side geometry, previous levels, drawing objects, settings)
// is guarded by the module's lock. Nothing that may wait for another thread
// (moving, shaping or destroying a window, a modal box) is ever called with
// the lock held: the other thread may be waiting for the lock itself.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <atomic>

#include "layout.h"
#include "meter.h"
#include "vis.h"

extern const char kConesLibrary[];  // also every box's caption and the sheet's title

// A module's constant traits.
struct SpeakerTraits {
  const char* description;   // record, window class and settings section
  const char* aboutTitle;
  const char* aboutLine;
  const char* windowsError;  // init could not make the side windows
  const char* hookError;     // init could not install the hook
  const char* displayError;  // a drawing set-up reported failure
  int fallOffDefault;
  SideShape shape;
  bool showBeforeHook;       // "Woofer and Tweeter" shows its windows earlier
  int ownPage;               // dialog template before the General page, or 0
  DLGPROC ownPageProcedure;
};

// The entry points Tunavo calls and the hook procedure: separate functions
// per module, since neither the records nor the hook carry a pointer of ours.
struct SpeakerEntries {
  VisModuleFn configure, init, render, quit;
  HOOKPROC hook;
};

// Posted to a page to close its modeless sheet once a notification has
// returned, or sent at quit from another thread; the sheet is destroyed on
// its own thread.
const UINT kCloseSheetMessage = WM_APP + 1;

class Speaker {
 public:
  Speaker(const SpeakerTraits& traits, const SpeakerEntries& entries);
  virtual ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  VisModule* record() { return &record_; }

  // Tunavo's calls, given the module's own record.
  int configure(VisModule* r);
  int init(VisModule* r);
  int render(VisModule* r);
  int quit(VisModule* r);

  // The hook's call for every message sent on the host window's thread.
  LRESULT hookMessage(int code, WPARAM wParam, LPARAM lParam);

  // The side windows' messages (one window procedure serves both).
  void windowDestroyed(HWND window);
  void paintWindow(HWND window);
  void forwardKey(UINT message, WPARAM wParam, LPARAM lParam);
  void menuCommand(HWND window, int id);
  void leftClick();
  void showMenu(HWND window, LPARAM point);

  // The property pages' calls.
  bool running() const { return running_ != 0; }
  // True for the first page of a sheet: only that one reads the file, so
  // that opening another tab keeps what the first one changed.
  bool pageOpened(HWND page);
  void pageClosed();
  void closeSheetFrom(HWND page);
  int fallOff();
  int amplitude();
  int log();
  void setMeter(int fallOff, int amplitude);
  void setLog(int log);
  COLORREF* customColours() { return customColours_; }
  HINSTANCE instance() const { return record_.dllInstance; }
  const char* description() const { return traits_.description; }

  // Every setting of the module, from and to plugin.ini. The pages of a
  // stopped module read on opening and write on closing.
  void readSettings();
  void writeSettings();

 protected:
  // The module's own settings beside FallOff, Amplitude and Log: written
  // between FallOff and Amplitude, or after Log.
  virtual void readOwnSettings() {}
  virtual void writeSettingsAfterFallOff() {}
  virtual void writeSettingsAfterLog() {}
  // Drawing objects: made once the windows exist; false shows message D.
  virtual bool setUp() = 0;
  virtual void release() = 0;
  // Extra work on the new windows before the hook ("Glow"'s shapes).
  virtual void shapeWindows() {}
  // One frame from the record's spectrum; called with the lock held.
  virtual void drawFrame(const VisModule& r) = 0;
  // The paint routine for one side window; called with the lock held.
  virtual void paint(HWND window, HDC dc) = 0;
  // The hook's reaction once the windows have moved, without the lock: by
  // default followedLocked() under the lock, which repaints both windows
  // through their own contexts.
  virtual void afterMove();
  virtual void followedLocked();
  // A left click on a side window, after Tunavo's window got the focus.
  virtual void clicked() {}

  // Helpers for the subclasses.
  class Lock {
   public:
    explicit Lock(Speaker* s) : s_(s) { EnterCriticalSection(&s_->lock_); }
    ~Lock() { LeaveCriticalSection(&s_->lock_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    Speaker* s_;
  };
  int readInt(const char* key, int fallback);
  void writeInt(const char* key, int value);
  HWND window(int side) const { return side == 0 ? left_ : right_; }
  bool isLeft(HWND window) const { return window == left_; }
  // Paints one window through its own device context.
  void repaint(HWND window);
  // Copies a picture held in `source` to the whole window: 1:1, or the
  // width x height picture stretched at double scale.
  void copyPicture(HDC target, HDC source, int width, int height) const;
  void copyPlanned(HDC target, HDC source, const CopyPlan& plan) const;

  const SpeakerTraits traits_;
  VisModule record_;
  SideGeometry geometry_ = {};
  float previous_[4] = {};
  int fallOff_ = 0, amplitude_ = 0, log_ = 0;
  HWND host_ = NULL;
  bool drawReady_ = false;

 private:
  bool openWindows();
  bool installHook();
  void showWindows();
  int failInit(const char* message);
  void followed();
  int endRun();  // the answer of unregistering the class, or 0
  void removeHook();
  void destroyWindows();
  void closeSheet();
  void showAbout();
  SideGeometry measureHost() const;

  SpeakerEntries entries_;
  CRITICAL_SECTION lock_;
  HWND left_ = NULL, right_ = NULL;
  bool classRegistered_ = false;
  std::atomic<HWND> sheet_{NULL};
  std::atomic<bool> sheetModeless_{false};
  std::atomic<HHOOK> hook_{NULL};
  std::atomic<int> running_{0};
  COLORREF customColours_[16] = {};
};

// The module of each index (0 "Digital" .. 3 "Glow"), and of a record.
Speaker& speakerAt(int index);
Speaker* speakerOf(const VisModule* record);

template <int N>
struct EntriesOf {
  static int configure(VisModule* r) { return speakerAt(N).configure(r); }
  static int init(VisModule* r) { return speakerAt(N).init(r); }
  static int render(VisModule* r) { return speakerAt(N).render(r); }
  static int quit(VisModule* r) { return speakerAt(N).quit(r); }
  static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam) {
    return speakerAt(N).hookMessage(code, wParam, lParam);
  }
  static SpeakerEntries entries() { return {configure, init, render, quit, hook}; }
};

// ---- shared pieces of the property pages

// The General VU Meter page (dialog 130), one procedure for every module,
// working on the module that the page was opened for.
INT_PTR CALLBACK generalPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The module a page belongs to (set at WM_INITDIALOG from the page record).
Speaker* pageSpeaker(HWND page);
Speaker* attachPage(HWND page, LPARAM pageRecord);
// The pattern every page follows: OK and Cancel, its end (settings written
// while the module is stopped), and closing a modeless sheet afterwards.
INT_PTR pageNotified(HWND page, LPARAM header);
INT_PTR pageDestroyed(HWND page);
INT_PTR pageClosesSheet(HWND page);

// A 30 x 20 screen-compatible bitmap filled with a colour, and refilling one.
HBITMAP makeSwatch(COLORREF colour);
void fillSwatch(HBITMAP swatch, COLORREF colour);
// The image of a picture control; deletes it when the page closes.
void setControlImage(HWND page, int id, HBITMAP bitmap);
HBITMAP controlImage(HWND page, int id);
void deleteControlImage(HWND page, int id);

// The common colour chooser: structure size from sizeof, no owner, the
// module's custom colours, full and starting at `initial`. Returns the
// chosen colour, or `initial` when the user cancels.
COLORREF chooseColour(Speaker* speaker, COLORREF initial);

// Colour settings, three keys "%s%s" of component and role in `section`.
COLORREF readColour(HINSTANCE library, const char* section, const char* role, COLORREF fallback);
void writeColour(HINSTANCE library, const char* section, const char* role, COLORREF colour);
