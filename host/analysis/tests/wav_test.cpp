/*
 * Builds WAV files in memory and checks what parseWav, decodeWavFrames and makeWavSource make of
 * them. One table pairs accepted files with the rate, channels and samples they must give; the
 * other pairs refused files with a fragment of the expected error. Each table feeds a
 * parameterized test, so a new case is one more entry in it. Two further tests hand the parser raw
 * buffers, to check its bounds on cut files and its reads from an odd address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis.h"
#include "wav_builder.h"

using namespace wavtest;

namespace {

struct GoodWav {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters and
  // digits.
  std::string name;
  Bytes file;
  int rate;
  int channels;
  std::vector<int16_t> samples;  // what decoding must give, interleaved
};

// Three frames with both 16-bit extremes. 256 and -257 have unequal bytes, so a decoder that
// swapped them would give 1 and -2.
const std::vector<int16_t> kStereo = {1, -1, 32767, -32768, 256, -257};
const std::vector<int16_t> kMono = {100, -100, 0, 12345, -32768};

std::vector<GoodWav> goodWavs() {
  std::vector<GoodWav> cases;
  cases.push_back({"Mono8k", pcmWav(1, 8000, kMono), 8000, 1, kMono});
  cases.push_back({"Stereo44k", pcmWav(2, 44100, kStereo), 44100, 2, kStereo});
  {
    Format f;
    f.rate = 48000;
    // The tag here is 0xFFFE, so the file passes only if the parser looks into the sub-format for
    // PCM.
    cases.push_back({"Extensible", riff({chunk("fmt ", extensibleBody(f)), chunk("data", samples16(kStereo))}),
                     48000, 2, kStereo});
  }
  {
    Format f;
    f.channels = 1;
    f.rate = 192000;
    Bytes fmt = fmtBody(f);
    put16(fmt, 0);  // the 18-byte form with an empty extension
    cases.push_back({"Fmt18Bytes", riff({chunk("fmt ", fmt), chunk("data", samples16(kMono))}), 192000, 1, kMono});
  }
  {
    // Odd-sized chunk before the data: the pad byte must be skipped.
    const Bytes odd = {'a', 'b', 'c'};
    // LIST starts at 36 and its body at 44: 44 + 3 + 1 pad byte puts the data header at 48.
    cases.push_back({"OddChunkBeforeData",
                     riff({chunk("fmt ", fmtBody(Format{})), chunk("LIST", odd), chunk("data", samples16(kStereo))}),
                     44100, 2, kStereo});
  }
  {
    Format f;
    f.channels = 1;
    // The parser must remember where the data lies until fmt gives the frame size; only then can
    // it count frames.
    cases.push_back({"DataBeforeFmt", riff({chunk("data", samples16(kMono)), chunk("fmt ", fmtBody(f))}), 44100, 1,
                     kMono});
  }
  {
    // The recording stops early: the declared size runs past the end and
    // the half frame at the end does not count.
    Bytes data = samples16(kStereo);
    // 12 bytes of samples plus this one make 13, and 13 / 4 still gives 3 frames.
    data.push_back(0x7F);
    cases.push_back({"DataCutShort", riff({chunk("fmt ", fmtBody(Format{})), chunk("data", data, 100000, false)}),
                     44100, 2, kStereo});
  }
  {
    // A trailing chunk cut short after the data does no harm.
    Bytes file = riff({chunk("fmt ", fmtBody(Format{})), chunk("data", samples16(kStereo)), chunk("junk", Bytes(8))});
    // Leaves the junk header and 3 of its 8 bytes. The walk ends once it has both fmt and data, so
    // it does not reach this chunk.
    file.resize(file.size() - 5);
    cases.push_back({"TrailingChunkCut", file, 44100, 2, kStereo});
  }
  return cases;
}

class GoodWavTest : public ::testing::TestWithParam<GoodWav> {};

TEST_P(GoodWavTest, ParsesAndDecodes) {
  const GoodWav& c = GetParam();
  WavInfo info;
  std::string error;
  // Fatal on failure, because info is filled only when parsing succeeds and the checks below read
  // it.
  ASSERT_TRUE(parseWav(c.file.data(), c.file.size(), &info, &error)) << error;
  EXPECT_EQ(info.sampleRate, c.rate);
  EXPECT_EQ(info.channels, c.channels);
  EXPECT_EQ(info.frameCount, c.samples.size() / c.channels);
  EXPECT_EQ(decodeWavFrames(c.file.data(), c.file.size(), info), c.samples);

  std::unique_ptr<BlockSource> source = makeWavSource(c.file, &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->channels(), c.channels);
  EXPECT_EQ(source->sampleRate(), c.rate);
}

INSTANTIATE_TEST_SUITE_P(Files, GoodWavTest, ::testing::ValuesIn(goodWavs()),
                         [](const ::testing::TestParamInfo<GoodWav>& p) { return p.param.name; });

struct BadWav {
  std::string name;
  Bytes file;
  // Matched as a case-sensitive substring, so rewording an error in the parser can break a case
  // here.
  std::string errorPart;  // a word the error must contain
};

Bytes withFormat(const Format& f) { return riff({chunk("fmt ", fmtBody(f)), chunk("data", samples16(kStereo))}); }

std::vector<BadWav> badWavs() {
  std::vector<BadWav> cases;
  const Bytes good = pcmWav(2, 44100, kStereo);
  cases.push_back({"Empty", Bytes(), "short"});
  // One byte below the 12 that the RIFF header needs; HeaderOnly below has exactly 12 and gets as
  // far as the missing fmt chunk.
  cases.push_back({"ElevenBytes", Bytes(good.begin(), good.begin() + 11), "short"});
  cases.push_back({"NotRiff", riff({chunk("fmt ", fmtBody(Format{}))}, "WAVE", "RIFX"), "RIFF"});
  cases.push_back({"NotWave", riff({chunk("fmt ", fmtBody(Format{}))}, "AVI "), "WAVE"});
  cases.push_back({"HeaderOnly", Bytes(good.begin(), good.begin() + 12), "fmt"});
  cases.push_back({"NoFmt", riff({chunk("data", samples16(kStereo))}), "fmt"});
  cases.push_back({"NoData", riff({chunk("fmt ", fmtBody(Format{})), chunk("LIST", Bytes(4))}), "data"});
  {
    Bytes shortFmt = fmtBody(Format{});
    // Two bytes under the minimum of 16, which cuts off the bits field.
    shortFmt.resize(14);
    cases.push_back({"FmtTooShort", riff({chunk("fmt ", shortFmt), chunk("data", samples16(kStereo))}), "short"});
  }
  // The field claims 4294967280 bytes where 16 remain. Unlike data, a fmt chunk that runs past the
  // end is refused, not shortened.
  cases.push_back({"FmtPastEnd", riff({chunk("fmt ", fmtBody(Format{}), 0xFFFFFFF0u)}), "fmt"});
  // A size that would wrap a 32-bit offset: the walk must not land back inside the file.
  cases.push_back({"ChunkSizeWraps",
                   riff({chunk("fmt ", fmtBody(Format{})), chunk("junk", Bytes(), 0xFFFFFFF8u),
                         chunk("data", samples16(kStereo))}),
                   "data"});
  {
    Format f;
    f.tag = 3;  // IEEE float
    f.bits = 32;
    // 32 bits would be refused too, but the tag is checked first, so the error names PCM.
    cases.push_back({"FloatFormat", withFormat(f), "PCM"});
  }
  {
    Format f;
    cases.push_back({"ExtensibleNotPcm",
                     riff({chunk("fmt ", extensibleBody(f, 3)), chunk("data", samples16(kStereo))}), "PCM"});
    // The container still says 16 bits; only the valid-bits field, 20, gives the file away.
    cases.push_back({"Extensible20Valid",
                     riff({chunk("fmt ", extensibleBody(f, 1, 20)), chunk("data", samples16(kStereo))}), "16"});
    Bytes cut = extensibleBody(f);
    // The extension still declares its 22 bytes, but the sub-format would run from 24 to 40, past
    // the end of the chunk.
    cut.resize(30);
    cases.push_back({"ExtensibleTooShort", riff({chunk("fmt ", cut), chunk("data", samples16(kStereo))}), "short"});
  }
  for (uint32_t bits : {8u, 24u, 32u}) {
    Format f;
    f.bits = bits;
    cases.push_back({"Bits" + std::to_string(bits), withFormat(f), "16-bit"});
  }
  // Zero matters most: the frame count is divided by the channel count, so it must be refused
  // before that.
  for (uint32_t channels : {0u, 3u, 6u}) {
    Format f;
    f.channels = channels;
    cases.push_back({"Channels" + std::to_string(channels), withFormat(f), "channels"});
  }
  // 7999 and 192001 lie one step outside the range; the good files cover 8000 and 192000
  // themselves.
  for (uint32_t rate : {0u, 7999u, 192001u}) {
    Format f;
    f.rate = rate;
    cases.push_back({"Rate" + std::to_string(rate), withFormat(f), "rate"});
  }
  {
    Format f;
    f.blockAlign = 2;  // stereo 16-bit needs 4
    cases.push_back({"BlockAlign", withFormat(f), "align"});
  }
  return cases;
}

class BadWavTest : public ::testing::TestWithParam<BadWav> {};

TEST_P(BadWavTest, RefusedWithReason) {
  const BadWav& c = GetParam();
  WavInfo info;
  std::string error;
  EXPECT_FALSE(parseWav(c.file.data(), c.file.size(), &info, &error));
  EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;

  std::string sourceError;
  EXPECT_FALSE(makeWavSource(c.file, &sourceError));
  // The source must pass the parser's reason on unchanged.
  EXPECT_EQ(sourceError, error);
  EXPECT_FALSE(makeWavSource(c.file, nullptr));  // no error slot: still refused, no crash
}

INSTANTIATE_TEST_SUITE_P(Files, BadWavTest, ::testing::ValuesIn(badWavs()),
                         [](const ::testing::TestParamInfo<BadWav>& p) { return p.param.name; });

// Every prefix of a good file, each in a buffer of exactly its size (ASan
// catches a read one byte past): either refused, or accepted with frames
// that all lie inside the prefix.
TEST(WavParser, EveryTruncationStaysInsideTheBuffer) {
  const Bytes full = riff({chunk("fmt ", extensibleBody(Format{})), chunk("LIST", Bytes(5)),
                           chunk("data", samples16(kStereo))});
  for (size_t size = 0; size <= full.size(); ++size) {
    std::vector<uint8_t> prefix(full.begin(), full.begin() + size);
    WavInfo info;
    std::string error;
    if (parseWav(prefix.data(), prefix.size(), &info, &error)) {
      // Four bytes per stereo frame. The data body starts at 82, so prefixes of 82 to 85 bytes are
      // accepted with no frames and 86 gives the first.
      EXPECT_LE(info.dataOffset + info.frameCount * 4, size) << "prefix " << size;
      EXPECT_EQ(decodeWavFrames(prefix.data(), prefix.size(), info).size(), info.frameCount * 2);
    } else {
      EXPECT_FALSE(error.empty()) << "prefix " << size;
    }
  }
  // Without this, a parser that refused everything would pass the loop above.
  WavInfo info;
  ASSERT_TRUE(parseWav(full.data(), full.size(), &info, nullptr));
  EXPECT_EQ(info.frameCount, kStereo.size() / 2);
}

// Chunks need not be aligned in memory: the same file one byte further on.
TEST(WavParser, ReadsFromAnOddAddress) {
  const Bytes file = pcmWav(2, 44100, kStereo);
  // The vector's own storage is aligned for wider types, so starting one byte in makes the address
  // odd.
  Bytes shifted(file.size() + 1);
  std::copy(file.begin(), file.end(), shifted.begin() + 1);
  WavInfo info;
  ASSERT_TRUE(parseWav(shifted.data() + 1, file.size(), &info, nullptr));
  EXPECT_EQ(decodeWavFrames(shifted.data() + 1, file.size(), info), kStereo);
}

}  // namespace
