// Writes dualbar's four skins (two layouts, two builds) as 24-bit BMP files
// for the resource compiler, with PNG previews beside them.
#include <cstdio>
#include <exception>
#include <string>

#include "image_files.h"
#include "skin.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  struct { dualbar::SkinLayout layout; dualbar::SkinLines lines; const char* name; } skins[] = {
      {dualbar::kAnalyzerSkin, dualbar::kLightLines, "dualbar_analyzer_light"},
      {dualbar::kVuSkin, dualbar::kLightLines, "dualbar_vu_light"},
      {dualbar::kAnalyzerSkin, dualbar::kDarkLines, "dualbar_analyzer_dark"},
      {dualbar::kVuSkin, dualbar::kDarkLines, "dualbar_vu_dark"},
  };
  try {
    for (auto& s : skins) {
      art::IndexedImage image = dualbar::makeSkin(s.layout, s.lines);
      art::writeBmp24(image, dir + "/" + s.name + ".bmp");
      art::writePngPreview(image, dir + "/" + s.name + ".png");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
