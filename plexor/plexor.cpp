// plexor's module: the records Tunavo reads, the entries it calls, the
// window thread, and the chain operations that the main window triggers.
#include "plexor.h"

#include <stdio.h>
#include <string.h>

#include "resource.h"

namespace {

const char kSection[] = "Plexor";
const char kKey[] = "Plugins";
// A library that never answers null would make the module walk endless.
const int kMaxModules = 256;

char pluginDir[256];
HANDLE gThread;
DWORD gThreadId;

int32_t plexorConfigure(DspModule* module);
int32_t plexorInit(DspModule* module);
int32_t plexorReset(DspModule* module);
int32_t plexorProcessA(DspModule* module, uintptr_t value);
int32_t plexorProcessB(DspModule* module, uintptr_t value);
int32_t plexorProcessC(DspModule* module, uintptr_t value);
int32_t plexorQuit(DspModule* module);

void releaseLibrary(void* library) { FreeLibrary((HMODULE)library); }

}  // namespace

HINSTANCE gPlexorInstance;
DspModule gPlexorModule = {"Plexor Multi DSP Module", NULL, NULL, 0, 0, 0,
                           plexorConfigure, plexorInit, plexorReset, plexorProcessA,
                           plexorProcessB, plexorProcessC, plexorQuit, 0};
Chain gChain(releaseLibrary);
PendingModule gPending;
HWND gMainWindow;
HWND gChainList;
volatile LONG gQuitting;

namespace {

DspModule* plexorModuleAt(int32_t index) { return index == 0 ? &gPlexorModule : NULL; }

DspHeader gPlexorHeader = {TUNAVO_DSP_VERSION, "Plexor 0.982.3", plexorModuleAt};

// ---- libraries -------------------------------------------------------------

// The full path of a file of plexor's directory; false when it does not fit
// or the name could lead out of the directory.
bool libraryPath(const char* file, char (&path)[MAX_PATH]) {
  if (!pluginDir[0] || !isSafeLibraryFile(file)) return false;
  int n = snprintf(path, sizeof path, "%s\\%s", pluginDir, file);
  return n > 0 && n < (int)sizeof path;
}

bool settingsFile(char (&path)[MAX_PATH]) {
  if (!pluginDir[0]) return false;
  int n = snprintf(path, sizeof path, "%s\\plugin.ini", pluginDir);
  return n > 0 && n < (int)sizeof path;
}

DspHeader* headerOf(HMODULE library) {
  auto getHeader = (DspGetHeaderFn)(void*)GetProcAddress(library, TUNAVO_DSP_EXPORT_NAME);
  if (!getHeader) return NULL;
  DspHeader* header = getHeader();
  return header && header->version == TUNAVO_DSP_VERSION ? header : NULL;
}

// plexor itself, under any file name: stacking it would make it call itself
// without end.
bool isPlexor(HMODULE library, const DspHeader* header) {
  return library == gPlexorInstance || header == &gPlexorHeader ||
         (header->description && strncmp(header->description, "Plexor", 6) == 0);
}

void fillModule(DspModule* module, HMODULE library) {
  module->parentWindow = gMainWindow;
  module->dllInstance = library;
  module->hostWord1 = gPlexorModule.hostWord1;
  module->hostWord2 = gPlexorModule.hostWord2;
  module->hostWord3 = gPlexorModule.hostWord3;
}

void findPluginDir(HINSTANCE instance) {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(instance, path, MAX_PATH);
  pluginDir[0] = '\0';
  if (n == 0 || n >= MAX_PATH) return;
  char* slash = strrchr(path, '\\');
  if (!slash) return;
  *slash = '\0';
  // A longer directory would be cut and so name another one: plexor then
  // loads, restores and saves nothing.
  if (strlen(path) < sizeof pluginDir) strcpy(pluginDir, path);
}

// ---- the window thread -----------------------------------------------------

HWND findListControl(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[16];
    if (GetClassNameA(child, name, sizeof name) && lstrcmpiA(name, "ListBox") == 0) return child;
  }
  return NULL;
}

