// Makes WAV files in memory, chunk by chunk, so tests can say exactly which
// bytes a file holds, damaged ones included.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace wavtest {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A chunk with its id, a size field (the body's length unless given) and the
// body, padded to even length when the size is odd.
inline Bytes chunk(const char* id, const Bytes& body, int64_t sizeField = -1, bool pad = true) {
  Bytes out(id, id + 4);
  put32(out, sizeField < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(sizeField));
  out.insert(out.end(), body.begin(), body.end());
  if (pad && body.size() % 2 == 1) out.push_back(0);
  return out;
}

struct Format {
  uint32_t tag = 1;
  uint32_t channels = 2;
  uint32_t rate = 44100;
  uint32_t bits = 16;
  int blockAlign = -1;  // -1: channels * bits / 8
};

inline Bytes fmtBody(const Format& f) {
  const uint32_t align = f.blockAlign < 0 ? f.channels * f.bits / 8 : static_cast<uint32_t>(f.blockAlign);
  Bytes out;
  put16(out, f.tag);
  put16(out, f.channels);
  put32(out, f.rate);
  put32(out, f.rate * align);
  put16(out, align);
  put16(out, f.bits);
  return out;
}

// WAVE_FORMAT_EXTENSIBLE around a sub-format whose first two bytes are
// `subFormat` (1 = PCM) and the rest the standard media-type tail.
inline Bytes extensibleBody(Format f, uint32_t subFormat = 1, uint32_t validBits = 16) {
  f.tag = 0xFFFE;
  Bytes out = fmtBody(f);
  put16(out, 22);
  put16(out, validBits);
  put32(out, f.channels == 1 ? 0x4 : 0x3);
  put16(out, subFormat);
  const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  out.insert(out.end(), tail, tail + 14);
  return out;
}

inline Bytes samples16(const std::vector<int16_t>& values) {
  Bytes out;
  for (int16_t v : values) put16(out, static_cast<uint16_t>(v));
  return out;
}

// RIFF header with a correct size, then the chunks as given.
inline Bytes riff(const std::vector<Bytes>& chunks, const char* form = "WAVE", const char* magic = "RIFF") {
  Bytes body(form, form + 4);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out(magic, magic + 4);
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes pcmWav(int channels, int rate, const std::vector<int16_t>& interleaved) {
  Format f;
  f.channels = static_cast<uint32_t>(channels);
  f.rate = static_cast<uint32_t>(rate);
  return riff({chunk("fmt ", fmtBody(f)), chunk("data", samples16(interleaved))});
}

}  // namespace wavtest
