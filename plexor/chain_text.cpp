/*
 * Turns chain text into items and back, and does the same for the lines of the library list.
 * Reading goes from parseChainText(), which splits at spaces, through parseItem(), which splits at
 * commas, to the file name and number checks; an item that fails is dropped without affecting the
 * others.
 */
#include "chain_text.h"

#include <string.h>

bool isSafeLibraryFile(const std::string& name) {
  if (name.empty() || name.size() > kFileNameMax) return false;
  // Refused anywhere in the name, so "a..b.dll" fails as well.
  if (name.find("..") != std::string::npos) return false;
  // Unsigned, because as a negative char a byte from 0x80 up would pass for a control character.
  for (unsigned char c : name) {
    // A colon would name a drive or a stream; the separators a folder.
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

// On false, *value keeps what it had. "12x" reads as 12.
bool readNumberField(const std::string& field, int32_t* value) {
  if (field.size() > kNumberFieldMax) return false;
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n' ||
                              field[i] == '\r' || field[i] == '\v' || field[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t magnitude = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (field[i] - '0');
    // Lets 2147483648 through, since it is valid behind a minus sign; the range test below refuses
    // it without one.
    if (magnitude > 2147483648LL) return false;
  }
  int64_t result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return false;
  *value = (int32_t)result;
  return true;
}

namespace {

// May leave `out` partly filled when it fails. "a.dll,2,0" gives index 2, switched off; "a.dll,2"
// and "a.dll,2," both give switched on.
bool parseItem(const std::string& item, ChainItem* out) {
  size_t comma = item.find(',');
  if (comma == std::string::npos) return false;
  out->libraryFile = item.substr(0, comma);
  if (!isSafeLibraryFile(out->libraryFile)) return false;
  std::string rest = item.substr(comma + 1);
  size_t second = rest.find(',');
  std::string indexField = rest.substr(0, second);
  std::string valueField = second == std::string::npos ? std::string() : rest.substr(second + 1);
  if (!readNumberField(indexField, &out->moduleIndex)) return false;
  out->enabled = 1;
  if (!valueField.empty() && !readNumberField(valueField, &out->enabled)) return false;
  return true;
}

}  // namespace

std::vector<ChainItem> parseChainText(const char* text) {
  std::vector<ChainItem> items;
  if (!text) return items;
  // strnlen stops at the limit, so text that fills its buffer without a NUL is not read past it.
  std::string whole(text, strnlen(text, kChainTextMax));
  size_t start = 0;
  while (start < whole.size()) {
    size_t end = whole.find(' ', start);
    if (end == std::string::npos) end = whole.size();
    if (end > start) {
      ChainItem item;
      if (parseItem(whole.substr(start, end - start), &item)) items.push_back(item);
    }
    start = end + 1;
  }
  return items;
}

std::string formatChainText(const std::vector<ChainItem>& items) {
  std::string text;
  for (const ChainItem& item : items) {
    // A name with a space or a comma would read back as another item or
    // another file; such an entry lives only until quit.
    if (item.libraryFile.find_first_of(" ,") != std::string::npos) continue;
    std::string piece = item.libraryFile + "," + std::to_string(item.moduleIndex) + "," +
                        std::to_string(item.enabled);
    // Counts the joining space too: 10 characters and a piece of 9 make 20.
    size_t length = text.size() + (text.empty() ? 0 : 1) + piece.size();
    if (length > kChainTextMax) break;
    if (!text.empty()) text += ' ';
    text += piece;
  }
  return text;
}

std::string libraryLine(const char* description, const char* file) {
  std::string line = std::string(description ? description : "") + " (" + (file ? file : "") + ")";
  if (line.size() > kFileNameMax) line.resize(kFileNameMax);
  return line;
}

// For "Echo (old) (echo.dll)" the closing bracket goes first, then the last "(" marks the start,
// which leaves "echo.dll".
std::string libraryFileOfLine(const std::string& line) {
  if (line.empty()) return std::string();
  std::string rest = line.substr(0, line.size() - 1);
  size_t open = rest.rfind('(');
  return open == std::string::npos ? rest : rest.substr(open + 1);
}
