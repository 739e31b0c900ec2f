// The floor under a module's frame: what the platform work that one frame
// cannot avoid costs, measured in the same run as the module, so that the
// benchmark can say how far above it the module's own work lifts a frame.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// How a module puts its frames on the screen, read from its library's imports.
enum class FrameKind {
  Window,      // GDI into its own windows
  FullScreen,  // DirectDraw's exclusive 640 x 480 x 8 screen (imports ddraw.dll)
  Glide,       // through glide2x.dll
  OpenGl,      // through opengl32.dll
};

FrameKind frameKindOf(HMODULE library);

// The median microseconds of one Lock (the whole surface, DDLOCK_WAIT |
// DDLOCK_WRITEONLY) and Unlock of an exclusive 640 x 480 x 8 primary surface
// with a palette, over `repetitions` pairs. Opens that screen with a window
// of its own on the calling thread and closes it again, display mode
// restored. Negative, with the reason in *why, when the screen cannot be had.
double lockFloorUs(int repetitions, std::string* why);

// The median microseconds of one BitBlt of `window`'s client area from a
// compatible memory DC to the window's DC, over `repetitions` copies, on the
// calling thread (the window's own). Negative when the window has no area.
double windowCopyFloorUs(HWND window, int repetitions);

// The median microseconds of one clear of colour and depth, glFinish and
// SwapBuffers of `window`'s client area, through a WGL context of the
// caller's own on the window (whose pixel format is set already), over
// `repetitions` frames, on the window's thread. The context current before
// is made current again on the window. Negative when no context can be had.
double glSwapFloorUs(HWND window, int repetitions);

// The median microseconds of one grBufferClear (colour and depth) and
// grBufferSwap at 640 x 480 through the glide2x.dll loaded in this process
// (the one the module imports), on a session of its own opened and shut
// down again around the measurement, over `repetitions` frames. Negative,
// with the reason in *why, when there is no such library or screen.
double glideSwapFloorUs(int repetitions, std::string* why);

// Microseconds between two performance-counter readings.
double elapsedUs(const LARGE_INTEGER& from, const LARGE_INTEGER& to);

// The median of `samples` (reordered); 0 when there are none.
double medianOf(std::vector<double>& samples);
