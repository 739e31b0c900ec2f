// libFuzzer target: any window text of the player and any position, through
// the line at the top of fullscope's screen. The line must fit kScopeTitleSize
// whole, be cut cleanly in a smaller buffer, start with the text before the
// last "- Tunavo", and end in the time exactly when the rule says there is one.
#include <stdlib.h>
#include <string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "title_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int32_t position = in.ConsumeIntegral<int32_t>();
  const size_t small = in.ConsumeIntegralInRange<size_t>(0, 64);
  // The window text as the platform hands it over: NUL-terminated, and read
  // no further than kScopeWindowTextMax characters.
  const std::string text = in.ConsumeRemainingBytesAsString();
  std::vector<char> window(text.c_str(), text.c_str() + strlen(text.c_str()) + 1);
  const std::string seen(window.data(), strnlen(window.data(), kScopeWindowTextMax));

  std::vector<char> line(kScopeTitleSize, '\x7f');
  scopeTitleLine(window.data(), position, line.data(), line.size());
  const size_t length = strnlen(line.data(), line.size());
  if (length >= line.size() - 1) abort();  // never full: the size has room to spare
  const std::string whole(line.data(), length);

  const size_t mark = seen.rfind("- Tunavo");
  const std::string kept = mark == std::string::npos ? seen : seen.substr(0, mark);
  if (whole.compare(0, kept.size(), kept) != 0 || whole[kept.size()] != ' ') abort();
  const bool timed = position >= 0 && (int64_t(position) + 500) / 1000 != 0;
  const size_t open = whole.rfind('[');
  if (timed) {
    if (whole.back() != ']' || open == std::string::npos) abort();
    const std::string time = whole.substr(open);
    const int64_t seconds = (int64_t(position) + 500) / 1000;
    char want[32];
    snprintf(want, sizeof want, "[%d:%02d]", int(seconds / 60), int(seconds % 60));
    if (time != want) abort();
  } else if (whole.back() != ' ') {
    abort();
  }

  // A smaller buffer gets the same line, cut and terminated, and nothing past it.
  std::vector<char> cut(small + 1, '\x7f');
  scopeTitleLine(window.data(), position, cut.data(), small);
  if (cut[small] != '\x7f') abort();
  if (small > 0) {
    const size_t got = strnlen(cut.data(), small);
    if (got == small) abort();
    if (whole.compare(0, got, cut.data(), got) != 0) abort();
    if (got != std::min(length, small - 1)) abort();
  }
  return 0;
}
