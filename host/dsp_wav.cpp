/*
 * Builds a WAV file in memory, a 44-byte header followed by the samples, with each number written
 * low byte first.
 */
#include "dsp_wav.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> encodeWav16(const std::vector<int16_t>& samples, int channels,
                                 int sampleRate) {
  std::vector<uint8_t> out;
  // The limit keeps 36 + dataBytes within 32 bits. channels is tested first, so the remainder
  // never divides by zero.
  if (channels < 1 || channels > 2 || sampleRate <= 0 || samples.size() % channels != 0 ||
      samples.size() > (0xffffffffu - 36) / 2)
    return out;
  uint32_t dataBytes = (uint32_t)samples.size() * 2;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // Counts the bytes that follow this field: 576 stereo frames give 2304 data bytes and 2340 here.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, channels);
  put32(out, sampleRate);
  put32(out, sampleRate * channels * 2);
  put16(out, channels * 2);
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (int16_t s : samples) put16(out, (uint16_t)s);
  return out;
}
