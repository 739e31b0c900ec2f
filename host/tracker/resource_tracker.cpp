#include "resource_tracker.h"

#include <ddraw.h>
#include <process.h>
#include <stdio.h>
#include <string.h>

#include "module_imports.h"

namespace {

enum Kind {
  kDc, kGdiObj, kWindow, kDialog, kClass, kTimer, kHook, kDdraw, kThread, kGlContext, kGlide,
  kLibrary, kKindCount
};
const char* const kKindNames[kKindCount] = {"dc",    "gdiobj", "window", "dialog",
                                            "class", "timer",  "hook",   "ddraw",
                                            "thread", "glcontext", "glide", "library"};

struct Record {
  Kind kind;
  const char* creator;
  uintptr_t handle;
  uintptr_t owner;
  std::string name;
  const char* wrongRelease;
  // GetDC and its kin hand out a window's own or class DC again while it is
  // still held, so such a handle may legitimately be recorded twice.
  bool fromGetDc;
  // The class's background brush: UnregisterClass deletes it, not the DLL.
  uintptr_t classBrush;
};

}  // namespace

struct ResourceTracker::State {
  struct Patch {
    void** slot;
    void* original;
    void* wrapper;
  };
  std::vector<Record> records;
  int created[kKindCount] = {};
  int released[kKindCount] = {};
  HMODULE module = nullptr;
  std::vector<Patch> patches;
};