DWORD WINAPI windowThread(void*) {
  HWND window = CreateDialogParamA(gPlexorInstance, MAKEINTRESOURCEA(IDD_MAIN), NULL,
                                   mainWindowProc, 0);
  if (!window) return 0;
  ShowWindow(window, SW_SHOWNORMAL);
  gChainList = findListControl(window);
  MSG message;
  while (GetMessageA(&message, NULL, 0, 0) == 1) {
    noteListClick(message);
    if (!IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    afterListClick(message);
  }
  DestroyWindow(window);
  gMainWindow = NULL;
  gChainList = NULL;
  return 0;
}

// Posts the quit message until the thread has ended: a fresh thread may not
// have its queue yet, and a module's own loop may swallow one. There is no
// time limit: the caller unloads plexor as soon as quit returns, so a thread
// still running then would run on in unloaded code. On a busy machine the
// thread can wait many seconds for the processor.
void endWindowThread() {
  DWORD code = STILL_ACTIVE;
  for (int round = 0; GetExitCodeThread(gThread, &code) && code == STILL_ACTIVE; ++round) {
    if (round % 50 == 0) PostThreadMessageA(gThreadId, WM_QUIT, 0, 0);
    Sleep(2);
  }
}

// ---- plexor's own entries --------------------------------------------------

int32_t plexorConfigure(DspModule* module) {
  MessageBoxA(module->parentWindow,
              "Plexor Multi DSP Module stacks the DSP plug-ins of its folder.\n"
              "By the Tunavo plug-in pack authors.",
              "Plexor", MB_OK);
  return 0;
}

int32_t plexorInit(DspModule* module) {
  if (gThread) return 0;
  gChain.endAll(gChain.detachAll(NULL));
  findPluginDir(module->dllInstance ? (HINSTANCE)module->dllInstance : gPlexorInstance);
  gQuitting = 0;
  gThread = CreateThread(NULL, 0, windowThread, NULL, 0, &gThreadId);
  return gThread ? 0 : 1;
}

int32_t plexorReset(DspModule* module) {
  gChain.reset(module);
  return 0;
}

int32_t plexorProcessA(DspModule* module, uintptr_t value) {
  gChain.process(kProcessA, module, value);
  return 0;
}
int32_t plexorProcessB(DspModule* module, uintptr_t value) {
  gChain.process(kProcessB, module, value);
  return 0;
}
int32_t plexorProcessC(DspModule* module, uintptr_t value) {
  gChain.process(kProcessC, module, value);
  return 0;
}

// The window thread ends first: it is the only one that changes the chain
// or calls a module's configure, so once it is gone the chain stands still
// and no module is inside a call when its library goes.
int32_t plexorQuit(DspModule*) {
  if (!gThread) return 0;
  InterlockedExchange(&gQuitting, 1);
  endWindowThread();
  std::string text;
  ChainEntry* head = gChain.detachAll(&text);
  char ini[MAX_PATH];
  if (settingsFile(ini)) WritePrivateProfileStringA(kSection, kKey, text.c_str(), ini);
  gChain.endAll(head);
  releasePending();
  CloseHandle(gThread);
  gThread = NULL;
  return 0;
}

}  // namespace

TUNAVO_DSP_EXPORT DspHeader* tunavoDSPGetHeader(void) { return &gPlexorHeader; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gPlexorInstance = instance;
  return TRUE;
}

// ---- chain operations (window thread) --------------------------------------

