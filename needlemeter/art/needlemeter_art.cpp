// Writes needlemeter's pictures for the resource compiler:
//   needlemeter_art FOLDER [PREVIEW_FOLDER]
// gives FOLDER/skin100.bmp, skin101.bmp, skin102.bmp and needle.ico, and PNG
// previews of the skins when a preview folder is named.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "image_files.h"
#include "skins.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FOLDER [PREVIEW_FOLDER]\n", argv[0]);
    return 2;
  }
  try {
    const std::string folder = argv[1];
    for (int id : {100, 101, 102}) {
      const art::IndexedImage skin = needleart::makeSkin(id);
      art::writeBmp8(skin, folder + "/skin" + std::to_string(id) + ".bmp");
      if (argc == 3) art::writePngPreview(skin, std::string(argv[2]) + "/skin" + std::to_string(id) + ".png");
    }
    const std::vector<std::uint8_t> icon =
        needleart::encodeIco8(needleart::makeIcon(), needleart::kIconTransparent);
    std::ofstream file(folder + "/needle.ico", std::ios::binary);
    file.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    if (!file) throw std::runtime_error("cannot write " + folder + "/needle.ico");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