namespace {

using State = ResourceTracker::State;

// One lock for the active-tracker pointer and every tracker's records: a
// wrapper running on another thread must not see a tracker that detach() is
// tearing down. Never deleted, because a plug-in thread may still call a
// wrapper while the process exits.
CRITICAL_SECTION& trackerLock() {
  static CRITICAL_SECTION* lock = [] {
    auto* section = new CRITICAL_SECTION;
    InitializeCriticalSection(section);
    return section;
  }();
  return *lock;
}

struct Guard {
  Guard() { EnterCriticalSection(&trackerLock()); }
  ~Guard() { LeaveCriticalSection(&trackerLock()); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

State* gActive = nullptr;  // under trackerLock()

void countRelease(State& state, size_t index) {
  // A thread's record holds the tracker's own handle to it.
  if (state.records[index].kind == kThread) CloseHandle((HANDLE)state.records[index].handle);
  state.released[state.records[index].kind]++;
  state.records.erase(state.records.begin() + index);
}

// Newest first, so a handle value that came back is matched with its latest use.
int findRecord(const State& state, Kind kind, uintptr_t handle, uintptr_t owner = 0) {
  for (size_t i = state.records.size(); i-- > 0;) {
    const Record& r = state.records[i];
    if (r.kind == kind && r.handle == handle && r.owner == owner) return (int)i;
  }
  return -1;
}

void releaseClassBrush(State& state, uintptr_t brush) {
  if (!brush) return;
  int index = findRecord(state, kGdiObj, brush);
  if (index >= 0) countRelease(state, index);
}

// Only for calls that succeeded: a window's timer may well be named 0.
void noteCreated(Record record) {
  Guard guard;
  State* state = gActive;
  if (!state) return;
  // Every load of a library is a reference of its own, under the same handle.
  if (!record.fromGetDc && record.kind != kLibrary) {
    // The system hands a value out again only once the object behind it is
    // gone, so an old record of it was released in a way we did not see.
    int old = findRecord(*state, record.kind, record.handle, record.owner);
    if (old >= 0) {
      uintptr_t brush = state->records[old].classBrush;
      countRelease(*state, old);
      releaseClassBrush(*state, brush);
    }
  }
  state->created[record.kind]++;
  state->records.push_back(std::move(record));
}

void noteCreated(Kind kind, const char* creator, uintptr_t handle, uintptr_t owner = 0) {
  if (handle) noteCreated(Record{kind, creator, handle, owner, std::string(), nullptr, false, 0});
}

template <typename H>
void noteCreated(Kind kind, const char* creator, H handle) {
  noteCreated(kind, creator, (uintptr_t)handle);
}

void noteGetDc(const char* creator, HDC dc) {
  if (dc) noteCreated(Record{kDc, creator, (uintptr_t)dc, 0, std::string(), nullptr, true, 0});
}

void noteReleased(Kind kind, uintptr_t handle, uintptr_t owner = 0) {
  Guard guard;
  State* state = gActive;
  if (!state) return;
  int index = findRecord(*state, kind, handle, owner);
  if (index >= 0) countRelease(*state, index);
}

// DeleteDC and ReleaseDC each only release their own family's DCs; the other
// family's DC is marked and stays outstanding.
void noteDcRelease(HDC dc, bool viaReleaseDc, const char* call, bool succeeded) {
  Guard guard;
  State* state = gActive;
  if (!state) return;
  int mismatched = -1;
  for (size_t i = state->records.size(); i-- > 0;) {
    Record& r = state->records[i];
    if (r.kind != kDc || r.handle != (uintptr_t)dc) continue;
    if (r.fromGetDc == viaReleaseDc) {
      if (succeeded) countRelease(*state, i);
      return;
    }
    if (mismatched < 0) mismatched = (int)i;
  }
  if (mismatched >= 0) state->records[mismatched].wrongRelease = call;
}

HINSTANCE classInstance(HINSTANCE instance) {
  // RegisterClass and GetClassInfoEx both read a null instance as the program's.
  return instance ? instance : GetModuleHandleA(NULL);
}

bool windowGone(uintptr_t window) { return !IsWindow((HWND)window); }

// Releases whatever the system has ended behind the DLL's back: windows the
// user closed, timers of windows that are gone, classes no longer registered.
void sweep(State& state) {
  std::vector<uintptr_t> brushes;
  for (size_t i = state.records.size(); i-- > 0;) {
    const Record& r = state.records[i];
    bool gone = false;
    switch (r.kind) {
      case kWindow:
      case kDialog:
        gone = windowGone(r.handle);
        break;
      case kTimer:
        gone = r.owner && windowGone(r.owner);
        break;
      case kThread:
        gone = WaitForSingleObject((HANDLE)r.handle, 0) == WAIT_OBJECT_0;
        break;
      case kClass: {
        // By atom rather than by name: that also holds for a class registered
        // under an atom, or under a wide name with no narrow spelling.
        WNDCLASSEXA info = {};
        info.cbSize = sizeof info;
        gone = !GetClassInfoExA((HINSTANCE)r.owner, MAKEINTATOM(r.handle), &info);
        if (gone) brushes.push_back(r.classBrush);
        break;
      }
      default:
        break;
    }
    if (gone) countRelease(state, i);
  }
  for (uintptr_t brush : brushes) releaseClassBrush(state, brush);
}

std::string narrowClassName(const char* name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string((uintptr_t)name);
  return name;
}

std::string narrowClassName(const wchar_t* name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string((uintptr_t)name);
  int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, NULL, 0, NULL, NULL);
  if (size <= 1) return std::string();
  std::string out(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, &out[0], size, NULL, NULL);
  return out;
}

template <typename Name>
void noteClass(const char* creator, ATOM atom, HINSTANCE instance, Name name, HBRUSH background) {
  // Class background brushes may also be COLOR_* + 1 values, which are not objects.
  uintptr_t brush = (uintptr_t)background > COLOR_MENUBAR + 1 ? (uintptr_t)background : 0;
  noteCreated(Record{kClass, creator, atom, (uintptr_t)classInstance(instance),
                     narrowClassName(name), nullptr, false, brush});
}

void noteClassUnregistered(BOOL succeeded) {
  if (!succeeded) return;
  Guard guard;
  if (gActive) sweep(*gActive);
}

// ---- the functions that are redirected, and where their originals live ----

#define TRACKED_IMPORTS(X)                                                                  \
  X(gdi32, CreateCompatibleDC) X(gdi32, CreateDCA) X(gdi32, CreateDCW) X(gdi32, CreateICA)  \
  X(gdi32, DeleteDC) X(user32, GetDC) X(user32, GetWindowDC) X(user32, GetDCEx)             \
  X(user32, ReleaseDC)                                                                      \
  X(gdi32, CreateSolidBrush) X(gdi32, CreateBrushIndirect) X(gdi32, CreateHatchBrush)       \
  X(gdi32, CreatePatternBrush) X(gdi32, CreateDIBPatternBrushPt) X(gdi32, CreatePen)        \
  X(gdi32, CreatePenIndirect) X(gdi32, ExtCreatePen) X(gdi32, CreateCompatibleBitmap)       \
  X(gdi32, CreateBitmap) X(gdi32, CreateBitmapIndirect) X(gdi32, CreateDIBSection)          \
  X(gdi32, CreateDIBitmap) X(gdi32, CreateFontA) X(gdi32, CreateFontW)                      \
  X(gdi32, CreateFontIndirectA) X(gdi32, CreateFontIndirectW) X(gdi32, CreateRectRgn)       \
  X(gdi32, CreateRectRgnIndirect) X(gdi32, CreateEllipticRgn)                               \
  X(gdi32, CreateEllipticRgnIndirect) X(gdi32, CreatePolygonRgn)                            \
  X(gdi32, CreatePolyPolygonRgn) X(gdi32, CreateRoundRectRgn) X(gdi32, ExtCreateRegion)     \
  X(gdi32, CreatePalette) X(gdi32, CreateHalftonePalette) X(user32, LoadBitmapA)            \
  X(user32, LoadBitmapW) X(user32, LoadImageA) X(user32, LoadImageW) X(gdi32, DeleteObject) \
  X(user32, SetWindowRgn)                                                                   \
  X(user32, CreateWindowExA) X(user32, CreateWindowExW) X(user32, CreateDialogParamA)       \
  X(user32, CreateDialogParamW) X(user32, CreateDialogIndirectParamA)                       \
  X(user32, CreateDialogIndirectParamW) X(user32, RegisterClassA) X(user32, RegisterClassW) \
  X(user32, RegisterClassExA) X(user32, RegisterClassExW) X(user32, UnregisterClassA)       \
  X(user32, UnregisterClassW) X(user32, SetTimer) X(user32, KillTimer)                      \
  X(user32, SetWindowsHookExA) X(user32, SetWindowsHookExW) X(user32, UnhookWindowsHookEx) \
  X(ddraw, DirectDrawCreate) X(kernel32, CreateThread) X(msvcrt, _beginthreadex)          \
  X(opengl32, wglCreateContext) X(opengl32, wglDeleteContext)                              \
  X(kernel32, LoadLibraryA) X(kernel32, LoadLibraryW) X(kernel32, LoadLibraryExA)           \
  X(kernel32, LoadLibraryExW) X(kernel32, FreeLibrary)

#define IMPORT_INDEX(dll, fn) kImport_##fn,
// Glide's two entries are named apart: their exported names carry the
// stdcall decoration on i686 (_grSstWinOpen@28), as a board's DLL has them.
enum ImportIndex { TRACKED_IMPORTS(IMPORT_INDEX) kImportGlideOpen, kImportGlideShutdown, kImportCount };

struct Import {
  const char* dll;
  const char* name;
  void* wrapper;
  void* real;  // the export itself, so that even a patched program's own
               // import table never leads a wrapper back into itself
};
Import gImports[kImportCount];  // filled as the libraries appear, under trackerLock()

#define REAL(fn) (reinterpret_cast<decltype(&::fn)>(gImports[kImport_##fn].real))

// The wrappers carry WINAPI exactly as the real functions do: on i686 a
// mismatch would unbalance the stack, and the table below refuses to compile
// any wrapper whose type differs from the function it stands in for.

#define DC_CREATOR(fn, params, args)       \
  HDC WINAPI track_##fn params {           \
    HDC made = REAL(fn) args;              \
    noteCreated(kDc, #fn, made);           \
    return made;                           \
  }
DC_CREATOR(CreateCompatibleDC, (HDC like), (like))
DC_CREATOR(CreateDCA, (LPCSTR a, LPCSTR b, LPCSTR c, const DEVMODEA* d), (a, b, c, d))
DC_CREATOR(CreateDCW, (LPCWSTR a, LPCWSTR b, LPCWSTR c, const DEVMODEW* d), (a, b, c, d))
DC_CREATOR(CreateICA, (LPCSTR a, LPCSTR b, LPCSTR c, const DEVMODEA* d), (a, b, c, d))

#define GET_DC(fn, params, args)           \
  HDC WINAPI track_##fn params {           \
    HDC fetched = REAL(fn) args;           \
    noteGetDc(#fn, fetched);               \
    return fetched;                        \
  }
GET_DC(GetDC, (HWND w), (w))
GET_DC(GetWindowDC, (HWND w), (w))
GET_DC(GetDCEx, (HWND w, HRGN clip, DWORD flags), (w, clip, flags))

// A release is made and recorded in one step, so no other thread can be handed
// the freed value and record it in between.
BOOL WINAPI track_DeleteDC(HDC dc) {
  Guard guard;
  BOOL ok = REAL(DeleteDC)(dc);
  noteDcRelease(dc, false, "DeleteDC", ok != FALSE);
  return ok;
}

int WINAPI track_ReleaseDC(HWND window, HDC dc) {
  Guard guard;
  int ok = REAL(ReleaseDC)(window, dc);
  noteDcRelease(dc, true, "ReleaseDC", ok != 0);
  return ok;
}

#define GDI_CREATOR(type, fn, params, args) \
  type WINAPI track_##fn params {           \
    type object = REAL(fn) args;            \
    noteCreated(kGdiObj, #fn, object);      \
    return object;                          \
  }
GDI_CREATOR(HBRUSH, CreateSolidBrush, (COLORREF c), (c))
GDI_CREATOR(HBRUSH, CreateBrushIndirect, (const LOGBRUSH* b), (b))
GDI_CREATOR(HBRUSH, CreateHatchBrush, (int style, COLORREF c), (style, c))
GDI_CREATOR(HBRUSH, CreatePatternBrush, (HBITMAP b), (b))
GDI_CREATOR(HBRUSH, CreateDIBPatternBrushPt, (const VOID* dib, UINT usage), (dib, usage))
GDI_CREATOR(HPEN, CreatePen, (int style, int width, COLORREF c), (style, width, c))
GDI_CREATOR(HPEN, CreatePenIndirect, (const LOGPEN* p), (p))
GDI_CREATOR(HPEN, ExtCreatePen,
            (DWORD style, DWORD width, const LOGBRUSH* b, DWORD count, const DWORD* dashes),
            (style, width, b, count, dashes))
GDI_CREATOR(HBITMAP, CreateCompatibleBitmap, (HDC dc, int w, int h), (dc, w, h))
GDI_CREATOR(HBITMAP, CreateBitmap, (int w, int h, UINT planes, UINT bits, const VOID* data),
            (w, h, planes, bits, data))
GDI_CREATOR(HBITMAP, CreateBitmapIndirect, (const BITMAP* b), (b))
GDI_CREATOR(HBITMAP, CreateDIBSection,
            (HDC dc, const BITMAPINFO* info, UINT usage, VOID** bits, HANDLE section, DWORD offset),
            (dc, info, usage, bits, section, offset))
GDI_CREATOR(HBITMAP, CreateDIBitmap,
            (HDC dc, const BITMAPINFOHEADER* header, DWORD init, const VOID* bits,
             const BITMAPINFO* info, UINT usage),
            (dc, header, init, bits, info, usage))
GDI_CREATOR(HFONT, CreateFontA,
            (int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
             DWORD strike, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
             DWORD quality, DWORD pitch, LPCSTR face),
            (h, w, esc, orient, weight, italic, underline, strike, charset, outPrecision,
             clipPrecision, quality, pitch, face))
GDI_CREATOR(HFONT, CreateFontW,
            (int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
             DWORD strike, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
             DWORD quality, DWORD pitch, LPCWSTR face),
            (h, w, esc, orient, weight, italic, underline, strike, charset, outPrecision,
             clipPrecision, quality, pitch, face))
GDI_CREATOR(HFONT, CreateFontIndirectA, (const LOGFONTA* f), (f))
GDI_CREATOR(HFONT, CreateFontIndirectW, (const LOGFONTW* f), (f))
GDI_CREATOR(HRGN, CreateRectRgn, (int l, int t, int r, int b), (l, t, r, b))
GDI_CREATOR(HRGN, CreateRectRgnIndirect, (const RECT* r), (r))
GDI_CREATOR(HRGN, CreateEllipticRgn, (int l, int t, int r, int b), (l, t, r, b))
GDI_CREATOR(HRGN, CreateEllipticRgnIndirect, (const RECT* r), (r))
GDI_CREATOR(HRGN, CreatePolygonRgn, (const POINT* p, int count, int mode), (p, count, mode))
GDI_CREATOR(HRGN, CreatePolyPolygonRgn, (const POINT* p, const INT* counts, int polys, int mode),
            (p, counts, polys, mode))
GDI_CREATOR(HRGN, CreateRoundRectRgn, (int l, int t, int r, int b, int w, int h),
            (l, t, r, b, w, h))
GDI_CREATOR(HRGN, ExtCreateRegion, (const XFORM* x, DWORD size, const RGNDATA* data),
            (x, size, data))
GDI_CREATOR(HPALETTE, CreatePalette, (const LOGPALETTE* p), (p))
GDI_CREATOR(HPALETTE, CreateHalftonePalette, (HDC dc), (dc))
GDI_CREATOR(HBITMAP, LoadBitmapA, (HINSTANCE instance, LPCSTR name), (instance, name))
GDI_CREATOR(HBITMAP, LoadBitmapW, (HINSTANCE instance, LPCWSTR name), (instance, name))

#define LOAD_IMAGE(fn, text)                                                        \
  HANDLE WINAPI track_##fn(HINSTANCE instance, text name, UINT type, int w, int h, \
                           UINT flags) {                                           \
    HANDLE image = REAL(fn)(instance, name, type, w, h, flags);                    \
    /* icons and cursors are not GDI objects and go with DestroyIcon */            \
    if (type == IMAGE_BITMAP) noteCreated(kGdiObj, #fn, image);                    \
    return image;                                                                  \
  }
LOAD_IMAGE(LoadImageA, LPCSTR)
LOAD_IMAGE(LoadImageW, LPCWSTR)

BOOL WINAPI track_DeleteObject(HGDIOBJ object) {
  Guard guard;
  BOOL ok = REAL(DeleteObject)(object);
  if (ok) noteReleased(kGdiObj, (uintptr_t)object);
  return ok;
}

// Once SetWindowRgn succeeds the region belongs to the window, which deletes it.
int WINAPI track_SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  int ok = REAL(SetWindowRgn)(window, region, redraw);
  if (ok && region) noteReleased(kGdiObj, (uintptr_t)region);
  return ok;
}

#define CREATE_WINDOW(fn, text)                                                          \
  HWND WINAPI track_##fn(DWORD exStyle, text className, text title, DWORD style, int x, \
                         int y, int w, int h, HWND parent, HMENU menu,                   \
                         HINSTANCE instance, LPVOID param) {                             \
    HWND window = REAL(fn)(exStyle, className, title, style, x, y, w, h, parent, menu,   \
                           instance, param);                                             \
    noteCreated(kWindow, #fn, window);                                                   \
    return window;                                                                       \
  }
CREATE_WINDOW(CreateWindowExA, LPCSTR)
CREATE_WINDOW(CreateWindowExW, LPCWSTR)

#define CREATE_DIALOG(fn, source)                                                        \
  HWND WINAPI track_##fn(HINSTANCE instance, source from, HWND parent, DLGPROC proc,     \
                         LPARAM param) {                                                 \
    HWND dialog = REAL(fn)(instance, from, parent, proc, param);                         \
    noteCreated(kDialog, #fn, dialog);                                                   \
    return dialog;                                                                       \
  }
CREATE_DIALOG(CreateDialogParamA, LPCSTR)
CREATE_DIALOG(CreateDialogParamW, LPCWSTR)
CREATE_DIALOG(CreateDialogIndirectParamA, LPCDLGTEMPLATEA)
CREATE_DIALOG(CreateDialogIndirectParamW, LPCDLGTEMPLATEW)

#define REGISTER_CLASS(fn, info)                                                        \
  ATOM WINAPI track_##fn(const info* c) {                                               \
    ATOM atom = REAL(fn)(c);                                                            \
    if (atom) noteClass(#fn, atom, c->hInstance, c->lpszClassName, c->hbrBackground);   \
    return atom;                                                                        \
  }
REGISTER_CLASS(RegisterClassA, WNDCLASSA)
REGISTER_CLASS(RegisterClassW, WNDCLASSW)
REGISTER_CLASS(RegisterClassExA, WNDCLASSEXA)
REGISTER_CLASS(RegisterClassExW, WNDCLASSEXW)

// Whether the name or the atom was given, the class it named is no longer
// registered, which is what sweeping checks.
BOOL WINAPI track_UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  BOOL ok = REAL(UnregisterClassA)(name, instance);
  noteClassUnregistered(ok);
  return ok;
}

