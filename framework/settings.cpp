/*
 * Reads and writes keys of an ini file found from the library's own module path. Every call builds
 * the path through settingsPath, which signals failure with an empty string; readers then give the
 * fallback and writers do nothing. Integers are written as text through settingsWriteString.
 */
#include "settings.h"

#include <stdio.h>

#include "settings_path.h"

void settingsPath(HINSTANCE library, char (&path)[kSettingsPathSize]) {
  char libraryPath[MAX_PATH];
  DWORD length = GetModuleFileNameA(library, libraryPath, MAX_PATH);
  // A full buffer means the name was cut; a cut name would point elsewhere.
  if (length == 0 || length >= MAX_PATH ||
      !settingsPathFor(libraryPath, path, sizeof path)) {
    path[0] = '\0';
  }
}

int settingsReadInt(HINSTANCE library, const char* section, const char* key, int fallback) {
  char path[kSettingsPathSize];
  settingsPath(library, path);
  if (!path[0]) return fallback;
  // The function returns an unsigned value; the cast turns a stored -5 back into -5.
  return (int)GetPrivateProfileIntA(section, key, fallback, path);
}

void settingsReadString(HINSTANCE library, const char* section, const char* key,
                        const char* fallback, char* text, DWORD size) {
  char path[kSettingsPathSize];
  settingsPath(library, path);
  if (!path[0]) {
    lstrcpynA(text, fallback, (int)size);
    return;
  }
  GetPrivateProfileStringA(section, key, fallback, text, size, path);
}

void settingsWriteString(HINSTANCE library, const char* section, const char* key,
                         const char* value) {
  char path[kSettingsPathSize];
  settingsPath(library, path);
  if (path[0]) WritePrivateProfileStringA(section, key, value, path);
}

void settingsWriteInt(HINSTANCE library, const char* section, const char* key, int value) {
  // The longest int text, -2147483648, takes 11 characters and a NUL, so 16 is enough.
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  settingsWriteString(library, section, key, text);
}
