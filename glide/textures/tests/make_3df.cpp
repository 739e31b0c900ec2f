/*
 * Assembles a .3df file in memory: header text, then the NCC words or the palette if the format
 * has one, then the mip levels from the largest down. Each 16-bit value enters the file high byte
 * first, while the texels are also collected in host order. Texels come from a generator started
 * at the recipe's seed, so equal recipes give equal bytes.
 */
#include "make_3df.h"

#include <stdio.h>
#include <string.h>

const uint16_t kMade3dfNccWords[40] = {
    // Y: i * 17 in the low byte.
    0x5A00, 0x5A11, 0x5A22, 0x5A33, 0x5A44, 0x5A55, 0x5A66, 0x5A77,
    0x5A88, 0x5A99, 0x5AAA, 0x5ABB, 0x5ACC, 0x5ADD, 0x5AEE, 0x5AFF,
    // I[0..3][r, g, b]
    0x0000, 0x00FF, 0x0100, 0x01FF, 0xFE01, 0x7F80,
    0x0010, 0x0123, 0x8055, 0x1FF0, 0x0001, 0xFFFF,
    // Q[0..3][r, g, b]
    0x0040, 0xFFC0, 0x0180, 0x0002, 0x00FE, 0x0101,
    0x0000, 0x0000, 0x0000, 0xE07F, 0x0181, 0x0033,
};

// The fields change at different rates, so a swapped channel or wrong index shows: entry 1 is
// 0xA501FE07.
uint32_t made3dfPaletteEntry(int k) {
  uint32_t v = static_cast<uint32_t>(k);
  return 0xA5000000u | (v << 16) | ((255 - v) << 8) | ((v * 7) & 0xFF);
}

namespace {

struct Kind {
  const char* name;
  int bytes;
  size_t table;
};

const Kind kKinds[] = {
    {"i8", 1, 0},       {"a8", 1, 0},        {"ai44", 1, 0},     {"yiq", 1, 80},
    {"rgb332", 1, 0},   {"rgb565", 2, 0},    {"argb8332", 2, 0}, {"argb1555", 2, 0},
    {"ayiq8422", 2, 80}, {"argb4444", 2, 0}, {"ai88", 2, 0},     {"p8", 1, 1024},
    {"ap88", 2, 1024},
};

Kind kindOf(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const Kind& k : kKinds) {
    if (lower == k.name) return k;
  }
  return Kind{"", 1, 0};
}

void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}

}  // namespace

std::string header3dfText(const Recipe3df& recipe) {
  return "3df v1.1\n" + recipe.format + "\nlod range: " + std::to_string(recipe.smallSide) + " " +
         std::to_string(recipe.largeSide) + "\naspect ratio: " + std::to_string(recipe.aspectW) +
         " " + std::to_string(recipe.aspectH) + "\n";
}

Made3df make3df(const Recipe3df& recipe) {
  return make3dfWithHeader(recipe, header3dfText(recipe));
}

Made3df make3dfWithHeader(const Recipe3df& recipe, const std::string& header) {
  Kind kind = kindOf(recipe.format);
  Made3df m;
  m.file.assign(header.begin(), header.end());
  m.tableOffset = m.file.size();
  m.tableBytes = kind.table;
  if (kind.table == 80) {
    for (uint16_t w : kMade3dfNccWords) put16(&m.file, w);
  } else if (kind.table == 1024) {
    for (int k = 0; k < 256; ++k) {
      uint32_t v = made3dfPaletteEntry(k);
      put16(&m.file, v >> 16);
      put16(&m.file, v & 0xFFFF);
    }
  }

  // A square aspect counts as wide. A zero divisor is replaced by 1, and a ratio below 1 is raised
  // to 1, so the division by ratio below cannot fail.
  bool wide = recipe.aspectW >= recipe.aspectH;
  int ratio = wide ? recipe.aspectW / (recipe.aspectH > 0 ? recipe.aspectH : 1)
                   : recipe.aspectH / (recipe.aspectW > 0 ? recipe.aspectW : 1);
  if (ratio < 1) ratio = 1;
  uint32_t state = recipe.seed;
  bool first = true;
  // With sides 8 down to 1 and aspect 2:1 the levels are 8x4, 4x2, 2x1 and 1x1, the short side
  // never falling below 1. The test side >= 1 ends the loop when smallSide is 0 or less, where
  // halving would otherwise stay at 0 for ever.
  for (int side = recipe.largeSide; side >= recipe.smallSide && side >= 1; side /= 2) {
    int shortSide = side / ratio > 0 ? side / ratio : 1;
    int w = wide ? side : shortSide, h = wide ? shortSide : side;
    if (first) {
      m.width = w;
      m.height = h;
      first = false;
    }
    for (int k = 0; k < w * h; ++k) {
      state = state * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so the texel is taken from
      // bit 12 up.
      uint32_t v = state >> 12;
      if (kind.bytes == 2) {
        put16(&m.file, v & 0xFFFF);
        uint16_t host = static_cast<uint16_t>(v);
        uint8_t raw[2];
        memcpy(raw, &host, 2);
        m.hostTexels.insert(m.hostTexels.end(), raw, raw + 2);
      } else {
        m.file.push_back(static_cast<uint8_t>(v));
        m.hostTexels.push_back(static_cast<uint8_t>(v));
      }
    }
  }
  return m;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the expression so that the file is closed even after a short write; a
  // failed final flush also counts as failure.
  return fclose(f) == 0 && ok;
}