BOOL WINAPI track_UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  BOOL ok = REAL(UnregisterClassW)(name, instance);
  noteClassUnregistered(ok);
  return ok;
}

UINT_PTR WINAPI track_SetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc) {
  UINT_PTR result = REAL(SetTimer)(window, id, ms, proc);
  // A window's timer is named by the id the caller chose; the result is only
  // nonzero. A thread timer is named by the result.
  if (result)
    noteCreated(Record{kTimer, "SetTimer", window ? id : result, (uintptr_t)window, std::string(),
                       nullptr, false, 0});
  return result;
}

BOOL WINAPI track_KillTimer(HWND window, UINT_PTR id) {
  BOOL ok = REAL(KillTimer)(window, id);
  if (ok) noteReleased(kTimer, id, (uintptr_t)window);
  return ok;
}

#define SET_HOOK(fn)                                                                    \
  HHOOK WINAPI track_##fn(int type, HOOKPROC proc, HINSTANCE instance, DWORD thread) {  \
    HHOOK hook = REAL(fn)(type, proc, instance, thread);                                \
    noteCreated(kHook, #fn, hook);                                                      \
    return hook;                                                                        \
  }
SET_HOOK(SetWindowsHookExA)
SET_HOOK(SetWindowsHookExW)

BOOL WINAPI track_UnhookWindowsHookEx(HHOOK hook) {
  BOOL ok = REAL(UnhookWindowsHookEx)(hook);
  if (ok) noteReleased(kHook, (uintptr_t)hook);
  return ok;
}

