// Builds well-formed .3df files for the tests and the fuzzer's seed corpus,
// from its own small tables rather than the loader's, so that a fault in the
// loader's arithmetic is not mirrored here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct Recipe3df {
  std::string format = "rgb565";   // as written in the file
  int smallSide = 1, largeSide = 8; // lod range, long sides
  int aspectW = 1, aspectH = 1;
  uint32_t seed = 1;                // of the texel pattern
};

struct Made3df {
  std::vector<uint8_t> file;
  std::vector<uint8_t> hostTexels;  // what a load leaves in the buffer: 16-bit texels in host order
  size_t tableOffset = 0;           // == header bytes
  size_t tableBytes = 0;
  int width = 0, height = 0;        // of the largest level
};

// The four header lines of recipe, each with its '\n'.
std::string header3dfText(const Recipe3df& recipe);

// header3dfText(recipe) followed by the table and the levels. An unknown format
// name gets 1 byte per texel and no table.
Made3df make3df(const Recipe3df& recipe);

// The same file body behind a header written by the caller.
Made3df make3dfWithHeader(const Recipe3df& recipe, const std::string& header);

// The 40 NCC words (16 Y, 12 I, 12 Q) of every YIQ file made here: Y words
// carry junk in their high byte, I and Q words in the bits above the nine
// that count, so that masking and sign extension are exercised.
extern const uint16_t kMade3dfNccWords[40];

// Palette entry k of every P8/AP88 file made here (its top byte is not zero).
uint32_t made3dfPaletteEntry(int k);

// Writes a file; false when it cannot.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
