/*
 * Checks the two-step reading of 3DF texture files held in memory: read3dfHeader parses the text
 * header and reports the texel bytes needed, the caller points info.data at a buffer of that size,
 * and load3df then fills the buffer and any colour table. The files come from make3df, which
 * builds them from a Recipe3df and also returns the expected texels and table offset. Between the
 * two calls, Gu3dfInfo carries the state: mem_required is the room the caller provides, and
 * load3df parses the header again and checks it against that room. Damaged input must give an
 * error text and leave the record and buffer unchanged.
 */
#include "three_df.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "make_3df.h"

namespace {

// A Gu3dfInfo full of a recognisable pattern, so that "left alone" can be checked.
Gu3dfInfo patternedInfo() {
  Gu3dfInfo info;
  memset(&info, 0xCD, sizeof info);
  // The pattern bytes would form a wild pointer, so data is made null. A mem_required of 0 shows
  // whether the header read has stored a size.
  info.data = nullptr;
  info.mem_required = 0;
  return info;
}

// Pairs the recipe for a file with the values its header should give. memRequired is written out
// by hand and not taken from the generator, so an error in the generator's sizes shows up too.
struct FileCase {
  Recipe3df recipe;
  GrTextureFormat_t format;
  GrLOD_t smallLod, largeLod;
  GrAspectRatio_t aspect;
  FxU32 width, height;
  FxU32 memRequired;
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.recipe.format << " " << c.recipe.smallSide << ".." << c.recipe.largeSide << " "
      << c.recipe.aspectW << "x" << c.recipe.aspectH;
}

class FileTest : public ::testing::TestWithParam<FileCase> {};

// Follows the calls in the order a user makes them: header, buffer, load. The same info record
// goes through both steps, because load3df takes the buffer and its size from it.
TEST_P(FileTest, HeaderThenLoad) {
  const FileCase& c = GetParam();
  Made3df made = make3df(c.recipe);

  Gu3dfInfo info = patternedInfo();
  // A snapshot to compare with later. The header read must leave the table bytes alone, and so
  // must the load for a format without one.
  const Gu3dfInfo before = info;
  size_t tableOffset = 0;
  std::string error;
  ASSERT_TRUE(read3dfHeader(made.file.data(), made.file.size(), &info, &tableOffset, &error))
      << error;
  EXPECT_EQ(info.header.format, c.format);
  EXPECT_EQ(info.header.small_lod, c.smallLod);
  EXPECT_EQ(info.header.large_lod, c.largeLod);
  EXPECT_EQ(info.header.aspect_ratio, c.aspect);
  EXPECT_EQ(info.header.width, c.width);
  EXPECT_EQ(info.header.height, c.height);
  EXPECT_EQ(info.mem_required, c.memRequired);
  EXPECT_EQ(tableOffset, made.tableOffset);
  EXPECT_EQ(memcmp(&info.table, &before.table, sizeof info.table), 0)
      << "the header read must not touch the table";
  // Checks the generator against the hand-written size. It must hold before the loop below, which
  // indexes hostTexels by the buffer's length.
  ASSERT_EQ(made.hostTexels.size(), c.memRequired) << "the test's own file is off";

  // The buffer is exactly mem_required bytes, so ASan sees any overrun.
  std::vector<uint8_t> buffer(info.mem_required, 0xEE);
  info.data = buffer.data();
  ASSERT_TRUE(load3df(made.file.data(), made.file.size(), &info, &error)) << error;
  EXPECT_EQ(info.mem_required, c.memRequired);
  EXPECT_EQ(info.data, buffer.data());
  // Starting at buffer.size() means "no difference". The loop stops at the first mismatch, so a
  // bad load gives one failure and not one for each byte.
  size_t firstDifference = buffer.size();
  for (size_t k = 0; k < buffer.size(); ++k) {
    if (buffer[k] != made.hostTexels[k]) {
      firstDifference = k;
      break;
    }
  }
  // The streamed message is evaluated only if the check fails, and then firstDifference is a valid
  // index into both vectors.
  EXPECT_EQ(firstDifference, buffer.size())
      << "byte " << firstDifference << ": got " << int(buffer[firstDifference])
      << ", expected " << int(made.hostTexels[firstDifference]);

  // Which table the file carries depends on the format: 256 palette entries for the two palette
  // formats, an NCC table for the two YIQ formats, none for the rest.
  if (c.format == GR_TEXFMT_P_8 || c.format == GR_TEXFMT_AP_88) {
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(info.table.palette[k], made3dfPaletteEntry(k)) << "palette entry " << k;
    }
  } else if (c.format == GR_TEXFMT_YIQ_422 || c.format == GR_TEXFMT_AYIQ_8422) {
    EXPECT_EQ(info.table.nccTable.yRGB[15], 0xFF);   // the rest in NccTable.SignExtended
  } else {
    EXPECT_EQ(memcmp(&info.table, &before.table, sizeof info.table), 0)
        << "a format without a table must leave it alone";
  }
}

