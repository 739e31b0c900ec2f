/*
 * Reads 3df texture files: four text lines, then an optional colour table, then the texels of
 * every level, with multi-byte values stored high byte first. One parser checks the whole header
 * and demands that the file size match it exactly, and both public functions run it before writing
 * to the caller's record. The expected use is in two steps: read the header to learn how many
 * bytes the texels need, put a buffer of that size in the record, then load. Loading parses the
 * file again and converts table and texels to host order. Failures return false with a reason in
 * the optional error string.
 */
#include "three_df.h"

#include <string.h>

#include "texture_formats.h"

// The last term is the largest texel data possible: 87381 texels of a square chain from 256 to 1,
// at 2 bytes each.
static_assert(k3dfMaxFileBytes >= 4 * k3dfMaxLineBytes + k3dfPaletteBytes + 174762,
              "k3dfMaxFileBytes holds the largest well-formed file");

namespace {

// Filled only when the whole parse succeeds. The offset counts from the start of the file, and the
// texels begin at tableOffset + tableBytes.
struct Parsed {
  Gu3dfHeader header;
  uint32_t levelBytes;
  size_t tableOffset;
  size_t tableBytes;
};

// Returns false in every case so that a caller can report and leave in one statement. A null error
// pointer just drops the text.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = "3df: " + why;
  return false;
}