HGLRC WINAPI track_wglCreateContext(HDC dc) {
  HGLRC context = REAL(wglCreateContext)(dc);
  noteCreated(kGlContext, "wglCreateContext", context);
  return context;
}

// Made and recorded in one step, as DeleteObject is.
BOOL WINAPI track_wglDeleteContext(HGLRC context) {
  Guard guard;
  BOOL ok = REAL(wglDeleteContext)(context);
  if (ok) noteReleased(kGlContext, (uintptr_t)context);
  return ok;
}

// A thread is recorded by a handle of the tracker's own, so that the DLL
// closing its handle (or never getting one) does not matter; the thread
// counts as released once it has ended.
void noteThread(const char* creator, HANDLE thread) {
  HANDLE own = NULL;
  if (!thread || !DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &own,
                                  SYNCHRONIZE, FALSE, 0))
    return;
  Guard guard;
  if (!gActive) {
    CloseHandle(own);
    return;
  }
  noteCreated(Record{kThread, creator, (uintptr_t)own, 0, std::string(), nullptr, false, 0});
}

HANDLE WINAPI track_CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack,
                                 LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                                 LPDWORD id) {
  HANDLE thread = REAL(CreateThread)(security, stack, start, parameter, flags, id);
  noteThread("CreateThread", thread);
  return thread;
}

