// The tracker's "glcontext" kind under Wine's real WGL: a context that a fixture
// deletes at quit is released, one it forgets stays outstanding, and the
// device contexts fetched for GL are counted like any other.
#include <gtest/gtest.h>

#include "tracker_test_support.h"

namespace {

struct GlCase {
  const char* file;
  int cycles;
  int renders;
  int leakedContexts;  // per cycle
};

class GlContextTest : public ::testing::TestWithParam<GlCase> {};

TEST_P(GlContextTest, CountsContextsMadeAndDeleted) {
  const GlCase& c = GetParam();
  Plugin plugin(c.file);
  ASSERT_TRUE(plugin.loaded()) << "could not load " << c.file;
  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(plugin.dll()), 0);
  for (int cycle = 0; cycle < c.cycles; ++cycle) {
    ASSERT_EQ(plugin.init(), 0) << "init of cycle " << cycle;
    for (int frame = 0; frame < c.renders; ++frame) EXPECT_EQ(plugin.render(), 0);
    EXPECT_EQ(plugin.quit(), 0);
  }
  std::vector<TrackedHandle> left = tracker.outstanding();
  EXPECT_EQ(tracker.created("glcontext"), c.cycles) << "no context was made: is there OpenGL?";
  EXPECT_EQ(tracker.released("glcontext"), c.cycles * (1 - c.leakedContexts));
  EXPECT_EQ(countOf(left, "glcontext", "wglCreateContext"), c.cycles * c.leakedContexts)
      << tracker.report();
  EXPECT_EQ(tracker.created("dc"), c.cycles * (1 + c.renders)) << "one GetDC per init and render";
  EXPECT_EQ(countOf(left, "dc"), 0) << tracker.report();
  EXPECT_EQ((int)left.size(), c.cycles * c.leakedContexts) << tracker.report();
  tracker.detach();
  for (const TrackedHandle& h : left)
    if (!strcmp(h.kind, "glcontext")) wglDeleteContext((HGLRC)h.handle);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GlContextTest,
                         ::testing::Values(GlCase{"tidy_gl_vis.dll", 2, 3, 0},
                                           GlCase{"leaky_gl_vis.dll", 2, 3, 1}),
                         [](const ::testing::TestParamInfo<GlCase>& info) {
                           return std::string(info.param.file).substr(
                               0, std::string(info.param.file).find('.'));
                         });

}  // namespace
