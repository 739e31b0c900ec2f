/*
 * Opens, locks and closes an exclusive DirectDraw screen, with all its state in the caller's
 * DdrawScreen. Opening builds it step by step and hands any failure to ddrawScreenClose, which
 * copes with a half-filled struct because missing objects are null there. Drawing then goes
 * through a lock and unlock pair for each access.
 */
#include "ddraw_screen.h"

namespace {

// Takes the pointer by reference and nulls it, so releasing twice does nothing the second time.
template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

bool createPrimary(DdrawScreen* screen, bool backBuffer) {
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (backBuffer) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
  }
  if (screen->draw->CreateSurface(&desc, &screen->primary, NULL) != DD_OK) return false;
  if (backBuffer) {
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    // The back buffer was created along with the primary; this call only fetches it, with a
    // reference of its own that ddrawScreenClose releases.
    if (screen->primary->GetAttachedSurface(&caps, &screen->back) != DD_OK) return false;
  }
  return true;
}

bool primaryIsAsExpected(DdrawScreen* screen) {
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  if (screen->primary->GetSurfaceDesc(&desc) != DD_OK) return false;
  screen->pitch = desc.lPitch;
  return desc.dwWidth == kDdrawWidth && desc.dwHeight == kDdrawHeight &&
         desc.ddpfPixelFormat.dwRGBBitCount == kDdrawBits && desc.lPitch >= kDdrawWidth;
}

}  // namespace

// Overwrites the struct without releasing anything, so a screen that is still open must be closed
// first.
bool ddrawScreenOpen(DdrawScreen* screen, HWND window, bool backBuffer) {
  *screen = DdrawScreen{};
  // The order matters: each step needs the one before, and && stops at the first failure.
  bool ok = DirectDrawCreate(NULL, &screen->draw, NULL) == DD_OK &&
            screen->draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) ==
                DD_OK &&
            screen->draw->SetDisplayMode(kDdrawWidth, kDdrawHeight, kDdrawBits) == DD_OK &&
            createPrimary(screen, backBuffer) && primaryIsAsExpected(screen);
  if (!ok) ddrawScreenClose(screen, window);
  return ok;
}

bool ddrawScreenSetPalette(DdrawScreen* screen, const PALETTEENTRY entries[256]) {
  if (screen->draw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256,
                                  const_cast<PALETTEENTRY*>(entries), &screen->palette,
                                  NULL) != DD_OK) {
    return false;
  }
  return screen->primary->SetPalette(screen->palette) == DD_OK;
}

uint8_t* ddrawScreenLock(IDirectDrawSurface* surface, LONG* pitch) {
  if (!surface) return nullptr;
  // A restore that "succeeds" while the display stays taken must not keep
  // the frame spinning for ever.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    HRESULT hr = surface->Lock(NULL, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, NULL);
    if (hr == DD_OK) {
      if (desc.lpSurface && desc.lPitch >= kDdrawWidth) {
        *pitch = desc.lPitch;
        return static_cast<uint8_t*>(desc.lpSurface);
      }
      // The lock itself succeeded, so it is undone here; a caller that gets null must not unlock.
      surface->Unlock(NULL);
      return nullptr;
    }
    // Only a lost surface that could be restored is tried again. Restoring brings back the memory,
    // not the picture.
    if (hr != DDERR_SURFACELOST || surface->Restore() != DD_OK) return nullptr;
  }
  return nullptr;
}

void ddrawScreenUnlock(IDirectDrawSurface* surface) { surface->Unlock(NULL); }

void ddrawScreenClose(DdrawScreen* screen, HWND window) {
  if (screen->primary && screen->palette) screen->primary->SetPalette(NULL);
  release(screen->palette);
  release(screen->back);  // the attached buffer goes with its primary
  release(screen->primary);
  if (screen->draw) {
    // The mode is restored while this object still holds the exclusive level.
    screen->draw->RestoreDisplayMode();
    screen->draw->SetCooperativeLevel(window, DDSCL_NORMAL);
  }
  release(screen->draw);
  screen->pitch = 0;
}
