// Writes one small, well-formed .3df file per texel format into a folder:
// the fuzzer's starting corpus.
#include <stdio.h>

#include <string>

#include "make_3df.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  struct Seed {
    const char* format;
    int smallSide, largeSide, aspectW, aspectH;
  };
  // Small maps keep the fuzzer fast; the aspects and LOD ranges vary so that
  // every branch of the size arithmetic is among the seeds.
  const Seed seeds[] = {
      {"i8", 1, 8, 1, 1},        {"a8", 2, 16, 8, 1},      {"ai44", 1, 4, 1, 8},
      {"yiq", 1, 8, 2, 1},       {"rgb332", 4, 8, 1, 2},   {"rgb565", 1, 16, 1, 1},
      {"argb8332", 1, 1, 4, 1},  {"argb1555", 2, 8, 1, 4}, {"ayiq8422", 1, 4, 1, 1},
      {"argb4444", 8, 8, 8, 1},  {"ai88", 1, 8, 1, 2},     {"p8", 1, 8, 1, 1},
      {"ap88", 1, 2, 1, 8},
  };
  int written = 0;
  for (const Seed& s : seeds) {
    Recipe3df recipe;
    recipe.format = s.format;
    recipe.smallSide = s.smallSide;
    recipe.largeSide = s.largeSide;
    recipe.aspectW = s.aspectW;
    recipe.aspectH = s.aspectH;
    recipe.seed = static_cast<uint32_t>(written + 1);
    std::string path = std::string(argv[1]) + "/" + s.format + ".3df";
    if (!writeFile(path, make3df(recipe).file)) {
      fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    ++written;
  }
  printf("%d seeds in %s\n", written, argv[1]);
  return 0;
}
