// Writes plexor's pictures for the resource compiler into the given folder:
// plexor_110.bmp (275 x 54 banner, the product name in coloured letters on
// black), plexor_111.bmp (275 x 42 dark textured panel behind the buttons)
// and plexor_112.bmp (33 x 11: empty box, black tick, grey tick). The panel
// and the boxes use only the first 16 palette entries.
#include <cstdio>
#include <exception>
#include <string>

#include "image_files.h"
#include "indexed_image.h"
#include "text.h"

namespace {

art::IndexedImage banner() {
  art::IndexedImage image(275, 54, 0);
  art::Palette& p = image.palette();
  p[0] = {0, 0, 0};
  // Six hues, each a 40-step ramp from black, for anti-aliased letters.
  const art::Rgb hues[6] = {{255, 64, 64}, {255, 170, 0}, {240, 240, 40},
                            {60, 220, 90}, {60, 160, 255}, {200, 90, 255}};
  for (int h = 0; h < 6; ++h) art::setRamp(p, 1 + h * 40, 40, {0, 0, 0}, hues[h]);
  art::setRamp(p, 241, 15, {0, 0, 0}, {140, 140, 140});
  art::Font font(art::dejaVuSansBoldPath());
  const std::string word = "PLEXOR";
  const double height = 44;
  int x = (275 - font.measure(word, height).advance) / 2;
  for (size_t i = 0; i < word.size(); ++i) {
    std::string letter(1, word[i]);
    font.draw(image, x, 44, letter, height, hues[i % 6], {1 + (int)(i % 6) * 40, 40});
    x += font.measure(letter, height).advance;
  }
  font.draw(image, 206, 52, "0.982.3", 9, {140, 140, 140}, {241, 15});
  return image;
}

void sixteenGreys(art::Palette& p) {
  for (int i = 0; i < 16; ++i) p[i] = {(uint8_t)(i * 17), (uint8_t)(i * 17), (uint8_t)(i * 17)};
}

art::IndexedImage panel() {
  art::IndexedImage image(275, 42, 2);
  sixteenGreys(image.palette());
  // A brushed texture: a fixed pseudo-random scatter of darker and lighter grains.
  unsigned seed = 12345;
  for (int y = 0; y < 42; ++y) {
    for (int x = 0; x < 275; ++x) {
      seed = seed * 1103515245u + 12345u;
      image.set(x, y, (uint8_t)(1 + ((seed >> 16) % 3)));
    }
  }
  image.line(0, 0, 274, 0, 5);
  return image;
}

art::IndexedImage boxes() {
  art::IndexedImage image(33, 11, 15);
  sixteenGreys(image.palette());
  const uint8_t frame[3] = {0, 0, 0}, tick[3] = {15, 0, 8};
  for (int cell = 0; cell < 3; ++cell) {
    int x0 = cell * 11;
    image.fillRect({x0, 0, 11, 11}, 15);
    image.bevelFrame({x0, 0, 11, 11}, 1, frame[cell], frame[cell]);
    if (cell == 0) continue;
    // A tick: down from (2,5) to (4,7), then up to (8,3), two pixels thick.
    for (int t = 0; t < 2; ++t) {
      image.line(x0 + 2, 4 + t, x0 + 4, 6 + t, tick[cell]);
      image.line(x0 + 4, 6 + t, x0 + 8, 2 + t, tick[cell]);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--preview")) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER [--preview]\n", argv[0]);
    return 2;
  }
  try {
    struct {
      int id;
      art::IndexedImage image;
    } pictures[] = {{110, banner()}, {111, panel()}, {112, boxes()}};
    for (const auto& picture : pictures) {
      std::string stem = std::string(argv[1]) + "/plexor_" + std::to_string(picture.id);
      art::writeBmp8(picture.image, stem + ".bmp");
      if (argc == 3) art::writePngPreview(picture.image, stem + ".png");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
