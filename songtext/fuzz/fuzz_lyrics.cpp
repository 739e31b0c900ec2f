// libFuzzer target: any bytes as a lyrics file, whole and in pieces. The
// rows must stay within their bounds, every entry must point at a row and
// hold a time above 0, and reading in pieces must give what the whole gives.
#include <stdlib.h>
#include <string.h>

#include "lyrics.h"

using namespace songtext;

namespace {

void check(const Lyrics& lyrics) {
  if (lyrics.rowCount() == 0 || lyrics.rowCount() > kMaxRows) abort();
  if (lyrics.timeCount < 0 || lyrics.timeCount > (int)kTimeTableSize) abort();
  for (std::size_t i = 0; i < lyrics.rowCount(); ++i) {
    const char* row = lyrics.row(i);
    if (row[0] != ' ' || strlen(row) > 1 + kLineLimit) abort();
  }
  for (int i = 0; i < lyrics.timeCount; ++i) {
    const TimeEntry& e = lyrics.timeTable[i];
    if (e.seconds <= 0 || e.seconds > 99 * 60 + 99) abort();
    if (e.row < 0 || (std::size_t)e.row >= lyrics.rowCount()) abort();
    if (i > 0 && e.row < lyrics.timeTable[i - 1].row) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const char* text = reinterpret_cast<const char*>(bytes);
  Lyrics whole;
  readLyrics(text, size, whole);
  check(whole);

  Lyrics pieces;
  LyricsReader reader(pieces);
  std::size_t piece = size > 0 ? 1 + bytes[0] % 13 : 1;
  for (std::size_t at = 0; at < size && reader.wantsMore(); at += piece)
    reader.feed(text + at, size - at < piece ? size - at : piece);
  reader.finish();
  check(pieces);
  if (pieces.text != whole.text || pieces.rowStart != whole.rowStart ||
      pieces.timeCount != whole.timeCount ||
      memcmp(pieces.timeTable, whole.timeTable, whole.timeCount * sizeof(TimeEntry)) != 0)
    abort();

  for (int i = 0; i < whole.timeCount; ++i) {
    int row = rowForSecond(whole.timeTable, whole.timeCount, whole.timeTable[i].seconds);
    if (row < 0 || row > whole.timeTable[i].row) abort();
  }
  return 0;
}
