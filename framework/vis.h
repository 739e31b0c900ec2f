// The binary contract between Tunavo and a visualisation plug-in library.
//
// Tunavo loads the library, calls tunavoVisGetHeader, walks moduleAt from
// index 0 until it returns null, fills in the host-written fields of the
// chosen VisModule and then calls init once, render once per block of
// analysis data and quit at the end, all on its visualisation thread.
// The layout of both records is fixed: Tunavo is built separately.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#define TUNAVO_VIS_VERSION 0x101

enum { kVisBands = 576 };

struct VisModule;
typedef int (*VisModuleFn)(VisModule* module);

struct VisModule {
  const char* description;      // also window title and settings section
  HWND parentWindow;            // host: owner of our windows, gets forwarded keys
  HINSTANCE dllInstance;        // host: our own library instance
  int32_t sampleRate;           // host: Hz (nobody in the pack reads it)
  int32_t channelCount;         // host: 1 or 2
  int32_t latencyMs;            // timing hints for Tunavo, never read back
  int32_t delayMs;
  int32_t spectrumChannels;     // rows of spectrumData read: 0, 1 or 2
  int32_t waveformChannels;     // rows of waveformData read: 0, 1 or 2
  uint8_t spectrumData[2][kVisBands];  // 0..255, [0] left, index 0 lowest band
  int8_t waveformData[2][kVisBands];   // -128..127, 0 is the centre line
  VisModuleFn configure;
  VisModuleFn init;             // 0 = running, 1 = failed (user already told)
  VisModuleFn render;           // always 0
  VisModuleFn quit;
  uintptr_t userData;
};

struct VisHeader {
  int32_t version;              // TUNAVO_VIS_VERSION
  const char* description;
  VisModule* (*moduleAt)(int32_t index);  // null past the last module
};

typedef VisHeader* (*VisGetHeaderFn)(void);
#define TUNAVO_VIS_EXPORT_NAME "tunavoVisGetHeader"

#if defined(_WIN32) && !defined(_WIN64)
// Tunavo is a 32-bit program: these are the offsets it was built with.
static_assert(sizeof(VisHeader) == 12, "VisHeader is 12 bytes");
static_assert(offsetof(VisHeader, description) == 4, "VisHeader layout");
static_assert(offsetof(VisHeader, moduleAt) == 8, "VisHeader layout");
static_assert(sizeof(VisModule) == 2360, "VisModule is 2360 bytes");
static_assert(offsetof(VisModule, parentWindow) == 4, "VisModule layout");
static_assert(offsetof(VisModule, dllInstance) == 8, "VisModule layout");
static_assert(offsetof(VisModule, sampleRate) == 12, "VisModule layout");
static_assert(offsetof(VisModule, channelCount) == 16, "VisModule layout");
static_assert(offsetof(VisModule, latencyMs) == 20, "VisModule layout");
static_assert(offsetof(VisModule, delayMs) == 24, "VisModule layout");
static_assert(offsetof(VisModule, spectrumChannels) == 28, "VisModule layout");
static_assert(offsetof(VisModule, waveformChannels) == 32, "VisModule layout");
static_assert(offsetof(VisModule, spectrumData) == 36, "VisModule layout");
static_assert(offsetof(VisModule, waveformData) == 1188, "VisModule layout");
static_assert(offsetof(VisModule, configure) == 2340, "VisModule layout");
static_assert(offsetof(VisModule, init) == 2344, "VisModule layout");
static_assert(offsetof(VisModule, render) == 2348, "VisModule layout");
static_assert(offsetof(VisModule, quit) == 2352, "VisModule layout");
static_assert(offsetof(VisModule, userData) == 2356, "VisModule layout");
#endif

// Every visualisation library defines exactly this one export.
#define TUNAVO_VIS_EXPORT extern "C" __declspec(dllexport)
