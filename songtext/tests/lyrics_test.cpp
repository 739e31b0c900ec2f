// The lyrics reader, from small lyrics texts to the rows and time entries
// they give, and the whole-second lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics.h"

using namespace songtext;

namespace {

struct Entry {
  int32_t seconds, row;
};

// Each row is copied as a C string, up to its NUL, so the result stays valid when the Lyrics is
// read into again.
std::vector<std::string> rowsOf(const Lyrics& lyrics) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < lyrics.rowCount(); ++i) rows.push_back(lyrics.row(i));
  return rows;
}

// Stops at timeCount because the table's slots beyond it are never filled in and hold no
// meaningful values.
std::vector<Entry> entriesOf(const Lyrics& lyrics) {
  std::vector<Entry> entries;
  for (int i = 0; i < lyrics.timeCount; ++i)
    entries.push_back({lyrics.timeTable[i].seconds, lyrics.timeTable[i].row});
  return entries;
}

// The quotes make leading and trailing spaces visible in a failure message, where many cases
// differ by just a space.
std::string show(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& r : rows) text += "\"" + r + "\" ";
  return text;
}

std::string show(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries)
    text += "{" + std::to_string(e.seconds) + "," + std::to_string(e.row) + "} ";
  return text;
}

// The file is a std::string so that its size counts embedded NULs. A case with a NUL must give its
// length explicitly, or the literal would end at that NUL.
struct Case {
  const char* name;
  std::string file;
  std::vector<std::string> rows;
  std::vector<Entry> entries;
};

// As long as kLineLimit, so it has to change with that limit. It stands before kCases, which is
// built from it when the program starts.
const std::string kLong510(510, 'x');

