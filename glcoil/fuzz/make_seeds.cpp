// Writes the BMP fuzzer's seed corpus: one small file of every form the
// reader accepts. Usage: glcoil_bmp_seeds FOLDER
#include <stdio.h>

#include <string>

#include "bmp_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int written = 0;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (int form = 0; form < 4; ++form) {
      glcoil_test::BmpLayout layout;
      layout.bits = bits;
      layout.width = 3 + form;
      layout.height = 2 + form % 2;
      // Form 0 is the plain bottom-up file. Top-down stays apart from the 12-byte header, where
      // makeBmp would flip the rows but store no negative height.
      layout.topDown = form == 1;
      layout.coreHeader = form == 2;
      layout.fileHeader = form != 3;
      const std::vector<uint8_t> file = glcoil_test::makeBmp(layout);
      const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(bits) + "-" +
                               std::to_string(form) + ".bmp";
      // Binary mode keeps Windows from expanding 0x0A bytes; fopen creates no folder, so it must
      // exist already.
      FILE* out = fopen(path.c_str(), "wb");
      if (!out) return 1;
      fwrite(file.data(), 1, file.size(), out);
      fclose(out);
      ++written;
    }
  }
  // Reached only once all 24 files have opened: six depths times four forms.
  printf("%d seeds\n", written);
  return 0;
}
