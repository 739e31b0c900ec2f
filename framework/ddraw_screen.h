// The exclusive full-screen 640 x 480 x 8 DirectDraw screen that the
// full-screen modules draw on: the object, the primary surface (with or
// without a flipping back buffer) and an optional palette, opened and closed
// as one, so that no failure half-way leaves the display taken.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <stdint.h>

enum { kDdrawWidth = 640, kDdrawHeight = 480, kDdrawBits = 8 };

struct DdrawScreen {
  IDirectDraw* draw;
  IDirectDrawSurface* primary;
  IDirectDrawSurface* back;     // only when opened with a back buffer
  IDirectDrawPalette* palette;  // only after ddrawScreenSetPalette
  LONG pitch;                   // bytes from one row of the primary to the next
};

// Takes the exclusive full-screen mode for `window`, sets 640 x 480 x 8 and
// creates the primary surface, with one flipping back buffer when `backBuffer`
// is true. The primary must really be 640 x 480 at 8 bits with a pitch of at
// least 640, since callers write into it by that rule. On any failure it
// gives back what it took (the display mode included) and returns false.
bool ddrawScreenOpen(DdrawScreen* screen, HWND window, bool backBuffer);

// Makes a palette of 256 entries and attaches it to the primary surface.
bool ddrawScreenSetPalette(DdrawScreen* screen, const PALETTEENTRY entries[256]);

// Locks all of `surface` for writing, waiting while it is busy. A lost
// surface is restored and locked again for as long as restoring succeeds.
// Returns pixel (0, 0) with *pitch, or null when the frame must be given up.
uint8_t* ddrawScreenLock(IDirectDrawSurface* surface, LONG* pitch);
void ddrawScreenUnlock(IDirectDrawSurface* surface);

// Releases palette, surfaces and object, in that order, after giving back the
// display mode and the exclusive level. Safe on a screen opened in part or
// closed already; leaves it all null.
void ddrawScreenClose(DdrawScreen* screen, HWND window);