// Both table tests below run these cases, so a new one must stay under the row and byte limits:
// cutShort is expected to be false. Trimming comes before the tags are cut, which is why "end
// [00:07]   " becomes " end " with its inner space left. In "[intro] [00:09] go" both tags go, and
// the leading space plus the two that stood around the second tag give "   go".
const std::vector<Case> kCases = {
    {"empty file: one row holding the leading space", "", {" "}, {}},
    {"a final line feed leaves a row holding a single space", "la\n", {" la", " "}, {}},
    {"no final line feed: the last row as read, untrimmed, tags kept",
     "one\ntwo [00:05]  ", {" one", " two [00:05]  "}, {}},
    {"trailing spaces trimmed, the leading space stays", "  a b   \n   \n", {"   a b", " ", " "}, {}},
    {"a tag of 5 seconds at the start of the first line", "[00:05]Hello\n", {" Hello", " "}, {{5, 0}}},
    {"75 seconds: seconds above 59 add on", "x\n[00:75]late\n", {" x", " late", " "}, {{75, 1}}},
    {"minutes and seconds", "[01:02]a\n[10:00]b\n", {" a", " b", " "}, {{62, 0}, {600, 1}}},
    {"tags mid-line, text before and after joined", "sing [00:10]along\n", {" sing along", " "},
     {{10, 0}}},
    {"two tags on one line point to its row", "[00:10][00:20]chorus\n", {" chorus", " "},
     {{10, 0}, {20, 0}}},
    {"tags found after trimming, even at the end", "end [00:07]   \n", {" end ", " "}, {{7, 0}}},
    {"a bracketed word stops the search: the tag after it stays text",
     "[chorus] [00:09] go\n", {" [chorus] [00:09] go", " "}, {}},
    {"a bracketed word of five letters is a tag of time 0", "[intro] [00:09] go\n",
     {"   go", " "}, {{9, 0}}},
    {"text after a broken tag is shown", "[00:1] word [00:03]\n", {" [00:1] word [00:03]", " "}, {}},
    {"a tag after a good one is processed; a broken one stops it",
     "[00:01]a[0:02]b[00:03]\n", {" a[0:02]b[00:03]", " "}, {{1, 0}}},
    {"a zero tag is cut but not recorded", "[00:00]start\n", {" start", " "}, {}},
    {"negative times are cut but not recorded", "[-1:05]x\n[00:-5]y\n", {" x", " y", " "}, {}},
    {"white space and signs inside the numbers", "[ 1:+2]a\n[1 : 9]b\n", {" a", " b", " "},
     {{62, 0}, {69, 1}}},
    {"no digits give 0", "[ab:cd]x\n[mm:07]y\n", {" x", " y", " "}, {{7, 1}}},
    {"the separator may be anything", "[01.30]x\n", {" x", " "}, {{90, 0}}},
    {"the largest tag", "[99:99]x\n", {" x", " "}, {{99 * 60 + 99, 0}}},
    {"the same time on two rows keeps both, in file order", "[00:04]a\n[00:04]b\n",
     {" a", " b", " "}, {{4, 0}, {4, 1}}},
    {"CR before LF dropped", "a\r\nb\r\n", {" a", " b", " "}, {}},
    {"a lone CR is text", "a\rb\n\r", {" a\rb", " \r"}, {}},
    {"CR CR LF keeps one CR", "a\r\r\nb", {" a\r", " b"}, {}},
    {"Ctrl-Z ends the file", "[00:02]a\nb\x1a[00:03]c\nd\n", {" a", " b"}, {{2, 0}}},
    {"Ctrl-Z right after a line feed", "a\n\x1azzz", {" a", " "}, {}},
    {"a NUL ends the row's text; reading goes on", std::string("ab\0cd [00:05]\nnext\n", 19),
     {" ab", " next", " "}, {}},
    {"a NUL in the last row", std::string("a\nb\0c", 5), {" a", " b"}, {}},
    {"a tag inside the part after a NUL is not read", std::string("\0[00:05]\n", 9), {" ", " "}, {}},
    {"510 characters: the row as read, the rest of the line dropped, reading goes on",
     kLong510 + "  [00:05]tail\n[00:06]after\n", {" " + kLong510, " after", " "}, {{6, 1}}},
    {"exactly 510 characters and its line feed: one row",
     kLong510 + "\nnext", {" " + kLong510, " next"}, {}},
    {"509 characters is an ordinary line, with its tag", std::string(502, 'y') + "[00:05]\n",
     {" " + std::string(502, 'y'), " "}, {{5, 0}}},
    {"a bounded line at the end of the file is the last row", "a\n" + kLong510 + "zz",
     {" a", " " + kLong510}, {}},
};

TEST(LyricsReader, TableOfFiles) {
  for (const Case& c : kCases) {
    Lyrics lyrics;
    readLyrics(c.file.data(), c.file.size(), lyrics);
    std::vector<std::string> rows = rowsOf(lyrics);
    std::vector<Entry> entries = entriesOf(lyrics);
    EXPECT_EQ(rows, c.rows) << c.name << ": rows " << show(rows) << ", expected " << show(c.rows);
    // Entry has no equality operator, so the fields are compared by hand. Checking the sizes first
    // keeps the loop from indexing past the shorter list.
    bool sameEntries = entries.size() == c.entries.size();
    for (std::size_t i = 0; sameEntries && i < entries.size(); ++i)
      sameEntries = entries[i].seconds == c.entries[i].seconds && entries[i].row == c.entries[i].row;
    EXPECT_TRUE(sameEntries) << c.name << ": entries " << show(entries) << ", expected "
                             << show(c.entries);
    // Dropping the tail of an overlong line does not count as cutting the file short, so this
    // holds for the 510-character cases too.
    EXPECT_FALSE(lyrics.cutShort) << c.name;
  }
}

