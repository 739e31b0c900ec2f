#include "settings_path.h"

#include <gtest/gtest.h>

#include <string>

struct PathCase {
  const char* library;
  const char* expected;
};

class SettingsPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPathTest, FileLiesBesideTheLibrary) {
  char out[300];
  ASSERT_TRUE(settingsPathFor(GetParam().library, out, sizeof out));
  EXPECT_STREQ(out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsPathTest,
    ::testing::Values(
        PathCase{"C:\\Program Files\\Tunavo\\Plugins\\barlight.dll",
                 "C:\\Program Files\\Tunavo\\Plugins\\plugin.ini"},
        PathCase{"barlight.dll", "plugin.ini"},       // no backslash: bare name
        PathCase{"", "plugin.ini"},
        PathCase{"C:\\barlight.dll", "C:\\plugin.ini"},
        PathCase{"D:\\a\\b\\", "D:\\a\\b\\plugin.ini"},
        // Forward slashes are not the separator the rule looks for.
        PathCase{"C:\\x/y.dll", "C:\\plugin.ini"}));

TEST(SettingsPath, ExactFitIncludesTheTerminator) {
  std::string dir = "C:\\" + std::string(200, 'd') + "\\";
  std::string expected = dir + "plugin.ini";
  std::string library = dir + "barlight.dll";

  std::string out(expected.size() + 1, 'x');
  ASSERT_TRUE(settingsPathFor(library.c_str(), &out[0], out.size()));
  EXPECT_EQ(std::string(out.c_str()), expected);

  // One byte short: refused, and the buffer holds an empty string, not a
  // truncated path into some other folder.
  std::string shortBuffer(expected.size(), 'x');
  EXPECT_FALSE(settingsPathFor(library.c_str(), &shortBuffer[0], shortBuffer.size()));
  EXPECT_EQ(shortBuffer[0], '\0');
}
