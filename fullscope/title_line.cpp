/*
 * Cuts the window text at its last player mark, picks out the bracketed state behind it and prints
 * both, with the rounded time if there is one, into the caller's buffer.
 */
#include "title_line.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kPlayerMark[] = "- Tunavo";
const size_t kMarkLength = sizeof kPlayerMark - 1;

// Where the last "- Tunavo" begins, or -1.
long lastMark(const char* text, size_t length) {
  if (length < kMarkLength) return -1;
  // Starts at the last offset where the mark still fits. The test comes before the decrement, so
  // offset 0 is tried too and the unsigned index ends the loop without wrapping into use.
  for (size_t at = length - kMarkLength + 1; at-- > 0;) {
    if (memcmp(text + at, kPlayerMark, kMarkLength) == 0) return long(at);
  }
  return -1;
}

}  // namespace

void scopeTitleLine(const char* windowText, int32_t positionMs, char* line, size_t size) {
  if (size == 0) return;
  size_t length = strnlen(windowText, kScopeWindowTextMax);
  char state[kScopeWindowTextMax + 2] = "";
  size_t kept = length;
  long mark = lastMark(windowText, length);
  if (mark >= 0) {
    const char* open = static_cast<const char*>(
        memchr(windowText + mark, '[', length - size_t(mark)));
    if (open) {
      snprintf(state, sizeof state, "%.*s ", int(windowText + length - open), open);
    }
    kept = size_t(mark);
  }
  // 64-bit: a position near the top of the range must not overflow.
  int64_t rounded = int64_t(positionMs) + 500;
  // Without the sign test, -5000 would give -4500 / 1000 = -4 and print a time.
  int64_t seconds = positionMs < 0 ? 0 : rounded / 1000;
  if (seconds != 0) {
    snprintf(line, size, "%.*s %s[%d:%02d]", int(kept), windowText, state,
             int(rounded / 60000), int(seconds % 60));
  } else {
    snprintf(line, size, "%.*s %s", int(kept), windowText, state);
  }
}
