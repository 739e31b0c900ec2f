// Starting swapster.exe in a folder of fake pictures and driving it from
// this process as a user would, through its windows: the tests and the
// demo snapshots share it. Header-only; include from test programs only.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resource.h"
#include "texture_sets.h"

namespace sd {

inline std::string readFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return "(cannot read: error " + std::to_string(GetLastError()) + ")";
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, NULL) && got > 0) content.append(buffer, got);
  CloseHandle(file);
  return content;
}

inline bool writeFile(const std::string& path, const std::string& content) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool ok = WriteFile(file, content.data(), (DWORD)content.size(), &wrote, NULL) && wrote == content.size();
  CloseHandle(file);
  return ok;
}

// A fake picture: opaque bytes that differ in content and length from
// every other one.
inline std::string fakePicture(const std::string& name, int n) {
  return "fake PCX " + name + " " + std::string(100 + 37 * n, char('a' + n));
}

// The add-on's folder as the user has it: the eight pictures of the four
// sets, and the two targets holding the "Duff Beer" set, so that the
// start-up reset shows.
inline bool stageAddOnFolder(const std::string& folder) {
  bool ok = true;
  int n = 0;
  for (const swapster::TextureSet& set : swapster::kTextureSets) {
    ok = ok && writeFile(folder + "\\" + set.label, fakePicture(set.label, n++));
    ok = ok && writeFile(folder + "\\" + set.back, fakePicture(set.back, n++));
  }
  ok = ok && writeFile(folder + "\\Coke.pcx", fakePicture("Duff.pcx", 4));
  ok = ok && writeFile(folder + "\\CokeBack.pcx", fakePicture("DuffBack.pcx", 5));
  return ok;
}

// Every file of a folder with its content, and " (read-only)" after the
// content of a read-only one.
using Listing = std::map<std::string, std::string>;

inline Listing listFolder(const std::string& folder) {
  Listing listing;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return listing;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string& entry = listing[found.cFileName];
    entry = readFile(folder + "\\" + found.cFileName);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) entry += " (read-only)";
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return listing;
}

// Removes a folder with files that may be read-only.
inline void removeFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string path = folder + "\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

inline double nowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * double(now.QuadPart) / double(frequency.QuadPart);
}

// One run of swapster.exe in a folder.
class Swapster {
 public:
  Swapster() = default;
  Swapster(const Swapster&) = delete;
  Swapster& operator=(const Swapster&) = delete;
  ~Swapster() { stop(); }

