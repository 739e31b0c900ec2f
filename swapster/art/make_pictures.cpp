// Writes swapster's icon file and About picture for the resource compiler,
// and optionally PNG previews of both.
#include <cstdio>
#include <exception>
#include <string>

#include "icon_file.h"
#include "image_files.h"
#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s OUT.ico OUT.bmp [PREVIEW_FOLDER]\n", argv[0]);
    return 2;
  }
  try {
    // Everything is drawn before the first file is written, so an exception while drawing leaves
    // the output files untouched.
    const art::IconImage large = swapster_art::makeIcon(32), small = swapster_art::makeIcon(16);
    const art::IndexedImage about = swapster_art::makeAboutPicture();
    art::writeIco8({large, small}, argv[1]);
    art::writeBmp8(about, argv[2]);
    if (argc == 4) {
      const std::string folder = argv[3];
      // Only the image is passed, not its transparency mask; the clear pixels carry palette entry
      // 0, which is black.
      art::writePngPreview(large.image, folder + "/swapster-icon.png");
      art::writePngPreview(about, folder + "/swapster-about-picture.png");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    // Differs from the 2 for wrong usage, so a build script can tell the two apart.
    return 1;
  }
  return 0;
}
