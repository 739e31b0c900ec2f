/*
 * Works only on the values passed in and keeps no state between calls. For a title, actionForTitle
 * first tries lyricsPathFromTitle, which searches with findUpper, and looks for the stopped mark
 * only when no path comes out. The other functions handle settings, list geometry and row widths.
 */
#include "display_rules.h"

#include <cstdlib>
#include <cstring>

namespace songtext {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// First index at or after `from` where `needle` (upper case) matches the
// upper-cased title, or `length` when it does not.
std::size_t findUpper(const char* title, std::size_t length, std::size_t from, const char* needle) {
  std::size_t n = std::strlen(needle);
  // Adding n to i, rather than taking it from the unsigned length, keeps a title shorter than the
  // needle from wrapping round.
  for (std::size_t i = from; i + n <= length; ++i) {
    std::size_t k = 0;
    while (k < n && upper(title[i + k]) == needle[k]) ++k;
    if (k == n) return i;
  }
  return length;
}

}  // namespace

bool lyricsPathFromTitle(const char* title, std::size_t length, const std::string& extension,
                         std::string* path) {
  std::size_t drive = findUpper(title, length, 0, ":\\");
  if (drive == length || drive == 0) return false;
  std::size_t mp3 = findUpper(title, length, drive + 2, ".MP3");
  if (mp3 == length) return false;
  // In "1. C:\M\A.mp3" drive is 4 and mp3 is 9, so 7 characters from index 3 give "C:\M\A." for
  // the extension to follow.
  path->assign(title + drive - 1, mp3 + 1 - (drive - 1));
  *path += extension;
  return true;
}

TitleAction actionForTitle(const char* title, std::size_t length, const std::string& extension,
                           std::string* path) {
  if (lyricsPathFromTitle(title, length, extension, path)) return TitleAction::LoadLyrics;
  static const char kStopped[] = "[Stopped]";
  const std::size_t n = sizeof kStopped - 1;
  for (std::size_t i = 0; i + n <= length; ++i) {
    if (std::memcmp(title + i, kStopped, n) == 0) return TitleAction::Nothing;
  }
  return TitleAction::AskForFilename;
}

std::string lyricsExtensionFrom(const char* text) {
  std::string extension(text, strnlen(text, 3));
  if (extension.empty() || extension[0] == ' ') return "TXT";
  return extension;
}

ListSpan listSpanFor(int measure, int left, int windowWidth, int clientWidth, int screenWidth) {
  const int frame = windowWidth - clientWidth;
  int width = measure;
  // The width is cut before left moves, so the move can't take left below 0: measure 900 with a
  // frame of 10 on a screen of 800 gives width 790, then left 0.
  if (frame + width > screenWidth) width = screenWidth - frame;
  if (left + frame + width > screenWidth) left = screenWidth - width - frame;
  return ListSpan{left, frame + width};
}

ScreenPoint positionToSave(int left, int top, int right, int bottom, int screenWidth,
                           int screenHeight, bool autoResize) {
  ScreenPoint saved{kDefaultScreenPos, kDefaultScreenPos};
  if (left > 0 && left < screenWidth && top > 0 && top < screenHeight) {
    saved = ScreenPoint{left, top};
    if (bottom > screenHeight) saved.y -= bottom - screenHeight;
    if (!autoResize && right > screenWidth) saved.x = kDefaultScreenPos;
  }
  return saved;
}

int asciiTextWidth(const char* row, const int (&advance)[95]) {
  int width = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(row); *c; ++c) {
    // Leaves indexes 0 to 94, exactly the table's 95 entries.
    if (*c < 0x20 || *c > 0x7e) return -1;
    width += advance[*c - 0x20];
  }
  return width;
}

bool chineseTexts(unsigned systemLanguage, const char* overrideText) {
  unsigned language = systemLanguage;
  if (overrideText && *overrideText) {
    char* end = nullptr;
    unsigned long value = std::strtoul(overrideText, &end, 16);
    // The whole text must be hexadecimal and fit 16 bits, or the system's language stands: "404"
    // and "0x404" count, "404h" does not.
    if (end && *end == '\0' && value <= 0xffff) language = static_cast<unsigned>(value);
  }
  return language == 0x0404;
}

}  // namespace songtext
