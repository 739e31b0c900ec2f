// Writes balls' dialog picture for the resource compiler, and optionally a
// PNG preview beside it.
#include <cstdio>
#include <exception>
#include <string>

#include "image_files.h"
#include "logo.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT.bmp [PREVIEW.png]\n", argv[0]);
    return 2;
  }
  try {
    const art::IndexedImage logo = balls::makeLogo();
    art::writeBmp8(logo, argv[1]);
    if (argc == 3) art::writePngPreview(logo, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
