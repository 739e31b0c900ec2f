// Writes cones' pictures for the resource compiler as cones_NNN.bmp in the
// given folder, and optionally PNG previews beside them.
#include <cstdio>
#include <exception>
#include <string>

#include "image_files.h"
#include "pictures.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--preview")) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER [--preview]\n", argv[0]);
    return 2;
  }
  try {
    for (cones::PictureId id : cones::allPictures()) {
      const art::IndexedImage image = cones::makePicture(id);
      std::string stem = std::string(argv[1]) + "/cones_" + std::to_string(int(id));
      art::writeBmp8(image, stem + ".bmp");
      if (argc == 3) art::writePngPreview(image, stem + ".png");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
