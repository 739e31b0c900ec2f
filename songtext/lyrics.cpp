/*
 * Turns the bytes of a lyrics file into stored rows and tag times, and finds the row for a playing
 * second. feed settles carriage returns and sends characters through take into one line buffer;
 * endLine trims that line and cuts its tags before appendRow stores it. Line, pending carriage
 * return and counters outlive a call, so pieces may split anywhere. finish must follow the last
 * feed, because the text after the last line feed becomes a row only there.
 */
#include "lyrics.h"

#include <cstring>

namespace songtext {

void Lyrics::clear() {
  text.clear();
  rowStart.clear();
  timeCount = 0;
  cutShort = false;
}

LyricsReader::LyricsReader(Lyrics& out) : out_(out) {
  out_.clear();
  line_[0] = ' ';
}

void LyricsReader::feed(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && !ended_; ++i) {
    char c = bytes[i];
    // The byte is counted before it is used, so a file of exactly kMaxFileBytes is read whole and
    // is not marked cutShort.
    if (++bytesTaken_ > kMaxFileBytes) {
      stop(true);
      return;
    }
    if (c == '\x1a') {            // Ctrl-Z: the end of a text-mode file
      stop(false);
      return;
    }
    if (pendingCarriageReturn_) {
      pendingCarriageReturn_ = false;
      if (c == '\n') {
        endLine();
        continue;
      }
      // In CR CR LF the second CR brings the first one in here, then is held itself and dropped at
      // the LF.
      take('\r');                 // a lone carriage return is text
    }
    if (c == '\r') {
      pendingCarriageReturn_ = true;
    } else if (c == '\n') {
      endLine();
    } else {
      take(c);
    }
  }
}

void LyricsReader::take(char c) {
  if (skippingRest_ || ended_) return;
  line_[1 + length_++] = c;
  if (length_ == kLineLimit) {
    // The row keeps what fits, as read; the rest of the line is dropped so
    // that the lines after it still come.
    appendRow(line_, 1 + length_);
    skippingRest_ = true;
  }
}

void LyricsReader::endLine() {
  if (skippingRest_) {
    skippingRest_ = false;
    length_ = 0;
    return;
  }
  // A NUL ends the row's text, as it would in any C string holding it.
  std::size_t n = 1 + length_;
  const char* nul = static_cast<const char*>(std::memchr(line_ + 1, '\0', length_));
  if (nul) n = static_cast<std::size_t>(nul - line_);
  while (n > 1 && line_[n - 1] == ' ') --n;

  // This is the index appendRow will give the line, as the row is stored only after its tags are
  // cut.
  const int32_t row = static_cast<int32_t>(out_.rowCount());
  for (;;) {
    char* open = static_cast<char*>(std::memchr(line_, '[', n));
    if (!open) break;
    std::size_t at = static_cast<std::size_t>(open - line_);
    const char* close = static_cast<const char*>(std::memchr(open + 1, ']', n - at - 1));
    if (!close || close != open + 6) break;
    // The separator open[3] is not checked. "[-1:05]" gives -60 + 5 = -55, which is cut from the
    // text but not recorded.
    int32_t seconds = tagNumber(open[1], open[2]) * 60 + tagNumber(open[4], open[5]);
    if (seconds > 0 && out_.timeCount < static_cast<int>(kTimeTableSize))
      out_.timeTable[out_.timeCount++] = TimeEntry{seconds, row};
    std::memmove(open, open + 7, n - at - 7);
    n -= 7;
  }
  appendRow(line_, n);
  length_ = 0;
}

void LyricsReader::appendRow(const char* chars, std::size_t length) {
  out_.rowStart.push_back(static_cast<uint32_t>(out_.text.size()));
  out_.text.append(chars, length);
  out_.text.push_back('\0');
  if (out_.rowCount() >= kMaxRows) stop(true);
}

void LyricsReader::stop(bool cutShort) {
  ended_ = true;
  if (cutShort) out_.cutShort = true;
}

void LyricsReader::finish() {
  if (finished_) return;
  finished_ = true;
  if (pendingCarriageReturn_) {
    pendingCarriageReturn_ = false;
    take('\r');
  }
  // The take above may have filled the line and stored its row already; going on would store it
  // twice.
  if (skippingRest_ || out_.rowCount() >= kMaxRows) return;
  std::size_t n = 1 + length_;
  const char* nul = static_cast<const char*>(std::memchr(line_ + 1, '\0', length_));
  if (nul) n = static_cast<std::size_t>(nul - line_);
  appendRow(line_, n);
  ended_ = true;
}

void readLyrics(const char* bytes, std::size_t count, Lyrics& out) {
  LyricsReader reader(out);
  reader.feed(bytes, count);
  reader.finish();
}

int tagNumber(char first, char second) {
  const char digits[2] = {first, second};
  int i = 0;
  while (i < 2 && (digits[i] == ' ' || (digits[i] >= '\t' && digits[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < 2 && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  int value = 0;
  while (i < 2 && digits[i] >= '0' && digits[i] <= '9') value = value * 10 + (digits[i++] - '0');
  return negative ? -value : value;
}

int rowForSecond(const TimeEntry* table, int count, int32_t second) {
  for (int i = 0; i < count; ++i) {
    if (table[i].seconds == second) return table[i].row;
  }
  return -1;
}

int followPosition(int32_t positionMs, int32_t* lastSecond, const TimeEntry* table, int count) {
  // Tested before the division, which rounds towards zero and would turn -1 into second 0.
  if (positionMs == -1) return -1;
  int32_t second = positionMs / 1000;
  if (second == *lastSecond) return -1;
  *lastSecond = second;
  return rowForSecond(table, count, second);
}

}  // namespace songtext
