#include "glide_screen.h"

#include "glide2x.h"

namespace {
bool gOpen;
}

const char* glideScreenOpen(int colorFormat, int origin, int colorBuffers, int auxBuffers) {
  grGlideInit();
  GrHwConfiguration hardware;
  if (!grSstQueryHardware(&hardware)) {
    grGlideShutdown();
    return "No 3Dfx Voodoo Graphics board was found";
  }
  grSstSelect(0);
  // No window handle: Glide takes the active window, which init has just shown.
  if (!grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, colorFormat, origin, colorBuffers,
                    auxBuffers)) {
    grGlideShutdown();
    return "The 3Dfx board's 640x480 screen could not be opened";
  }
  gOpen = true;
  return nullptr;
}

void glideScreenClose() {
  if (!gOpen) return;
  gOpen = false;  // first: the shutdown may bring messages that end the run again
  grGlideShutdown();
}

bool glideScreenIsOpen() { return gOpen; }
