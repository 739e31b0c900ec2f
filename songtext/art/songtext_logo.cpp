// Writes songtext's logo for the Windows builds' resources:
//   songtext_logo FOLDER   -> FOLDER/songtext_logo.bmp and a PNG preview
#include <cstdio>
#include <exception>
#include <string>

#include "image_files.h"
#include "logo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: songtext_logo FOLDER\n");
    return 2;
  }
  try {
    art::IndexedImage logo = songtext::drawLogo();
    std::string folder = argv[1];
    art::writeBmp8(logo, folder + "/songtext_logo.bmp");
    art::writePngPreview(logo, folder + "/songtext_logo.png");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "songtext_logo: %s\n", e.what());
    return 1;
  }
  return 0;
}
