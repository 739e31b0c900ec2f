// Helpers for the tests that run under Wine: paths, scratch folders, and
// letting message loops run. Header-only; include from test files only.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace wt {

// Wine maps the Unix root to drive Z:.
inline std::string windowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Non-empty when the program runs under 32-bit Wine emulated by qemu-user
// (tools/wine32 says so in TUNAVO_EMULATION). There, Win32 calls made by
// several threads at the same moment corrupt the process: the emulator's
// fault, seen with four threads that only create and delete brushes. The
// few tests that exist to make threads collide skip with this as reason.
// GoogleTest's own skip and failure reports end such a process too (after
// the message is printed), so a failure there shows as a crash of the test.
inline std::string emulation() {
  char text[200];
  DWORD length = GetEnvironmentVariableA("TUNAVO_EMULATION", text, sizeof text);
  return length > 0 && length < sizeof text ? std::string(text, length) : std::string();
}

// True, after saying why, when the test runs under the emulator and `what`
// is not worth its time there: checks of our own tools rather than of the
// DLLs users install, which their x86_64 build answers as well, and a 32-bit
// Wine process costs seconds to start under qemu-user.
inline bool skippedUnderEmulation(const char* what) {
  const std::string emulator = emulation();
  if (emulator.empty()) return false;
  // Said rather than GTEST_SKIP, which ends the process under the emulator.
  printf("SKIPPED: %s under %s; the x86_64 build checks it\n", what, emulator.c_str());
  return true;
}

// A built deliverable, e.g. dist("barlight.dll").
inline std::string dist(const char* file) {
  return windowsPath(std::string(TUNAVO_DIST_DIR) + "/" + file);
}

// A file of the build tree, e.g. built("host/host.exe").
inline std::string built(const char* file) {
  return windowsPath(std::string(TUNAVO_BIN_DIR) + "/" + file);
}

// A new empty folder under the temporary folder.
// Under the emulator the 32-bit desktop process can die while tests run and
// leave its cursor-clipping window's X id on the desktop window; the next
// exclusive-mode attempt then unmaps a stranger's window and Xlib ends the
// process (see tools/wine/forget_clip_window.cpp). Tests that ask for the
// mode drop that stale note first; on a desktop that is alive it is only set
// while a clip is in force, which no test has at its start.
inline void forgetStaleClipWindow() { RemovePropA(GetDesktopWindow(), "__wine_x11_clip_window"); }

inline std::string makeScratchFolder(const char* name) {
  static int counter = 0;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "tunavo-" + name + "-" +
                       std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
  CreateDirectoryA(folder.c_str(), NULL);
  return folder;
}

inline void removeFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") DeleteFileA((folder + "\\" + name).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// Copies `source` into `folder`; returns the copy's path or "" on failure.
inline std::string copyInto(const std::string& folder, const std::string& source) {
  std::string name = source.substr(source.find_last_of('\\') + 1);
  std::string target = folder + "\\" + name;
  return CopyFileA(source.c_str(), target.c_str(), FALSE) ? target : "";
}

// Lets this thread's message loop run for `ms`; returns true if a quit
// message arrived (it is consumed).
inline bool pumpFor(DWORD ms) {
  bool quit = false;
  DWORD until = GetTickCount() + ms;
  do {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if ((LONG)(until - GetTickCount()) > 0) Sleep(5);
  } while ((LONG)(until - GetTickCount()) > 0);
  return quit;
}

// Runs a program, waits for it and returns its exit code; its standard
// output and error end up in *output. It starts in `folder` when one is
// given, else in ours.
inline DWORD runProgram(const std::string& commandLine, std::string* output,
                        DWORD timeoutMs = 240000, const std::string& folder = "") {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return (DWORD)-1;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::string line = commandLine;
  BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL,
                                folder.empty() ? NULL : folder.c_str(), &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return (DWORD)-1;
  }
  char buffer[4096];
  DWORD got;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, NULL) && got > 0) output->append(buffer, got);
  CloseHandle(readEnd);
  DWORD code = (DWORD)-1;
  if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The FileDescription of a file's version resource (US English, Unicode
// code page), or "" when it has none. Callers link the version library.
inline std::string fileDescription(const std::string& path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return "";
  std::string info(size, '\0');
  if (!GetFileVersionInfoA(path.c_str(), 0, size, &info[0])) return "";
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(&info[0], "\\StringFileInfo\\040904b0\\FileDescription",
                      (void**)&text, &length) || !text) {
    return "";
  }
  return text;
}

}  // namespace wt
