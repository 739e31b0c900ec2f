// The DSP plug-in contract: the header a DSP library hands out through its
// one export, and the module records behind it. Tunavo drives plexor through
// these records, and plexor drives every module of its chain through the very
// same ones, so both sides of a record must agree field by field.
//
// Platform-free on purpose: the window and instance handles are declared as
// the incomplete struct pointers that <windows.h> itself uses, so the records
// are the same type with or without it and the chain core can be tested
// natively.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct HWND__;
struct HINSTANCE__;

#define TUNAVO_DSP_VERSION 0x10
#define TUNAVO_DSP_EXPORT_NAME "tunavoDSPGetHeader"

struct DspModule;

// Every entry gets its own record first, so one function may serve several
// modules. Results of configure, the processing entries and quit carry no
// meaning; init and reset answer 0 for success.
typedef int32_t (*DspModuleFn)(DspModule* module);
typedef int32_t (*DspProcessFn)(DspModule* module, uintptr_t value);

struct DspModule {
  const char* description;     // plug-in: shown in the chain list
  HWND__* parentWindow;        // caller: owns the module's dialogs and boxes
  HINSTANCE__* dllInstance;    // caller: the library that holds this record
  uintptr_t hostWord1;         // caller: refreshed before every call; the
  uintptr_t hostWord2;         //   meaning is the host's (see host/dsp_host.h
  uintptr_t hostWord3;         //   for the stand-in host's)
  DspModuleFn configure;
  DspModuleFn init;            // 0 ready, anything else refused
  DspModuleFn reset;           // 0 success
  DspProcessFn processA;
  DspProcessFn processB;
  DspProcessFn processC;
  DspModuleFn quit;            // last call; the library is released after it
  uintptr_t userData;          // the module's own; callers never touch it
};

struct DspHeader {
  int32_t version;             // TUNAVO_DSP_VERSION; any other value: ignore the library
  const char* description;     // library name and version, for library lists
  DspModule* (*moduleAt)(int32_t index);  // null past the last module
};

typedef DspHeader* (*DspGetHeaderFn)(void);

// The words are pointer-sized so that the x86_64 twin can carry addresses in
// them; in the 32-bit build that Tunavo loads every field is 32 bits.
static_assert(sizeof(uintptr_t) == sizeof(void*), "host words hold an address");
static_assert(offsetof(DspModule, description) == 0 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, parentWindow) == 1 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, dllInstance) == 2 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, hostWord1) == 3 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, hostWord2) == 4 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, hostWord3) == 5 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, configure) == 6 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, init) == 7 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, reset) == 8 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, processA) == 9 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, processB) == 10 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, processC) == 11 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, quit) == 12 * sizeof(void*), "DspModule layout");
static_assert(offsetof(DspModule, userData) == 13 * sizeof(void*), "DspModule layout");
static_assert(sizeof(DspModule) == 14 * sizeof(void*), "DspModule has no gaps");

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DspHeader) == 12, "DspHeader is 12 bytes");
static_assert(offsetof(DspHeader, version) == 0, "DspHeader layout");
static_assert(offsetof(DspHeader, description) == 4, "DspHeader layout");
static_assert(offsetof(DspHeader, moduleAt) == 8, "DspHeader layout");
static_assert(sizeof(DspModule) == 56, "DspModule is 56 bytes");
static_assert(offsetof(DspModule, parentWindow) == 4, "DspModule layout");
static_assert(offsetof(DspModule, dllInstance) == 8, "DspModule layout");
static_assert(offsetof(DspModule, hostWord1) == 12, "DspModule layout");
static_assert(offsetof(DspModule, hostWord2) == 16, "DspModule layout");
static_assert(offsetof(DspModule, hostWord3) == 20, "DspModule layout");
static_assert(offsetof(DspModule, configure) == 24, "DspModule layout");
static_assert(offsetof(DspModule, init) == 28, "DspModule layout");
static_assert(offsetof(DspModule, reset) == 32, "DspModule layout");
static_assert(offsetof(DspModule, processA) == 36, "DspModule layout");
static_assert(offsetof(DspModule, processB) == 40, "DspModule layout");
static_assert(offsetof(DspModule, processC) == 44, "DspModule layout");
static_assert(offsetof(DspModule, quit) == 48, "DspModule layout");
static_assert(offsetof(DspModule, userData) == 52, "DspModule layout");
#else
static_assert(offsetof(DspHeader, description) == sizeof(void*), "DspHeader layout");
static_assert(offsetof(DspHeader, moduleAt) == 2 * sizeof(void*), "DspHeader layout");
#endif

#define TUNAVO_DSP_EXPORT extern "C" __declspec(dllexport)
