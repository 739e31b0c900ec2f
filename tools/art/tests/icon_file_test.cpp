/*
 * Encodes generated pictures with art::encodeIco8 and reads the bytes back field by field, so the
 * expected layout is spelled out here and not borrowed from the encoder. One parameterised test
 * walks the directory, headers, palette, colour rows and mask of each picture in turn, following
 * the offsets the file itself gives. A second test checks which inputs are refused. Both draw
 * their pictures from the same generator.
 */
#include "icon_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using art::IconImage;
using art::IndexedImage;
using art::Rgb;

// Reads go through at(), so a file that is too short throws instead of reading past its end.
std::uint32_t le16(const std::vector<std::uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t le32(const std::vector<std::uint8_t>& b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// A picture whose every pixel differs from its neighbours and from the row
// above, with a mask that is neither rows nor columns, so a swapped axis, a
// top-down row order or a mask bit in the wrong place all show.
IconImage pattern(int w, int h) {
  IconImage icon{IndexedImage(w, h), std::vector<bool>(static_cast<size_t>(w) * h)};
  // Entry 0 is left as the image made it, because the encoder refuses a coloured entry 0 when the
  // mask marks any pixel.
  for (int i = 1; i < 256; ++i) icon.image.palette()[i] = Rgb{std::uint8_t(i), std::uint8_t(255 - i), 9};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The index runs from 1 to 255 and is never 0, so a 0 in the encoded rows can only come from
      // the mask.
      icon.image.set(x, y, std::uint8_t(1 + (x * 3 + y * 37) % 255));
      // Pixel (0, 0) is marked at every size, so each pattern has at least one transparent pixel.
      icon.transparent[static_cast<size_t>(y) * w + x] = (x + 2 * y) % 5 == 0;
    }
  }
  return icon;
}

struct Size {
  int w, h;
};

class IcoRoundTrip : public ::testing::TestWithParam<std::vector<Size>> {};

TEST_P(IcoRoundTrip, DirectoryHeadersRowsAndMaskReadBack) {
  std::vector<IconImage> icons;
  for (Size s : GetParam()) icons.push_back(pattern(s.w, s.h));
  const std::vector<std::uint8_t> b = art::encodeIco8(icons);

  ASSERT_EQ(le16(b, 0), 0u);
  ASSERT_EQ(le16(b, 2), 1u) << "type: 1 is an icon";
  ASSERT_EQ(le16(b, 4), icons.size());
  // Two pictures put the first at 6 + 32 = 38; a 32x32 one takes 2216 bytes, so the second must
  // start at 2254.
  std::uint32_t expectedOffset = 6 + 16 * std::uint32_t(icons.size());
  for (size_t n = 0; n < icons.size(); ++n) {
    SCOPED_TRACE(::testing::Message() << "picture " << n);
    const IconImage& icon = icons[n];
    const int w = icon.image.width(), h = icon.image.height();
    const size_t entry = 6 + 16 * n;
    EXPECT_EQ(b.at(entry), w);
    EXPECT_EQ(b.at(entry + 1), h);
    EXPECT_EQ(b.at(entry + 2), 0) << "colour count of an 8-bit picture";
    EXPECT_EQ(le16(b, entry + 4), 1u);
    EXPECT_EQ(le16(b, entry + 6), 8u);
    const std::uint32_t size = le32(b, entry + 8), at = le32(b, entry + 12);
    EXPECT_EQ(at, expectedOffset);
    expectedOffset += size;

    EXPECT_EQ(le32(b, at), 40u);
    EXPECT_EQ(le32(b, at + 4), std::uint32_t(w));
    EXPECT_EQ(le32(b, at + 8), std::uint32_t(2 * h)) << "height counts the mask rows too";
    EXPECT_EQ(le16(b, at + 14), 8u);
    EXPECT_EQ(le32(b, at + 32), 256u);
    for (int i : {0, 1, 200, 255}) {
      const Rgb c = icon.image.palette()[i];
      // Entries take four bytes, blue first; the fourth byte is not checked.
      const size_t p = at + 40 + 4 * i;
      EXPECT_EQ((Rgb{b.at(p + 2), b.at(p + 1), b.at(p)}), c) << "palette entry " << i;
    }
    // Rows are padded to four bytes: width 5 gives strides of 8 and 4, width 33 gives 36 and 8.
    const std::uint32_t colourStride = (w + 3) / 4 * 4, maskStride = (w + 31) / 32 * 4;
    EXPECT_EQ(size, 40 + 1024 + (colourStride + maskStride) * h);
    const size_t colours = at + 40 + 1024, mask = colours + colourStride * h;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t row = size_t(h - 1 - y);  // bottom-up
        const bool clear = icon.transparent[size_t(y) * w + x];
        // The leftmost pixel is the top bit: x = 9 is bit 6 of the row's second byte.
        const bool maskBit = (b.at(mask + row * maskStride + x / 8) >> (7 - x % 8)) & 1;
        EXPECT_EQ(maskBit, clear) << "mask at (" << x << ", " << y << ")";
        EXPECT_EQ(b.at(colours + row * colourStride + x), clear ? 0 : icon.image.at(x, y))
            << "colour at (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(b.size(), expectedOffset) << "bytes after the last picture";
}

// These cover several pictures in one file, widths that need padding, a mask row longer than 32
// bits, and 255, the largest side accepted here.
INSTANTIATE_TEST_SUITE_P(Sizes, IcoRoundTrip,
                         ::testing::Values(std::vector<Size>{{32, 32}, {16, 16}},
                                           std::vector<Size>{{5, 3}},
                                           std::vector<Size>{{33, 2}, {48, 48}, {255, 1}}));

// Each refused picture is a valid pattern with one thing broken.
TEST(Ico, RefusesWhatCannotBeAnIcon) {
  IconImage colouredZero = pattern(4, 4);
  colouredZero.image.palette()[0] = Rgb{1, 2, 3};
  IconImage shortMask = pattern(4, 4);
  shortMask.transparent.pop_back();
  IconImage opaqueColouredZero = pattern(4, 4);
  opaqueColouredZero.image.palette()[0] = Rgb{1, 2, 3};
  // Clearing all 16 mask bits is the only difference from the refused colouredZero.
  opaqueColouredZero.transparent.assign(16, false);

  EXPECT_THROW(art::encodeIco8({}), std::invalid_argument);
  EXPECT_THROW(art::encodeIco8({colouredZero}), std::invalid_argument);
  EXPECT_THROW(art::encodeIco8({shortMask}), std::invalid_argument);
  EXPECT_THROW(art::encodeIco8({pattern(256, 2)}), std::invalid_argument);
  // Without a mask, entry 0 may be any colour.
  EXPECT_NO_THROW(art::encodeIco8({opaqueColouredZero}));
}

}  // namespace