// w and h are the two numbers of the aspect ratio and not a size in pixels. The long side in
// pixels is largeSide, so 32 with an aspect of 8 to 1 gives a 32x4 top level.
Recipe3df recipe(const char* format, int smallSide, int largeSide, int w, int h, uint32_t seed) {
  Recipe3df s;
  s.format = format;
  s.smallSide = smallSide;
  s.largeSide = largeSide;
  s.aspectW = w;
  s.aspectH = h;
  s.seed = seed;
  return s;
}

// The expected sizes are plain texel bytes without rounding, so the single 1x2 level needs just 2.
// The short side stops at 1 while the long side keeps halving: at 8 to 1, a side of 8 gives 8x1
// and a side of 4 gives 4x1. The upper-case name in the last row must select the same format as
// the lower-case one.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, FileTest,
    ::testing::Values(
        FileCase{recipe("i8", 1, 256, 1, 1, 1), GR_TEXFMT_INTENSITY_8, GR_LOD_1, GR_LOD_256,
                 GR_ASPECT_1x1, 256, 256, 87381},
        // 32x4 + 16x2 + 8x1 + 4x1
        FileCase{recipe("a8", 4, 32, 8, 1, 2), GR_TEXFMT_ALPHA_8, GR_LOD_4, GR_LOD_32,
                 GR_ASPECT_8x1, 32, 4, 172},
        FileCase{recipe("ai44", 2, 2, 1, 8, 3), GR_TEXFMT_ALPHA_INTENSITY_44, GR_LOD_2, GR_LOD_2,
                 GR_ASPECT_1x8, 1, 2, 2},
        // 16x8 + 8x4 + 4x2 + 2x1 + 1x1
        FileCase{recipe("yiq", 1, 16, 2, 1, 4), GR_TEXFMT_YIQ_422, GR_LOD_1, GR_LOD_16,
                 GR_ASPECT_2x1, 16, 8, 171},
        // 32x64 + 16x32 + 8x16 + 4x8
        FileCase{recipe("rgb332", 8, 64, 1, 2, 5), GR_TEXFMT_RGB_332, GR_LOD_8, GR_LOD_64,
                 GR_ASPECT_1x2, 32, 64, 2720},
        FileCase{recipe("rgb565", 1, 8, 1, 1, 6), GR_TEXFMT_RGB_565, GR_LOD_1, GR_LOD_8,
                 GR_ASPECT_1x1, 8, 8, 170},
        FileCase{recipe("argb8332", 1, 1, 4, 1, 7), GR_TEXFMT_ARGB_8332, GR_LOD_1, GR_LOD_1,
                 GR_ASPECT_4x1, 1, 1, 2},
        // 32x128 + 16x64 + 8x32 + 4x16, two bytes each
        FileCase{recipe("argb1555", 16, 128, 1, 4, 8), GR_TEXFMT_ARGB_1555, GR_LOD_16,
                 GR_LOD_128, GR_ASPECT_1x4, 32, 128, 10880},
        FileCase{recipe("ayiq8422", 2, 8, 1, 1, 9), GR_TEXFMT_AYIQ_8422, GR_LOD_2, GR_LOD_8,
                 GR_ASPECT_1x1, 8, 8, 168},
        FileCase{recipe("argb4444", 1, 256, 8, 1, 10), GR_TEXFMT_ARGB_4444, GR_LOD_1, GR_LOD_256,
                 GR_ASPECT_8x1, 256, 32, 21854},
        FileCase{recipe("ai88", 4, 4, 1, 2, 11), GR_TEXFMT_ALPHA_INTENSITY_88, GR_LOD_4, GR_LOD_4,
                 GR_ASPECT_1x2, 2, 4, 16},
        FileCase{recipe("p8", 1, 32, 1, 1, 12), GR_TEXFMT_P_8, GR_LOD_1, GR_LOD_32, GR_ASPECT_1x1,
                 32, 32, 1365},
        // 2x16 + 1x8, two bytes each
        FileCase{recipe("ap88", 8, 16, 1, 8, 13), GR_TEXFMT_AP_88, GR_LOD_8, GR_LOD_16,
                 GR_ASPECT_1x8, 2, 16, 80},
        // The largest file there is.
        FileCase{recipe("ARGB4444", 1, 256, 1, 1, 14), GR_TEXFMT_ARGB_4444, GR_LOD_1, GR_LOD_256,
                 GR_ASPECT_1x1, 256, 256, 174762}));

