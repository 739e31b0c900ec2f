// DirectDraw's exclusive 640 x 480 x 8 mode works here (on a 640 x 480
// screen): a primary surface with a palette, written and read through a lock.
#include <windows.h>
#include <ddraw.h>

#include <gtest/gtest.h>

namespace {

// Owns the window and the three DirectDraw objects. Every member starts null, so the destructor
// can tell what open() got before it stopped.
struct FullScreen {
  HWND window = NULL;
  IDirectDraw* draw = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawPalette* palette = nullptr;

  // Returns the first failing HRESULT and leaves what was made so far to the destructor. The order
  // matters: exclusive access comes before the mode change, and the 8-bit mode before the primary
  // surface, which takes its format from the mode and so can carry a palette.
  HRESULT open() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "PlatformDdrawTest";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(WS_EX_TOPMOST, "PlatformDdrawTest", "ddraw", WS_POPUP | WS_VISIBLE,
                             0, 0, 640, 480, NULL, NULL, windowClass.hInstance, NULL);
    HRESULT hr = DirectDrawCreate(NULL, &draw, NULL);
    if (FAILED(hr)) return hr;
    hr = draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (FAILED(hr)) return hr;
    hr = draw->SetDisplayMode(640, 480, 8);
    if (FAILED(hr)) return hr;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    hr = draw->CreateSurface(&desc, &primary, NULL);
    if (FAILED(hr)) return hr;
    PALETTEENTRY entries[256];
    // The three channels run differently, so a swapped channel shows: entry 37 is red 37, green
    // 218, blue 18.
    for (int i = 0; i < 256; ++i) {
      entries[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    }
    // DDPCAPS_ALLOW256 lets entries 0 and 255 be defined as well.
    hr = draw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, NULL);
    if (FAILED(hr)) return hr;
    return primary->SetPalette(palette);
  }

  // Undoes open() backwards. The mode is restored and exclusive access given up while both the
  // DirectDraw object and its window still exist, and the window goes before its class, which
  // cannot be unregistered while a window uses it.
  ~FullScreen() {
    if (palette) palette->Release();
    if (primary) primary->Release();
    if (draw) {
      draw->RestoreDisplayMode();
      draw->SetCooperativeLevel(window, DDSCL_NORMAL);
      draw->Release();
    }
    if (window) DestroyWindow(window);
    UnregisterClassA("PlatformDdrawTest", GetModuleHandleA(NULL));
  }
};

}  // namespace

TEST(PlatformDdraw, PaletteIndexReadsBackThroughLock) {
  FullScreen screen;
  HRESULT hr = screen.open();
  ASSERT_EQ(hr, DD_OK) << "got 0x" << std::hex << hr << ", expected DD_OK";

  // The four corners and one inner point, so a wrong width, height or row step misplaces at least
  // one of them.
  struct { int x, y; BYTE index; } probes[] = {{0, 0, 1}, {10, 10, 37}, {639, 0, 200}, {0, 479, 255},
                                              {639, 479, 128}};
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(screen.primary->Lock(NULL, &desc, DDLOCK_WAIT, NULL), DD_OK);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 8u);
  EXPECT_EQ(desc.dwWidth, 640u);
  EXPECT_EQ(desc.dwHeight, 480u);
  BYTE* bits = static_cast<BYTE*>(desc.lpSurface);
  // Rows are lPitch bytes apart, which may be more than 640, so (10, 10) lies at 10 * lPitch + 10.
  for (auto& p : probes) bits[p.y * desc.lPitch + p.x] = p.index;
  screen.primary->Unlock(NULL);

  // The first Lock filled the structure, so it is cleared and its size set again. The surface
  // pointer is fetched anew too, since the old one held only until Unlock.
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  ASSERT_EQ(screen.primary->Lock(NULL, &desc, DDLOCK_WAIT | DDLOCK_READONLY, NULL), DD_OK);
  bits = static_cast<BYTE*>(desc.lpSurface);
  for (auto& p : probes) {
    EXPECT_EQ(bits[p.y * desc.lPitch + p.x], p.index) << "at " << p.x << "," << p.y;
  }
  screen.primary->Unlock(NULL);

  PALETTEENTRY back[256] = {};
  ASSERT_EQ(screen.palette->GetEntries(0, 0, 256, back), DD_OK);
  EXPECT_EQ(back[37].peRed, 37);
  EXPECT_EQ(back[37].peGreen, 255 - 37);
  EXPECT_EQ(back[37].peBlue, 37 / 2);
}
