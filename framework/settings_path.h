// Where the shared settings file lives: "plugin.ini" beside the library.
// Platform-free so that the path rule can be tested anywhere.
#pragma once

#include <stddef.h>

#define TUNAVO_SETTINGS_FILE "plugin.ini"

// Writes into out (outSize bytes) the library path cut just behind its last
// backslash, followed by "plugin.ini"; a path without a backslash gives the
// bare "plugin.ini". Returns false and leaves out empty when the result does
// not fit, so a caller never reads or writes a truncated path.
bool settingsPathFor(const char* libraryPath, char* out, size_t outSize);