// Gives a file's header and texels to a buffer of exactly mem_required bytes.
bool loadWhole(const std::vector<uint8_t>& file, Gu3dfInfo* info, std::vector<uint8_t>* buffer,
               std::string* error) {
  if (!read3dfHeader(file.data(), file.size(), info, nullptr, error)) return false;
  buffer->assign(info->mem_required, 0);
  // The pointer is taken after assign, which may move the vector's storage. info->data points into
  // the caller's vector, which therefore has to outlive its use.
  info->data = buffer->data();
  return load3df(file.data(), file.size(), info, error);
}

TEST(NccTable, SignExtendedNineBitsAndPacked) {
  // A single texel is enough, as the test looks at the table that comes with the format.
  Made3df made = make3df(recipe("ayiq8422", 1, 1, 1, 1, 1));
  Gu3dfInfo info = patternedInfo();
  std::vector<uint8_t> buffer;
  std::string error;
  ASSERT_TRUE(loadWhole(made.file, &info, &buffer, &error)) << error;
  const GuNccTable& t = info.table.nccTable;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(int(t.yRGB[k]), k * 17) << "Y " << k;
  // The words in make_3df.cpp, masked to 9 bits and sign-extended.
  const int i[4][3] = {{0, 255, -256}, {-1, 1, -128}, {16, -221, 85}, {-16, 1, -1}};
  const int q[4][3] = {{64, -64, -128}, {2, 254, -255}, {0, 0, 0}, {127, -127, 51}};
  for (int e = 0; e < 4; ++e) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(t.iRGB[e][c], i[e][c]) << "I[" << e << "][" << c << "]";
      EXPECT_EQ(t.qRGB[e][c], q[e][c]) << "Q[" << e << "][" << c << "]";
    }
  }
  // Y four to a word; I and Q as r << 18 | g << 9 | b, nine bits each.
  const uint32_t packed[12] = {0x33221100, 0x77665544, 0xBBAA9988, 0xFFEEDDCC,
                               0x0001FF00, 0x07FC0380, 0x00424655, 0x07C003FF,
                               0x01038180, 0x0009FD01, 0x00000000, 0x01FF0233};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(t.packed_data[k], packed[k])
        << "packed_data[" << k << "]" << std::hex << ": got 0x" << t.packed_data[k]
        << ", expected 0x" << packed[k];
  }
}