// The C runtime's thread start has the C calling convention.
uintptr_t __cdecl track__beginthreadex(void* security, unsigned stack,
                                       unsigned(__stdcall* start)(void*), void* parameter,
                                       unsigned flags, unsigned* id) {
  uintptr_t thread = REAL(_beginthreadex)(security, stack, start, parameter, flags, id);
  noteThread("_beginthreadex", (HANDLE)thread);
  return thread;
}

// Each successful load is one reference, which one FreeLibrary gives back.
// Loading runs the other library's start-up code under the loader lock, so
// the tracker's lock is only taken after the call.
#define LOAD_LIBRARY(fn, text)                       \
  HMODULE WINAPI track_##fn(text name) {             \
    HMODULE library = REAL(fn)(name);                \
    noteCreated(kLibrary, #fn, library);             \
    return library;                                  \
  }
LOAD_LIBRARY(LoadLibraryA, LPCSTR)
LOAD_LIBRARY(LoadLibraryW, LPCWSTR)

#define LOAD_LIBRARY_EX(fn, text)                                  \
  HMODULE WINAPI track_##fn(text name, HANDLE file, DWORD flags) { \
    HMODULE library = REAL(fn)(name, file, flags);                 \
    noteCreated(kLibrary, #fn, library);                           \
    return library;                                                \
  }
