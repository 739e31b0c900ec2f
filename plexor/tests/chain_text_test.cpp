/*
 * Checks the text form in which a chain is stored: items parted by spaces, each a library file, a
 * module index and an on value parted by commas. Reading runs through a table of good and broken
 * inputs, where a refused item drops out and its neighbours stay. Writing is mostly checked by
 * reading the result back, so both directions must agree on separators, limits and names. The
 * tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include "chain_text.h"

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<ChainItem> expected;
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

// Number fields have two limits: 2147483648 is one past the int32 range and drops its item, while
// -2147483648 fits. Its 11 characters also pass, where the 12 of 000000000001 are refused although
// the value is only 1.
std::vector<ParseCase> parseCases() {
  return {
      {"empty", "", {}},
      {"two items", "gain.dll,0,1 delay.dll,2,0", {{"gain.dll", 0, 1}, {"delay.dll", 2, 0}}},
      {"value missing gives on", "gain.dll,3", {{"gain.dll", 3, 1}}},
      {"value empty gives on", "gain.dll,3,", {{"gain.dll", 3, 1}}},
      {"index empty gives 0", "gain.dll,,0", {{"gain.dll", 0, 0}}},
      {"runs of spaces", "   a.dll,1,1    b.dll,2,1  ", {{"a.dll", 1, 1}, {"b.dll", 2, 1}}},
      {"no comma is skipped, the rest stays", "broken b.dll,1,0", {{"b.dll", 1, 0}}},
      {"index read up to the first other character", "a.dll,12x,7z", {{"a.dll", 12, 7}}},
      {"signs", "a.dll,-1,+5", {{"a.dll", -1, 5}}},
      {"no digits give 0", "a.dll,x,y", {{"a.dll", 0, 0}}},
      {"value field keeps its commas out", "a.dll,1,0,9", {{"a.dll", 1, 0}}},
      {"duplicates are kept for the instance rule", "a.dll,0,1 a.dll,0,1",
       {{"a.dll", 0, 1}, {"a.dll", 0, 1}}},
      {"backslash refused", "..\\evil.dll,0,1 ok.dll,0,1", {{"ok.dll", 0, 1}}},
      {"sub folder refused", "sub\\x.dll,0,1", {}},
      {"slash refused", "sub/x.dll,0,1", {}},
      {"drive refused", "C:x.dll,0,1", {}},
      {"dot dot refused", "..,0,1 x..dll,0,1", {}},
      {"UNC refused", "\\\\server\\share\\x.dll,0,1", {}},
      {"empty file name refused", ",0,1", {}},
      {"control character refused", std::string("a\x01.dll,0,1"), {}},
      {"name of 255 accepted", repeat('n', 255) + ",0,1", {{repeat('n', 255), 0, 1}}},
      {"name of 256 refused", repeat('n', 256) + ",0,1 b.dll,0,1", {{"b.dll", 0, 1}}},
      {"index overflow refused", "a.dll,2147483648,1 b.dll,-2147483648,1",
       {{"b.dll", INT32_MIN, 1}}},
      {"over-long index field refused", "a.dll,000000000001,1", {}},
      {"over-long value field refused", "a.dll,1,000000000001", {}},
  };
}

TEST(ChainText, ParsesGoodAndHostileTexts) {
  for (const ParseCase& c : parseCases()) {
    std::vector<ChainItem> got = parseChainText(c.text.c_str());
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].libraryFile, c.expected[i].libraryFile) << c.name << ", item " << i;
      EXPECT_EQ(got[i].moduleIndex, c.expected[i].moduleIndex) << c.name << ", item " << i;
      EXPECT_EQ(got[i].enabled, c.expected[i].enabled) << c.name << ", item " << i;
    }
  }
}

TEST(ChainText, ReadsNoFurtherThanTheStoredLength) {
  // The settings read stops at 511 characters, and so does the parser even
  // on a longer text: the item beyond the limit is never seen.
  std::string text = repeat('a', 250) + ".dll,0,1 " + repeat('b', 240) + ".dll,3,0 tail.dll,1,1";
  std::vector<ChainItem> got = parseChainText(text.c_str());
  // The first two items with their spaces fill 259 + 249 = 508 characters, so only "tai" of the
  // third lies within 511. That rest has no comma and is skipped.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].libraryFile, repeat('b', 240) + ".dll");
  EXPECT_EQ(got[1].moduleIndex, 3);
}

TEST(ChainText, WritesWhatItReadsBack) {
  std::vector<ChainItem> items = {{"gain.dll", 0, 1}, {"delay.dll", 2, 0}, {"a.dll", -3, 7}};
  std::string text = formatChainText(items);
  EXPECT_EQ(text, "gain.dll,0,1 delay.dll,2,0 a.dll,-3,7");
  EXPECT_EQ(parseChainText(text.c_str()), items);
  EXPECT_EQ(formatChainText({}), "");
}

TEST(ChainText, WritesOnlyWholeItemsWithinTheLimit) {
  std::vector<ChainItem> items;
  // Written whole, the 40 items would take 660 characters and 39 spaces, 699 in all. They must
  // exceed kChainTextMax, or the last check fails.
  for (int i = 0; i < 40; ++i) items.push_back({"module" + std::to_string(i) + ".dll", i, 1});
  std::string text = formatChainText(items);
  EXPECT_LE(text.size(), (size_t)kChainTextMax);
  std::vector<ChainItem> back = parseChainText(text.c_str());
  ASSERT_FALSE(back.empty());
  // An item cut short would show here: "module28.dll,2" would read back as index 2, not 28.
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], items[i]) << "item " << i;
  EXPECT_LT(back.size(), items.size());
}

TEST(ChainText, LeavesOutNamesThatCannotBeReadBack) {
  // Written as it stands, my plug.dll would read back as plug.dll, another library, and a,b.dll as
  // a file named a.
  std::vector<ChainItem> items = {{"my plug.dll", 0, 1}, {"a,b.dll", 0, 1}, {"ok.dll", 1, 0}};
  EXPECT_EQ(formatChainText(items), "ok.dll,1,0");
}

TEST(ChainText, LibraryLines) {
  struct {
    std::string line, file;
  } cases[] = {
      {"Gain 1.0 (gain.dll)", "gain.dll"},
      {"Echo (stereo) v2 (echo.dll)", "echo.dll"},  // parentheses in the description
      {"no parenthesis", "no parenthesi"},
      {"(x", ""},
      {"", ""},
  };
  // The file is what follows the last opening parenthesis, or the whole line without one, less its
  // last character. So "no parenthesis" loses its s and "(x" gives nothing.
  for (const auto& c : cases) EXPECT_EQ(libraryFileOfLine(c.line), c.file) << c.line;
  EXPECT_EQ(libraryLine("Gain 1.0", "gain.dll"), "Gain 1.0 (gain.dll)");
  EXPECT_EQ(libraryLine(repeat('d', 300).c_str(), "x.dll").size(), (size_t)kFileNameMax);
}

TEST(ChainText, SafeNames) {
  struct {
    const char* name;
    bool safe;
  } cases[] = {{"gain.dll", true},   {"GAIN.DLL", true},   {"a b.dll", true},
               {"", false},          {"..", false},        {"a\\b.dll", false},
               {"a/b.dll", false},   {"c:a.dll", false},   {"x..y.dll", false},
               {"\\\\s\\x", false}};
  for (const auto& c : cases) EXPECT_EQ(isSafeLibraryFile(c.name), c.safe) << c.name;
}

}  // namespace
