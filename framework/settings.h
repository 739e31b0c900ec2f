// The settings store: one "plugin.ini" beside the plug-in libraries, shared
// by every plug-in of the folder. Each call finds the file again from the
// library's own path and goes through the private-profile functions, so no
// plug-in ever keeps the file open or caches it.
#pragma once

#include <windows.h>

// Room for the longest module path the platform hands out plus the file name.
enum { kSettingsPathSize = MAX_PATH + 16 };

// The path of plugin.ini beside `library`; empty when it cannot be found.
void settingsPath(HINSTANCE library, char (&path)[kSettingsPathSize]);

// The key's integer value, or `fallback` when file, section or key is missing.
int settingsReadInt(HINSTANCE library, const char* section, const char* key, int fallback);

// The key's text cut to size - 1 characters, or `fallback` when missing.
void settingsReadString(HINSTANCE library, const char* section, const char* key,
                        const char* fallback, char* text, DWORD size);

// Sets the key, creating file, section and key as needed. Failures are
// silent: a read-only folder leaves the settings unsaved.
void settingsWriteInt(HINSTANCE library, const char* section, const char* key, int value);
void settingsWriteString(HINSTANCE library, const char* section, const char* key,
                         const char* value);