// A header line split into words; the bytes stay in the caller's buffer.
struct Words {
  // A valid line has at most four words, so eight leaves room for the line parsers to report extra
  // words themselves. The words are not null-terminated and need their lengths.
  enum { kMax = 8 };
  const char* begin[kMax];
  size_t length[kMax];
  int count = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the file's word is folded to lower case, so expected must be written in lower case, as must
// the names in kFormatNames. "RGB565" then matches "rgb565", while a mere prefix fails on length.
bool sameWord(const char* word, size_t length, const char* expected) {
  size_t n = strlen(expected);
  if (length != n) return false;
  for (size_t k = 0; k < n; ++k) {
    if (lower(word[k]) != expected[k]) return false;
  }
  return true;
}

// Takes the next line starting at *pos; false with a reason when it runs
// past the file or past k3dfMaxLineBytes.
bool nextLine(const uint8_t* bytes, size_t size, size_t* pos, const char* what, Words* words,
              std::string* error) {
  size_t start = *pos;
  // The position is 0 or just past a newline already found, so it never exceeds size and the
  // subtraction cannot wrap. The limit includes the newline itself, which leaves one character
  // less for the text.
  size_t limit = size - start < k3dfMaxLineBytes ? size - start : k3dfMaxLineBytes;
  // An empty remainder skips memchr, which also keeps a null buffer of size 0 out of it.
  const void* found = limit ? memchr(bytes + start, '\n', limit) : nullptr;
  if (!found) {
    // A window shorter than the maximum means the file ended first; a full window means the line
    // itself is too long.
    if (limit < k3dfMaxLineBytes) {
      return fail(error, std::string("file too short: the ") + what +
                             " line has no newline before the end");
    }
    return fail(error, std::string("the ") + what + " line is too long (over " +
                           std::to_string(k3dfMaxLineBytes - 1) + " characters)");
  }
  size_t end = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
  *pos = end + 1;
  // Accepts CR LF line ends by dropping one carriage return. Elsewhere in the line it counts as
  // part of a word.
  if (end > start && bytes[end - 1] == '\r') --end;

  const char* text = reinterpret_cast<const char*>(bytes);
  words->count = 0;
  size_t k = start;
  while (k < end) {
    while (k < end && isBlank(text[k])) ++k;
    // Trailing blanks end here, so they do not produce an empty word.
    if (k == end) break;
    size_t wordStart = k;
    while (k < end && !isBlank(text[k])) ++k;
    if (words->count == Words::kMax) {
      return fail(error, std::string("junk in the ") + what + " line");
    }
    words->begin[words->count] = text + wordStart;
    words->length[words->count] = k - wordStart;
    ++words->count;
  }
  return true;
}

// Decimal digits only, few enough that no overflow is possible.
bool parseNumber(const char* word, size_t length, int* value) {
  // The limit of 999999 fits an int. Signs and empty words are refused, leading zeros are
  // accepted, and value is left alone on failure.
  if (length == 0 || length > 6) return false;
  int v = 0;
  for (size_t k = 0; k < length; ++k) {
    if (word[k] < '0' || word[k] > '9') return false;
    v = v * 10 + (word[k] - '0');
  }
  *value = v;
  return true;
}

struct FormatName {
  const char* name;
  GrTextureFormat_t format;
};

const FormatName kFormatNames[] = {
    {"i8", GR_TEXFMT_INTENSITY_8},        {"a8", GR_TEXFMT_ALPHA_8},
    {"ai44", GR_TEXFMT_ALPHA_INTENSITY_44}, {"yiq", GR_TEXFMT_YIQ_422},
    {"rgb332", GR_TEXFMT_RGB_332},        {"rgb565", GR_TEXFMT_RGB_565},
    {"argb8332", GR_TEXFMT_ARGB_8332},    {"argb1555", GR_TEXFMT_ARGB_1555},
    {"ayiq8422", GR_TEXFMT_AYIQ_8422},    {"argb4444", GR_TEXFMT_ARGB_4444},
    {"ai88", GR_TEXFMT_ALPHA_INTENSITY_88}, {"p8", GR_TEXFMT_P_8},
    {"ap88", GR_TEXFMT_AP_88},
};

bool parseVersionLine(const Words& w, std::string* error) {
  // The version is not interpreted, but it must look like one: "v" and digits/dots.
  bool ok = w.count == 2 && sameWord(w.begin[0], w.length[0], "3df") && w.length[1] >= 2 &&
            lower(w.begin[1][0]) == 'v';
  // Starts after the "v" and stops at the first bad character. The test of ok comes first because
  // the second word exists only if the count was right.
  for (size_t k = 1; ok && k < w.length[1]; ++k) {
    char c = w.begin[1][k];
    ok = (c >= '0' && c <= '9') || c == '.';
  }
  return ok ? true : fail(error, "not a 3df file: the first line is not \"3df v<version>\"");
}

bool parseFormatLine(const Words& w, GrTextureFormat_t* format, std::string* error) {
  if (w.count == 1) {
    for (const FormatName& f : kFormatNames) {
      if (sameWord(w.begin[0], w.length[0], f.name)) {
        *format = f.format;
        return true;
      }
    }
  }
  return fail(error, "unknown texture format name on the second line");
}

// "<keyword> <keyword:> <number> <number>"
bool parsePairLine(const Words& w, const char* first, const char* second, const char* what,
                   int* a, int* b, std::string* error) {
  // The count is tested first because unused word slots hold no valid pointers. The colon belongs
  // to the second word, so "range:1 256" without a blank is refused.
  if (w.count < 2 || !sameWord(w.begin[0], w.length[0], first) ||
      !sameWord(w.begin[1], w.length[1], second)) {
    return fail(error, std::string("the ") + what + " line does not start with \"" + first +
                           " " + second + "\"");
  }
  if (w.count < 4) return fail(error, std::string("the ") + what + " line lacks a number");
  if (w.count > 4) return fail(error, std::string("junk after the ") + what + " numbers");
  if (!parseNumber(w.begin[2], w.length[2], a) || !parseNumber(w.begin[3], w.length[3], b)) {
    return fail(error, std::string("the ") + what + " line holds a malformed number");
  }
  return true;
}

bool parse(const uint8_t* bytes, size_t size, Parsed* out, std::string* error) {
  // An empty file may come as a null pointer; it is refused as too short below.
  if (!bytes && size != 0) return fail(error, "no file bytes");
  if (size > k3dfMaxFileBytes) {
    return fail(error, "file too large (over " + std::to_string(k3dfMaxFileBytes) +
                           " bytes, more than any texture needs)");
  }
  size_t pos = 0;
  Words w;
  // Each call moves pos past one line, so the four calls must keep the file's order. After the
  // last one, pos is the first byte of binary data.
  if (!nextLine(bytes, size, &pos, "version", &w, error)) return false;
  if (!parseVersionLine(w, error)) return false;

  GrTextureFormat_t format = 0;
  if (!nextLine(bytes, size, &pos, "format", &w, error)) return false;
  if (!parseFormatLine(w, &format, error)) return false;

  int smallSide = 0, largeSide = 0;
  if (!nextLine(bytes, size, &pos, "lod range", &w, error)) return false;
  if (!parsePairLine(w, "lod", "range:", "lod range", &smallSide, &largeSide, error)) {
    return false;
  }
  // The codes run opposite to the sizes: sides 1 and 256 become codes 8 and 0. A size outside the
  // table gives -1, caught by the next test.
  GrLOD_t smallLod = texLodForLongSide(smallSide), largeLod = texLodForLongSide(largeSide);
  if (smallLod < 0 || largeLod < 0) {
    return fail(error, "lod range sizes must be powers of two from 1 to 256");
  }
  if (smallSide > largeSide) return fail(error, "lod range has its smallest size first");

  int aspectW = 0, aspectH = 0;
  if (!nextLine(bytes, size, &pos, "aspect ratio", &w, error)) return false;
  if (!parsePairLine(w, "aspect", "ratio:", "aspect ratio", &aspectW, &aspectH, error)) {
    return false;
  }
  GrAspectRatio_t aspect = texAspectFor(aspectW, aspectH);
  if (aspect < 0) {
    return fail(error, "aspect ratio is not one of 8 1, 4 1, 2 1, 1 1, 1 2, 1 4, 1 8");
  }

  int width = 0, height = 0;
  // The file does not state a width and height; they are those of the largest level. A largest
  // size of 256 with aspect 2 1 gives 256 x 128.
  texLevelSize(largeLod, aspect, &width, &height);
  size_t tableBytes = texFormatUsesNcc(format)       ? k3dfNccTableBytes
                      : texFormatUsesPalette(format) ? k3dfPaletteBytes
                                                     : 0;
  uint32_t levelBytes = texMipChainBytes(format, smallLod, largeLod, aspect);
  size_t expected = pos + tableBytes + levelBytes;
  // Both a short file and one with trailing bytes are refused. This equality is what keeps the
  // later table and texel reads inside the buffer. For rgb565 with sizes 1 to 4 and aspect 1 1,
  // the levels take (16 + 4 + 1) * 2 = 42 bytes.
  if (size != expected) {
    return fail(error, "file size " + std::to_string(size) + " does not match the " +
                           std::to_string(expected) + " bytes that its header describes");
  }

  out->header.width = static_cast<FxU32>(width);
  out->header.height = static_cast<FxU32>(height);
  out->header.small_lod = smallLod;
  out->header.large_lod = largeLod;
  out->header.aspect_ratio = aspect;
  out->header.format = format;
  out->levelBytes = levelBytes;
  out->tableOffset = pos;
  out->tableBytes = tableBytes;
  return true;
}

uint32_t bigEndian16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

uint32_t bigEndian32(const uint8_t* p) {
  // The bytes are widened before shifting, since a first byte of 0x80 or more shifted by 24 would
  // not fit a signed int.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Reads the low nine bits as two's complement and ignores the rest: 0x0FF is 255, 0x100 is -256
// and 0x1FF is 511 - 512 = -1.
FxI16 signed9(uint32_t word) {
  int v = static_cast<int>(word & 0x1FF);
  return static_cast<FxI16>(v >= 0x100 ? v - 0x200 : v);
}

// The reverse of signed9, with three values in one word, the first in the highest bits. Masking
// keeps a negative value out of its neighbours: -1, 0, 1 packs to 0x07FC0001.
uint32_t packIq(const FxI16 rgb[3]) {
  return ((uint32_t(rgb[0]) & 0x1FF) << 18) | ((uint32_t(rgb[1]) & 0x1FF) << 9) |
         (uint32_t(rgb[2]) & 0x1FF);
}

void readNcc(const uint8_t* p, GuNccTable* t) {
  for (int k = 0; k < 16; ++k) t->yRGB[k] = static_cast<FxU8>(bigEndian16(p + 2 * k) & 0xFF);
  p += 32;
  for (int e = 0; e < 4; ++e) {
    for (int c = 0; c < 3; ++c) t->iRGB[e][c] = signed9(bigEndian16(p + 2 * (3 * e + c)));
  }
  p += 24;
  for (int e = 0; e < 4; ++e) {
    for (int c = 0; c < 3; ++c) t->qRGB[e][c] = signed9(bigEndian16(p + 2 * (3 * e + c)));
  }
  for (int k = 0; k < 4; ++k) {
    t->packed_data[k] = uint32_t(t->yRGB[4 * k]) | (uint32_t(t->yRGB[4 * k + 1]) << 8) |
                        (uint32_t(t->yRGB[4 * k + 2]) << 16) |
                        (uint32_t(t->yRGB[4 * k + 3]) << 24);
    t->packed_data[4 + k] = packIq(t->iRGB[k]);
    t->packed_data[8 + k] = packIq(t->qRGB[k]);
  }
}

}  // namespace

bool read3dfHeader(const uint8_t* bytes, size_t size, Gu3dfInfo* info, size_t* tableOffset,
                   std::string* error) {
  if (!info) return fail(error, "no info record");
  Parsed parsed;
  if (!parse(bytes, size, &parsed, error)) return false;
  info->header = parsed.header;
  // Counts the texel bytes alone, without the colour table, which has its own place in the record.
  // The data pointer is not touched here.
  info->mem_required = parsed.levelBytes;
  if (tableOffset) *tableOffset = parsed.tableOffset;
  return true;
}

// Every check comes before the first write, so a failed load leaves both the record and the texel
// buffer as they were.
bool load3df(const uint8_t* bytes, size_t size, Gu3dfInfo* info, std::string* error) {
  if (!info) return fail(error, "no info record");
  Parsed parsed;
  if (!parse(bytes, size, &parsed, error)) return false;
  if (!info->data) return fail(error, "no buffer for the texels (data is null)");
  // On entry mem_required is taken as the capacity of the buffer. A larger buffer is accepted, and
  // the field keeps its value afterwards.
  if (parsed.levelBytes > info->mem_required) {
    return fail(error, "the file needs " + std::to_string(parsed.levelBytes) +
                           " bytes but the buffer holds " +
                           std::to_string(info->mem_required) +
                           " (the file changed since its header was read?)");
  }

  const uint8_t* table = bytes + parsed.tableOffset;
  if (texFormatUsesNcc(parsed.header.format)) {
    readNcc(table, &info->table.nccTable);
  } else if (texFormatUsesPalette(parsed.header.format)) {
    for (int k = 0; k < 256; ++k) info->table.palette[k] = bigEndian32(table + 4 * k);
  }

  const uint8_t* levels = table + parsed.tableBytes;
  uint8_t* data = static_cast<uint8_t*>(info->data);
  if (texBytesPerTexel(parsed.header.format) == 2) {
    // Stored through memcpy: the caller's buffer need not be aligned.
    for (uint32_t k = 0; k < parsed.levelBytes; k += 2) {
      // Turns the file's byte order into the host order that texDecode reads. The size is even for
      // 2-byte texels, so the last pair is complete.
      uint16_t v = static_cast<uint16_t>(bigEndian16(levels + k));
      memcpy(data + k, &v, sizeof v);
    }
  } else {
    // Single-byte texels have no byte order and can be copied as they are.
    memcpy(data, levels, parsed.levelBytes);
  }
  info->header = parsed.header;
  return true;
}