LOAD_LIBRARY_EX(LoadLibraryExA, LPCSTR)
LOAD_LIBRARY_EX(LoadLibraryExW, LPCWSTR)

BOOL WINAPI track_FreeLibrary(HMODULE library) {
  BOOL ok = REAL(FreeLibrary)(library);
  if (ok) noteReleased(kLibrary, (uintptr_t)library);
  return ok;
}

bool writeSlot(void** slot, void* value) {
  MEMORY_BASIC_INFORMATION page;
  if (!VirtualQuery(slot, &page, sizeof page)) return false;
  // Keep execute rights where the table shares a page with code that another
  // thread may be running.
  const DWORD executable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                           PAGE_EXECUTE_WRITECOPY;
  DWORD writable = (page.Protect & executable) ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
  DWORD old;
  if (!VirtualProtect(slot, sizeof *slot, writable, &old)) return false;
  InterlockedExchangePointer(slot, value);
  VirtualProtect(slot, sizeof *slot, old, &old);
  return true;
}

// ---- DirectDraw objects, followed through their interfaces' function tables ----
//
// Only DirectDrawCreate is imported; the objects' own methods are reached
// through the function table each interface pointer leads to, which every
// object of that interface shares. So the table entries themselves are
// redirected, for every caller in the process, and only objects in the
// record set are counted.

// COM's binary layout: the slots, counted from QueryInterface at 0, of the
// methods that make or end the objects followed here.
const int kSlotRelease = 2;        // IUnknown, hence every interface
const int kSlotCreatePalette = 5;  // IDirectDraw
const int kSlotCreateSurface = 6;  // IDirectDraw

struct TableEntry {
  void** table;
  int slot;
  void* original;
};

// The entries as they were before any tracker touched them. Kept for good
// (a wrapper may still be running on another thread while detach() puts an
// entry back) and never changed, so a wrapper reads it under trackerLock().
std::vector<TableEntry>& originalEntries() {
  static auto* entries = new std::vector<TableEntry>;
  return *entries;
}

void** tableOf(void* object) { return *static_cast<void***>(object); }

template <typename Fn>
Fn originalOf(void* object, int slot) {
  Guard guard;
  void** table = tableOf(object);
  for (const TableEntry& e : originalEntries())
    if (e.table == table && e.slot == slot) return reinterpret_cast<Fn>(e.original);
  return nullptr;  // unreachable: a wrapper is only ever written over a kept entry
}

void redirectEntry(State& state, void* object, int slot, void* wrapper) {
  void** table = tableOf(object);
  if (table[slot] == wrapper) return;
  bool known = false;
  for (const TableEntry& e : originalEntries()) known |= e.table == table && e.slot == slot;
  if (!known) originalEntries().push_back({table, slot, table[slot]});
  void* original = table[slot];
  if (writeSlot(&table[slot], wrapper)) state.patches.push_back({&table[slot], original, wrapper});
}

// Any interface's Release: the object counts as released when its own count
// reaches 0. Made and recorded in one step, as DeleteObject is.
ULONG WINAPI trackedRelease(IUnknown* object) {
  Guard guard;
  ULONG left = originalOf<ULONG(WINAPI*)(IUnknown*)>(object, kSlotRelease)(object);
  if (left == 0) noteReleased(kDdraw, (uintptr_t)object);
  return left;
}

// Records `made` as created by `creator` through `maker` (null: by the
// import), as long as `maker` is one of the recorded objects, and follows
// its Release.
void noteDirectDrawObject(IUnknown* maker, IUnknown* made, const char* creator,
                          const char* interfaceName) {
  Guard guard;
  State* state = gActive;
  if (!state || !made) return;
  if (maker && findRecord(*state, kDdraw, (uintptr_t)maker) < 0) return;
  redirectEntry(*state, made, kSlotRelease, reinterpret_cast<void*>(&trackedRelease));
  noteCreated(Record{kDdraw, creator, (uintptr_t)made, 0, interfaceName, nullptr, false, 0});
}

HRESULT WINAPI trackedCreateSurface(IDirectDraw* draw, DDSURFACEDESC* desc,
                                   IDirectDrawSurface** surface, IUnknown* outer) {
  using Fn = HRESULT(WINAPI*)(IDirectDraw*, DDSURFACEDESC*, IDirectDrawSurface**, IUnknown*);
  HRESULT result = originalOf<Fn>(draw, kSlotCreateSurface)(draw, desc, surface, outer);
  if (SUCCEEDED(result) && surface)
    noteDirectDrawObject(draw, *surface, "CreateSurface", "IDirectDrawSurface");
  return result;
}

