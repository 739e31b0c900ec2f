// The lyrics file reader and the whole-second lookup: platform-free code
// over bytes, so that any file, however hostile, can be read here first.
//
// A lyrics file is plain 8-bit text read as in text mode: a line ends at a
// line feed, a carriage return right before a line feed is dropped, and a
// Ctrl-Z ends the file. Each row is one space followed by the line; finished
// lines lose their trailing spaces and give up their time tags ("[mm:ss]",
// a "[" with exactly five characters and a "]", anywhere in the line). The
// text after the last line feed is one more row, shown as read.
//
// Bounds (what a file of any size or content can make us hold):
//   - a row holds at most kLineLimit characters behind its leading space; a
//     longer line keeps its first kLineLimit characters as read and the rest
//     of it, up to its line feed, is skipped;
//   - at most kTimeTableSize tags are recorded; later ones are cut from the
//     text but not kept;
//   - at most kMaxFileBytes bytes of the file and kMaxRows rows are read;
//     what comes after is not read, as if the file ended there.
// So the text held is at most kMaxFileBytes + 2 * kMaxRows bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace songtext {

enum : std::size_t {
  kLineBufferSize = 512,   // leading space, the line, its NUL
  kLineLimit = 510,        // characters of a line that a row keeps
  kTimeTableSize = 99,
  kMaxRows = 200000,
  kMaxFileBytes = 8u << 20,
};

// A tag's time and the row it highlights. `seconds` is always above 0.
struct TimeEntry {
  int32_t seconds;
  int32_t row;
};

// What a read gives: the rows, each NUL-terminated one after the other in
// `text` (so they go to the list as they are), and the tags in file order.
struct Lyrics {
  std::string text;
  std::vector<uint32_t> rowStart;     // offset of each row in `text`
  TimeEntry timeTable[kTimeTableSize];
  int timeCount = 0;
  bool cutShort = false;              // a size or row limit ended the read

  std::size_t rowCount() const { return rowStart.size(); }
  const char* row(std::size_t i) const { return text.data() + rowStart[i]; }
  void clear();
};

// Reads a file handed over in pieces of any size (the file may change or
// shrink while it is read: whatever bytes arrive are taken as the file).
//   LyricsReader reader(lyrics);           // empties `lyrics`
//   while (reader.wantsMore() && (n = read(buffer))) reader.feed(buffer, n);
//   reader.finish();                        // the last row
class LyricsReader {
 public:
  explicit LyricsReader(Lyrics& out);
  // False once the rest of the file would not be read (Ctrl-Z, a limit).
  bool wantsMore() const { return !ended_; }
  void feed(const char* bytes, std::size_t count);
  // Ends the file: the text after the last line feed becomes the last row.
  void finish();

 private:
  void take(char c);
  void endLine();
  void appendRow(const char* chars, std::size_t length);
  void stop(bool cutShort);

  Lyrics& out_;
  char line_[kLineBufferSize];
  std::size_t length_ = 0;        // characters of the line in line_
  bool pendingCarriageReturn_ = false;
  bool skippingRest_ = false;     // the line was bounded: skip to its line feed
  bool ended_ = false;
  bool finished_ = false;
  std::size_t bytesTaken_ = 0;
};

// The whole file in one piece.
void readLyrics(const char* bytes, std::size_t count, Lyrics& out);

// A tag's two-character number: leading white space skipped, an optional
// sign, digits up to the first other character; no digits give 0.
int tagNumber(char first, char second);

// The row of the first entry, in file order, whose time is `second`; -1 if none.
int rowForSecond(const TimeEntry* table, int count, int32_t second);

// What render does with the player's position once the title is unchanged:
// -1 (stopped) changes nothing; otherwise the whole second, if it differs
// from *lastSecond, is looked up and stored. Returns the row to select, or
// -1 when the selection stays.
int followPosition(int32_t positionMs, int32_t* lastSecond, const TimeEntry* table, int count);

}  // namespace songtext
