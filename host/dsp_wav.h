// Writing 16-bit PCM WAV files, for the processed sound of a DSP run.
// Platform-free.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// The whole file: RIFF/WAVE header with a 16-byte "fmt " chunk (PCM, 16
// bits) and one "data" chunk holding `samples` (interleaved frames of
// `channels` values, written little-endian). Empty when the sizes do not fit
// a WAV file's 32-bit lengths or channels is not 1 or 2.
std::vector<uint8_t> encodeWav16(const std::vector<int16_t>& samples, int channels,
                                 int sampleRate);
