// Conventions shared by the windowed modules: the class registered with the
// library instance at every init, the module record in the window's user-data
// slot, exact client sizes, and keys handed on to Tunavo's window.
#pragma once

#include <windows.h>

#include "vis.h"

// Registers `className` for `module->dllInstance` with `procedure` and every
// other class field zero. On failure tells the user in a message box owned by
// parentWindow ("Error registering window class", `caption`) and returns false.
bool visRegisterClass(const VisModule* module, const char* className,
                      WNDPROC procedure, const char* caption);

// Tells the user, in a message box owned by parentWindow, that the window
// could not be created.
void visReportCreateFailure(const VisModule* module, const char* caption);

// The record that the window procedure reaches through the user-data slot.
void visAttachModule(HWND window, VisModule* module);
VisModule* visModuleOf(HWND window);

// Resizes the window, without moving it or changing its Z order, so that
// a window created width x height gets a client area of exactly that size.
void visFitClientSize(HWND window, int width, int height);

// Posts a key message unchanged to Tunavo's window so its shortcuts keep
// working while our window has the focus.
void visForwardKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
