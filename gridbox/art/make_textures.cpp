// Writes gridbox's four .3df texture files into the folder it is given.
#include <stdio.h>

#include <string>

#include "textures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (int k = 0; k < kBoxTextures; ++k) {
    std::string path = std::string(argv[1]) + "/" + kBoxTextureFiles[k];
    std::vector<uint8_t> bytes = boxTextureFile((BoxTexture)k);
    FILE* file = fopen(path.c_str(), "wb");
    bool ok = file && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only when the file is closed, so a failed fclose counts as
    // a failed write. The run then stops with status 1, and textures written by earlier passes
    // stay in the folder.
    if (file && fclose(file) != 0) ok = false;
    if (!ok) {
      fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
