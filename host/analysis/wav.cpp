#include <string.h>

#include "analysis.h"

namespace {

// Byte by byte: a chunk may start at any offset, and the host is little- or
// big-endian as it likes.
uint32_t read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t read32(const uint8_t* p) { return read16(p) | read16(p + 2) << 16; }

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

constexpr uint32_t kFormatPcm = 1;
constexpr uint32_t kFormatExtensible = 0xFFFE;

// The sub-format GUID of extensible PCM as it lies in the file.
const uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Checks a fmt chunk body of `size` bytes (all inside the buffer).
bool readFormat(const uint8_t* body, uint64_t size, WavInfo* info, std::string* error) {
  if (size < 16) return fail(error, "the fmt chunk is too short");
  uint32_t format = read16(body);
  const uint32_t channels = read16(body + 2);
  const uint32_t rate = read32(body + 4);
  const uint32_t blockAlign = read16(body + 12);
  const uint32_t bits = read16(body + 14);
  if (format == kFormatExtensible) {
    if (size < 40 || read16(body + 16) < 22)
      return fail(error, "the extensible fmt chunk is too short");
    const uint32_t validBits = read16(body + 18);
    if (memcmp(body + 24, kPcmSubFormat, sizeof kPcmSubFormat) != 0)
      return fail(error, "the extensible format is not PCM");
    if (validBits != 0 && validBits != 16)
      return fail(error, "only 16-bit samples are supported (file has " + std::to_string(validBits) +
                             " valid bits)");
    format = kFormatPcm;
  }
  if (format != kFormatPcm)
    return fail(error, "only PCM is supported (format tag " + std::to_string(format) + ")");
  if (bits != 16)
    return fail(error, "only 16-bit samples are supported (file has " + std::to_string(bits) + " bits)");
  if (channels != 1 && channels != 2)
    return fail(error, "only mono and stereo are supported (file has " + std::to_string(channels) +
                           " channels)");
  if (rate < 8000 || rate > 192000)
    return fail(error, "sample rate " + std::to_string(rate) + " Hz is outside 8000..192000");
  if (blockAlign != channels * 2)
    return fail(error, "block align " + std::to_string(blockAlign) + " does not match " +
                           std::to_string(channels) + " channels of 16 bits");
  info->sampleRate = static_cast<int>(rate);
  info->channels = static_cast<int>(channels);
  return true;
}

}  // namespace

bool parseWav(const uint8_t* bytes, size_t size, WavInfo* info, std::string* error) {
  if (!bytes || size < 12) return fail(error, "file too short for a WAV header");
  if (memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF/WAVE file");

  // The RIFF size is not trusted (writers that stream leave it wrong);
  // the chunks are walked to the end of the buffer instead. Offsets are
  // 64-bit so that no 32-bit chunk size can wrap them on a 32-bit host.
  WavInfo found;
  bool haveFormat = false;
  bool haveData = false;
  uint64_t dataOffset = 0, dataSize = 0;
  const uint64_t end = size;
  uint64_t at = 12;
  while (at + 8 <= end && !(haveFormat && haveData)) {
    const uint8_t* header = bytes + at;
    const uint64_t chunkSize = read32(header + 4);
    const uint64_t body = at + 8;
    if (memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
      if (chunkSize > end - body) return fail(error, "the fmt chunk runs past the end of the file");
      if (!readFormat(bytes + body, chunkSize, &found, error)) return false;
      haveFormat = true;
    } else if (memcmp(header, "data", 4) == 0 && !haveData) {
      haveData = true;
      dataOffset = body;
      // A recording cut short keeps what it has.
      dataSize = chunkSize > end - body ? end - body : chunkSize;
    }
    at = body + chunkSize + (chunkSize & 1);
  }
  if (!haveFormat) return fail(error, "no fmt chunk");
  if (!haveData) return fail(error, "no data chunk");

  found.dataOffset = static_cast<size_t>(dataOffset);
  found.frameCount = static_cast<size_t>(dataSize / (2u * static_cast<unsigned>(found.channels)));
  if (info) *info = found;
  return true;
}

std::vector<int16_t> decodeWavFrames(const uint8_t* bytes, size_t size, const WavInfo& info) {
  const size_t count = info.frameCount * static_cast<size_t>(info.channels);
  if (info.dataOffset > size || count > (size - info.dataOffset) / 2) return {};
  std::vector<int16_t> samples(count);
  const uint8_t* p = bytes + info.dataOffset;
  for (size_t i = 0; i < count; ++i, p += 2) {
    const int value = static_cast<int>(read16(p));
    samples[i] = static_cast<int16_t>(value >= 32768 ? value - 65536 : value);
  }
  return samples;
}
