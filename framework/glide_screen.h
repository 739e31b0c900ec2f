// Glide start-up and shutdown for the Glide plug-ins: one board, 640 x 480,
// opened by init and closed exactly once, whether by quit or by the window
// procedure at the end of a run (a lost focus, Escape, a click).
#pragma once


// grGlideInit, grSstQueryHardware, grSstSelect(0) and grSstWinOpen at
// 640 x 480, 60 Hz, on the active window. Returns null when the screen is
// open. When there is no board or the screen does not open, shuts Glide down
// again and returns the text to tell the user; the caller shows it once its
// own window is gone, since a run ends when that window loses the focus.
const char* glideScreenOpen(int colorFormat, int origin, int colorBuffers, int auxBuffers);

// grGlideShutdown once for the session that glideScreenOpen opened; later
// calls do nothing, so no Glide call follows the end of a run.
void glideScreenClose();

// True from a successful glideScreenOpen until glideScreenClose.
bool glideScreenIsOpen();
