// libFuzzer target: any bytes as the player's title (the first byte picks
// an extension). A path found must be the title's own text from a drive
// letter and ":\" to the dot of ".MP3", followed by the extension.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "display_rules.h"

using namespace songtext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const char* const kExtensions[] = {"TXT", "lrc", "x", ""};
  std::string extension = size > 0 ? kExtensions[bytes[0] % 4] : "TXT";
  // A copy of exactly `size` bytes, so that ASan sees any read past it.
  char* title = static_cast<char*>(malloc(size ? size : 1));
  if (size) memcpy(title, bytes, size);

  std::string path;
  bool found = lyricsPathFromTitle(title, size, extension, &path);
  if (found) {
    if (path.size() < 4 + extension.size() || path.size() > size + extension.size()) abort();
    std::string stem = path.substr(0, path.size() - extension.size());
    if (stem[1] != ':' || stem[2] != '\\' || stem.back() != '.') abort();
    const char* at = static_cast<const char*>(memmem(title, size, stem.data(), stem.size()));
    if (!at) abort();
    std::size_t after = (at - title) + stem.size();
    if (after + 3 > size) abort();
    for (int i = 0; i < 3; ++i) {
      if ((title[after + i] & ~0x20) != "MP3"[i] && title[after + i] != "MP3"[i]) abort();
    }
  }
  std::string other;
  TitleAction action = actionForTitle(title, size, extension, &other);
  if ((action == TitleAction::LoadLyrics) != found) abort();
  if (found && other != path) abort();
  free(title);
  return 0;
}
