// The rules around the lyrics list that need no window: the lyrics file
// named by the player's title, the extension setting, the list's width and
// where the list reopens, and which language the texts are in.
// Platform-free.
#pragma once

#include <cstddef>
#include <string>

namespace songtext {

// The player's title that render keeps: WM_GETTEXT with room for 511.
enum : std::size_t { kTitleLimit = 510 };

// The lyrics file of the song named in a title: from the drive letter before
// the first ":\" up to and including the dot of the first ".MP3" after it
// (both found without regard to case), followed by `extension`. False when
// either is missing, or when ":\" starts the title and so has no drive letter
// in front of it. Reads only title[0 .. length).
bool lyricsPathFromTitle(const char* title, std::size_t length, const std::string& extension,
                         std::string* path);

// What a changed title asks of render.
enum class TitleAction {
  LoadLyrics,      // a lyrics path was found (in *path)
  AskForFilename,  // no path: tell the user how to put it in the title
  Nothing,         // no path, but the player is stopped
};
TitleAction actionForTitle(const char* title, std::size_t length, const std::string& extension,
                           std::string* path);

// The extension kept from a setting or the dialog: its first 3 characters,
// or "TXT" when that is empty or begins with a space.
std::string lyricsExtensionFrom(const char* text);

// Rows measured at or below this width leave the list's width alone.
const int kMinAdjustedWidth = 150;

// The list window's left edge and width for a measured width `measure`,
// from its current left edge, window and client widths and the screen
// width: the frame added, the whole kept on the screen.
struct ListSpan {
  int left, width;
};
ListSpan listSpanFor(int measure, int left, int windowWidth, int clientWidth, int screenWidth);

// Where the next run opens the list, from the list's rectangle at quit.
struct ScreenPoint {
  int x, y;
};
const int kDefaultScreenPos = 50;
ScreenPoint positionToSave(int left, int top, int right, int bottom, int screenWidth,
                           int screenHeight, bool autoResize);

// A row's width from the advance widths of the printable ASCII characters
// (0x20 to 0x7E), which is what the system's text measure gives for them in
// a font without kerning; -1 when the row holds any other byte, which only
// the system can measure in its code page. Summing a table saves a call
// into the system for each of a long file's rows.
int asciiTextWidth(const char* row, const int (&advance)[95]);

// True for Traditional Chinese of Taiwan (0x0404). `overrideText`, when not
// null, is a hexadecimal language id that stands in for the system's.
bool chineseTexts(unsigned systemLanguage, const char* overrideText);

}  // namespace songtext
