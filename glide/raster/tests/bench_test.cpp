// The benchmark entry points run briefly (here under the sanitizers) and
// report a figure.
#include <math.h>

#include <gtest/gtest.h>

#include "raster_bench.h"

namespace {

TEST(Bench, EachFigureIsPositive) {
  const struct {
    const char* name;
    double (*run)(double);
  } benches[] = {{"fill rate", glideRasterBenchFillRate},
                 {"small triangles", glideRasterBenchSmallTriangles},
                 {"block frames", glideRasterBenchBlockFrames},
                 {"textured frames", glideRasterBenchTexturedFrames}};
  for (const auto& b : benches) {
    const double figure = b.run(0.01);
    EXPECT_TRUE(isfinite(figure) && figure > 0) << b.name << ": " << figure;
  }
}

}  // namespace
