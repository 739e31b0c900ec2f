// The line at the top of fullscope's screen: the playing track as Tunavo's
// window names it, its state, and the time. Platform-free.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
  kScopeWindowTextMax = 1023,  // characters of Tunavo's window text read
  // Track, join space, state with its space, and "[m:ss]" with room to spare.
  kScopeTitleSize = 2 * kScopeWindowTextMax + 48,
};

// Builds the line from Tunavo's window text and the position it reports.
//
// The text is cut where its last "- Tunavo" begins; from there, a "[...]"
// state (to the end of the text) is kept, followed by one space. The two are
// joined with one space. If (positionMs + 500) / 1000 is not 0 the time
// follows as "[m:ss]". A negative position (Tunavo knows none) shows no time.
// `line` receives at most size - 1 characters and is always terminated.
void scopeTitleLine(const char* windowText, int32_t positionMs, char* line, size_t size);
