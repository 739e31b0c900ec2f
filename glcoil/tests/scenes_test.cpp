/*
 * Checks the wave surface update, the vertices built from it, the spectrum history and its strips,
 * and the rotation step, all as plain arithmetic with no GL call. Surface tests clear a
 * WaveSurface, feed it 576-sample frames and read the heights back; since each update starts from
 * the heights the last one left, frame order matters. Overflow handling is judged against
 * literalUpdate, a slow reference run on an identical surface. The landscape tests push rows into
 * a zeroed SpectrumHistory before building strips from it.
 */
#include "scenes.h"

#include <gtest/gtest.h>

#include <random>
#include <string.h>

using namespace glcoil;

namespace {

// The surface update exactly as the scene describes it, halving every float
// of the surface at each overflow and redoing the whole pass: the reference
// that the counted-halvings version must match bit for bit.
int literalUpdate(WaveSurface* s, const int8_t* samples) {
  // Counts the final clean pass too, so a frame without overflow returns 1.
  int passes = 0;
  bool overflowed;
  do {
    overflowed = false;
    ++passes;
    // Restarting k makes a redone pass add the same samples again, on top of the heights the
    // previous pass left.
    int k = 0;
    for (int a = 1; a <= 15; ++a) {
      for (int j = 1; j <= 31; ++j) {
        // The shift rounds down, so a sample adds -64 to 63. The int cast instead drops a fraction
        // left by halving toward zero: -0.5 becomes 0.
        int n = (samples[k++] >> 1) + int(s->height[a][j]);
        if (n > 0) n = n - 1;
        else if (n < 0) n = n + 1;
        // Both limits are legal heights; only 129 and beyond, or -129 and below, overflow.
        if (n < -128 || n > 128) {
          // Cells already updated in this pass are halved along with those still waiting. The
          // current cell is halved too, but its new value overwrites that below.
          for (auto& row : s->height)
            for (float& h : row) h *= 0.5f;
          // n is not in the surface yet, so it needs its own halving. One is enough: height 128
          // with sample 127 gives 191 - 1 = 190, stored as 95. Negative odd values round down,
          // -189 to -95.
          n >>= 1;
          overflowed = true;
        }
        s->height[a][j] = float(n);
      }
    }
  } while (overflowed);
  return passes;
}

// memset stores the low byte of value, so -128 arrives as int8_t -128.
void fill(int8_t* samples, int value) { memset(samples, value, 576); }

TEST(WaveSurface, SilenceStepsEveryHeightTowardZeroThenStaysFlat) {
  WaveSurface s;
  clearWaveSurface(&s);
  s.height[1][1] = 3;
  s.height[15][31] = -2;
  int8_t silence[576];
  fill(silence, 0);
  // Each pair holds the two heights after one more silent frame; the last repeats to show that
  // zero is not stepped past.
  const float expected[][2] = {{2, -1}, {1, 0}, {0, 0}, {0, 0}};
  for (const auto& e : expected) {
    EXPECT_EQ(updateWaveSurface(&s, silence), 1);
    EXPECT_EQ(s.height[1][1], e[0]);
    EXPECT_EQ(s.height[15][31], e[1]);
  }
}

// The interior is 15 rows of 31 cells, so cell (a, j) takes sample (a - 1) * 31 + (j - 1). That
// makes 464 the last sample used.
TEST(WaveSurface, SampleKFeedsInteriorCellsRowByRow) {
  WaveSurface s;
  clearWaveSurface(&s);
  int8_t samples[576] = {};
  samples[0] = 100;    // (1, 1): 50 - 1
  samples[30] = -7;    // (1, 31): -4 + 1 (the shift rounds down)
  samples[31] = 20;    // (2, 1): 10 - 1
  samples[464] = 127;  // (15, 31): 63 - 1
  samples[465] = 127;  // past the interior: unused
  updateWaveSurface(&s, samples);
  EXPECT_EQ(s.height[1][1], 49);
  EXPECT_EQ(s.height[1][31], -3);
  EXPECT_EQ(s.height[2][1], 9);
  EXPECT_EQ(s.height[15][31], 62);
  float sum = 0;
  for (auto& row : s.height)
    for (float h : row) sum += h;
  // Adding up the whole surface, ring included, exposes a stray height that the four checks above
  // would miss.
  EXPECT_EQ(sum, 49 - 3 + 9 + 62);
}

// With 127, two frames reach 124 and the third makes 124 + 63 - 1 = 186, past 128. With -128 the
// third makes -126 - 64 + 1 = -189.
TEST(WaveSurface, ConstantFullScaleOverflowsOnTheThirdFrame) {
  for (int value : {127, -128}) {
    SCOPED_TRACE(value);
    WaveSurface s;
    clearWaveSurface(&s);
    int8_t samples[576];
    fill(samples, value);
    const int step = value > 0 ? 62 : -63;  // 63 - 1, or -64 + 1
    EXPECT_EQ(updateWaveSurface(&s, samples), 1);
    EXPECT_EQ(s.height[8][16], step);
    EXPECT_EQ(updateWaveSurface(&s, samples), 1);
    EXPECT_EQ(s.height[8][16], 2 * step);
    // Copied before the third update, so that both versions start from the same heights.
    WaveSurface reference = s;
    const int passes = updateWaveSurface(&s, samples);
    EXPECT_GT(passes, 1);
    EXPECT_EQ(passes, literalUpdate(&reference, samples));
    // Comparing bytes is stricter than comparing floats: it would also tell -0 from 0.
    EXPECT_EQ(memcmp(&s, &reference, sizeof s), 0);
    for (int a = 0; a < kWaveRows; ++a)
      for (int j = 0; j < kWaveColumns; ++j) {
        const float h = s.height[a][j];
        // The last pass has no halving and writes every interior cell from an int, so no fraction
        // may survive.
        EXPECT_EQ(h, float(int(h))) << a << "," << j;
        EXPECT_LE(h < 0 ? -h : h, 128) << a << "," << j;
        if (a == 0 || a == 16 || j == 0 || j == 32) {
          EXPECT_EQ(h, 0) << "ring " << a << "," << j;
        }
      }
  }
}

// Seeded frames of many kinds, run through both versions frame after frame:
// every height and the number of passes must agree exactly.
TEST(WaveSurface, CountedHalvingsMatchTheLiteralPassesOnASeededCorpus) {
  // The fixed seed and the generator's standardised sequence give the same frames on every run.
  std::mt19937 random(20261216);
  int maxPasses = 0;
  for (int run = 0; run < 64; ++run) {
    // Cleared once per run, not per frame, so heights build up over the 12 frames.
    WaveSurface fast, literal;
    clearWaveSurface(&fast);
    clearWaveSurface(&literal);
    const int kind = run % 8;
    for (int frame = 0; frame < 12; ++frame) {
      int8_t samples[576];
      for (int k = 0; k < 576; ++k) {
        int v;
        switch (kind) {
          case 0: v = int(random() % 256) - 128; break;                   // noise
          case 1: v = (random() % 2) ? 127 : -128; break;                 // full-scale bits
          case 2: v = (k / 37 + frame) % 2 ? 120 : -120; break;           // square wave
          case 3: v = random() % 17 == 0 ? int(random() % 256) - 128 : 0; break;  // sparse spikes
          case 4: v = 127 - int(random() % 8); break;                     // near full scale
          case 5: v = (k / 50) % 2 ? 127 : 0; break;                      // loud stretches
          case 6: v = frame % 2 ? 127 : -128; break;                      // flips each frame
          default: v = int(100 * ((k * (frame + 3)) % 64) / 63.0) - 50; break;   // saw
        }
        samples[k] = int8_t(v);
      }
      const int fastPasses = updateWaveSurface(&fast, samples);
      const int literalPasses = literalUpdate(&literal, samples);
      // ASSERT stops at the first mismatch, because later frames would only inherit the
      // difference.
      ASSERT_EQ(fastPasses, literalPasses) << "run " << run << " frame " << frame;
      ASSERT_EQ(memcmp(&fast, &literal, sizeof fast), 0) << "run " << run << " frame " << frame;
      maxPasses = fastPasses > maxPasses ? fastPasses : maxPasses;
    }
  }
  // Guards the corpus itself: agreement proves little if no frame needed many halvings.
  EXPECT_GT(maxPasses, 100) << "the corpus never reached the slow case";
}

// The expected values follow x = 8j - 124, z = 16a - 124 and y = height. Green falls with the
// height's size whatever its sign: 64 gives 0.5, -128 gives 0.
TEST(WaveSurface, VerticesPlaceColourAndTexture) {
  WaveSurface s;
  clearWaveSurface(&s);
  s.height[1][2] = 64;
  s.height[2][2] = -128;
  struct Case {
    int a, j;
    SceneVertex v;
  } cases[] = {
      {0, 0, {0, 0, 1, 1, 0, -124, 0, -124}},
      {16, 32, {256.f / 255, 256.f / 255, 1, 1, 0, 132, 0, 132}},
      {1, 2, {16.f / 255, 16.f / 255, 1, 0.5f, 0, -108, 64, -108}},
      {2, 2, {16.f / 255, 32.f / 255, 1, 0, 0, -108, -128, -92}},
  };
  for (const Case& c : cases) {
    const SceneVertex v = waveVertex(s, c.a, c.j);
    SCOPED_TRACE(testing::Message() << "vertex " << c.a << "," << c.j);
    EXPECT_FLOAT_EQ(v.s, c.v.s);
    EXPECT_FLOAT_EQ(v.t, c.v.t);
    EXPECT_FLOAT_EQ(v.g, c.v.g);
    EXPECT_EQ(v.r, 1);
    EXPECT_EQ(v.b, 0);
    EXPECT_EQ(v.x, c.v.x);
    EXPECT_EQ(v.y, c.v.y);
    EXPECT_EQ(v.z, c.v.z);
  }
  // Static keeps this large array off the stack.
  static SceneVertex triangles[kWaveVertices];
  buildWaveTriangles(s, triangles);
  // Cell (0, 0): (0,0) (0,1) (1,0), then (0,1) (1,1) (1,0); the last cell ends at (16,32)'s neighbours.
  const int corners[][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(triangles[i].x, 8 * corners[i][1] - 124) << i;
    EXPECT_EQ(triangles[i].z, 16 * corners[i][0] - 124) << i;
  }
  // The last cell is (15, 31), whose second triangle ends with (16, 32) and then (16, 31), hence x
  // 132 before 124.
  EXPECT_EQ(triangles[kWaveVertices - 2].x, 132);
  EXPECT_EQ(triangles[kWaveVertices - 2].z, 132);
  EXPECT_EQ(triangles[kWaveVertices - 1].x, 124);
}

// ---- the spectrum landscape ----

TEST(SpectrumLandscape, BandLevelIsTheSumOverFourCappedAt100) {
  struct Case {
    uint8_t values[4];
    int level;
  } cases[] = {
      {{0, 0, 0, 3}, 0}, {{1, 1, 1, 1}, 1}, {{100, 100, 100, 99}, 99},
      {{100, 100, 100, 100}, 100}, {{255, 255, 255, 255}, 100}, {{255, 145, 0, 0}, 100},
  };
  for (const Case& c : cases) {
    uint8_t spectrum[576] = {};
    // Band 7 covers bytes 28 to 31; band 6 must stay 0 beside it.
    memcpy(spectrum + 4 * 7, c.values, 4);
    EXPECT_EQ(bandLevel(spectrum, 7), c.level);
    EXPECT_EQ(bandLevel(spectrum, 6), 0);
  }
}

TEST(SpectrumLandscape, HistoryStartsAsZerosAndScrollsNewestFirst) {
  SpectrumHistory history = {};
  EXPECT_FALSE(history.created);
  uint8_t spectrum[576] = {};
  for (int frame = 1; frame <= 52; ++frame) {
    memset(spectrum, 0, sizeof spectrum);
    // One byte of four is set, so the division by four gives back the frame number; 52 * 4 = 208
    // still fits a byte.
    spectrum[0] = uint8_t(frame * 4);  // band 0's level is the frame number
    spectrum[199] = 255;               // band 49: 63
    spectrum[200] = 255;               // not used
    pushSpectrumRow(&history, spectrum);
    if (frame == 1) {
      EXPECT_EQ(historyRow(history, 0)[0], 1);
      for (int row = 1; row < kHistoryRows; ++row)
        for (int band = 0; band < kHistoryBands; ++band)
          ASSERT_EQ(historyRow(history, row)[band], 0) << row << "," << band;
    }
  }
  // 52 frames in: newest is frame 52's row, the oldest kept frame 3's.
  for (int row = 0; row < kHistoryRows; ++row) {
    EXPECT_EQ(historyRow(history, row)[0], 52 - row);
    EXPECT_EQ(historyRow(history, row)[49], 63);
  }
}

// Blue climbs 0.04 a band to just under 1 at band 25, then drops 0.04 a band: 0.96 at 26, 0.04 at
// 49.
TEST(SpectrumLandscape, BlueRisesThenFalls) {
  EXPECT_EQ(bandBlue(0), 0);
  EXPECT_NEAR(bandBlue(1), 0.04, 1e-8);
  EXPECT_LT(bandBlue(25), 1.0);
  EXPECT_GT(bandBlue(25), 0.9999999);
  EXPECT_NEAR(bandBlue(26), 0.96, 1e-6);
  EXPECT_NEAR(bandBlue(49), 0.04, 1e-6);
}

TEST(SpectrumLandscape, StripsLieFourApartWithTheirColours) {
  SpectrumHistory history = {};
  uint8_t spectrum[576] = {};
  spectrum[0] = 255;  // older row: band 0 level 63
  pushSpectrumRow(&history, spectrum);
  spectrum[0] = 0;
  spectrum[4 * 49] = 255;  // newest row: band 49 level 63, band 10 level 100
  memset(spectrum + 40, 255, 4);
  pushSpectrumRow(&history, spectrum);

  // After the lead-in pair, band b has its front vertex at 2 + 2b and its back vertex at 3 + 2b,
  // with x = 4b - 100.
  SceneVertex strip[kStripVertices];
  buildSpectrumStrip(history, 0, strip);
  // Lead-in pair.
  EXPECT_EQ(strip[0].x, -104);
  EXPECT_EQ(strip[0].y, 0);
  EXPECT_EQ(strip[0].z, 100);
  EXPECT_EQ(strip[1].z, 96);
  EXPECT_FLOAT_EQ(strip[0].s, -0.02f);
  EXPECT_FLOAT_EQ(strip[1].t, -0.02f);
  EXPECT_EQ(strip[0].g, 1);
  EXPECT_EQ(strip[0].r, 0);
  // Band 0: front level 0, back (older row) level 63.
  EXPECT_EQ(strip[2].x, -100);
  EXPECT_EQ(strip[2].y, 0);
  EXPECT_EQ(strip[3].y, 63);
  // The back row's red and green are dimmed by 0.98, while the front row's red below is a plain
  // level / 128.
  EXPECT_FLOAT_EQ(strip[3].r, 0.98f * 63 / 128);
  EXPECT_FLOAT_EQ(strip[3].g, 0.98f * (1 - 63.f / 128));
  EXPECT_FLOAT_EQ(strip[2].t, 0);
  EXPECT_FLOAT_EQ(strip[3].t, -0.02f);
  // Band 10 in front: level 100.
  EXPECT_EQ(strip[2 + 20].x, -60);
  EXPECT_EQ(strip[2 + 20].y, 100);
  EXPECT_FLOAT_EQ(strip[2 + 20].r, 100.f / 128);
  EXPECT_FLOAT_EQ(strip[2 + 20].b, float(bandBlue(10)));
  EXPECT_FLOAT_EQ(strip[2 + 20].s, 0.2f);
  // Band 49: x 96, texture 0.98 across.
  EXPECT_EQ(strip[2 + 98].x, 96);
  EXPECT_EQ(strip[2 + 98].y, 63);
  EXPECT_FLOAT_EQ(strip[2 + 98].s, 0.98f);

  // The last strip: rows 48 and 49, both zeros, at z -92 and -96.
  buildSpectrumStrip(history, kSpectrumStrips - 1, strip);
  EXPECT_EQ(strip[2].z, -92);
  EXPECT_EQ(strip[3].z, -96);
  EXPECT_FLOAT_EQ(strip[3].t, -0.98f);
  for (const SceneVertex& v : strip) EXPECT_EQ(v.y, 0);
}

// 360 is a value of its own before 0, so a full cycle takes 361 steps.
TEST(Rotation, AngleWrapsAfter360) {
  int angle = 358;
  const int expected[] = {359, 360, 0, 1};
  for (int e : expected) {
    stepAngle(&angle);
    EXPECT_EQ(angle, e);
  }
}

}  // namespace