HRESULT WINAPI trackedCreatePalette(IDirectDraw* draw, DWORD flags, PALETTEENTRY* entries,
                                   IDirectDrawPalette** palette, IUnknown* outer) {
  using Fn = HRESULT(WINAPI*)(IDirectDraw*, DWORD, PALETTEENTRY*, IDirectDrawPalette**, IUnknown*);
  HRESULT result = originalOf<Fn>(draw, kSlotCreatePalette)(draw, flags, entries, palette, outer);
  if (SUCCEEDED(result) && palette)
    noteDirectDrawObject(draw, *palette, "CreatePalette", "IDirectDrawPalette");
  return result;
}

HRESULT WINAPI track_DirectDrawCreate(GUID* driver, IDirectDraw** draw, IUnknown* outer) {
  HRESULT result = REAL(DirectDrawCreate)(driver, draw, outer);
  if (SUCCEEDED(result) && draw && *draw) {
    Guard guard;
    if (gActive) {
      redirectEntry(*gActive, *draw, kSlotCreateSurface,
                    reinterpret_cast<void*>(&trackedCreateSurface));
      redirectEntry(*gActive, *draw, kSlotCreatePalette,
                    reinterpret_cast<void*>(&trackedCreatePalette));
    }
    noteDirectDrawObject(nullptr, *draw, "DirectDrawCreate", "IDirectDraw");
  }
  return result;
}

// ---- Glide sessions: grSstWinOpen that succeeds -> grGlideShutdown, which
// closes every open session (there is one board).

#if defined(_WIN64)
#define GLIDE_EXPORT(name, bytes) name
#else
#define GLIDE_EXPORT(name, bytes) "_" name "@" #bytes
#endif
typedef int(WINAPI* GlideOpenFn)(DWORD, int, int, int, int, int, int);
typedef void(WINAPI* GlideShutdownFn)(void);
uintptr_t gGlideSessions;  // under trackerLock(): each session's number

int WINAPI track_grSstWinOpen(DWORD window, int resolution, int refresh, int format, int origin,
                              int colorBuffers, int auxBuffers) {
  auto real = reinterpret_cast<GlideOpenFn>(gImports[kImportGlideOpen].real);
  int opened = real(window, resolution, refresh, format, origin, colorBuffers, auxBuffers);
  if (opened) {
    uintptr_t session;
    {
      Guard guard;
      session = ++gGlideSessions;
    }
    noteCreated(kGlide, "grSstWinOpen", session);
  }
  return opened;
}

void WINAPI track_grGlideShutdown(void) {
  reinterpret_cast<GlideShutdownFn>(gImports[kImportGlideShutdown].real)();
  Guard guard;
  State* state = gActive;
  if (!state) return;
  for (size_t i = state->records.size(); i-- > 0;)
    if (state->records[i].kind == kGlide) countRelease(*state, i);
}

// Only a library already in the process is looked at: a DLL that imports it
// has it loaded by the time it is attached, and loading ddraw.dll into every
// validated process would start Direct3D's machinery for nothing. What is
// found is pinned, so that an entry once filled stays right.
void* realExport(const char* dll, const char* name) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, dll, &module)) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