TEST(Header, ToleratedSpellings) {
  // Four spellings of one header: another version number, upper case, CRLF line ends, and extra
  // spaces and tabs. They differ in length, so the data after the header has to be found from
  // where the header ends and not at a fixed offset.
  const char* headers[] = {
      "3df v1.1\nrgb565\nlod range: 1 8\naspect ratio: 2 1\n",
      "3DF V1.0\nRGB565\nLOD RANGE: 1 8\nASPECT RATIO: 2 1\n",
      "3df v1.1\r\nrgb565\r\nlod range: 1 8\r\naspect ratio: 2 1\r\n",
      "  3df \t v20.04 \n\tRgb565 \nlod   range:\t1  8\t\naspect ratio:   2 1   \n",
  };
  Recipe3df s = recipe("rgb565", 1, 8, 2, 1, 21);
  for (const char* header : headers) {
    Made3df made = make3dfWithHeader(s, header);
    Gu3dfInfo info = patternedInfo();
    std::vector<uint8_t> buffer;
    std::string error;
    ASSERT_TRUE(loadWhole(made.file, &info, &buffer, &error)) << header << error;
    EXPECT_EQ(info.header.format, GR_TEXFMT_RGB_565) << header;
    EXPECT_EQ(info.header.aspect_ratio, GR_ASPECT_2x1) << header;
    EXPECT_EQ(info.header.small_lod, GR_LOD_1) << header;
    EXPECT_EQ(info.header.large_lod, GR_LOD_8) << header;
    // Matching texels show that the end of the header was found to the byte; an offset wrong by
    // one would shift them all.
    EXPECT_EQ(buffer, made.hostTexels) << header;
  }
}