std::vector<std::string> listLibraries() {
  std::vector<std::string> lines;
  char pattern[MAX_PATH];
  if (!pluginDir[0] || snprintf(pattern, sizeof pattern, "%s\\*.dll", pluginDir) >= MAX_PATH)
    return lines;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return lines;
  do {
    char path[MAX_PATH];
    if (!libraryPath(found.cFileName, path)) continue;
    HMODULE library = LoadLibraryA(path);
    if (!library) continue;
    DspHeader* header = headerOf(library);
    if (header && !isPlexor(library, header))
      lines.push_back(libraryLine(header->description, found.cFileName));
    FreeLibrary(library);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return lines;
}

void releasePending() {
  if (gPending.library) FreeLibrary((HMODULE)gPending.library);
  gPending = PendingModule();
}

// Loads `file` into gPending; false, holding nothing, when it is no DSP
// library that plexor may stack.
bool loadPending(const std::string& file) {
  releasePending();
  char path[MAX_PATH];
  if (file.size() > kFileNameMax || !libraryPath(file.c_str(), path)) return false;
  HMODULE library = LoadLibraryA(path);
  if (!library) return false;
  DspHeader* header = headerOf(library);
  if (!header || isPlexor(library, header)) {
    FreeLibrary(library);
    return false;
  }
  strcpy(gPending.libraryFile, file.c_str());
  gPending.library = library;
  gPending.header = header;
  return true;
}

std::vector<std::string> listModules(const std::string& line) {
  std::vector<std::string> names;
  if (!loadPending(libraryFileOfLine(line))) return names;
  for (int index = 0; index < kMaxModules; ++index) {
    DspModule* module = gPending.header->moduleAt(index);
    if (!module) break;
    names.push_back(module->description ? module->description : "");
  }
  return names;
}

void preparePending(int index) {
  gPending.module = NULL;
  gPending.moduleIndex = -1;
  if (!gPending.header || index < 0) return;
  DspModule* module = gPending.header->moduleAt(index);
  if (!module) return;
  gPending.module = module;
  gPending.moduleIndex = index;
  fillModule(module, (HMODULE)gPending.library);
}

void selectRow(int row) { SendMessageA(gChainList, LB_SETCURSEL, row, 0); }

bool addPending() {
  DspModule* module = gPending.module;
  if (!gPending.library || !module) {
    releasePending();
    return false;
  }
  if (gChain.holds(gPending.libraryFile, module->description)) {
    MessageBoxA(gMainWindow, "Can't load two instances of a plug-in.", "Plexor", MB_OK);
    releasePending();
    return false;
  }
  // A module that refuses gets no further call, and its library goes.
  if (!module->init || module->init(module) != 0 || !module->reset || module->reset(module) != 0) {
    releasePending();
    return false;
  }
  auto* entry = new ChainEntry;
  entry->libraryFile = gPending.libraryFile;
  entry->moduleIndex = gPending.moduleIndex;
  entry->enabled = gPending.enabled;
  entry->library = gPending.library;
  entry->module = module;
  gPending.library = NULL;  // the entry holds this reference now
  releasePending();
  gChain.append(entry);
  int row = (int)SendMessageA(gChainList, LB_ADDSTRING, 0,
                              (LPARAM)(module->description ? module->description : ""));
  SendMessageA(gChainList, LB_SETITEMDATA, row, entry->enabled);
  selectRow(row);
  return true;
}

void restoreChain() {
  char ini[MAX_PATH];
  if (!settingsFile(ini)) return;
  char text[kChainTextMax + 1];
  GetPrivateProfileStringA(kSection, kKey, "", text, sizeof text, ini);
  for (const ChainItem& item : parseChainText(text)) {
    if (!loadPending(item.libraryFile)) continue;
    preparePending(item.moduleIndex);
    if (!gPending.module) {
      releasePending();
      continue;
    }
    gPending.enabled = item.enabled;
    addPending();
  }
}

void removeRow(int row) {
  ChainEntry* entry = gChain.unlinkAt(row);
  if (!entry) return;
  gChain.end(entry);
  SendMessageA(gChainList, LB_DELETESTRING, row, 0);
  int count = (int)SendMessageA(gChainList, LB_GETCOUNT, 0, 0);
  if (count > 0) selectRow(row < count ? row : count - 1);
}

void moveRow(int row, int direction) {
  int top = direction < 0 ? row - 1 : row;
  if (row < 0 || top < 0 || !gChain.swapWithNext(top)) return;
  int target = row + direction;
  char text[kFileNameMax + 1] = {};
  if (SendMessageA(gChainList, LB_GETTEXTLEN, row, 0) < (LRESULT)sizeof text)
    SendMessageA(gChainList, LB_GETTEXT, row, (LPARAM)text);
  LRESULT data = SendMessageA(gChainList, LB_GETITEMDATA, row, 0);
  SendMessageA(gChainList, LB_DELETESTRING, row, 0);
  SendMessageA(gChainList, LB_INSERTSTRING, target, (LPARAM)text);
  SendMessageA(gChainList, LB_SETITEMDATA, target, data);
  selectRow(target);
}

void toggleRow(int row) {
  ChainEntry* entry = gChain.at(row);
  if (!entry) return;
  int32_t value = gChain.toggle(entry);
  SendMessageA(gChainList, LB_SETITEMDATA, row, value);
  RECT box;
  if (SendMessageA(gChainList, LB_GETITEMRECT, row, (LPARAM)&box) != LB_ERR)
    InvalidateRect(gChainList, &box, FALSE);
}

void configureRow(int row) {
  ChainEntry* entry = gChain.at(row);
  if (entry && entry->module->configure) entry->module->configure(entry->module);
}
