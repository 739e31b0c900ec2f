// Draws glcoil's tile.bmp: a 256 x 256 true-colour picture of bevelled
// tiles, light enough that the scenes' colours (yellow to red on the wave,
// green to red and blue on the landscape) still read through the modulation.
// Usage: make_tile OUTPUT.bmp
#include <stdint.h>
#include <stdio.h>

#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  const int side = 256, tile = 32;
  const uint32_t pixelBytes = side * side * 3, offset = 14 + 40;
  std::vector<uint8_t> file(offset + pixelBytes, 0);
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = uint8_t(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, uint32_t(file.size()), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, side, 4);
  put(22, side, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixelBytes, 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int u = x % tile, v = y % tile;
      // A bright face, a lit top-left bevel and a shaded bottom-right one.
      int level = 200 + ((x / tile + y / tile) % 2) * 30;
      if (u < 2 || v >= tile - 2) level = 255;
      else if (u >= tile - 2 || v < 2) level = 120;
      const int grain = ((x * 7 + y * 13) % 11) - 5;
      const int l = level + grain > 255 ? 255 : level + grain;
      uint8_t* p = &file[offset + (size_t(y) * side + x) * 3];
      p[0] = uint8_t(l * 0.92);  // blue, a touch warmer than grey
      p[1] = uint8_t(l * 0.97);
      p[2] = uint8_t(l);
    }
  }
  FILE* out = fopen(argv[1], "wb");
  if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
    fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
