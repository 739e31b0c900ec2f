// Writes barlight's background picture for the resource compiler, and
// optionally a PNG preview of it.
#include <cstdio>
#include <exception>

#include "background.h"
#include "image_files.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT.bmp [PREVIEW.png]\n", argv[0]);
    return 2;
  }
  try {
    const art::IndexedImage image = barlight::makeBarlightBackground();
    art::writeBmp8(image, argv[1]);
    if (argc == 3) art::writePngPreview(image, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
