// Counts what one loaded DLL creates and releases through USER32, GDI32,
// OpenGL's WGL and DirectDraw (and the threads it starts through KERNEL32 and the C runtime),
// by redirecting that DLL's import address table entries to counting wrappers.
//
// Wine's GetGuiResources always answers 0, so the validator cannot ask the
// system how many GDI and USER objects a plug-in holds; it asks this instead.
// Only calls that the DLL makes through its own imports are seen: a function
// reached through GetProcAddress, or called by another module on the DLL's
// behalf, is not.
//
// Kinds, and what counts as releasing each:
//   "dc"      CreateCompatibleDC, CreateDCA -> DeleteDC;
//             GetDC, GetWindowDC, GetDCEx -> ReleaseDC. A DC handed to the
//             other family's call stays outstanding, with wrongRelease set.
//   "gdiobj"  brushes, pens, bitmaps (also LoadBitmapA and LoadImageA with
//             IMAGE_BITMAP), fonts, regions, palettes -> DeleteObject; a region
//             also by SetWindowRgn (the window owns it then), a class
//             background brush also by the end of its class.
//   "window"  CreateWindowExA/W        } released once IsWindow is false, since a
//   "dialog"  CreateDialog(Indirect)ParamA } window the user closes never passes
//                                          through the DLL's DestroyWindow.
//   "class"   RegisterClass(Ex)A/W -> UnregisterClassA/W, or found gone by
//             GetClassInfoEx.
//   "timer"   SetTimer -> KillTimer, keyed by window and id; also released
//             when its window is gone, as the system kills it then.
//   "hook"    SetWindowsHookExA/W -> UnhookWindowsHookEx.
//   "ddraw"   the IDirectDraw that DirectDrawCreate returns, and each
//             IDirectDrawSurface and IDirectDrawPalette made by such an object's
//             CreateSurface or CreatePalette -> that pointer's own Release
//             returning 0, whoever calls it (a surface releases its palette).
//             The interfaces' function tables are shared by every object of the
//             process, so their Release, CreateSurface and CreatePalette entries
//             are redirected until detach(); objects the DLL did not make that
//             way, and other interfaces of the same objects (QueryInterface),
//             are not counted. The name is the interface's.
//   "glide"   a Glide session: grSstWinOpen returning TRUE -> grGlideShutdown,
//             which ends every open one. Seen through the DLL's imports from
//             glide2x.dll (on i686 by their decorated names).
//   "thread"  CreateThread, _beginthreadex -> released once the thread has
//             ended by the time of the check: a library may be unloaded right
//             after quit, so no thread of its own may still be running.
//   "glcontext" wglCreateContext -> wglDeleteContext (the device contexts a GL
//             module fetches for it are "dc" records like any other).
//   "library" LoadLibrary(Ex)A/W -> FreeLibrary, one reference per load:
//             a DSP host releases a library after quit, so every library the
//             DLL loaded itself must have been given back by then.
// A release call that fails does not count. created(kind) - released(kind)
// is always the number of outstanding handles of that kind.
#pragma once

#include <windows.h>

#include <memory>
#include <stdint.h>
#include <string>
#include <vector>

struct TrackedHandle {
  const char* kind;          // one of the kinds above
  const char* creator;       // the call that made it, e.g. "CreateSolidBrush"
  uintptr_t handle;          // the handle; a class's atom; a timer's id; a
                             // DirectDraw object's interface pointer
  uintptr_t owner;           // a class's instance, a timer's window; else 0
  std::string name;          // a class's name ("#49320" if registered by atom);
                             // a DirectDraw object's interface ("IDirectDrawSurface")
  const char* wrongRelease;  // the mismatched call a DC was passed to, or null
};

class ResourceTracker {
 public:
  ResourceTracker();
  ~ResourceTracker();  // detaches
  ResourceTracker(const ResourceTracker&) = delete;
  ResourceTracker& operator=(const ResourceTracker&) = delete;

  // Redirects the DLL's imports of the tracked functions and returns how many
  // entries were redirected (function table entries are redirected later, as
  // the objects appear, and not counted here). Returns -1, changing nothing, when this or any
  // other tracker is attached already (the wrappers find the tracker through
  // one global) or when `dll` is not a loaded module of this process. The DLL
  // is kept loaded until detach(), so restoring never writes to freed memory.
  int attach(HMODULE dll);
  // Puts the original entries back; what was recorded stays readable.
  void detach();
  bool attached() const;

  // Created by the DLL and not released yet, oldest first.
  std::vector<TrackedHandle> outstanding() const;
  int created(const char* kind) const;
  int released(const char* kind) const;
  // One line per outstanding handle, each ending in '\n'; empty when none.
  std::string report() const;
  // Forgets every record and count; stays attached.
  void clear();

  struct State;  // the records; in resource_tracker.cpp, where the wrappers reach it

 private:
  std::unique_ptr<State> state_;
};
