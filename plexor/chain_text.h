// The chain text that plexor keeps in plugin.ini (section "Plexor", key
// "Plugins"): one item per chain entry, in chain order, separated by single
// spaces, each "file,index,onoff". The text comes from a file that anyone
// may edit and naming a library there makes plexor run its code, so reading
// it refuses every item that is not plainly a library file of plexor's own
// directory. Platform-free.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

enum {
  kChainTextMax = 511,  // characters of the whole text, NUL not counted
  kFileNameMax = 255,   // characters of a library file name or library line
  kNumberFieldMax = 11  // "-2147483648"
};

struct ChainItem {
  std::string libraryFile;  // name only, checked by isSafeLibraryFile
  int32_t moduleIndex = 0;
  int32_t enabled = 1;
  bool operator==(const ChainItem& o) const {
    return libraryFile == o.libraryFile && moduleIndex == o.moduleIndex && enabled == o.enabled;
  }
};

// A name that, put behind plexor's directory and a backslash, can only name
// a file in that directory: 1..255 characters, no separator, no drive colon,
// no "..", no control character. Case and extension are not looked at, as
// the directory search hands out whatever names the folder holds.
bool isSafeLibraryFile(const std::string& name);

// The items of a chain text of at most kChainTextMax characters (longer text
// is cut there, as the settings read would). Items split at spaces, runs of
// spaces giving none. An item without a comma, with an unsafe file name or
// with a number field that is longer than kNumberFieldMax or does not fit 32
// bits is left out; the others keep their order. The index field is read as
// leading blanks, an optional sign and digits up to the first other
// character (no digits give 0); an empty or missing value field gives 1.
std::vector<ChainItem> parseChainText(const char* text);

// The text for `items`: "file,index,onoff" joined by single spaces. An item
// whose file name holds a space or a comma is left out, as it could not be
// read back as itself. Only
// whole items are written: an item that would take the text past
// kChainTextMax characters is left out with all after it, so that a cut
// never leaves half a file name behind.
std::string formatChainText(const std::vector<ChainItem>& items);

// "description (file)" for the Add Plug-in dialog's library list, cut to
// kFileNameMax characters.
std::string libraryLine(const char* description, const char* file);

// The file name of a library line: the line less its last character, from
// behind its last "(" (the whole line less its last character when it has
// no "("). May be unsafe: callers check it before loading.
std::string libraryFileOfLine(const std::string& line);

// The decimal value of a number field as the chain text reads it; false
// when the field is too long or does not fit 32 bits.
bool readNumberField(const std::string& field, int32_t* value);