struct DamageCase {
  const char* what;
  std::string header;   // replaces the good header
  bool withBody;        // the good table and levels follow
  long sizeChange;      // bytes added (> 0, zeros) or cut (< 0) at the end
  const char* word;     // expected in the error text
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

// The intact header for the damage rows. It uses p8 so that a table of 1024 bytes lies between the
// header and the 64 + 16 + 4 + 1 = 85 texel bytes, and cuts can reach either part.
const std::string kGood = "3df v1.1\np8\nlod range: 1 8\naspect ratio: 1 1\n";

// Rebuilds the intact header with one line replaced. The index must be 0 to 3, in the order
// version, format, LOD range, aspect ratio.
std::string withLine(int line, const std::string& text) {
  std::string lines[4] = {"3df v1.1", "p8", "lod range: 1 8", "aspect ratio: 1 1"};
  lines[line] = text;
  return lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n";
}

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

// Passes each damaged file to both functions, since load3df parses the header for itself and must
// refuse with the same reason even if it is called directly.
TEST_P(DamageTest, RefusedWithAReasonAndNothingWritten) {
  const DamageCase& c = GetParam();
  Recipe3df s = recipe("p8", 1, 8, 1, 1, 31);
  std::vector<uint8_t> file;
  // With a body, the size is right unless sizeChange alters it, so the damaged header line is the
  // only thing wrong. Without one, the file ends where the header text ends.
  if (c.withBody) {
    file = make3dfWithHeader(s, c.header).file;
  } else {
    file.assign(c.header.begin(), c.header.end());
  }
  if (c.sizeChange < 0) {
    file.resize(file.size() - static_cast<size_t>(-c.sizeChange));
  } else {
    file.resize(file.size() + static_cast<size_t>(c.sizeChange), 0);
  }

  Gu3dfInfo info = patternedInfo();
  const Gu3dfInfo before = info;
  std::string error;
  EXPECT_FALSE(read3dfHeader(file.data(), file.size(), &info, nullptr, &error));
  // The word ties the refusal to the intended check. Without it, a row could pass because some
  // other check turned the file down.
  EXPECT_NE(error.find(c.word), std::string::npos)
      << "got \"" << error << "\", expected it to contain \"" << c.word << "\"";
  EXPECT_EQ(memcmp(&info, &before, sizeof info), 0) << "a refused header changed the record";

  // The load refuses the same file for the same reason, before touching anything.
  std::vector<uint8_t> buffer(4096, 0xEE);
  info.data = buffer.data();
  // 4096 bytes are far more than the 85 needed, so the load cannot be refused for lack of room.
  info.mem_required = static_cast<FxU32>(buffer.size());
  Gu3dfInfo beforeLoad = info;
  // Cleared so that the text left by the header read cannot satisfy the check after the load.
  error.clear();
  EXPECT_FALSE(load3df(file.data(), file.size(), &info, &error));
  EXPECT_NE(error.find(c.word), std::string::npos)
      << "got \"" << error << "\", expected it to contain \"" << c.word << "\"";
  EXPECT_EQ(memcmp(&info, &beforeLoad, sizeof info), 0) << "a refused load changed the record";
  EXPECT_EQ(buffer, std::vector<uint8_t>(4096, 0xEE)) << "a refused load wrote texels";
}

// Some rows catch a particular shortcut. The NUL row passes a length of 3 so that the byte is
// kept; comparing C strings would take it for "p8". The twenty-digit LOD does not fit in 64 bits
// and must not wrap to a valid number. 512 is a power of two but beyond 256, and "2 2" is a square
// ratio that is still not accepted. The last row leaves 1109 - 939 = 170 body bytes, which is 85
// texels of two bytes, so the size must be judged by the file's own format.
INSTANTIATE_TEST_SUITE_P(
    Table, DamageTest,
    ::testing::Values(
        DamageCase{"empty", "", false, 0, "short"},
        DamageCase{"first line cut", "3df v1.1", false, 0, "newline"},
        DamageCase{"format line cut", "3df v1.1\np8", false, 0, "newline"},
        DamageCase{"header only", kGood, false, 0, "size"},
        DamageCase{"long line", withLine(1, std::string(100, 'a')), true, 0, "too long"},
        DamageCase{"long first line", std::string(300, ' ') + "\n", false, 0, "too long"},
        DamageCase{"wrong magic", withLine(0, "3dx v1.1"), true, 0, "not a 3df"},
        DamageCase{"no v", withLine(0, "3df 1.1"), true, 0, "not a 3df"},
        DamageCase{"empty version", withLine(0, "3df v"), true, 0, "not a 3df"},
        DamageCase{"junk version", withLine(0, "3df v1.1x"), true, 0, "not a 3df"},
        DamageCase{"extra word", withLine(0, "3df v1.1 beta"), true, 0, "not a 3df"},
        DamageCase{"unknown format", withLine(1, "p9"), true, 0, "format"},
        DamageCase{"empty format", withLine(1, ""), true, 0, "format"},
        DamageCase{"two formats", withLine(1, "p8 rgb565"), true, 0, "format"},
        DamageCase{"format with NUL", withLine(1, std::string("p8\0", 3)), true, 0, "format"},
        DamageCase{"format prefix", withLine(1, "p"), true, 0, "format"},
        DamageCase{"lod not a power of two", withLine(2, "lod range: 3 8"), true, 0, "powers"},
        DamageCase{"lod zero", withLine(2, "lod range: 0 8"), true, 0, "powers"},
        DamageCase{"lod too large", withLine(2, "lod range: 1 512"), true, 0, "powers"},
        DamageCase{"lod reversed", withLine(2, "lod range: 8 1"), true, 0, "smallest"},
        DamageCase{"lod junk digit", withLine(2, "lod range: 1x 8"), true, 0, "malformed"},
        DamageCase{"lod negative", withLine(2, "lod range: -1 8"), true, 0, "malformed"},
        DamageCase{"lod plus sign", withLine(2, "lod range: +1 8"), true, 0, "malformed"},
        DamageCase{"lod huge", withLine(2, "lod range: 1 99999999999999999999"), true, 0,
                   "malformed"},
        DamageCase{"lod one number", withLine(2, "lod range: 1"), true, 0, "lacks"},
        DamageCase{"lod three numbers", withLine(2, "lod range: 1 8 8"), true, 0, "junk"},
        DamageCase{"lod many words", withLine(2, "lod range: 1 8 a b c d e f g"), true, 0, "junk"},
        DamageCase{"lod keyword", withLine(2, "lod ranges: 1 8"), true, 0, "lod range"},
        DamageCase{"lod colon", withLine(2, "lod range 1 8"), true, 0, "lod range"},
        DamageCase{"lines swapped", "3df v1.1\np8\naspect ratio: 1 1\nlod range: 1 8\n", true, 0,
                   "lod range"},
        DamageCase{"aspect 3 1", withLine(3, "aspect ratio: 3 1"), true, 0, "aspect ratio is"},
        DamageCase{"aspect 2 2", withLine(3, "aspect ratio: 2 2"), true, 0, "aspect ratio is"},
        DamageCase{"aspect 16 1", withLine(3, "aspect ratio: 16 1"), true, 0, "aspect ratio is"},
        DamageCase{"aspect junk", withLine(3, "aspect ratio: 1 1 x"), true, 0, "junk"},
        DamageCase{"aspect keyword", withLine(3, "aspect: 1 1"), true, 0, "aspect ratio"},
        DamageCase{"one byte short", kGood, true, -1, "size"},
        DamageCase{"one byte over", kGood, true, 1, "size"},
        DamageCase{"no levels", kGood, true, -85, "size"},
        DamageCase{"no table", kGood, true, -(1024 + 85), "size"},
        // The size of an rgb565 file with the same lods: right for another format only.
        DamageCase{"size of another format", kGood, true, 85 - 1024, "size"}));

TEST(Damage, OversizedFileRefused) {
  std::vector<uint8_t> file = make3df(recipe("argb4444", 1, 256, 1, 1, 1)).file;
  // One byte over the limit, filled with zeros. The size would not match the header either, so the
  // expected text shows that the limit is reported in preference to the mismatch.
  file.resize(k3dfMaxFileBytes + 1, 0);
  Gu3dfInfo info = patternedInfo();
  std::string error;
  EXPECT_FALSE(read3dfHeader(file.data(), file.size(), &info, nullptr, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << "got \"" << error << "\"";
}

TEST(Damage, EveryPrefixRefusedTheWholeAccepted) {
  // One format with a palette, one with an NCC table and one without a table, so the cuts fall
  // inside each kind of layout: header, table and levels.
  for (const char* format : {"p8", "yiq", "argb1555"}) {
    Made3df made = make3df(recipe(format, 1, 8, 2, 1, 41));
    for (size_t length = 0; length <= made.file.size(); ++length) {
      // A copy of exactly this length, so ASan catches a read past the prefix.
      std::vector<uint8_t> prefix(made.file.begin(), made.file.begin() + long(length));
      Gu3dfInfo info = patternedInfo();
      std::vector<uint8_t> buffer(made.hostTexels.size(), 0);
      std::string error;
      // Even the header read refuses a file whose levels are cut short, because it compares the
      // total size with what the header calls for.
      bool header = read3dfHeader(prefix.data(), prefix.size(), &info, nullptr, &error);
      info.data = buffer.data();
      // Set by hand, since a refused header read leaves mem_required at 0. With enough room given,
      // the load's result depends on the prefix alone.
      info.mem_required = static_cast<FxU32>(buffer.size());
      bool load = load3df(prefix.data(), prefix.size(), &info, &error);
      bool whole = length == made.file.size();
      ASSERT_EQ(header, whole) << format << ", " << length << " of " << made.file.size()
                               << " bytes: " << error;
      ASSERT_EQ(load, whole) << format << ", " << length << " of " << made.file.size()
                             << " bytes: " << error;
      if (!whole) {
        ASSERT_FALSE(error.empty()) << format << ", " << length << " bytes";
      }
    }
  }
}

// Stands for a file replaced between the two calls. The buffer was sized for 85 * 2 = 170 bytes,
// while the new file needs 341 * 2 = 682, so load3df must compare the fresh need with
// info.mem_required before it copies.
TEST(Load, FileGrownSinceTheHeaderWasReadIsRefused) {
  Made3df small = make3df(recipe("rgb565", 1, 8, 1, 1, 51));
  Made3df large = make3df(recipe("rgb565", 1, 16, 1, 1, 52));
  Gu3dfInfo info = patternedInfo();
  std::string error;
  ASSERT_TRUE(read3dfHeader(small.file.data(), small.file.size(), &info, nullptr, &error));
  const Gu3dfHeader smallHeader = info.header;
  // Guard bytes after the caller's buffer: they must survive the attempt.
  std::vector<uint8_t> buffer(info.mem_required + 64, 0xEE);
  info.data = buffer.data();
  EXPECT_FALSE(load3df(large.file.data(), large.file.size(), &info, &error));
  EXPECT_NE(error.find("buffer"), std::string::npos) << "got \"" << error << "\"";
  EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xEE)) << "texels written anyway";
  // The refused load must also leave the earlier header in place, so that the record still
  // describes the size of the buffer.
  EXPECT_EQ(memcmp(&info.header, &smallHeader, sizeof smallHeader), 0);
  EXPECT_EQ(info.mem_required, 170u);
}

// The opposite case: the new file needs 20 bytes and the buffer has 682, so the load succeeds. The
// header must then describe the file that was loaded, while mem_required still gives the buffer's
// capacity.
TEST(Load, FileShrunkSinceTheHeaderWasReadLoadsAndDescribesItself) {
  Made3df large = make3df(recipe("rgb565", 1, 16, 1, 1, 53));
  Made3df small = make3df(recipe("ai88", 2, 4, 1, 2, 54));
  Gu3dfInfo info = patternedInfo();
  std::string error;
  ASSERT_TRUE(read3dfHeader(large.file.data(), large.file.size(), &info, nullptr, &error));
  std::vector<uint8_t> buffer(info.mem_required, 0xEE);
  info.data = buffer.data();
  ASSERT_TRUE(load3df(small.file.data(), small.file.size(), &info, &error)) << error;
  EXPECT_EQ(info.header.format, GR_TEXFMT_ALPHA_INTENSITY_88);
  EXPECT_EQ(info.header.large_lod, GR_LOD_4);
  EXPECT_EQ(info.header.width, 2u);
  EXPECT_EQ(info.header.height, 4u);
  EXPECT_EQ(info.mem_required, 682u) << "the caller's buffer size stays";
  // 2x4 + 1x2 texels of two bytes
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 20), small.hostTexels);
  // Byte 20 is the first one after the texels, and it must keep its fill value although the buffer
  // has room.
  EXPECT_EQ(buffer[20], 0xEE) << "written past the file's levels";
}

