/*
 * Checks encodeWav16 by a round trip through the host's WAV parser and decoder, and by inputs for
 * which it must return an empty file.
 */
#include <gtest/gtest.h>

#include "analysis.h"
#include "dsp_wav.h"

TEST(DspWav, ReadsBackThroughTheHostsOwnParser) {
  std::vector<int16_t> samples = {0, -1, 32767, -32768, 1234, -4321};
  for (int channels : {1, 2}) {
    std::vector<uint8_t> file = encodeWav16(samples, channels, 22050);
    // A 44-byte header plus two bytes per sample: 56 for these six, which divide evenly into mono
    // or stereo frames.
    ASSERT_EQ(file.size(), 44u + samples.size() * 2);
    WavInfo info;
    std::string error;
    ASSERT_TRUE(parseWav(file.data(), file.size(), &info, &error)) << error;
    EXPECT_EQ(info.channels, channels);
    EXPECT_EQ(info.sampleRate, 22050);
    EXPECT_EQ(info.frameCount, samples.size() / channels);
    EXPECT_EQ(decodeWavFrames(file.data(), file.size(), info), samples);
  }
}

TEST(DspWav, RefusesWhatNoWavFileHolds) {
  EXPECT_TRUE(encodeWav16({1, 2, 3}, 2, 44100).empty());  // half a frame
  EXPECT_TRUE(encodeWav16({1, 2}, 3, 44100).empty());
  EXPECT_TRUE(encodeWav16({1, 2}, 1, 0).empty());
}
