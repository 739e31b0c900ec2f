// The generated texture files, read back through the same .3df reader that
// our glide2x.dll and the plug-in's own checks use.
#include "textures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "three_df.h"

namespace {

// Widens each channel by repeating its top bits in the low ones, so 0 stays 0 and full scale
// returns to 255: red 31 gives 248 | 7. Red drawn as 150 packs to 18 and comes back as 148.
Rgb fromRgb565(uint16_t texel) {
  int r = texel >> 11, g = (texel >> 5) & 63, b = texel & 31;
  return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

}  // namespace

TEST(Textures, EveryFileReadsBackWholeThroughTheReader) {
  // Nine levels hold 87381 texels, so 174762 bytes at two bytes each.
  const size_t kLevelsBytes = 2 * (256 * 256 + 128 * 128 + 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 +
                                   4 * 4 + 2 * 2 + 1);
  size_t total = 0;
  for (int k = 0; k < kBoxTextures; ++k) {
    SCOPED_TRACE(kBoxTextureFiles[k]);
    std::vector<uint8_t> file = boxTextureFile((BoxTexture)k);
    Gu3dfInfo info = {};
    std::string error;
    ASSERT_TRUE(read3dfHeader(file.data(), file.size(), &info, nullptr, &error)) << error;
    EXPECT_EQ(info.header.width, 256u);
    EXPECT_EQ(info.header.height, 256u);
    EXPECT_EQ(info.header.large_lod, GR_LOD_256);
    EXPECT_EQ(info.header.small_lod, GR_LOD_1);
    EXPECT_EQ(info.header.aspect_ratio, GR_ASPECT_1x1);
    EXPECT_EQ(info.header.format, GR_TEXFMT_RGB_565);
    ASSERT_EQ(info.mem_required, kLevelsBytes);
    total += info.mem_required;

    std::vector<uint16_t> texels(info.mem_required / 2);
    // load3df needs data to point at room for mem_required bytes before the call; the levels land
    // there one after another, largest first.
    info.data = texels.data();
    ASSERT_TRUE(load3df(file.data(), file.size(), &info, &error)) << error;
    // The largest level holds the pattern as drawn, rounded to RGB565.
    for (int t = 0; t < 256; t += 17) {
      for (int s = 0; s < 256; s += 13) {
        Rgb want = boxTexel((BoxTexture)k, s, t);
        Rgb got = fromRgb565(texels[t * 256 + s]);
        // Packing drops at most 7 from a 5-bit channel and 3 from green, and the repeated bits add
        // back no more than that, so the error stays under 8 and 4.
        ASSERT_NEAR(got.r, want.r, 8) << "s " << s << " t " << t;
        ASSERT_NEAR(got.g, want.g, 4) << "s " << s << " t " << t;
        ASSERT_NEAR(got.b, want.b, 8) << "s " << s << " t " << t;
      }
    }
    // Every texel of every level keeps its file's hue, so a filtered or
    // minified pixel on screen still tells where it came from.
    for (size_t n = 0; n < texels.size(); ++n) {
      ASSERT_EQ(boxClassifyColour(fromRgb565(texels[n])), k) << "texel " << n;
    }
  }
  // The four sum to 699048 bytes, before any rounding to the board's 8-byte steps.
  EXPECT_LE(total, 2u * 1024 * 1024) << "the four must fit one 2 MB texture unit";
}

TEST(Textures, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = boxTextureFile(kTexWalls);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 50)},
      {"empty", {}},
  };
  // The header takes 51 bytes, so 60 are enough to find the range in, and an offset found here
  // holds for the whole file too.
  std::string text(good.begin(), good.begin() + 60);
  std::string liar = text;
  size_t at = liar.find("1 256");
  ASSERT_NE(at, std::string::npos);
  std::vector<uint8_t> bigger = good;
  bigger[at + 2] = '5';   // lod range 1 556: not a size
  for (auto& c : cases) {
    // Fresh for each case, so a message left by one cannot pass for the next.
    Gu3dfInfo info = {};
    std::string error;
    EXPECT_FALSE(read3dfHeader(c.bytes.data(), c.bytes.size(), &info, nullptr, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  Gu3dfInfo info = {};
  std::string error;
  EXPECT_FALSE(read3dfHeader(bigger.data(), bigger.size(), &info, nullptr, &error));
}

// White is bright enough for every hue but breaks an upper limit of each. The last three colours
// are the dark ends of their patterns, nearest the lower limits.
TEST(Textures, ClassifiesNothingElse) {
  struct { Rgb colour; BoxTexture want; } cases[] = {
      {{0, 0, 0}, kBoxTextures},       {{255, 255, 255}, kBoxTextures},
      {{255, 200, 0}, kTexCube},       {{0, 40, 150}, kTexWalls},
      {{0, 140, 0}, kTexBottom},       {{150, 0, 130}, kTexTop},
  };
  for (auto& c : cases) {
    EXPECT_EQ(boxClassifyColour(c.colour), c.want)
        << c.colour.r << "," << c.colour.g << "," << c.colour.b;
  }
}

// 174762 is 2 past a multiple of 8 and takes 174768, so four need 699072 of 2097152 bytes. In the
// last row each size rounds up to 2^32, which 32-bit sums would turn into 0.
TEST(Textures, MemoryIsHeldAgainstTheBoards) {
  struct Case {
    uint32_t sizes[kBoxTextures];
    int tmuRamMb;
    uint64_t bytes;
    bool fits;
  } cases[] = {
      {{174762, 174762, 174762, 174762}, 2, 4 * 174768, true},   // ours, each rounded up to 8
      {{174762, 174762, 174762, 174762}, 0, 4 * 174768, false},  // a board without texture memory
      {{1u << 20, 1u << 20, 0, 0}, 2, 2u << 20, true},            // exactly full
      {{1u << 20, 1u << 20, 1, 0}, 2, (2u << 20) + 8, false},     // one texel over
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 4, 4 * 0x100000000ull, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(boxTextureBytes(c.sizes), c.bytes);
    EXPECT_EQ(boxTexturesFit(c.sizes, c.tmuRamMb), c.fits) << c.bytes << " bytes on " << c.tmuRamMb << " MB";
  }
}