#define FILL_IMPORT(dll, fn)                                                        \
  if (!gImports[kImport_##fn].real)                                                 \
    gImports[kImport_##fn] = {#dll ".dll", #fn,                                     \
                              reinterpret_cast<void*>(                              \
                                  static_cast<decltype(&::fn)>(&track_##fn)),       \
                              realExport(#dll ".dll", #fn)};

void fillImports() {
  TRACKED_IMPORTS(FILL_IMPORT)
  if (!gImports[kImportGlideOpen].real)
    gImports[kImportGlideOpen] = {"glide2x.dll", GLIDE_EXPORT("grSstWinOpen", 28),
                                  reinterpret_cast<void*>(&track_grSstWinOpen),
                                  realExport("glide2x.dll", GLIDE_EXPORT("grSstWinOpen", 28))};
  if (!gImports[kImportGlideShutdown].real)
    gImports[kImportGlideShutdown] = {
        "glide2x.dll", GLIDE_EXPORT("grGlideShutdown", 0),
        reinterpret_cast<void*>(&track_grGlideShutdown),
        realExport("glide2x.dll", GLIDE_EXPORT("grGlideShutdown", 0))};
}

bool tracksLibrary(const char* dll) {
  for (const Import& i : gImports)
    if (!_stricmp(i.dll, dll)) return true;
  return false;
}

const Import* importNamed(const char* dll, const char* name) {
  for (const Import& i : gImports)
    if (!_stricmp(i.dll, dll) && !strcmp(i.name, name)) return &i;
  return nullptr;
}

// Without an import name table the loader's result is all there is to go by.
const Import* importAt(const char* dll, void* address) {
  for (const Import& i : gImports)
    if (!_stricmp(i.dll, dll) && i.real == address) return &i;
  return nullptr;
}


int patchImports(State& state, HMODULE module) {
  auto* base = reinterpret_cast<BYTE*>(module);
  int redirected = 0;
  for (auto* descriptor = importDescriptors(module); descriptor && descriptor->Name; ++descriptor) {
    const char* dll = reinterpret_cast<const char*>(base + descriptor->Name);
    if (!tracksLibrary(dll)) continue;
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    auto* names = descriptor->OriginalFirstThunk
                      ? reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk)
                      : nullptr;
    for (size_t i = 0; names ? names[i].u1.AddressOfData : slots[i].u1.Function; ++i) {
      void** slot = reinterpret_cast<void**>(&slots[i].u1.Function);
      const Import* import;
      if (names) {
        if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
        import = importNamed(dll, reinterpret_cast<const char*>(byName->Name));
      } else {
        import = importAt(dll, *slot);
      }
      if (!import || !import->real || *slot == import->wrapper) continue;
      void* original = *slot;
      if (!writeSlot(slot, import->wrapper)) continue;
      state.patches.push_back({slot, original, import->wrapper});
      ++redirected;
    }
  }
  return redirected;
}

int kindIndex(const char* kind) {
  for (int k = 0; k < kKindCount; ++k)
    if (kind && !strcmp(kind, kKindNames[k])) return k;
  return -1;
}

}  // namespace

ResourceTracker::ResourceTracker() : state_(new State) {}

ResourceTracker::~ResourceTracker() {
  detach();
  for (const Record& r : state_->records)
    if (r.kind == kThread) CloseHandle((HANDLE)r.handle);
}

int ResourceTracker::attach(HMODULE dll) {
  if (!dll) return -1;
  HMODULE pinned = nullptr;
  {
    Guard guard;
    if (gActive) return -1;
    // Taking a reference also proves `dll` is the start of a loaded module.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(dll), &pinned))
      return -1;
    if (pinned == dll) {
      fillImports();
      state_->module = dll;
      gActive = state_.get();
      return patchImports(*state_, dll);
    }
  }
  FreeLibrary(pinned);
  return -1;
}

void ResourceTracker::detach() {
  HMODULE module;
  {
    Guard guard;
    if (gActive != state_.get()) return;
    for (const State::Patch& p : state_->patches)
      if (*p.slot == p.wrapper) writeSlot(p.slot, p.original);
    state_->patches.clear();
    module = state_->module;
    state_->module = nullptr;
    gActive = nullptr;
  }
  // Outside the lock: unloading runs the DLL's detach code under the loader lock.
  FreeLibrary(module);
}

bool ResourceTracker::attached() const {
  Guard guard;
  return gActive == state_.get();
}

std::vector<TrackedHandle> ResourceTracker::outstanding() const {
  Guard guard;
  sweep(*state_);
  std::vector<TrackedHandle> out;
  for (const Record& r : state_->records)
    out.push_back({kKindNames[r.kind], r.creator, r.handle, r.owner, r.name, r.wrongRelease});
  return out;
}

int ResourceTracker::created(const char* kind) const {
  int k = kindIndex(kind);
  Guard guard;
  return k < 0 ? 0 : state_->created[k];
}

int ResourceTracker::released(const char* kind) const {
  int k = kindIndex(kind);
  Guard guard;
  sweep(*state_);
  return k < 0 ? 0 : state_->released[k];
}

std::string ResourceTracker::report() const {
  std::string out;
  char line[400];
  for (const TrackedHandle& h : outstanding()) {
    if (!strcmp(h.kind, "class"))
      snprintf(line, sizeof line, "class \"%s\" of instance 0x%llx from %s", h.name.c_str(),
               (unsigned long long)h.owner, h.creator);
    else if (!strcmp(h.kind, "ddraw"))
      snprintf(line, sizeof line, "ddraw %s 0x%llx from %s", h.name.c_str(),
               (unsigned long long)h.handle, h.creator);
    else if (!strcmp(h.kind, "thread"))
      snprintf(line, sizeof line, "thread still running, from %s", h.creator);
    else if (!strcmp(h.kind, "library"))
      snprintf(line, sizeof line, "library 0x%llx still loaded, from %s",
               (unsigned long long)h.handle, h.creator);
    else if (!strcmp(h.kind, "timer"))
      snprintf(line, sizeof line, "timer %llu of window 0x%llx from %s",
               (unsigned long long)h.handle, (unsigned long long)h.owner, h.creator);
    else
      snprintf(line, sizeof line, "%s 0x%llx from %s", h.kind, (unsigned long long)h.handle,
               h.creator);
    out += line;
    if (h.wrongRelease) out += std::string(", wrongly passed to ") + h.wrongRelease;
    out += '\n';
  }
  return out;
}

void ResourceTracker::clear() {
  Guard guard;
  for (const Record& r : state_->records)
    if (r.kind == kThread) CloseHandle((HANDLE)r.handle);
  state_->records.clear();
  for (int k = 0; k < kKindCount; ++k) state_->created[k] = state_->released[k] = 0;
}
