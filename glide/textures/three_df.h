// The .3df texture file, parsed from bytes already in memory: the DLL shell
// reads the file and hands the bytes here. No valid file exceeds
// k3dfMaxFileBytes, so the shell need not read more (a larger one is refused
// here too). Platform-free.
//
// Layout: four ASCII header lines, each ending in '\n' ("3df v1.1", the
// format name, "lod range: <small> <large>", "aspect ratio: <W> <H>"), then
// the format's table (none; 40 big-endian 16-bit NCC words; or 256
// big-endian 32-bit palette entries), then every level, largest first, row
// by row, 16-bit texels big-endian. Nothing may follow the last level.
//
// Tolerated in the header: spaces and tabs around and between words, a '\r'
// before the '\n', upper or lower case in the words and the format name.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "glide2x.h"

constexpr size_t k3dfMaxLineBytes = 80;    // a header line, its '\n' included
constexpr size_t k3dfNccTableBytes = 80;   // 40 words
constexpr size_t k3dfPaletteBytes = 1024;  // 256 entries
// The largest well-formed file: 256x256 levels down to 1x1 of 16-bit texels
// (174 762 bytes), a palette and four full-length header lines, rounded up.
constexpr size_t k3dfMaxFileBytes = 256 * 1024;

// Parses the header and checks that the file's size is exactly header +
// table + levels. Fills info->header and info->mem_required (the levels'
// bytes in the file's own format); leaves info->table and info->data alone.
// tableOffset, when given, receives where the table (or the first level)
// begins. On failure returns false with a reason in *error (when given) and
// leaves *info untouched.
bool read3dfHeader(const uint8_t* bytes, size_t size, Gu3dfInfo* info, size_t* tableOffset,
                   std::string* error);

// Loads the whole file into the caller's buffer. The header is parsed again
// here, so a file that changed after read3dfHeader cannot overflow the
// buffer: it is refused when it needs more than info->mem_required bytes or
// when info->data is null. On success info->header describes this file,
// info->table holds its NCC table or palette (untouched for other formats)
// and info->data its levels, largest first, 16-bit texels in host byte
// order; info->mem_required keeps the caller's buffer size.
// A Y word of the NCC table keeps its low byte (Y is 8 bits); I and Q words
// keep their low 9 bits, sign-extended. packed_data holds the table as the
// TMU's NCC registers take it: words 0-3 the Y values four to a word, lowest
// index in the low byte; words 4-7 and 8-11 the I and Q entries as
// (r & 0x1FF) << 18 | (g & 0x1FF) << 9 | (b & 0x1FF).
// On failure returns false with a reason, and nothing of *info or the
// buffer is changed.
bool load3df(const uint8_t* bytes, size_t size, Gu3dfInfo* info, std::string* error);