TEST(Load, NullBufferRefused) {
  Made3df made = make3df(recipe("i8", 1, 8, 1, 1, 55));
  Gu3dfInfo info = patternedInfo();
  std::string error;
  ASSERT_TRUE(read3dfHeader(made.file.data(), made.file.size(), &info, nullptr, &error));
  // The header read has succeeded and set mem_required, so the missing buffer is the only reason
  // left for a refusal.
  info.data = nullptr;
  EXPECT_FALSE(load3df(made.file.data(), made.file.size(), &info, &error));
  EXPECT_NE(error.find("null"), std::string::npos) << "got \"" << error << "\"";
}

TEST(Load, NullArgumentsRefused) {
  Made3df made = make3df(recipe("i8", 1, 8, 1, 1, 56));
  Gu3dfInfo info = patternedInfo();
  // The error pointer is null in all four calls, so a refusal must also work with nowhere to write
  // its text. The length of 10 makes sure that the null file pointer is checked itself, and not
  // just caught as an empty file.
  EXPECT_FALSE(read3dfHeader(nullptr, 10, &info, nullptr, nullptr));
  EXPECT_FALSE(read3dfHeader(made.file.data(), made.file.size(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(load3df(made.file.data(), made.file.size(), nullptr, nullptr));
  EXPECT_FALSE(load3df(nullptr, 0, &info, nullptr));
}

}  // namespace