  // Starts the program with `folder` as its current folder and waits until
  // its main window shows. `shownAfterMs` is the time from the start to
  // that moment.
  bool start(const std::string& exe, const std::string& folder, std::string* error) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + exe + "\"";
    const double started = nowMs();
    if (!CreateProcessA(exe.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, folder.c_str(), &startup,
                        &process_)) {
      *error = "cannot start " + exe + ": error " + std::to_string(GetLastError());
      return false;
    }
    // Under emulation a start takes seconds.
    for (const double until = started + 60000; nowMs() < until;) {
      main_ = topWindow("Swapster", NULL, true);
      if (main_) break;
      if (WaitForSingleObject(process_.hProcess, 1) == WAIT_OBJECT_0) {
        *error = "swapster.exe ended before its window showed";
        return false;
      }
    }
    shownAfterMs = nowMs() - started;
    if (!main_) {
      *error = "no visible Swapster window within a minute";
      return false;
    }
    return sync();
  }

  // Waits until the program has handled everything sent before.
  bool sync() {
    DWORD_PTR ignored;
    return SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored) != 0;
  }

  void stop() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = PROCESS_INFORMATION();
  }

  // The exit code once the program has ended within `ms`, else STILL_ACTIVE.
  DWORD waitForExit(DWORD ms) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0) GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  HWND main() const { return main_; }
  HWND control(int id) const { return GetDlgItem(main_, id); }

  // A top-level window of this run with the class and caption given (NULL:
  // any), visible or, if `visibleOnly` is false, not.
  HWND topWindow(const char* className, const char* caption, bool visibleOnly) const {
    struct Search {
      DWORD process;
      const char *className, *caption;
      bool visibleOnly;
      HWND found;
    } search = {process_.dwProcessId, className, caption, visibleOnly, NULL};
    EnumWindows(
        [](HWND window, LPARAM data) WINAPI -> BOOL {
          Search* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner != s->process || (s->visibleOnly && !IsWindowVisible(window))) return TRUE;
          char name[64] = "", text[256] = "";
          GetClassNameA(window, name, sizeof name);
          GetWindowTextA(window, text, sizeof text);
          if (strcmp(name, s->className) != 0 || (s->caption && strcmp(text, s->caption) != 0)) return TRUE;
          s->found = window;
          return FALSE;
        },
        (LPARAM)&search);
    return search.found;
  }

  // A message box of the program that shows within `ms`.
  HWND waitForMessageBox(DWORD ms) const {
    for (const double until = nowMs() + ms; nowMs() < until; Sleep(5)) {
      if (HWND box = topWindow("#32770", "Swapster", true)) return box;
    }
    return NULL;
  }

  HWND about(bool visibleOnly) const { return topWindow("#32770", "About ...", visibleOnly); }

  // Text of a window of this program, asked from its own thread, as
  // controls such as the edit field keep theirs.
  static std::string textOf(HWND window) {
    char text[512] = "";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_NORMAL, 30000, &length)) {
      return "(no answer)";
    }
    return std::string(text, length);
  }
  std::string title() const { return textOf(main_); }
  std::string choiceText() const { return textOf(control(IDC_CHOICES)); }

  // A user picking row `row` of the list: the list selects it and tells the
  // window what it sends on a click.
  void pick(int row) {
    HWND choices = control(IDC_CHOICES);
    SendMessageA(choices, CB_SETCURSEL, row, 0);
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(IDC_CHOICES, CBN_SELCHANGE), (LPARAM)choices);
  }

  // A user typing `text` over the whole of the edit field.
  void type(const std::string& text) {
    HWND edit = FindWindowExA(control(IDC_CHOICES), NULL, "Edit", NULL);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    if (text.empty()) SendMessageA(edit, WM_CHAR, VK_BACK, 1);
    for (char c : text) SendMessageA(edit, WM_CHAR, (unsigned char)c, 1);
  }

  enum class Route { Button, Menu };

  // Apply through the button or File > Apply; false when the program did
  // not come back within `ms` (a message box holds it).
  bool apply(Route route, DWORD ms = 30000) {
    DWORD_PTR ignored;
    return route == Route::Button
               ? SendMessageTimeoutA(control(IDC_APPLY), BM_CLICK, 0, 0, SMTO_NORMAL, ms, &ignored) != 0
               : SendMessageTimeoutA(main_, WM_COMMAND, MAKEWPARAM(IDM_APPLY, 0), 0, SMTO_NORMAL, ms, &ignored) != 0;
  }
  // Apply without waiting, for when a message box is to show.
  void postApply() { PostMessageA(control(IDC_APPLY), BM_CLICK, 0, 0); }

  void showAbout() {
    DWORD_PTR ignored;
    SendMessageTimeoutA(main_, WM_COMMAND, MAKEWPARAM(IDM_ABOUT, 0), 0, SMTO_NORMAL, 30000, &ignored);
  }

  DWORD processId() const { return process_.dwProcessId; }
  double shownAfterMs = 0;

 private:
  PROCESS_INFORMATION process_ = {};
  HWND main_ = NULL;
};

// The screen's pixels under a window, frame and all: what the user sees.
struct ScreenPixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // top row first
  COLORREF at(int x, int y) const {
    const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

inline bool readScreen(const RECT& r, ScreenPixels* pixels) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = NULL;
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
  GdiFlush();
  if (copied) {
    pixels->width = width;
    pixels->height = height;
    pixels->rgb.resize(size_t(width) * height * 3);
    const unsigned char* source = static_cast<const unsigned char*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      pixels->rgb[i * 3 + 0] = source[i * 4 + 2];
      pixels->rgb[i * 3 + 1] = source[i * 4 + 1];
      pixels->rgb[i * 3 + 2] = source[i * 4 + 0];
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);
  return copied;
}

// The screen under a window once two reads a moment apart agree: the
// program paints on its own time.
inline bool readSettledScreen(HWND window, ScreenPixels* pixels) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  ScreenPixels previous;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Sleep(attempt ? 50 : 0);
    if (!readScreen(r, pixels)) return false;
    if (attempt > 0 && pixels->rgb == previous.rgb) return true;
    previous = *pixels;
  }
  return true;
}

}  // namespace sd
