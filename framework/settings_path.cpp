/*
 * Measures the whole result before copying, so a refusal writes nothing but the terminator.
 */
#include "settings_path.h"

#include <string.h>

bool settingsPathFor(const char* libraryPath, char* out, size_t outSize) {
  if (outSize == 0) return false;
  out[0] = '\0';
  const char* slash = strrchr(libraryPath, '\\');
  // For "C:\x.dll" this is 3, keeping the backslash, and total becomes 14.
  size_t dirLength = slash ? (size_t)(slash - libraryPath) + 1 : 0;
  size_t total = dirLength + sizeof(TUNAVO_SETTINGS_FILE);  // counts the NUL
  if (total > outSize) return false;
  memcpy(out, libraryPath, dirLength);
  memcpy(out + dirLength, TUNAVO_SETTINGS_FILE, sizeof(TUNAVO_SETTINGS_FILE));
  return true;
}