// A file arriving in pieces of any size reads as the whole does: the CR
// before a LF and a tag may be split between two reads.
TEST(LyricsReader, PiecesOfAnySizeReadAsTheWhole) {
  for (const Case& c : kCases) {
    Lyrics whole;
    readLyrics(c.file.data(), c.file.size(), whole);
    // Pieces of one byte split every CR LF pair and every tag, while 64 lets the short files
    // arrive in a single call.
    for (std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
      Lyrics pieces;
      LyricsReader reader(pieces);
      // For the empty file this loop never runs, and finish alone has to produce the one row.
      for (std::size_t at = 0; at < c.file.size() && reader.wantsMore(); at += piece)
        reader.feed(c.file.data() + at, std::min(piece, c.file.size() - at));
      reader.finish();
      EXPECT_EQ(rowsOf(pieces), rowsOf(whole)) << c.name << ", pieces of " << piece;
      EXPECT_EQ(pieces.timeCount, whole.timeCount) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(LyricsReader, TagsBeyondTheTableAreCutButNotRecorded) {
  std::string file;
  // Starts at 1 because a time of 0 is not recorded and would shift the entries. Line i has time i
  // and row i - 1: 75 writes "[01:15]r75", which is 75 seconds on row 74.
  for (int i = 1; i <= 120; ++i) {
    char line[32];
    snprintf(line, sizeof line, "[%02d:%02d]r%d\n", i / 60, i % 60, i);
    file += line;
  }
  Lyrics lyrics;
  readLyrics(file.data(), file.size(), lyrics);
  ASSERT_EQ(lyrics.timeCount, 99);
  EXPECT_EQ(lyrics.timeTable[98].seconds, 99);
  EXPECT_EQ(lyrics.timeTable[98].row, 98);
  // 120 lines and the empty row after the last line feed. A fatal check, since row(119) below
  // would otherwise index past the rows.
  ASSERT_EQ(lyrics.rowCount(), 121u);
  EXPECT_STREQ(lyrics.row(119), " r120");   // cut from the text all the same
}

TEST(LyricsReader, ManyTagsOnOneLineStayInTheTable) {
  std::string line;
  // With the letter after them the tags make 491 characters, below the line limit, so the tags are
  // processed. The first line records 70 entries and the second fills the remaining 29 of 99.
  for (int i = 0; i < 70; ++i) line += "[00:01]";   // 490 characters
  Lyrics lyrics;
  std::string file = line + "x\n" + line + "y\n";
  readLyrics(file.data(), file.size(), lyrics);
  EXPECT_EQ(lyrics.timeCount, 99);
  ASSERT_EQ(lyrics.rowCount(), 3u);
  EXPECT_STREQ(lyrics.row(0), " x");
  EXPECT_STREQ(lyrics.row(1), " y");
}

TEST(LyricsReader, HugeFilesStopAtTheLimits) {
  // Rows: a file of empty lines stops at the row limit, the last one included.
  std::string empties(kMaxRows + 1000, '\n');
  Lyrics lyrics;
  readLyrics(empties.data(), empties.size(), lyrics);
  // finish adds no row for the text after the last line feed once the count has reached the limit.
  EXPECT_EQ(lyrics.rowCount(), std::size_t(kMaxRows));
  EXPECT_TRUE(lyrics.cutShort);

  // Bytes: long lines stop at the byte limit; what was read of the last
  // line is its last row.
  std::string line(400, 'a');
  line += '\n';
  Lyrics big;
  LyricsReader reader(big);
  std::size_t fed = 0;
  // The bound on fed ends the loop even if the reader never stops asking for more.
  while (reader.wantsMore() && fed < 4 * std::size_t(kMaxFileBytes)) {
    reader.feed(line.data(), line.size());
    fed += line.size();
  }
  reader.finish();
  EXPECT_TRUE(big.cutShort);
  // The last piece is counted whole although the reader stops inside it, so fed may pass the limit
  // by up to one line.
  EXPECT_LE(fed, std::size_t(kMaxFileBytes) + line.size());
  // Each row adds two bytes that were not in the file, its leading space and its NUL.
  EXPECT_LE(big.text.size(), std::size_t(kMaxFileBytes) + 2 * big.rowCount());
  // A line is 401 bytes, so 8388608 bytes hold 20919 full lines and 89 characters of the next.
  // That is far below kMaxRows, so the byte limit is the one reached.
  std::size_t partial = kMaxFileBytes % line.size();
  EXPECT_EQ(std::string(big.row(big.rowCount() - 1)), " " + std::string(partial, 'a'));
}

TEST(LyricsReader, ANewReadForgetsTheOldOne) {
  Lyrics lyrics;
  // The second text has no tag and fewer rows, so anything left over from the first would show.
  std::string first = "[00:05]a\nb\n", second = "c";
  readLyrics(first.data(), first.size(), lyrics);
  readLyrics(second.data(), second.size(), lyrics);
  EXPECT_EQ(rowsOf(lyrics), std::vector<std::string>({" c"}));
  EXPECT_EQ(lyrics.timeCount, 0);
}

TEST(TagNumber, TwoCharactersAsADecimalInteger) {
  struct { char a, b; int value; } cases[] = {
      {'0', '7', 7}, {'7', '5', 75}, {' ', '5', 5}, {'\t', '9', 9}, {'-', '3', -3}, {'+', '4', 4},
      {'5', 'x', 5}, {'x', '5', 0}, {' ', ' ', 0}, {'-', '-', 0}, {'9', '9', 99}, {'3', ' ', 3},
  };
  for (auto& c : cases)
    EXPECT_EQ(tagNumber(c.a, c.b), c.value) << "'" << c.a << c.b << "'";
}

// The lyrics of the edge cases: row 0 at 5 s, row 1 at 10 and 20 s, row 2 and
// row 3 both at 30 s, row 4 at 75 s.
const TimeEntry kTable[] = {{5, 0}, {10, 1}, {20, 1}, {30, 2}, {30, 3}, {75, 4}};
const int kTableCount = sizeof kTable / sizeof kTable[0];

// Only an exact second matches: 6 gives -1 although the row tagged 5 came just before it.
TEST(RowForSecond, FirstEntryInFileOrder) {
  struct { int32_t second; int row; } cases[] = {
      {4, -1}, {5, 0}, {6, -1}, {10, 1}, {20, 1}, {30, 2}, {75, 4}, {0, -1}, {-1, -1}, {76, -1},
  };
  for (auto& c : cases)
    EXPECT_EQ(rowForSecond(kTable, kTableCount, c.second), c.row) << "second " << c.second;
  // With a count of 0 the table is not looked at, even though its first entry is for second 5.
  EXPECT_EQ(rowForSecond(kTable, 0, 5), -1);
}

TEST(FollowPosition, SelectsOnlyInATaggedSecondAndOnlyOnceASecond) {
  // Positions in the order the player reports them, each with the row to
  // select (-1: the selection stays) and the second remembered afterwards.
  struct { int32_t ms; int row; int32_t lastSecond; } steps[] = {
      {0, -1, 0},        // second 0 is where a run starts
      {4999, -1, 4},     // one second before the tag
      {5000, 0, 5},      // at it
      {5999, -1, 5},  // still second 5: no second lookup
      {6000, -1, 6},     // after it
      {-1, -1, 6},       // stopped: nothing changes
      {10500, 1, 10},
      {20001, 1, 20},
      {30000, 2, 30},    // two rows at 30 s: the earlier one
      {75999, 4, 75},    // seeking over seconds: only the one looked up counts
      {5000, 0, 5},      // seeking back
      {-2, -1, 0},       // other negatives are whole second 0
  };
  // Carried from step to step, so the order of the steps matters. It starts at 0, as a run does,
  // which is why position 0 causes no lookup.
  int32_t last = 0;
  for (auto& s : steps) {
    int row = followPosition(s.ms, &last, kTable, kTableCount);
    EXPECT_EQ(row, s.row) << "position " << s.ms << " ms";
    // The second is stored even when no row has it: 4999 ms leaves 4 behind. For -2 the division
    // gives 0, which differs from the 5 before it and is stored.
    EXPECT_EQ(last, s.lastSecond) << "position " << s.ms << " ms";
  }
}

}  // namespace
