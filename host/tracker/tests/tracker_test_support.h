// What the tracker's tests share: the fixtures beside the test program, a
// fixture driven as Tunavo drives it, and counting what is outstanding.
// Header-only; include from test files only.
#pragma once

#include <windows.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "resource_tracker.h"
#include "vis.h"

namespace {

inline std::string besideThisProgram(const char* file) {
  // Under Wine only a Windows path works, so take it from the program itself.
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\') + 1) + file;
}

inline void pumpMessages() {
  // The WM_QUIT that a fixture posts from WM_DESTROY is only drained here.
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

inline HWND makeWindow(const char* className = "STATIC", HWND parent = NULL) {
  DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
  return CreateWindowExA(0, className, "tracker test", style, 0, 0, 200, 100, parent, NULL,
                         GetModuleHandleA(NULL), NULL);
}

inline int countOf(const std::vector<TrackedHandle>& handles, const char* kind,
            const char* creator = nullptr) {
  int count = 0;
  for (const TrackedHandle& h : handles)
    if (!strcmp(h.kind, kind) && (!creator || !strcmp(h.creator, creator))) ++count;
  return count;
}

inline int lineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The entries of the DLL's import address table for the given libraries, in
// the table's order, read straight from it.
inline std::vector<void*> importSlots(HMODULE dll, std::initializer_list<const char*> libraries) {
  std::vector<void*> slots;
  auto* base = reinterpret_cast<BYTE*>(dll);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
  for (; d->Name; ++d) {
    const char* name = reinterpret_cast<const char*>(base + d->Name);
    bool wanted = false;
    for (const char* library : libraries) wanted |= !_stricmp(name, library);
    if (!wanted) continue;
    auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; thunk->u1.Function; ++thunk) slots.push_back(reinterpret_cast<void*>(thunk->u1.Function));
  }
  return slots;
}

inline int differences(const std::vector<void*>& a, const std::vector<void*>& b) {
  int count = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
  return count;
}

// A fixture loaded and driven on this thread, as Tunavo's visualisation thread
// would, with an owner window of our own.
class Plugin {
 public:
  explicit Plugin(const char* file)
      : dll_(LoadLibraryA(besideThisProgram(file).c_str())), owner_(makeWindow()) {
    if (!dll_) return;
    auto getHeader = reinterpret_cast<VisGetHeaderFn>(
        reinterpret_cast<void*>(GetProcAddress(dll_, TUNAVO_VIS_EXPORT_NAME)));
    if (getHeader) module_ = getHeader()->moduleAt(0);
    if (!module_) return;
    module_->parentWindow = owner_;
    module_->dllInstance = dll_;
    module_->sampleRate = 44100;
    module_->channelCount = 2;
  }
  ~Plugin() {
    DestroyWindow(owner_);
    pumpMessages();
    if (dll_) FreeLibrary(dll_);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  bool loaded() const { return module_ != nullptr; }
  HMODULE dll() const { return dll_; }

  int init() { return pumped(module_->init(module_)); }
  int render() {
    for (int band = 0; band < kVisBands; ++band)
      module_->spectrumData[0][band] = (uint8_t)(band * 7 + frame_ * 13);
    ++frame_;
    return pumped(module_->render(module_));
  }
  int quit() { return pumped(module_->quit(module_)); }

 private:
  static int pumped(int answer) {
    pumpMessages();
    return answer;
  }
  HMODULE dll_;
  HWND owner_;
  VisModule* module_ = nullptr;
  int frame_ = 0;
};

}  // namespace
