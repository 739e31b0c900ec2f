/*
 * Ties a window to its module record through the user-data slot, which visForwardKey reads back to
 * find the parent window, and wraps class registration, sizing and failure messages.
 */
#include "vis_window.h"

bool visRegisterClass(const VisModule* module, const char* className,
                      WNDPROC procedure, const char* caption) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = module->dllInstance;
  windowClass.lpszClassName = className;
  if (RegisterClassA(&windowClass)) return true;
  MessageBoxA(module->parentWindow, "Error registering window class", caption, MB_OK);
  return false;
}

void visReportCreateFailure(const VisModule* module, const char* caption) {
  MessageBoxA(module->parentWindow, "Error creating window", caption, MB_OK);
}

void visAttachModule(HWND window, VisModule* module) {
  SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)module);
}

VisModule* visModuleOf(HWND window) {
  return (VisModule*)GetWindowLongPtrA(window, GWLP_USERDATA);
}

void visFitClientSize(HWND window, int width, int height) {
  RECT client;
  GetClientRect(window, &client);
  // The frame takes width - client.right, so adding that to width corrects the size: 300 with a
  // client of 292 becomes 308.
  SetWindowPos(window, NULL, 0, 0, 2 * width - client.right, 2 * height - client.bottom,
               SWP_NOMOVE | SWP_NOZORDER);
}

void visForwardKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  VisModule* module = visModuleOf(window);
  // The slot is null until visAttachModule fills it; keys arriving before then are dropped.
  if (module) PostMessageA(module->parentWindow, message, wParam, lParam);
}
